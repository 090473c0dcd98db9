#pragma once
// One string of a FreeType face placed in a box: lines split at line breaks,
// glyphs at fractional pen positions with hinting deltas and kerning, lines
// wrapped at break opportunities and aligned. y grows upward from the bottom
// edge of the box.
#include "engine/render/text/FontRenderOptions.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H

#include <cstdint>
#include <vector>

namespace TolvEngine {

struct ParagraphGlyph {
    char16_t character = 0;
    uint32_t index = 0;
    FT_Glyph glyph = nullptr; // outline copied from the slot, owned by the paragraph
    int32_t x = 0;            // truncated pen position within the line
    int32_t y = 0;
    double pen = 0;           // pixels

    double Advance() const { return glyph ? glyph->advance.x / 65536.0 : 0; }
};

struct TextBounds {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct ParagraphLine {
    std::vector<ParagraphGlyph> glyphs;
    int32_t xOffset = 0;
    int32_t baseline = 0;

    int32_t GetWidth() const;
    // lineHeight and baselineOffset are whole pixels.
    TextBounds GetBounds(int32_t lineHeight, int32_t baselineOffset) const;
};

class Paragraph {
public:
    Paragraph() = default;
    ~Paragraph() { FreeGlyphs(); }
    Paragraph(const Paragraph&) = delete;
    Paragraph& operator=(const Paragraph&) = delete;

    // The caller has set the face's character size.
    void Layout(const FontRenderOptions& options, FT_Face face, const char16_t* text, size_t count, uint32_t flags,
                int32_t boxWidth, int32_t boxHeight);
    TextBounds GetBounds() const;
    void FreeGlyphs();

    const std::vector<ParagraphLine>& GetLines() const { return m_lines; }
    int32_t GetOffsetX() const { return m_offsetX; }
    int32_t GetOffsetY() const { return m_offsetY; }

private:
    void BuildLines(const char16_t* text, size_t count);
    void WrapAndAlignLines();
    void WrapLine(size_t line);
    void PlaceLines();
    int32_t LineHeight() const;     // h >> 6
    int32_t BaselineOffset() const; // (height + descender) >> 6

    FT_Face m_face = nullptr;
    int32_t m_boxWidth = 0;
    int32_t m_boxHeight = 0;
    FontRenderOptions m_options;
    uint32_t m_flags = 0;
    std::vector<ParagraphLine> m_lines;
    int32_t m_offsetX = 0;
    int32_t m_offsetY = 0;
};

} // namespace TolvEngine
