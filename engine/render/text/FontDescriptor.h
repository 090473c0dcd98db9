#pragma once
// What a client asks the text renderer for, and what a layout gives back.
#include "engine/core/WString.h"

#include <cstdint>

namespace TolvEngine {

// Layout flags: the Win32 DrawText values, passed to GDI unchanged.
constexpr uint32_t DT_CENTER = 0x1;
constexpr uint32_t DT_RIGHT = 0x2;
constexpr uint32_t DT_VCENTER = 0x4;
constexpr uint32_t DT_BOTTOM = 0x8;
constexpr uint32_t DT_WORDBREAK = 0x10;
constexpr uint32_t DT_SINGLELINE = 0x20;

struct FontDescriptor {
    WString face;
    int32_t size = 0; // em height in pixels
    uint8_t bold = 0;
    uint8_t italic = 0;
    uint8_t underline = 0; // GDI only

    // Faces without regard to case; with the wildcard a size of 0 on either side matches any.
    bool Matches(const FontDescriptor& other, bool sizeWildcard) const {
        return bold == other.bold && italic == other.italic && underline == other.underline &&
               EqualsNoCase(face, other.face) &&
               (size == other.size || (sizeWildcard && (size == 0 || other.size == 0)));
    }
};

// The rectangle of a rendered text in its texture, and the texture resource's id.
struct TextImage {
    float u0 = 0;
    float vTop = 0;
    float u1 = 0;
    float vBottom = 0;
    uint32_t textureId = 0;
};

} // namespace TolvEngine
