/*
 * Places a text's characters as quads with a pen that moves right by the advances and down by the
 * line height, then shifts whole lines to align them in the box. LayoutBitmapQuads does this for
 * Layout, which keeps the quads for Render, and for Measure, which drops them. The quads point
 * into the held font's character table, so Hold empties them along with the font. Without a font,
 * layout, measuring and drawing give nothing.
 */
#include "engine/render/bitmapfont/BitmapTextQuads.h"

#include "engine/render/Matrix3.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/text/FontDescriptor.h"

#include <algorithm>
#include <cmath>

namespace TolvEngine {

namespace {

void ShiftQuads(std::vector<BitmapGlyphQuad>& quads, size_t from, size_t to, float dx, float dy) {
    for (size_t i = from; i < to && i < quads.size(); ++i) {
        quads[i].x0 += dx;
        quads[i].x1 += dx;
        quads[i].y0 += dy;
        quads[i].y1 += dy;
    }
}

} // namespace

BitmapTextSize LayoutBitmapQuads(const BitmapFontData& font, const WString& text, int32_t boxWidth,
                                 int32_t boxHeight, uint32_t flags, std::vector<BitmapGlyphQuad>& quads) {
    quads.clear();
    int32_t penX = 0, lineY = 0;
    size_t lastSpace = 0;
    std::vector<size_t> lineEnds;
    float left = 1, top = 1, right = -1, bottom = -1;
    const int32_t lineHeight = font.GetLineHeight();

    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\n' || c == u'\r') {
            lineY += lineHeight;
            penX = 0;
            lineEnds.push_back(quads.size());
            continue;
        }
        const BitmapCharInfo* info = font.FindChar(c);
        if (!info) continue;
        int32_t kerning = 0;
        // Kerning moves the pen before the glyph is placed, so it also shifts what follows on the
        // line.
        if (i > 0 && font.FindKerning(text[i - 1], c, kerning)) penX += kerning;
        BitmapGlyphQuad quad;
        quad.info = info;
        quad.x0 = float(info->xoffset + penX);
        quad.y0 = float(info->yoffset + lineY);
        quad.x1 = quad.x0 + float(info->width);
        quad.y1 = quad.y0 + float(info->height);
        quads.push_back(quad);
        // One past the space: the index the next word's first quad will get. 0 means no space so
        // far.
        if (c == u' ') lastSpace = quads.size();
        penX += font.GetExtraAdvance() + info->xadvance;

        if ((flags & DT_WORDBREAK) && quad.x1 > float(boxWidth) && lastSpace > 0 && lastSpace < quads.size()) {
            // x0 minus xoffset is the pen position where the word began. With x0 = 52 and xoffset
            // = 2 the word moves 50 to the left and one line down, and a pen at 70 goes on from
            // 20.
            const int32_t shift = int32_t(quads[lastSpace].x0) - quads[lastSpace].info->xoffset;
            ShiftQuads(quads, lastSpace, quads.size(), -float(shift), float(lineHeight));
            lineY += lineHeight;
            penX -= shift;
            // The line ends before the space, so the blank does not count when the line is
            // aligned; its quad falls into the next line's range.
            lineEnds.push_back(lastSpace - 1);
        }
        // Read after a possible wrap, so the glyph that ran over the box counts at its new place.
        const BitmapGlyphQuad& placed = quads.back();
        left = std::min(left, placed.x0);
        top = std::min(top, placed.y0);
        right = std::max(right, placed.x1);
        bottom = std::max(bottom, placed.y1);
    }
    lineEnds.push_back(quads.size());
    // Without a single quad the extents never grew: nothing has a size.
    const BitmapTextSize size =
        quads.empty() ? BitmapTextSize{} : BitmapTextSize{int32_t(right - left), int32_t(bottom - top)};

    if (lineEnds.front() > 0 && (flags & (DT_CENTER | DT_RIGHT))) {
        size_t begin = 0;
        // Each end starts the next range; a blank line repeats the end before it and shifts
        // nothing.
        for (size_t end : lineEnds) {
            if (end > 0 && end <= quads.size()) {
                const BitmapGlyphQuad& last = quads[end - 1];
                const float lineWidth = last.x0 - float(last.info->xoffset);
                const int32_t room = int32_t(float(boxWidth) - lineWidth);
                // DT_CENTER wins when both flags are set.
                const int32_t shift = (flags & DT_CENTER) ? room / 2 : room;
                ShiftQuads(quads, begin, end, float(shift), 0.0f);
            }
            begin = end;
        }
    }
    if (lineEnds.back() > 0 && (flags & (DT_VCENTER | DT_BOTTOM))) {
        const BitmapGlyphQuad& last = quads.back();
        // Taking yoffset out leaves the last line's top plus the glyph's height. A top of 40 and a
        // height of 16 give 56, so in a box of 100 the text moves down 22 when centred and 44 at
        // the bottom.
        const int32_t textHeight = int32_t(last.y1 - float(last.info->yoffset));
        const int32_t shift = (flags & DT_VCENTER) ? (boxHeight - textHeight) / 2 : boxHeight - textHeight;
        ShiftQuads(quads, 0, quads.size(), 0.0f, float(shift));
    }
    return size;
}

