/*
 * Turns the cached levels document into Level objects. ReadLevels walks the children of the root
 * and hands each LEVEL element to ReadLevelElement, which fills the level, gives it a LevelInfo
 * and passes its LEVEL_ENTRY children to AddEntry. A level joins the table only once it has been
 * read whole, so a failure never leaves a half-filled one behind. A missing required attribute
 * ends the read, while a surplus of levels or entries is cut and still counts as success.
 */
#include "game/shell/records/LevelsFile.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/RecordLimits.h"

#include <memory>
#include <vector>

using namespace TolvEngine;

const char16_t* const kLevelsFileName = u"levels.xml";

namespace {

constexpr float kSecondsPerMinute = 60.0f;

// "normal" or "normal,seasoned": the parts, trimmed, empty ones dropped.
std::vector<WString> SplitModes(const WString& text) {
    std::vector<WString> parts;
    size_t start = 0;
    // For "30, 20" the second pass finds no comma, takes "20" and sets start to 7, past the size
    // of 6, which ends the loop. After a trailing comma, as in "30,", start equals the size: still
    // a valid substr position, giving an empty part.
    while (start <= text.size()) {
        size_t comma = text.find(u',', start);
        if (comma == WString::npos) comma = text.size();
        WString part = Trim(WStringView(text).substr(start, comma - start));
        if (!part.empty()) parts.push_back(std::move(part));
        start = comma + 1;
    }
    return parts;
}

// Both values 0 unless the text has one part (both modes) or two.
template <class T, class Parse>
void ReadModes(const XmlNode& element, const char16_t* name, T& normal, T& seasoned, Parse parse) {
    normal = seasoned = T();
    const WString* text = element.FindAttribute(name);
    if (!text) return;
    const std::vector<WString> parts = SplitModes(*text);
    if (parts.empty() || parts.size() > 2) return;
    normal = parse(parts[0]);
    // With a single part back() is parts[0], so "20" serves both modes, while "30,20" gives 30 and
    // 20.
    seasoned = parse(parts.back());
}

// Callers chain these with ||, so the first missing attribute stops the chain and is the one
// logged.
bool RequireAttribute(const XmlNode& element, const char16_t* name, WString& out) {
    if (element.GetAttribute(name, out)) return true;
    Log(kLogXml, "level table: a %ls element has no \"%ls\"", element.GetName().c_str(), name);
    return false;
}

} // namespace

bool ReadLevelElement(Level& level, const XmlNode& element) {
    WString number, page;
    if (!RequireAttribute(element, u"number", number) || !RequireAttribute(element, u"locationsPage", page))
        return false;
    level.m_Number = ParseInt(number, 0);
    level.m_LocationsPage = page;
    level.m_PageCustomization = element.GetAttributeOr(u"customization1", WString());
    level.m_LevelInfo = std::make_unique<LevelInfo>();
    LevelInfo& info = *level.m_LevelInfo;
    info.m_Number = level.m_Number;
    // The file counts in minutes and the record in seconds: "2.5" is stored as 150 for both modes.
    ReadModes(element, u"minutes", info.m_InitialTime, info.m_SeasonedInitialTime,
              [](const WString& part) { return ParseFloat(part) * kSecondsPerMinute; });
    ReadModes(element, u"hints", info.m_InitialHints, info.m_SeasonedInitialHints,
              [](const WString& part) { return ParseInt(part, 0); });

    size_t entries = 0;
    for (const XmlNode* child : element.GetChildren()) {
        if (child->GetName() != u"LEVEL_ENTRY") continue;
        // Counted before the test, so entry 4097 triggers the cut. Children of other names do not
        // count.
        if (++entries > kMaxSavedListItems) {
            Log(kLogXml, "level table: level %d has more than %u entries; the rest are ignored", level.m_Number,
                unsigned(kMaxSavedListItems));
            break;
        }
        WString title, scene, button;
        if (!RequireAttribute(*child, u"locationTitle", title) || !RequireAttribute(*child, u"sceneName", scene) ||
            !RequireAttribute(*child, u"locationBtn", button))
            return false;
        level.AddEntry(new Level::LevelEntry(title, scene, button));
    }
    return true;
}

bool ReadLevels(Levels& levels, const WString& fileName) {
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    const XmlNode* root = cache ? cache->Get(fileName) : nullptr;
    if (!root) {
        Log(kLogXml, "%ls: the level table cannot be read", fileName.c_str());
        return false;
    }
    for (const XmlNode* child : root->GetChildren()) {
        if (child->GetName() != u"LEVEL") continue;
        // The cap is on the whole table, including levels it held before this call.
        if (levels.m_Levels.size() >= kMaxLevels) {
            Log(kLogXml, "%ls: more than %u levels; the rest are ignored", fileName.c_str(), unsigned(kMaxLevels));
            break;
        }
        auto level = std::make_unique<Level>();
        if (!ReadLevelElement(*level, *child)) {
            Log(kLogXml, "%ls: reading stops at level %u of the file", fileName.c_str(),
                unsigned(levels.m_Levels.size() + 1));
            return false;
        }
        levels.m_Levels.push_back(std::move(level));
    }
    return true;
}
