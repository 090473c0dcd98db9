#pragma once
// Where a line of text may wrap: one mark byte per character, found with
// libunibreak (the rules of Unicode line breaking, UAX #14).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace TolvEngine {

enum LineBreakMark : uint8_t {
    kSoftBreak = 0x1,  // the line may wrap before this character
    kWhiteSpace = 0x2, // the character is white space
};

std::vector<uint8_t> FindLineBreaks(const char16_t* text, size_t count);

} // namespace TolvEngine
