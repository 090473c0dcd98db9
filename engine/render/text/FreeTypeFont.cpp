/*
 * Measures text and draws it into a four-byte-per-pixel bitmap, using a face borrowed from the
 * font manager. Paragraph does the layout; its lines are read and its glyphs freed before the call
 * returns. For drawing, colour codes may first be split off into counted changes, which the glyph
 * loop uses up as it meets the laid-out characters. Each pixel's coverage then passes through a
 * 256-entry table, built from gamma for FreeTypeFont and from a cubic curve for GdiFont. The face
 * is shared, so its size is set again before each use.
 */
#include "engine/render/text/FreeTypeFont.h"

#include "engine/core/StringUtil.h"
#include "engine/render/text/FontManager.h"
#include "engine/render/text/Paragraph.h"

#include FT_GLYPH_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace TolvEngine {

namespace {

constexpr char16_t kMarkup = u'^';
// Small text looks steadier on quarter-pixel positions.
constexpr int32_t kQuarterPixelMaxSize = 25;

// A character that is no hex digit counts as 0, so a malformed code still yields a colour:
// "^12G456" gives 0x120456.
uint32_t HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return 0;
}

// One coverage byte per pixel from a glyph bitmap (one-bit bitmaps expanded to 0 or 255).
uint8_t Coverage(const FT_Bitmap& bitmap, uint32_t row, uint32_t column) {
    // FreeType's pitch is signed, so the row offset is computed in a signed type.
    const uint8_t* line = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
    // One-bit rows keep the leftmost pixel in the highest bit: column 10 is byte 1, mask 0x20.
    if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO) return (line[column / 8] & (0x80 >> (column % 8))) ? 255 : 0;
    return line[column];
}

// Where a face's underline lies, in whole pixels from the baseline (y up):
// the top edge of its first row and the number of rows.
struct UnderlineRows {
    int32_t top = -1;
    int32_t rows = 1;
};

UnderlineRows UnderlineOf(FT_Face face) {
    UnderlineRows line;
    // A face without underline metrics gets one row just below the baseline.
    if (!face->size || !FT_IS_SCALABLE(face) || face->underline_thickness <= 0) return line;
    // Converts font units to 26.6 pixels and reflects the size last set on the face, so SetSize
    // has to come first.
    const FT_Fixed scale = face->size->metrics.y_scale;
    const FT_Pos thickness = FT_MulFix(face->underline_thickness, scale); // 26.6
    const FT_Pos centre = FT_MulFix(face->underline_position, scale);
    // Adding 32, half a pixel in 26.6, rounds to the nearest row: 90 gives 1 and 96 gives 2. A
    // thinner line still gets one row.
    line.rows = std::max<int32_t>(1, int32_t((thickness + 32) >> 6));
    // The stem is centred on the position; its top edge rounded to a pixel.
    line.top = int32_t((centre + thickness / 2 + 32) >> 6);
    return line;
}

} // namespace

// Each count runs from the previous change, not from the start of the text: "Hi ^FF0000you"
// becomes "Hi you" with one change {2, 0xFF0000}. Spaces are left out here and are not taken off
// in RenderGlyphs either; the two must agree or colours shift.
WString ReadColourMarkup(const WString& text, std::vector<ColourChange>& changes) {
    WString plain;
    int32_t counted = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Tested before the colour code, or "^^" followed by five more characters would be read as
        // a colour.
        if (c == kMarkup && i + 1 < text.size() && text[i + 1] == kMarkup) {
            plain.push_back(kMarkup);
            ++counted;
            ++i;
        } else if (c == kMarkup && i + 6 < text.size()) {
            uint32_t colour = 0;
            for (size_t k = 1; k <= 6; ++k) colour = colour << 4 | HexDigit(text[i + k]);
            changes.push_back({counted, colour});
            counted = 0;
            i += 6;
        } else if (c == kMarkup) {
            // An incomplete code at the end of the text is dropped.
            break;
        } else {
            plain.push_back(c);
            if (c != u'\n' && c != u'\r' && c != u' ') ++counted;
        }
    }
    return plain;
}

double SubPixelOffset(double pen, int32_t size) {
    // At size 20 a pen of 7.3 gives 0.25 and 7.9 gives 0.75, while exact 0 and 0.5 stay as they
    // are; at size 26, 7.3 keeps 0.3. A negative pen gives a negative fraction, which passes
    // unchanged.
    double fraction = pen - std::trunc(pen);
    if (size <= kQuarterPixelMaxSize) {
        if (fraction > 0 && fraction < 0.5) fraction = 0.25;
        else if (fraction > 0.5 && fraction < 1) fraction = 0.75;
    }
    return fraction;
}

