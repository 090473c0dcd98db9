/*
 * Runs libunibreak over the text, then turns its break-after answers into marks on the following
 * character and adds the white-space flags.
 */
#include "engine/render/text/LineBreaks.h"

#include "engine/core/StringUtil.h"

#include <linebreak.h>

#include <mutex>

namespace TolvEngine {

std::vector<uint8_t> FindLineBreaks(const char16_t* text, size_t count) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { init_linebreak(); });
    std::vector<uint8_t> marks(count, 0);
    if (count == 0) return marks;
    // breaks[i] tells whether the line may break after character i.
    std::vector<char> breaks(count);
    set_linebreaks_utf16(reinterpret_cast<const utf16_t*>(text), count, "", breaks.data());
    // Starts at 1: character 0 gets no kSoftBreak, and the library's answer after the last
    // character is dropped.
    for (size_t i = 1; i < count; ++i) {
        if (breaks[i - 1] == LINEBREAK_ALLOWBREAK || breaks[i - 1] == LINEBREAK_MUSTBREAK) marks[i] |= kSoftBreak;
    }
    for (size_t i = 0; i < count; ++i) {
        if (IsSpace(text[i])) marks[i] |= kWhiteSpace;
    }
    return marks;
}

} // namespace TolvEngine
