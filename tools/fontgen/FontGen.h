#pragma once
// Our generator of a small bitmap font: 3x5 pixel glyphs drawn twice their
// size into one page, described by a BMFont XML file.
#include "tools/imagegen/ImageGen.h"

#include <string>

namespace fontgen {

struct GeneratedFont {
    std::string fnt;       // the XML description
    std::string pageFile;  // the page's file name, as the description names it
    imagegen::Picture page; // white glyphs on transparent black
};

constexpr int kGlyphScale = 2;
constexpr int kGlyphWidth = 3 * kGlyphScale, kGlyphHeight = 5 * kGlyphScale;
constexpr int kLineHeight = 12, kBase = 11, kAdvance = 8, kYOffset = 1;
// One kerning pair so that the data shows them: 'L' then 'T' moves in by this.
constexpr int kKerningLT = -2;

// The font whose page is name + "_0.png".
GeneratedFont MakeFont(const std::string& name);
// Whether the glyph of the character covers the pixel (x, y) of its cell
// (cell size kGlyphWidth x kGlyphHeight); false for characters not in the font.
bool GlyphPixel(char c, int x, int y);

} // namespace fontgen