FreeTypeFont::FreeTypeFont(const FontDescriptor& descriptor, bool plainMetrics) : m_size(descriptor.size) {
    // Without a manager or a matching face m_face stays null: measuring then returns an empty size
    // and drawing only clears the bitmap.
    if (FontManager* manager = FontManager::GetInstance()) m_face = manager->FindFace(descriptor, plainMetrics, m_options);
}

void FreeTypeFont::SetSize() {
    // At 72 dpi a point is a pixel, and sizes are in 26.6 units: 20 becomes 1280. The floor of 64
    // turns a zero or negative size into one pixel.
    FT_Set_Char_Size(m_face, 0, std::max<FT_F26Dot6>(FT_F26Dot6(m_size) * 64, 64), 72, 72);
}

TextSize FreeTypeFont::Measure(const WString& text, uint32_t flags, int32_t width, int32_t height) {
    if (!m_face) return {};
    SetSize();
    Paragraph paragraph;
    paragraph.Layout(m_options, m_face, text.data(), text.size(), flags, width, height);
    const TextBounds bounds = paragraph.GetBounds();
    paragraph.FreeGlyphs();
    return {bounds.right - bounds.left, bounds.top - bounds.bottom};
}

TextSize FreeTypeFont::MeasureText(const WString& text) { return Measure(text, 0, 0, 0); }

TextSize FreeTypeFont::MeasureTextWrapped(const WString& text, int32_t width) {
    return Measure(text, DT_WORDBREAK, width, 1000000);
}

bool FreeTypeFont::RenderText(const WString& text, int32_t width, int32_t height, uint32_t flags,
                              TextBitmap& bitmap) {
    double gamma = m_options.gamma;
    if (gamma == 0) {
        const FontManager* manager = FontManager::GetInstance();
        gamma = manager ? manager->GetDefaultGamma() : FontRenderOptions::BuiltIn().gamma;
    }
    uint8_t table[256];
    for (int i = 0; i < 256; ++i) {
        // A gamma from the configuration may be anything: the table stays in bytes.
        const double value = 255.0 * std::pow(i / 255.0, 1.0 / gamma);
        table[i] = value >= 0 ? uint8_t(std::trunc(std::min(value, 255.0))) : 0;
    }
    return RenderGlyphs(text, width, height, flags, bitmap, table, true);
}

