/*
 * Loads font files into FreeType faces and turns a text request into one face and its render
 * options. The constructor opens the .ttf and .otf files listed in the game data, then reads the
 * configuration, which adds further files, aliases and render entries. Loads end in AddFace, which
 * stores the file's bytes beside the face that reads them. Lookups walk the stored lists in order
 * and take the first match, so load order and configuration order decide ties. Callers get plain
 * face pointers that end with the manager.
 */
#include "engine/render/text/FontManager.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/render/text/OtfFont.h"
#include "engine/render/text/SystemFonts.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace TolvEngine {

// Dropping an entry does not close its face: the manager's destructor calls FT_Done_Face first,
// while the bytes and the kerning object still exist.
struct FontManager::LoadedFace {
    FaceKey key;
    FT_Face face = nullptr;
    WString fileName;
    std::vector<uint8_t> bytes; // FreeType reads the face from these while it is open
    std::unique_ptr<IOtfFont> kerning;
};

namespace {

// FreeType's load flags, named here as the configuration uses them.
constexpr uint32_t kLoadNoHinting = FT_LOAD_NO_HINTING;
constexpr uint32_t kLoadNoBitmap = FT_LOAD_NO_BITMAP;
constexpr uint32_t kLoadForceAutohint = FT_LOAD_FORCE_AUTOHINT;
constexpr uint32_t kLoadNoAutohint = FT_LOAD_NO_AUTOHINT;
constexpr uint32_t kLoadTargetLight = FT_LOAD_TARGET_LIGHT;
constexpr uint32_t kLoadTargetMono = FT_LOAD_TARGET_MONO;
// Covers the four bits in which FreeType's FT_LOAD_TARGET values hold the render mode, so a target
// can be inherited as a whole.
constexpr uint32_t kLoadTargetBits = 0xF0000;
// Alignment offsets beyond this many pixels are cut to it.
constexpr int32_t kMaxAlignOffset = 10000;

bool EndsWithNoCase(const WString& name, const char16_t* ending) {
    // The size test comes first because the subtraction would wrap on a name shorter than the
    // ending.
    const WString tail(ending);
    return name.size() >= tail.size() && EqualsNoCase(WStringView(name).substr(name.size() - tail.size()), tail);
}

// Family names are 8-bit text; bytes above 0x7F are taken as Latin-1.
WString FamilyName(const char* name) {
    WString wide;
    // A null name gives an empty string. The step through uint8_t stops sign extension where char
    // is signed: byte 0xE9 becomes 0x00E9, not 0xFFE9.
    for (const char* c = name; c && *c; ++c) wide.push_back(char16_t(uint8_t(*c)));
    return wide;
}

FontManager::FaceKey ReadKey(const XmlNode& node) {
    FontManager::FaceKey key;
    key.name = node.GetAttributeOr(u"name", u"");
    key.bold = node.GetAttributeBool(u"bold", false);
    key.italic = node.GetAttributeBool(u"italic", false);
    return key;
}

void SetFlag(uint32_t& flags, uint32_t flag, bool on) {
    flags = on ? flags | flag : flags & ~flag;
}

} // namespace

