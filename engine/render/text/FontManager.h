#pragma once
// Every font face the engine draws with, and the game's font configuration
// "fonts\fonts.xml": files to load (game data or system fonts, with
// fallbacks), face aliases, render options per request, bitmap-font aliases.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/render/text/FontDescriptor.h"
#include "engine/render/text/FontRenderOptions.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <memory>
#include <vector>

namespace TolvEngine {

class IOtfFont;
class IOtfGposTable;
class XmlNode;

class FontManager : public Singleton<FontManager> {
public:
    // Largest font file taken into memory.
    static constexpr uint64_t kMaxFontFileSize = 64u * 1024 * 1024;
    static constexpr const char16_t* kConfigFile = u"fonts\\fonts.xml";

    struct FaceKey {
        WString name;
        bool bold = false;
        bool italic = false;
        bool Matches(const FaceKey& other) const {
            return bold == other.bold && italic == other.italic && EqualsNoCase(name, other.name);
        }
    };

    // Loads the game's fonts and reads the configuration through the file
    // manager and the XML document cache (either may be absent).
    FontManager();
    ~FontManager();

    // The face for a request (null when none is loaded) and its render options.
    FT_Face FindFace(const FontDescriptor& request, bool plainMetrics, FontRenderOptions& options) const;
    // The mapped name, or the name itself.
    WString GetBitmapAlias(const WString& faceName) const;
    double GetDefaultGamma() const { return m_defaultOptions.gamma; }
    const FontRenderOptions& GetDefaultOptions() const { return m_defaultOptions; }
    size_t GetFaceCount() const { return m_faces.size(); }
    // The OpenType kerning a face carries as its client data, or null.
    static const IOtfGposTable* GetKerning(FT_Face face);

private:
    struct LoadedFace;
    struct FontAlias {
        FaceKey from;
        FaceKey to;
    };
    struct FontRenderEntry {
        FontDescriptor descriptor;
        FontRenderOptions options;
    };

    FT_Face LoadFontFile(const WString& src, bool system);
    FT_Face LoadGameFont(const WString& name);
    FT_Face LoadSystemFont(const WString& name);
    FT_Face FindLoadedFile(const WString& name) const;
    FT_Face AddFace(const WString& fileName, std::vector<uint8_t> bytes);
    void ReadConfig(const XmlNode& root);
    void ReadAliases(const XmlNode& parent);
    FontRenderOptions FindRenderOptions(const FontDescriptor& request, bool plainMetrics) const;

    FT_Library m_library = nullptr;
    std::vector<std::unique_ptr<LoadedFace>> m_faces;
    std::vector<FontAlias> m_aliases;
    std::vector<FontRenderEntry> m_renderEntries;
    FontRenderOptions m_defaultOptions;
    std::map<WString, WString> m_bitmapAliases;
    std::vector<WString> m_failedFiles; // logged once, not read again
};

// Render options read from an element's attributes over inherited ones.
FontRenderOptions ReadFontRenderOptions(const XmlNode& node, const FontRenderOptions& inherited);

} // namespace TolvEngine
