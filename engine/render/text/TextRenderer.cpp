/*
 * Keeps the fonts in a table whose index is the handle that clients hold. AcquireFont returns the
 * entry of an equal request with one more reference or makes a new one, and each successful call
 * needs one ReleaseFont. Measuring and layout look the font up through GetFont, so an index
 * without a font gives an empty result.
 */
#include "engine/render/text/TextRenderer.h"

#include "engine/core/Log.h"

#include "engine/render/text/FontManager.h"
#include "engine/render/text/FreeTypeFont.h"

namespace TolvEngine {

namespace {
// Below this size no font is made; above the cap a font's glyph images would
// take gigabytes, so none is made either.
constexpr int32_t kMinFontSize = 4;
constexpr int32_t kMaxFontSize = 1024;
} // namespace

uint32_t NormaliseLayoutFlags(uint32_t flags) {
    // A contradictory pair falls back to neither: DT_CENTER with DT_RIGHT loses both bits and the
    // text is laid out from the left.
    for (uint32_t pair : {DT_CENTER | DT_RIGHT, DT_VCENTER | DT_BOTTOM, DT_WORDBREAK | DT_SINGLELINE}) {
        if ((flags & pair) == pair) flags &= ~pair;
    }
    return flags;
}

TextRenderer::TextRenderer() : m_fontManager(std::make_unique<FontManager>()) {}

TextRenderer::~TextRenderer() {
    m_fonts.clear(); // fonts use the manager's faces
    m_fontManager.reset();
}

Font* TextRenderer::GetFont(int32_t index) const {
    if (index < 0 || size_t(index) >= m_fonts.size() || !m_fonts[size_t(index)]) return nullptr;
    return m_fonts[size_t(index)]->font.get();
}

int32_t TextRenderer::AcquireFont(const FontDescriptor& descriptor, bool plainMetrics, bool useGdi) {
    if (descriptor.face.empty() || descriptor.size < kMinFontSize) return -1;
    if (descriptor.size > kMaxFontSize) {
        Log(kLogRendering, "font %ls: size %d is larger than %d pixels", descriptor.face.c_str(),
            int(descriptor.size), int(kMaxFontSize));
        return -1;
    }
    // The table size stands for "no free slot yet". The scan goes on past a free slot because a
    // matching font may lie further along.
    size_t freeSlot = m_fonts.size();
    for (size_t i = 0; i < m_fonts.size(); ++i) {
        if (!m_fonts[i]) {
            if (freeSlot == m_fonts.size()) freeSlot = i;
            continue;
        }
        if (m_fonts[i]->gdi == useGdi && m_fonts[i]->descriptor.Matches(descriptor, false)) {
            ++m_fonts[i]->references;
            return int32_t(i);
        }
    }
    // GDI fonts are FreeType faces too (fontconfig finds the file), drawn the GDI way.
    std::unique_ptr<FreeTypeFont> font = useGdi ? std::make_unique<GdiFont>(descriptor, plainMetrics)
                                                : std::make_unique<FreeTypeFont>(descriptor, plainMetrics);
    // A font that failed to load is dropped before the table is touched.
    if (!font->IsValid()) return -1;
    auto entry = std::make_unique<FontEntry>();
    entry->references = 1;
    entry->font = std::move(font);
    entry->descriptor = descriptor;
    entry->gdi = useGdi;
    if (freeSlot < m_fonts.size()) {
        m_fonts[freeSlot] = std::move(entry);
        return int32_t(freeSlot);
    }
    m_fonts.push_back(std::move(entry));
    return int32_t(m_fonts.size() - 1);
}

void TextRenderer::ReleaseFont(int32_t index) {
    if (!GetFont(index)) return;
    FontEntry& entry = *m_fonts[size_t(index)];
    if (--entry.references > 0) return;
    m_fonts[size_t(index)].reset();
    // Entries never move, since clients hold their indices; only the last slot can be removed.
    // With fonts 0 and 1, releasing 0 leaves a null slot for the next AcquireFont, while releasing
    // 1 shortens the table.
    if (size_t(index) == m_fonts.size() - 1) m_fonts.pop_back();
}

TextSize TextRenderer::MeasureText(int32_t index, const WString& text) {
    Font* font = GetFont(index);
    return font ? font->MeasureText(text) : TextSize{};
}

TextImage TextRenderer::LayoutText(uint32_t flags, int32_t index, const WString& text, uint32_t boxWidth,
                                   uint32_t boxHeight) {
    Font* font = GetFont(index);
    if (!font) return {};
    return font->GetTextImage(text, boxWidth, boxHeight, NormaliseLayoutFlags(flags));
}

void TextRenderer::ClearGlyphCaches() {
    for (auto& entry : m_fonts) {
        if (entry) entry->font->ClearGlyphCache();
    }
}

} // namespace TolvEngine
