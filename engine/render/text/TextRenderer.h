#pragma once
// The registry of fonts: clients ask by request and keep the font index
// (-1: none); fonts are shared and counted by request.
#include "engine/render/RenderHooks.h"
#include "engine/core/Singleton.h"
#include "engine/render/text/Font.h"
#include "engine/render/text/FontDescriptor.h"

#include <memory>
#include <vector>

namespace TolvEngine {

class FontManager;

class TextRenderer : public Singleton<TextRenderer>, public IGlyphCacheOwner {
public:
    TextRenderer();
    virtual ~TextRenderer();

    int32_t AcquireFont(const FontDescriptor& descriptor, bool plainMetrics, bool useGdi);
    void ReleaseFont(int32_t index);
    TextSize MeasureText(int32_t index, const WString& text);
    TextImage LayoutText(uint32_t flags, int32_t index, const WString& text, uint32_t boxWidth, uint32_t boxHeight);

    // Before a device reset every font drops its rendered texts.
    // Before a device reset every cached text texture goes.
    void ClearGlyphCaches() override;
    size_t GetTableSize() const { return m_fonts.size(); }
    Font* GetFont(int32_t index) const;

private:
    struct FontEntry {
        int32_t references = 0;
        std::unique_ptr<Font> font;
        FontDescriptor descriptor;
        bool gdi = false;
    };

    std::vector<std::unique_ptr<FontEntry>> m_fonts; // null: a free slot
    std::unique_ptr<FontManager> m_fontManager;
};

// Clears both bits of each pair that cannot hold together.
uint32_t NormaliseLayoutFlags(uint32_t flags);

} // namespace TolvEngine