FontRenderOptions ReadFontRenderOptions(const XmlNode& node, const FontRenderOptions& inherited) {
    FontRenderOptions options = inherited;
    uint32_t flags = 0;
    const WString antialias = node.GetAttributeOr(u"antialias", u"");
    // Only a missing or empty attribute inherits the target. A word other than "light" or "none"
    // leaves the target bits zero, which is FreeType's normal target.
    if (antialias.empty()) flags |= inherited.loadFlags & kLoadTargetBits;
    else if (EqualsNoCase(antialias, u"light")) flags |= kLoadTargetLight;
    else if (EqualsNoCase(antialias, u"none")) flags |= kLoadTargetMono;
    const auto readFlag = [&](const char16_t* name, uint32_t flag) {
        // The inherited bit is the default, so an element can switch a flag off as well as on.
        SetFlag(flags, flag, node.GetAttributeBool(name, (inherited.loadFlags & flag) != 0));
    };
    readFlag(u"disableHinting", kLoadNoHinting);
    readFlag(u"disableAutoHinting", kLoadNoAutohint);
    readFlag(u"forceAutoHinting", kLoadForceAutohint);
    // Set whatever the attributes say, so options read here prefer outlines to bitmaps embedded in
    // the font.
    options.loadFlags = flags | kLoadNoBitmap;
    options.gamma = node.GetAttributeDouble(u"gamma", inherited.gamma);
    options.heightMultiplier = node.GetAttributeDouble(u"heightMultiplier", inherited.heightMultiplier);
    const auto readOffset = [&](const char16_t* name, FontOffset& offset) {
        const XmlPoint point = node.GetAttributePoint(name, offset.x, offset.y);
        offset = {std::clamp(point.x, -kMaxAlignOffset, kMaxAlignOffset),
                  std::clamp(point.y, -kMaxAlignOffset, kMaxAlignOffset)};
    };
    readOffset(u"offsetLeftAlign", options.leftOffset);
    readOffset(u"offsetCenterAlign", options.centerOffset);
    readOffset(u"offsetRightAlign", options.rightOffset);
    return options;
}

FontManager::FontManager() {
    if (FT_Init_FreeType(&m_library) != 0) {
        Log(kLogRendering, "FreeType could not start: no fonts this run");
        // LoadFontFile, LoadGameFont and FindFace test for this null, so the manager can still be
        // called and finds no face.
        m_library = nullptr;
        return;
    }
    m_defaultOptions = FontRenderOptions::BuiltIn();
    // These fonts enter m_faces before any configured file, so they win when a configured one has
    // the same family name and style.
    if (FileManager* files = FileManager::GetInstance()) {
        std::vector<WString> names;
        files->EnumerateFiles(u"fonts/*", names);
        for (const WString& name : names) {
            if (EndsWithNoCase(name, u".ttf") || EndsWithNoCase(name, u".otf")) LoadGameFont(name);
        }
    }
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    if (XmlNode* root = cache ? cache->Get(kConfigFile) : nullptr) ReadConfig(*root);
}

FontManager::~FontManager() {
    for (auto& loaded : m_faces) {
        // The kerning object belongs to the LoadedFace, not to FreeType. The order below matters
        // too: faces close while their bytes exist, then the bytes go, then the library that made
        // the faces.
        loaded->face->generic.data = nullptr;
        FT_Done_Face(loaded->face);
    }
    m_faces.clear();
    if (m_library) FT_Done_FreeType(m_library);
}

void FontManager::ReadConfig(const XmlNode& root) {
    // The defaults must be settled first, because each render element read further down inherits
    // from them.
    if (const XmlNode* options = root.FindChildByName(u"options"))
        m_defaultOptions = ReadFontRenderOptions(*options, FontRenderOptions::BuiltIn());
    for (const XmlNode* child : root.GetChildren()) {
        if (child->GetName() != u"file") continue;
        // A file that loads skips its fallbacks together with their aliases. Otherwise the
        // fallbacks are tried in order, and the first that loads ends the search.
        if (LoadFontFile(child->GetAttributeOr(u"src", u""), child->GetAttributeBool(u"system", false))) continue;
        for (const XmlNode* fallback : child->GetChildren()) {
            if (fallback->GetName() != u"fallback") continue;
            if (!LoadFontFile(fallback->GetAttributeOr(u"src", u""), fallback->GetAttributeBool(u"system", false)))
                continue;
            // Aliases inside a fallback count only when that fallback is in use. They are stored
            // ahead of the root's, so they win over a root alias for the same face.
            ReadAliases(*fallback);
            break;
        }
    }
    ReadAliases(root);
    for (const XmlNode* child : root.GetChildren()) {
        if (child->GetName() == u"bitmapalias") {
            const WString src = child->GetAttributeOr(u"src", u"");
            const WString dest = child->GetAttributeOr(u"dest", u"");
            // A later element with the same src replaces the earlier one.
            if (!src.empty() && !dest.empty()) m_bitmapAliases[src] = dest;
        } else if (child->GetName() == u"render") {
            FontRenderEntry entry;
            const FaceKey key = ReadKey(*child);
            entry.descriptor.face = key.name;
            entry.descriptor.bold = key.bold;
            entry.descriptor.italic = key.italic;
            // A missing size reads as 0, which makes the entry match requests of any size.
            entry.descriptor.size = ParseInt(child->GetAttributeOr(u"size", u"0"), 0);
            entry.options = ReadFontRenderOptions(*child, m_defaultOptions);
            m_renderEntries.push_back(entry);
        }
    }
}

