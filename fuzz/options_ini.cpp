// libFuzzer target: the ini-style options reader over any bytes, through the
// file manager as the game reads it; the file may include itself or a second
// file, so nesting and cycles are reachable.
#include "engine/core/Log.h"
#include "engine/core/files/FileManager.h"
#include "game/shell/records/aOptionsFile.h"
#include "tests/support/MemorySource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static tolvtest::MemorySource::Files files;
    static TolvEngine::FileManager* manager = [] {
        TolvEngine::SetLogWriter([](uint32_t, const std::string&) {});
        auto* made = new TolvEngine::FileManager;
        made->AddSource(std::make_unique<tolvtest::MemorySource>(files));
        return made;
    }();
    (void)manager;
    const std::string text(reinterpret_cast<const char*>(data), size);
    files[u"fuzz.ini"] = text;
    // The second file is the input's second half.
    files[u"Ambient\\more.ini"] = text.substr(size / 2);
    aOptionsFile options;
    options.Parse("fuzz.ini", true);
    options.SetCursorToFirst();
    for (const aOptionsFile::Section& section : options.GetSections()) {
        if (options.IsCursorAtEnd() || options.GetCurrentSectionName() != section.name) __builtin_trap();
        std::vector<std::string> list;
        for (const auto& pair : section.pairs) {
            options.GetValueList(section.name, pair.key, list);
            if (pair.value.size() > aOptionsFile::kMaxLineLength) __builtin_trap();
        }
        options.MoveCursorNext();
    }
    return 0;
}