bool FreeTypeFont::RenderGlyphs(const WString& text, int32_t width, int32_t height, uint32_t flags,
                                TextBitmap& bitmap, const uint8_t (&table)[256], bool markup, bool underline) {
    if (!bitmap.pixels) return false;
    std::memset(bitmap.pixels, 0, size_t(bitmap.pitch) * size_t(bitmap.height));
    // The bitmap is already cleared, so a missing face counts as a blank drawing; false is
    // returned only when there are no pixels to write to.
    if (!m_face) return true;
    SetSize();

    std::vector<ColourChange> changes;
    const WString plain = markup ? ReadColourMarkup(text, changes) : text;
    std::reverse(changes.begin(), changes.end()); // the next change is taken from the back

    // Only the box and the bitmap both hold are written.
    const int32_t clipWidth = std::min(width, bitmap.width);
    const int32_t clipHeight = std::min(height, bitmap.height);
    // The render mode comes from the same load flags the layout receives, so glyphs are rasterised
    // for the target they were loaded for.
    const FT_Render_Mode mode = (m_options.loadFlags & FT_LOAD_TARGET_LIGHT) == FT_LOAD_TARGET_LIGHT
                                    ? FT_RENDER_MODE_LIGHT
                                : (m_options.loadFlags & FT_LOAD_TARGET_MONO) == FT_LOAD_TARGET_MONO
                                    ? FT_RENDER_MODE_MONO
                                    : FT_RENDER_MODE_NORMAL;
    Paragraph paragraph;
    paragraph.Layout(m_options, m_face, plain.data(), plain.size(), flags, width, height);
    uint32_t colour = 0xFFFFFF;
    for (const ParagraphLine& line : paragraph.GetLines()) {
        for (const ParagraphGlyph& glyph : line.glyphs) {
            // A loop, because codes with nothing counted between them leave changes of count 0: in
            // "^FF0000^00FF00x" both are taken and x is green.
            while (!changes.empty() && changes.back().count == 0) {
                colour = changes.back().colour;
                changes.pop_back();
            }
            // Counted before the skip below, so a character the face lacks still uses up its place
            // and later colours stay aligned.
            if (glyph.character != u' ' && !changes.empty()) --changes.back().count;
            if (IsSpace(glyph.character) || glyph.index == 0) continue;
            const double fraction = SubPixelOffset(glyph.pen, m_size);
            FT_Glyph image = glyph.glyph;
            FT_Vector origin{FT_Pos(std::trunc(fraction * 64)), 0};
            // The last argument, 0, leaves the paragraph's own glyph in place for FreeGlyphs. The
            // origin is in 26.6 units, so a fraction of 0.25 shifts the image by 16.
            if (FT_Glyph_To_Bitmap(&image, mode, &origin, 0) != 0) continue;
            const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(image);
            const FT_Bitmap& source = bitmapGlyph->bitmap;
            // Summed in 64 bits so that large positions cannot overflow before the clipping tests.
            const int64_t left = int64_t(bitmapGlyph->left) + glyph.x + line.xOffset + paragraph.GetOffsetX();
            const int64_t top = int64_t(bitmapGlyph->top) + line.baseline + paragraph.GetOffsetY();
            for (uint32_t r = 0; r < source.rows; ++r) {
                // Glyph rows run downward while the paragraph's y runs upward, so row 0 of the
                // target is its lowest line.
                const int64_t row = top - int64_t(r);
                if (row < 0 || row >= clipHeight) continue;
                uint8_t* texels = bitmap.pixels + ptrdiff_t(row) * bitmap.pitch;
                for (uint32_t c = 0; c < source.width; ++c) {
                    const int64_t x = left + int64_t(c);
                    if (x < 0 || x >= clipWidth) continue;
                    const uint8_t a = table[Coverage(source, r, c)];
                    uint8_t* texel = texels + ptrdiff_t(x) * 4;
                    // Where glyphs overlap the stronger coverage stays. Zero coverage never
                    // writes, so empty parts of one glyph cannot erase another.
                    if (a <= texel[3]) continue;
                    // Bytes are stored blue, green, red, alpha: the low byte of 0xRRGGBB goes
                    // first.
                    texel[0] = uint8_t(colour);
                    texel[1] = uint8_t(colour >> 8);
                    texel[2] = uint8_t(colour >> 16);
                    texel[3] = a;
                }
            }
            FT_Done_Glyph(image);
        }
    }
    if (underline) {
        // Solid white under each line, from its first glyph over its width.
        const UnderlineRows rows = UnderlineOf(m_face);
        for (const ParagraphLine& line : paragraph.GetLines()) {
            if (line.glyphs.empty()) continue;
            const int64_t left = int64_t(line.glyphs.front().x) + line.xOffset + paragraph.GetOffsetX();
            const int64_t from = std::max<int64_t>(left, 0);
            const int64_t to = std::min<int64_t>(left + line.GetWidth(), clipWidth);
            for (int32_t r = 0; r < rows.rows; ++r) {
                const int64_t row = int64_t(line.baseline) + paragraph.GetOffsetY() + rows.top - r;
                if (row < 0 || row >= clipHeight) continue;
                uint8_t* texels = bitmap.pixels + ptrdiff_t(row) * bitmap.pitch;
                for (int64_t x = from; x < to; ++x) std::memset(texels + ptrdiff_t(x) * 4, 0xFF, 4);
            }
        }
    }
    // Comes after the underline, which still reads each line's first glyph.
    paragraph.FreeGlyphs();
    return true;
}

bool GdiFont::RenderText(const WString& text, int32_t width, int32_t height, uint32_t flags, TextBitmap& bitmap) {
    struct AlphaCurve {
        uint8_t values[256];
        AlphaCurve() {
            // The cube is at most 16581375, which fits an int, and maps 255 to 255 and 128 to 32,
            // so faint edges grow fainter. The table is built once, on the first call.
            for (int c = 0; c < 256; ++c) values[c] = uint8_t(c * c * c / kGdiAlphaDivisor);
        }
    };
    static const AlphaCurve curve;
    return RenderGlyphs(text, width, height, flags, bitmap, curve.values, false, m_underline);
}

TextSize GdiFont::MeasureText(const WString& text) {
    FT_Face face = GetFace();
    if (!face) return {};
    SetSize();
    if (!face->size) return {};
    const FT_Size_Metrics& metrics = face->size->metrics;
    TextSize size;
    // The descender is negative below the baseline, so subtracting adds it: 15 and -4 pixels give
    // 19.
    size.height = int32_t((metrics.ascender - metrics.descender) >> 6);
    int64_t advances = 0;
    for (char16_t c : text) {
        // A character the face lacks takes the missing glyph's advance; one that does not load takes none.
        if (FT_Load_Glyph(face, FT_Get_Char_Index(face, c), FT_Int32(GetOptions().loadFlags)) != 0) continue;
        // Each advance is rounded before it is added, so two of 7.5 pixels make 16, not 15.
        advances += (face->glyph->advance.x + 32) >> 6;
    }
    size.width = int32_t(std::min<int64_t>(advances, std::numeric_limits<int32_t>::max()));
    return size;
}

} // namespace TolvEngine