void FontManager::ReadAliases(const XmlNode& parent) {
    for (const XmlNode* child : parent.GetChildren()) {
        if (child->GetName() != u"alias") continue;
        const XmlNode* from = child->FindChildByName(u"from");
        const XmlNode* to = child->FindChildByName(u"to");
        if (!from || !to) continue;
        // A style attribute left out means false, not "any": an alias from "Menu" with no bold
        // attribute does not apply to a bold "Menu" request.
        FontAlias alias{ReadKey(*from), ReadKey(*to)};
        if (alias.from.name.empty() || alias.to.name.empty()) continue;
        m_aliases.push_back(std::move(alias));
    }
}

FT_Face FontManager::LoadFontFile(const WString& src, bool system) {
    if (src.empty() || !m_library) return nullptr;
    if (!system) return LoadGameFont(src);
    if (EndsWithNoCase(src, u".ttf") || EndsWithNoCase(src, u".ttc") || EndsWithNoCase(src, u".otf"))
        return LoadSystemFont(src);
    return nullptr;
}

FT_Face FontManager::FindLoadedFile(const WString& name) const {
    // Game and system fonts share this list, so a file name loaded from one source also answers
    // for the other.
    for (const auto& loaded : m_faces) {
        if (EqualsNoCase(loaded->fileName, name)) return loaded->face;
    }
    return nullptr;
}

FT_Face FontManager::LoadGameFont(const WString& name) {
    if (FT_Face face = FindLoadedFile(name)) return face;
    // Holds names whose data FreeType refused. A file that is absent or too large is not entered
    // here and is tried again on the next call.
    for (const WString& failed : m_failedFiles) {
        if (EqualsNoCase(failed, name)) return nullptr;
    }
    FileManager* files = FileManager::GetInstance();
    if (!files || !m_library) return nullptr;
    const WString path = u"fonts\\" + name;
    StreamRef stream = files->OpenSource(path);
    if (!stream || !stream->GetData()) return nullptr;
    if (stream->GetSize() > kMaxFontFileSize) {
        Log(kLogRendering, "%ls: font file larger than %u bytes", path.c_str(), unsigned(kMaxFontFileSize));
        return nullptr;
    }
    const uint8_t* data = stream->GetData();
    // The stream reference ends with this function, but the face reads its data for as long as it
    // is open, so it needs a copy of its own.
    std::vector<uint8_t> bytes(data, data + stream->GetSize());
    return AddFace(name, std::move(bytes));
}

FT_Face FontManager::LoadSystemFont(const WString& name) {
    if (FT_Face face = FindLoadedFile(name)) return face;
    const std::string path = FindSystemFontFile(WideToUtf8(name));
    std::vector<uint8_t> bytes;
    // A font the system lookup does not find returns null without a log line, and ReadConfig goes
    // on to the fallbacks.
    if (path.empty()) return nullptr;
    if (!platform::ReadWholeFile(path, bytes, kMaxFontFileSize)) {
        Log(kLogRendering, "%s: font file cannot be read or is larger than %u bytes", path.c_str(),
            unsigned(kMaxFontFileSize));
        return nullptr;
    }
    return AddFace(name, std::move(bytes));
}

