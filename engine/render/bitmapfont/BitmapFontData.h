#pragma once
// A parsed bitmap font ("fonts\" + face, BMFont XML): metrics, the page
// textures, the characters and the kerning pairs. Shared by face name
// through a registry while someone holds it.
#include "engine/core/Referenced.h"
#include "engine/core/WString.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace TolvEngine {

class XmlNode;

struct BitmapCharInfo {
    float uL = 0, vT = 0, uR = 0, vB = 0;
    uint32_t width = 0, height = 0;
    int32_t xoffset = 0, yoffset = 0, xadvance = 0;
    uint32_t textureId = 0; // the page's texture, 0 for none
    int32_t chnl = 0;
};

class BitmapFontData final : public Referenced {
public:
    // More pages than this is not a font but a broken file.
    static constexpr uint32_t kMaxPages = 256;

    // The font of the face with one reference for the caller: the registered
    // one, else read from "fonts\" + face. Null when the file is missing or
    // is not a usable font (one log line).
    static BitmapFontData* Acquire(const WString& face);
    // The registered font of the face (no reference taken), or null.
    static BitmapFontData* Find(const WString& face);
    static size_t RegisteredCount();

    explicit BitmapFontData(WString name);
    ~BitmapFontData() override;

    // Reads the font file's root; false (with one log line) when the file
    // lacks what every font needs.
    bool Read(const XmlNode& root);

    const BitmapCharInfo* FindChar(char16_t code) const;
    // The kerning amount of the pair, 0 when the pair has none.
    bool FindKerning(char16_t first, char16_t second, int32_t& amount) const;

    const WString& GetName() const { return m_name; }
    int32_t GetLineHeight() const { return m_lineHeight; }
    int32_t GetBase() const { return m_base; }
    uint32_t GetScaleWidth() const { return m_scaleWidth; }
    uint32_t GetScaleHeight() const { return m_scaleHeight; }
    int32_t GetExtraAdvance() const { return m_extraAdvance; }
    const std::vector<uint32_t>& GetPages() const { return m_pages; }
    size_t CharCount() const { return m_chars.size(); }
    size_t KerningCount() const { return m_kernings.size(); }

private:
    void ReleasePages();

    WString m_name;
    int32_t m_lineHeight = 0, m_base = 0;
    std::vector<uint32_t> m_pages;
    uint32_t m_scaleWidth = 0, m_scaleHeight = 0;
    int32_t m_extraAdvance = 0;
    std::map<char16_t, BitmapCharInfo> m_chars;
    std::map<std::pair<char16_t, char16_t>, int32_t> m_kernings;
};

} // namespace TolvEngine
