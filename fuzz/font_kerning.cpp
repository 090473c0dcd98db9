// libFuzzer target: the OpenType kerning reader over arbitrary font bytes.
// Built and run by scripts/fuzz.
#include "engine/render/text/OtfFont.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::unique_ptr<TolvEngine::IOtfFont> font(TolvEngine::CreateOtfFont(data, size));
    TolvEngine::OtfValueRecord first, second;
    // A few pairs, among them the glyphs the file's first bytes name.
    const uint16_t probe = size >= 2 ? uint16_t(data[0] << 8 | data[1]) : 0;
    for (uint16_t left : {uint16_t(0), uint16_t(1), probe, uint16_t(0xFFFF)}) {
        for (uint16_t right : {uint16_t(0), uint16_t(2), probe, uint16_t(0xFFFF)})
            font->GetGpos()->GetPairAdjustment(left, right, &first, &second);
    }
    return 0;
}