BitmapTextQuads::~BitmapTextQuads() { Hold(nullptr); }

void BitmapTextQuads::Hold(BitmapFontData* font) {
    // The new one first: it may be the one held now.
    if (font) font->AddRef();
    if (m_font) m_font->Release();
    m_font = font;
    m_quads.clear();
    m_size = {};
}

bool BitmapTextQuads::SetFont(const WString& face) {
    BitmapFontData* font = BitmapFontData::Acquire(face);
    if (!font) return false; // missing or unreadable: the font held stays
    Hold(font);
    font->Release(); // Acquire's reference: Hold took its own
    return true;
}

void BitmapTextQuads::ShareFont(const BitmapTextQuads& other) { Hold(other.m_font); }

void BitmapTextQuads::Layout(const WString& text, int32_t boxWidth, int32_t boxHeight, uint32_t flags) {
    if (!m_font) {
        m_quads.clear();
        m_size = {};
        return;
    }
    m_size = LayoutBitmapQuads(*m_font, text, boxWidth, boxHeight, flags, m_quads);
}

BitmapTextSize BitmapTextQuads::Measure(const WString& text, int32_t boxWidth, int32_t boxHeight,
                                        uint32_t flags) const {
    if (!m_font) return {};
    std::vector<BitmapGlyphQuad> scratch;
    return LayoutBitmapQuads(*m_font, text, boxWidth, boxHeight, flags, scratch);
}

void BitmapTextQuads::Render(QuadBatcher& batcher, const Matrix3& world, uint32_t color, uint32_t material,
                             bool allowFilter) const {
    if (!m_font) return;
    const bool filter = allowFilter && !world.IsIdentity();
    Matrix3 matrix = world;
    if (!filter) {
        // trunc cuts toward zero: 10.7 becomes 10 and -3.7 becomes -3.
        matrix.m[6] = std::trunc(matrix.m[6]);
        matrix.m[7] = std::trunc(matrix.m[7]);
    }
    for (const BitmapGlyphQuad& q : m_quads) {
        const BitmapCharInfo& c = *q.info;
        // Clockwise from the top left; uv has to list its corners in the same order.
        const Point2 corners[4] = {{q.x0, q.y0}, {q.x1, q.y0}, {q.x1, q.y1}, {q.x0, q.y1}};
        const Point2 uv[4] = {{c.uL, c.vT}, {c.uR, c.vT}, {c.uR, c.vB}, {c.uL, c.vB}};
        batcher.DrawQuad(corners, matrix, uv, c.textureId, color, material, filter, true);
    }
}

} // namespace TolvEngine
