/*
 * Reads a BMFont XML document into lookup tables and shares the result by face name. Acquire gets
 * the document from the cache, then hands out the registered font or builds one, with a reference
 * for the caller; the constructor enters a font in the registry and the destructor takes it out.
 * Read takes the metrics first, then the pages, then the characters, because a character needs the
 * page size and its page's texture id.
 */
#include "engine/render/bitmapfont/BitmapFontData.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/textures/ResourceTextureD3D.h"

namespace TolvEngine {

namespace {

constexpr const char16_t* kFontFolder = u"fonts\\";

// Emptied at exit with the program's other statics.
std::map<WString, BitmapFontData*>& Registry() {
    // Built on first use, so a font made during static start-up finds it ready. The pointers hold
    // no reference.
    static std::map<WString, BitmapFontData*> registry;
    return registry;
}

// A missing attribute gives 0; found is for callers that must tell it from a written 0.
int32_t IntAttribute(const XmlNode& node, const char16_t* name, bool* found = nullptr) {
    WString text;
    const bool has = node.GetAttribute(name, text);
    if (found) *found = has;
    return has ? ParseInt(text) : 0;
}

float RealAttribute(const XmlNode& node, const char16_t* name) {
    WString text;
    return node.GetAttribute(name, text) ? ParseFloat(text) : 0.0f;
}

} // namespace

BitmapFontData::BitmapFontData(WString name) : m_name(std::move(name)) { Registry()[m_name] = this; }

BitmapFontData::~BitmapFontData() {
    ReleasePages();
    auto it = Registry().find(m_name);
    // Only its own entry is erased: a later font of the same name may have taken it over in the
    // constructor.
    if (it != Registry().end() && it->second == this) Registry().erase(it);
}

void BitmapFontData::ReleasePages() {
    ResourceManager* resources = ResourceManager::GetInstance();
    for (uint32_t id : m_pages) {
        // Id 0 marks a page that got no texture, so there is nothing to release.
        if (id && resources) resources->Release(id);
    }
    m_pages.clear();
}

BitmapFontData* BitmapFontData::Find(const WString& face) {
    auto it = Registry().find(face);
    return it == Registry().end() ? nullptr : it->second;
}

size_t BitmapFontData::RegisteredCount() { return Registry().size(); }

BitmapFontData* BitmapFontData::Acquire(const WString& face) {
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    XmlNode* root = cache ? cache->Get(kFontFolder + face) : nullptr;
    if (!root) return nullptr;
    if (BitmapFontData* found = Find(face)) {
        found->AddRef();
        return found;
    }
    auto* font = new BitmapFontData(face);
    font->AddRef();
    if (!font->Read(*root)) {
        font->Release(); // leaves the registry too
        return nullptr;
    }
    return font;
}

bool BitmapFontData::Read(const XmlNode& root) {
    const std::string file = WideToUtf8(kFontFolder + m_name);
    const XmlNode* common = root.FindChild(u"common");
    const XmlNode* chars = root.FindChild(u"chars");
    if (!common || !chars) {
        Log(kLogRendering, "bitmap font %s: no <%s> element", file.c_str(), common ? "chars" : "common");
        return false;
    }
    bool hasPages = false;
    const int32_t pageCount = IntAttribute(*common, u"pages", &hasPages);
    // The count sizes m_pages and bounds the page ids below, so it is settled before anything is
    // allocated. 0 is allowed; the characters then have no texture.
    if (!hasPages || pageCount < 0 || uint32_t(pageCount) > kMaxPages) {
        Log(kLogRendering, "bitmap font %s: page count missing or not in 0..%u", file.c_str(), kMaxPages);
        return false;
    }
    m_lineHeight = IntAttribute(*common, u"lineHeight");
    m_base = IntAttribute(*common, u"base");
    m_scaleWidth = uint32_t(IntAttribute(*common, u"scaleW"));
    m_scaleHeight = uint32_t(IntAttribute(*common, u"scaleH"));
    m_extraAdvance = IntAttribute(*common, u"xadvance");
    // The texture corners are divided by the page size.
    if (m_scaleWidth == 0 || m_scaleHeight == 0) {
        Log(kLogRendering, "bitmap font %s: page size %ux%u", file.c_str(), m_scaleWidth, m_scaleHeight);
        return false;
    }

    // Without this a second Read would lose the ids of the pages held so far.
    ReleasePages();
    m_pages.assign(size_t(pageCount), 0);
    ResourceManager* resources = ResourceManager::GetInstance();
    if (const XmlNode* pages = root.FindChild(u"pages")) {
        for (const XmlNode* page : pages->GetChildren()) {
            if (page->GetName() != u"page") continue;
            const int32_t id = IntAttribute(*page, u"id");
            WString name;
            // A page skipped here keeps the 0 from assign, and the font still loads.
            if (id < 0 || id >= pageCount || !page->GetAttribute(u"file", name) || !resources) continue;
            // A repeated page id replaces the earlier texture, whose reference has to be given
            // back.
            if (m_pages[size_t(id)]) resources->Release(m_pages[size_t(id)]);
            m_pages[size_t(id)] = ResourceTextureD3D::Acquire(kFontFolder + name, *resources, false);
        }
    }

    m_chars.clear();
    const float sw = float(m_scaleWidth), sh = float(m_scaleHeight);
    for (const XmlNode* c : chars->GetChildren()) {
        if (c->GetName() != u"char") continue;
        BitmapCharInfo info;
        const float x = RealAttribute(*c, u"x"), y = RealAttribute(*c, u"y");
        info.width = uint32_t(IntAttribute(*c, u"width"));
        info.height = uint32_t(IntAttribute(*c, u"height"));
        info.xoffset = IntAttribute(*c, u"xoffset");
        info.yoffset = IntAttribute(*c, u"yoffset");
        info.xadvance = IntAttribute(*c, u"xadvance");
        info.chnl = IntAttribute(*c, u"chnl");
        const int32_t page = IntAttribute(*c, u"page");
        info.textureId = page >= 0 && page < pageCount ? m_pages[size_t(page)] : 0;
        // Pixels become fractions of the page: on a page 256 wide, x = 64 and width = 32 give uL =
        // 0.25 and uR = 0.25 + 0.125 = 0.375.
        info.uL = x / sw;
        info.vT = y / sh;
        info.uR = info.uL + float(info.width) / sw;
        info.vB = info.vT + float(info.height) / sh;
        // A code listed twice keeps its last entry; the cast keeps the low 16 bits of the id.
        m_chars[char16_t(IntAttribute(*c, u"id"))] = info;
    }

    m_kernings.clear();
    if (const XmlNode* kernings = root.FindChild(u"kernings")) {
        for (const XmlNode* k : kernings->GetChildren()) {
            if (k->GetName() != u"kerning") continue;
            const auto first = char16_t(IntAttribute(*k, u"first"));
            const auto second = char16_t(IntAttribute(*k, u"second"));
            m_kernings[{first, second}] = IntAttribute(*k, u"amount");
        }
    }
    return true;
}

const BitmapCharInfo* BitmapFontData::FindChar(char16_t code) const {
    auto it = m_chars.find(code);
    // The pointer goes into the map, so it ends with the next Read or with the font.
    return it == m_chars.end() ? nullptr : &it->second;
}

bool BitmapFontData::FindKerning(char16_t first, char16_t second, int32_t& amount) const {
    auto it = m_kernings.find({first, second});
    // Without a pair, amount stays as the caller set it.
    if (it == m_kernings.end()) return false;
    amount = it->second;
    return true;
}

} // namespace TolvEngine
