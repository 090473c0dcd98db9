// libFuzzer target: the headless input-script reader over any text. Every
// event it keeps is of a known kind.
#include "platform/window/headless/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto events = platform::ParseInputScript(text, "fuzz.txt");
    for (const auto& event : events)
        if (event.kind > platform::ScriptedInput::Kind::Unlock) __builtin_trap();
    return 0;
}
