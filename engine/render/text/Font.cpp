/*
 * Serves rendered texts from a cache of textures. GetTextImage searches the sorted cache, has a
 * missing text rendered into a new texture by the derived class, and returns texture coordinates
 * with a resource id. Each successful call also checks one entry for age, so old textures go
 * gradually and only while texts are being asked for. Device work goes through one global host.
 */
#include "engine/render/text/Font.h"

#include <algorithm>

namespace TolvEngine {

namespace {

ITextTextureHost* g_host = nullptr;

// 48 gives 64. The loop stops at 0x80000000, the largest power 32 bits can hold, because another
// shift would make it 0 and never end.
uint32_t NextPowerOfTwo(uint32_t value) {
    if ((value & (value - 1)) == 0) return value; // 0 stays 0
    uint32_t power = 1;
    while (power < value && power < 0x80000000u) power <<= 1;
    return power;
}

} // namespace

void SetTextTextureHost(ITextTextureHost* host) { g_host = host; }
ITextTextureHost* GetTextTextureHost() { return g_host; }

Font::~Font() { ClearGlyphCache(); }

// Gives back the resource by its id and merely forgets the texture pointer. Without a host the
// fields are cleared and nothing is released.
void Font::ReleaseEntry(GlyphCacheEntry& entry) {
    if (g_host && entry.resourceId != 0) g_host->ReleaseResource(entry.resourceId);
    entry.resourceId = 0;
    entry.texture = nullptr;
}

void Font::ClearGlyphCache() {
    for (GlyphCacheEntry& entry : m_cache) ReleaseEntry(entry);
    m_cache.clear();
    m_ageCursor = 0;
}

// On a miss, position is where an insertion keeps the cache sorted by text.
bool Font::FindGlyphCacheEntry(const WString& text, uint32_t width, uint32_t height, uint32_t flags,
                               size_t& position) const {
    const auto same = [&](const GlyphCacheEntry& e) {
        return e.text == text && e.flags == flags && e.width == width && e.height == height;
    };
    size_t low = 0, high = m_cache.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = m_cache[middle].text.compare(text);
        if (order < 0) {
            low = middle + 1;
        } else if (order > 0) {
            high = middle;
        } else {
            if (same(m_cache[middle])) {
                position = middle;
                return true;
            }
            // Entries with the same text but another box or flags lie side by side in no set
            // order, so both sides of the hit are searched. In A, B, B, C a search for B lands on
            // index 2, then tries 1, 0 and 3.
            for (size_t i = middle; i-- > 0;) {
                if (same(m_cache[i])) {
                    position = i;
                    return true;
                }
            }
            for (size_t i = middle + 1; i < m_cache.size(); ++i) {
                if (same(m_cache[i])) {
                    position = i;
                    return true;
                }
            }
            position = middle;
            return false;
        }
    }
    position = low;
    return false;
}

bool Font::CreateGlyphCacheEntry(const WString& text, uint32_t width, uint32_t height, uint32_t flags,
                                 size_t position) {
    if (!g_host || !g_host->IsDeviceReady()) return false;
    uint32_t w = width, h = height;
    if (g_host->SquareTexturesOnly()) w = h = std::max(w, h);
    w = NextPowerOfTwo(w);
    h = NextPowerOfTwo(h);
    TextBitmap bitmap;
    void* texture = g_host->CreateLockedTexture(w, h, bitmap);
    if (!texture) return false;
    // An odd box is rendered one pixel wider; the entry keeps the width asked for.
    const int32_t renderWidth = int32_t(width % 2 ? width + 1 : width);
    const bool rendered = RenderText(text, renderWidth, int32_t(height), flags, bitmap);
    // Unlocked before the result is looked at, so both outcomes leave the texture unlocked.
    g_host->UnlockTexture(texture);
    if (!rendered) {
        // Not registered yet, so it is released as a texture and not by resource id.
        g_host->ReleaseTexture(texture);
        return false;
    }
    GlyphCacheEntry entry;
    entry.flags = flags;
    entry.lastUse = g_host->GetTickCount();
    entry.text = text;
    entry.texture = texture;
    entry.resourceId = g_host->RegisterTexture(texture, w, h);
    const float fw = float(w), fh = float(h);
    // Coordinates are shifted by half a texel. A box of 100 by 20 in a 128 by 32 texture gives u
    // from 0.5/128 to 100.5/128 and v from -0.5/32 to 19.5/32.
    entry.u0 = 0.5f / fw;
    entry.vBottom = -0.5f / fh;
    entry.u1 = float(width) / fw + 0.5f / fw;
    entry.vTop = float(height) / fh - 0.5f / fh;
    entry.width = width;
    entry.height = height;
    m_cache.insert(m_cache.begin() + long(position), std::move(entry));
    return true;
}

TextImage Font::GetTextImage(const WString& text, uint32_t width, uint32_t height, uint32_t flags) {
    size_t position = 0;
    if (!FindGlyphCacheEntry(text, width, height, flags, position) &&
        !CreateGlyphCacheEntry(text, width, height, flags, position))
        return {};
    GlyphCacheEntry& entry = m_cache[position];
    // Copied out before the ageing step, whose erase can move or remove entries and leave the
    // reference stale.
    const TextImage image{entry.u0, entry.vTop, entry.u1, entry.vBottom, entry.resourceId};
    const uint32_t now = g_host->GetTickCount();
    entry.lastUse = now;
    // Ageing: one entry looked at per call.
    if (m_ageCursor >= m_cache.size()) m_ageCursor = 0;
    GlyphCacheEntry& aged = m_cache[m_ageCursor];
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 is 512
    // ms. The entry just used has age 0 and cannot be dropped here.
    if (now - aged.lastUse > kCacheKeepMs) {
        ReleaseEntry(aged);
        // The cursor stays put, because the next entry moves into the freed place.
        m_cache.erase(m_cache.begin() + long(m_ageCursor));
    } else {
        ++m_ageCursor;
    }
    return image;
}

} // namespace TolvEngine
