/*
 * Turns one string into positioned glyphs. Layout runs three steps in a fixed order: BuildLines
 * loads the glyphs and gives them pens, WrapAndAlignLines splits lines that are too wide and sets
 * their xOffset, and PlaceLines sets the baselines and the shift of the whole block. The steps
 * share m_lines, whose glyph copies must go through FreeGlyphs before the list is replaced. The
 * face pointer is kept and GetBounds reads its size metrics again, so the face must still be alive
 * then, with the same size set.
 */
#include "engine/render/text/Paragraph.h"

#include "engine/render/text/FontDescriptor.h"
#include "engine/render/text/FontManager.h"
#include "engine/render/text/LineBreaks.h"
#include "engine/render/text/OtfFont.h"

#include <algorithm>
#include <cmath>

namespace TolvEngine {

namespace {
// Pen positions of absurdly long texts stay within the pixel type.
constexpr double kMaxPenPixels = 1e9;
// The clamp comes before the cast because converting a double outside the int32_t range is
// undefined. Rounding goes toward zero: 3.9 gives 3 and -3.9 gives -3.
int32_t TruncatePixels(double pixels) {
    if (!(pixels == pixels)) return 0; // NaN from a configured multiplier
    return int32_t(std::trunc(std::clamp(pixels, -kMaxPenPixels, kMaxPenPixels)));
}
} // namespace

// Measures with the pens, not x, because WrapLine shifts only x; the difference of two pens holds
// for a moved tail too. Pens 10 and 30.25 with a last advance of 5.5 give 25.75, rounded up to 26.
int32_t ParagraphLine::GetWidth() const {
    if (glyphs.empty()) return 0;
    return int32_t(std::ceil(glyphs.back().pen - glyphs.front().pen + glyphs.back().Advance()));
}

TextBounds ParagraphLine::GetBounds(int32_t lineHeight, int32_t baselineOffset) const {
    TextBounds bounds;
    if (glyphs.empty()) return bounds;
    bounds.left = glyphs.front().x + xOffset;
    bounds.right = bounds.left + GetWidth();
    bounds.top = baseline + baselineOffset + glyphs.front().y;
    bounds.bottom = bounds.top - lineHeight;
    return bounds;
}

int32_t Paragraph::LineHeight() const {
    return m_face && m_face->size ? int32_t(m_face->size->metrics.height >> 6) : 0;
}

// The metrics are in 1/64 pixel and the descender is normally negative: height 1280 and descender
// -256 give 1024 >> 6, or 16 pixels from the top of a line down to its baseline.
int32_t Paragraph::BaselineOffset() const {
    if (!m_face || !m_face->size) return 0;
    return int32_t((m_face->size->metrics.height + m_face->size->metrics.descender) >> 6);
}

void Paragraph::Layout(const FontRenderOptions& options, FT_Face face, const char16_t* text, size_t count,
                       uint32_t flags, int32_t boxWidth, int32_t boxHeight) {
    FreeGlyphs();
    m_face = face;
    m_options = options;
    m_flags = flags;
    m_boxWidth = boxWidth;
    m_boxHeight = boxHeight;
    m_offsetX = m_offsetY = 0;
    // BuildLines appends to m_lines.back(), so one line has to exist before it runs.
    m_lines.assign(1, ParagraphLine());
    if (!face) {
        m_lines.clear();
        return;
    }
    BuildLines(text, count);
    WrapAndAlignLines();
    PlaceLines();
    // Blank lines kept their place for the baselines and the alignment.
    m_lines.erase(std::remove_if(m_lines.begin(), m_lines.end(),
                                 [](const ParagraphLine& line) { return line.glyphs.empty(); }),
                  m_lines.end());
}

void Paragraph::BuildLines(const char16_t* text, size_t count) {
    // In a text with any '\r' only that character breaks lines and each '\n' is dropped, so "\r\n"
    // makes one break instead of two.
    const bool hasReturn = std::find(text, text + count, u'\r') != text + count;
    const IOtfGposTable* otfKerning = FontManager::GetKerning(m_face);
    FT_Pos carriedDelta = 0;
    for (size_t i = 0; i < count; ++i) {
        const char16_t c = text[i];
        if (c == u'\n' && hasReturn) continue;
        if (c == u'\n' || c == u'\r') {
            if (!(m_flags & DT_SINGLELINE)) {
                m_lines.emplace_back();
                carriedDelta = 0;
            }
            continue;
        }
        ParagraphGlyph glyph;
        glyph.character = c;
        glyph.index = FT_Get_Char_Index(m_face, c);
        if (FT_Load_Glyph(m_face, glyph.index, FT_Int32(m_options.loadFlags)) != 0) continue;
        if (FT_Get_Glyph(m_face->glyph, &glyph.glyph) != 0) continue;
        std::vector<ParagraphGlyph>& glyphs = m_lines.back().glyphs;
        if (!glyphs.empty()) {
            const ParagraphGlyph& previous = glyphs.back();
            double pen = previous.pen + previous.Advance();
            if (FT_HAS_KERNING(m_face)) {
                FT_Vector kerning{};
                if (FT_Get_Kerning(m_face, previous.index, glyph.index, FT_KERNING_DEFAULT, &kerning) == 0)
                    pen += kerning.x / 64.0;
            } else if (otfKerning) {
                OtfValueRecord first;
                // xAdvance is in font units and x_scale is a 16.16 factor to 1/64 pixel, hence the
                // two divisions. At 16 pixels and 1000 units per em x_scale is about 67109, so -50
                // units move the pen by -0.8 pixel.
                if (otfKerning->GetPairAdjustment(uint16_t(previous.index), uint16_t(glyph.index), &first, nullptr))
                    pen += double(m_face->size->metrics.x_scale) * first.xAdvance / 65536.0 / 64.0;
            }
            // Hinting moves glyph edges; the deltas take that back out of the spacing. A carried
            // delta of 10 and an lsb_delta of -6 pull the pen back by 16/64, a quarter pixel.
            pen -= double(carriedDelta - m_face->glyph->lsb_delta) / 64.0;
            carriedDelta = m_face->glyph->rsb_delta;
            glyph.pen = pen;
            glyph.x = TruncatePixels(pen);
        }
        glyphs.push_back(glyph);
    }
}

void Paragraph::WrapAndAlignLines() {
    // The size is read anew on each pass: WrapLine inserts the tail right after line i, so the
    // next pass wraps and aligns it in turn. Each tail is at least one glyph shorter, which ends
    // the loop.
    for (size_t i = 0; i < m_lines.size(); ++i) {
        int32_t width = m_lines[i].GetWidth();
        if ((m_flags & DT_WORDBREAK) && width > m_boxWidth && m_lines[i].glyphs.size() > 1) {
            WrapLine(i);
            width = m_lines[i].GetWidth();
        }
        // A single line wider than the box keeps offset 0, so its beginning stays at the left
        // edge.
        if ((m_flags & DT_SINGLELINE) && width > m_boxWidth) continue;
        if (m_flags & DT_CENTER) m_lines[i].xOffset += (m_boxWidth - width) / 2;
        else if (m_flags & DT_RIGHT) m_lines[i].xOffset += m_boxWidth - width;
    }
}

void Paragraph::WrapLine(size_t index) {
    std::vector<ParagraphGlyph>& glyphs = m_lines[index].glyphs;
    std::u16string characters;
    for (const ParagraphGlyph& glyph : glyphs) characters.push_back(glyph.character);
    // The characters are collected from the glyphs, not the source text, so that marks[i] belongs
    // to glyphs[i] even where a character got no glyph.
    const std::vector<uint8_t> marks = FindLineBreaks(characters.data(), characters.size());

    // The last glyph that starts inside the box, and the last break before it.
    size_t breakAt = 0;
    size_t keptEnd = 0;
    size_t lastInside = 0;
    // Scans from the end so that the line keeps as much as fits. Index 0 is left out, since a
    // break there would leave this line empty and move everything on.
    for (size_t i = glyphs.size() - 1; i >= 1; --i) {
        if (glyphs[i].x > m_boxWidth) continue;
        if (lastInside == 0) lastInside = i;
        if (marks[i] & kSoftBreak) {
            breakAt = i;
            keptEnd = i;
            // Drops the white space before the break. In "ab cd" with the break at 'c' (3), the
            // space at 2 is passed over and 'b' at 1 gives keptEnd 2.
            for (size_t j = i - 1; j >= 1; --j) {
                if (!(marks[j] & kWhiteSpace)) {
                    keptEnd = j + 1;
                    break;
                }
            }
            break;
        }
    }
    // Without a break opportunity the word itself is cut. With x at 0, 8, 16, 24 and a box of 20,
    // lastInside is 2: two glyphs stay and the third, which may stick out, starts the next line.
    if (breakAt == 0) {
        // No glyph after the first starts inside the box: the first stays alone.
        breakAt = keptEnd = lastInside != 0 ? lastInside : 1;
    }

    ParagraphLine moved;
    const int32_t shift = glyphs[breakAt].x;
    moved.glyphs.assign(glyphs.begin() + long(breakAt), glyphs.end());
    for (ParagraphGlyph& glyph : moved.glyphs) glyph.x -= shift;
    // The dropped white space ends up in neither line, so its glyphs are freed here. The moved
    // ones are shared pointers until the resize below leaves them to the new line alone.
    for (size_t i = keptEnd; i < breakAt; ++i) FT_Done_Glyph(glyphs[i].glyph);
    glyphs.resize(keptEnd);
    // Inserting can reallocate m_lines and leave the glyphs reference dangling, so this comes
    // last.
    m_lines.insert(m_lines.begin() + long(index) + 1, std::move(moved));
}

void Paragraph::PlaceLines() {
    const int32_t lineHeight = LineHeight();
    const FT_Pos height26 = m_face->size ? m_face->size->metrics.height : 0;
    const double multiplier = m_options.heightMultiplier == 0 ? 1.0 : m_options.heightMultiplier;
    // The multiplier stretches only the distance between baselines, and 0 counts as 1. A height of
    // 19 pixels times 1.5 is 28.5, truncated to 28.
    const int32_t step = TruncatePixels(height26 / 64.0 * multiplier);
    int32_t baseline = m_boxHeight - BaselineOffset();
    for (ParagraphLine& line : m_lines) {
        line.baseline = baseline;
        baseline -= step;
    }
    const int32_t total = int32_t(m_lines.size()) * lineHeight;
    // y grows upward, so a negative offset moves the block down: a box of 100 with 40 of text
    // gives -30 here and -60 for DT_BOTTOM.
    if (m_flags & DT_VCENTER) m_offsetY += -((m_boxHeight - total) / 2);
    else if (m_flags & DT_BOTTOM) m_offsetY += total - m_boxHeight;
    const FontOffset& offset = (m_flags & DT_CENTER)  ? m_options.centerOffset
                               : (m_flags & DT_RIGHT) ? m_options.rightOffset
                                                      : m_options.leftOffset;
    m_offsetX += offset.x;
    if (m_flags & DT_VCENTER) return;
    if (m_flags & DT_BOTTOM) m_offsetY -= offset.y;
    else m_offsetY += offset.y;
}

TextBounds Paragraph::GetBounds() const {
    TextBounds bounds;
    if (m_lines.empty()) return bounds;
    const int32_t lineHeight = LineHeight();
    const int32_t baselineOffset = BaselineOffset();
    bounds = m_lines.front().GetBounds(lineHeight, baselineOffset);
    for (const ParagraphLine& line : m_lines) {
        const TextBounds b = line.GetBounds(lineHeight, baselineOffset);
        bounds.left = std::min(bounds.left, b.left);
        bounds.top = std::max(bounds.top, b.top);
        bounds.right = std::max(bounds.right, b.right);
        bounds.bottom = std::min(bounds.bottom, b.bottom);
    }
    bounds.left += m_offsetX;
    bounds.right += m_offsetX;
    bounds.top += m_offsetY;
    bounds.bottom += m_offsetY;
    if (m_options.leftOffset.x > 0) bounds.right += m_options.leftOffset.x;
    if (m_options.leftOffset.y < 0) bounds.bottom += m_options.leftOffset.y;
    return bounds;
}

// Clearing each pointer makes a second call harmless, as when the destructor follows an explicit
// call. The lines themselves stay, with glyphs whose Advance is then 0.
void Paragraph::FreeGlyphs() {
    for (ParagraphLine& line : m_lines) {
        for (ParagraphGlyph& glyph : line.glyphs) {
            if (glyph.glyph) FT_Done_Glyph(glyph.glyph);
            glyph.glyph = nullptr;
        }
    }
}

} // namespace TolvEngine
