#pragma once
// What a bitmap text draws: the font it holds, its characters laid out as
// quads in its own coordinates (x right, y down), and the layout's size.
// The bitmap text instance keeps one and calls it to set the font, lay
// out, measure and draw through the quad batcher.
#include "engine/core/WString.h"
#include "engine/render/bitmapfont/BitmapFontData.h"

#include <cstdint>
#include <vector>

namespace TolvEngine {

class QuadBatcher;
struct Matrix3;

struct BitmapGlyphQuad {
    const BitmapCharInfo* info = nullptr; // the font's, not owned
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct BitmapTextSize {
    int32_t width = 0, height = 0;
};

// Lays the text out with the font in a box (flags: the text layout flags);
// returns the size of the text, (0, 0) when no character is in the font.
BitmapTextSize LayoutBitmapQuads(const BitmapFontData& font, const WString& text, int32_t boxWidth,
                                 int32_t boxHeight, uint32_t flags, std::vector<BitmapGlyphQuad>& quads);

class BitmapTextQuads {
public:
    BitmapTextQuads() = default;
    ~BitmapTextQuads();
    BitmapTextQuads(const BitmapTextQuads&) = delete;
    BitmapTextQuads& operator=(const BitmapTextQuads&) = delete;

    // The font of the face; false (font unchanged) when its file is missing
    // or is not a font. On a change the quads are emptied: they belong to
    // the font held before.
    bool SetFont(const WString& face);
    // Shares the other's font (none when it holds none) and empties the quads.
    void ShareFont(const BitmapTextQuads& other);
    BitmapFontData* GetFont() const { return m_font; }

    // Lays the text out into the quads and keeps its size.
    void Layout(const WString& text, int32_t boxWidth, int32_t boxHeight, uint32_t flags);
    // The size the text would have, leaving the quads alone.
    BitmapTextSize Measure(const WString& text, int32_t boxWidth, int32_t boxHeight, uint32_t flags) const;
    BitmapTextSize GetRenderSize() const { return m_size; }
    const std::vector<BitmapGlyphQuad>& Quads() const { return m_quads; }

    // Each quad through the world matrix into the batcher; without filtering
    // (or with the identity) the translation is cut to whole pixels.
    void Render(QuadBatcher& batcher, const Matrix3& world, uint32_t color, uint32_t material,
                bool allowFilter) const;

private:
    void Hold(BitmapFontData* font);

    BitmapFontData* m_font = nullptr; // one reference
    std::vector<BitmapGlyphQuad> m_quads;
    BitmapTextSize m_size;
};

} // namespace TolvEngine