FT_Face FontManager::AddFace(const WString& fileName, std::vector<uint8_t> bytes) {
    auto loaded = std::make_unique<LoadedFace>();
    // The bytes reach their final owner before the face opens, because FreeType keeps the pointer
    // it is given. Later only the unique_ptr moves, so the address holds. Face index 0 is opened,
    // so a .ttc collection supplies its first face.
    loaded->bytes = std::move(bytes);
    if (loaded->bytes.empty() || loaded->bytes.size() > kMaxFontFileSize ||
        FT_New_Memory_Face(m_library, loaded->bytes.data(), FT_Long(loaded->bytes.size()), 0, &loaded->face) != 0) {
        Log(kLogRendering, "%ls: not a font FreeType can open", fileName.c_str());
        m_failedFiles.push_back(fileName);
        return nullptr;
    }
    FT_Face face = loaded->face;
    loaded->fileName = fileName;
    // Requests and aliases are compared with the family name and style stored in the font itself,
    // never with the file name.
    loaded->key.name = FamilyName(face->family_name);
    loaded->key.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    loaded->key.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    face->generic.data = nullptr;
    face->generic.finalizer = nullptr;
    // The OpenType tables are read only for a proportional .otf face that offers no kerning
    // through FreeType. For other faces the client data stays null and GetKerning returns null.
    if (!FT_HAS_KERNING(face) && !FT_IS_FIXED_WIDTH(face) && EndsWithNoCase(fileName, u".otf")) {
        loaded->kerning.reset(CreateOtfFont(loaded->bytes.data(), loaded->bytes.size()));
        face->generic.data = loaded->kerning.get();
    }
    m_faces.push_back(std::move(loaded));
    return face;
}

const IOtfGposTable* FontManager::GetKerning(FT_Face face) {
    // The cast from void* relies on AddFace having stored an IOtfFont pointer, so nothing else may
    // use generic.data on these faces.
    const auto* font = face ? static_cast<const IOtfFont*>(face->generic.data) : nullptr;
    return font ? font->GetGpos() : nullptr;
}

FT_Face FontManager::FindFace(const FontDescriptor& request, bool plainMetrics, FontRenderOptions& options) const {
    options = FontRenderOptions();
    if (!m_library) return nullptr;
    FontDescriptor wanted = request;
    const FaceKey requestKey{request.face, request.bold != 0, request.italic != 0};
    // One alias is applied and its result is not looked up again: with A to B and B to C, a
    // request for A ends at B. The requested size is kept.
    for (const FontAlias& alias : m_aliases) {
        if (!alias.from.Matches(requestKey)) continue;
        wanted.face = alias.to.name;
        wanted.bold = alias.to.bold;
        wanted.italic = alias.to.italic;
        break;
    }
    const FaceKey key{wanted.face, wanted.bold != 0, wanted.italic != 0};
    for (const auto& loaded : m_faces) {
        if (!loaded->key.Matches(key)) continue;
        // The options are looked up under the aliased name, so a render entry has to name the
        // alias's target. Size plays no part in choosing the face; one face serves all sizes.
        options = FindRenderOptions(wanted, plainMetrics);
        return loaded->face;
    }
    return nullptr;
}

FontRenderOptions FontManager::FindRenderOptions(const FontDescriptor& request, bool plainMetrics) const {
    // Order matters here: an entry of size 0 placed before one of size 20 also takes the requests
    // for 20.
    for (const FontRenderEntry& entry : m_renderEntries) {
        if (entry.descriptor.Matches(request, true)) return entry.options;
    }
    FontRenderOptions options = m_defaultOptions;
    // Plain metrics strip spacing and offsets from the defaults only; a matching render entry has
    // already returned with its own values intact.
    if (plainMetrics) {
        options.heightMultiplier = 0;
        options.leftOffset = options.centerOffset = options.rightOffset = {};
    }
    return options;
}

WString FontManager::GetBitmapAlias(const WString& faceName) const {
    const auto found = m_bitmapAliases.find(faceName);
    return found == m_bitmapAliases.end() ? faceName : found->second;
}

} // namespace TolvEngine
