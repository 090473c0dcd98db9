#pragma once
// A font turns a text and a box into a texture holding the rendered text, and
// keeps those textures (one per text, box and flag word) in its cache.
#include "engine/core/WString.h"
#include "engine/render/text/FontDescriptor.h"
#include "engine/render/text/TextTextureHost.h"

#include <cstdint>
#include <vector>

namespace TolvEngine {

struct TextSize {
    int32_t width = 0;
    int32_t height = 0;
};

class Font {
public:
    // Entries not used for longer than this go when the ageing cursor passes.
    static constexpr uint32_t kCacheKeepMs = 5000;

    virtual ~Font();
    virtual bool IsValid() const = 0;
    virtual TextSize MeasureText(const WString& text) = 0;
    virtual TextSize MeasureTextWrapped(const WString& text, int32_t width) = 0;
    virtual bool RenderText(const WString& text, int32_t width, int32_t height, uint32_t flags,
                            TextBitmap& bitmap) = 0;

    TextImage GetTextImage(const WString& text, uint32_t width, uint32_t height, uint32_t flags);
    void ClearGlyphCache();
    size_t GetCacheSize() const { return m_cache.size(); }

protected:
    Font() = default;

private:
    struct GlyphCacheEntry {
        uint32_t flags = 0;
        uint32_t lastUse = 0;
        WString text;
        void* texture = nullptr;
        uint32_t resourceId = 0;
        float u0 = 0, vBottom = 0, u1 = 0, vTop = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    bool FindGlyphCacheEntry(const WString& text, uint32_t width, uint32_t height, uint32_t flags,
                             size_t& position) const;
    bool CreateGlyphCacheEntry(const WString& text, uint32_t width, uint32_t height, uint32_t flags,
                               size_t position);
    void ReleaseEntry(GlyphCacheEntry& entry);

    std::vector<GlyphCacheEntry> m_cache; // sorted by text
    size_t m_ageCursor = 0;
};

} // namespace TolvEngine
