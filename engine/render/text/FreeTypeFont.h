#pragma once
// Game text drawn with FreeType through the paragraph layout, with colour
// markup ("^RRGGBB", "^^" for a caret), gamma and sub-pixel placement.
#include "engine/render/text/Font.h"
#include "engine/render/text/FontRenderOptions.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace TolvEngine {

class Paragraph;

struct ColourChange {
    int32_t count = 0; // counted characters before the change
    uint32_t colour = 0; // 0xRRGGBB
};

// Splits colour markup off a text; the changes come in the order they apply.
WString ReadColourMarkup(const WString& text, std::vector<ColourChange>& changes);

// The part of a pixel a glyph is drawn right of its whole pen position:
// small sizes use quarter pixels only.
double SubPixelOffset(double pen, int32_t size);

class FreeTypeFont : public Font {
public:
    // Asks the font manager for the face and the render options.
    FreeTypeFont(const FontDescriptor& descriptor, bool plainMetrics);

    bool IsValid() const override { return m_face != nullptr; }
    TextSize MeasureText(const WString& text) override;
    TextSize MeasureTextWrapped(const WString& text, int32_t width) override;
    bool RenderText(const WString& text, int32_t width, int32_t height, uint32_t flags,
                    TextBitmap& bitmap) override;

    const FontRenderOptions& GetOptions() const { return m_options; }

protected:
    // Draws the text with the coverage mapped through the table, reading
    // colour markup only when asked to, and a line under each line of text
    // when underline is set.
    bool RenderGlyphs(const WString& text, int32_t width, int32_t height, uint32_t flags, TextBitmap& bitmap,
                      const uint8_t (&table)[256], bool markup, bool underline = false);
    FT_Face GetFace() const { return m_face; }
    void SetSize();

private:
    TextSize Measure(const WString& text, uint32_t flags, int32_t width, int32_t height);

    FT_Face m_face = nullptr; // belongs to the font manager
    int32_t m_size = 0;
    FontRenderOptions m_options;
};

// The font asked for as a GDI font (the canvases' debug text): the same
// faces, but the text is drawn literally, in white, with the GDI alpha curve
// (coverage c becomes c * c * c / 65025) and no gamma, underlined when asked
// for, and measured on one line as GDI's text extent is.
class GdiFont final : public FreeTypeFont {
public:
    static constexpr int kGdiAlphaDivisor = 65025;
    GdiFont(const FontDescriptor& descriptor, bool plainMetrics)
        : FreeTypeFont(descriptor, plainMetrics), m_underline(descriptor.underline != 0) {}

    // The sum of the characters' whole-pixel advances (no pair kerning, line
    // breaks counted as characters) by the font's ascent plus descent.
    TextSize MeasureText(const WString& text) override;
    bool RenderText(const WString& text, int32_t width, int32_t height, uint32_t flags,
                    TextBitmap& bitmap) override;

private:
    bool m_underline = false;
};

} // namespace TolvEngine
