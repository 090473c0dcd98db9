/*
 * Turns the locations and translations documents, fetched through XmlDocumentCache, into the
 * book's templates and translation map. ReadLocationsFile builds one Location per LOCATION
 * element, has ReadSceneElement make its scenes, and gives the finished location to
 * BookRecords::AddLocation; ReadSceneElement calls itself for escape and zoom sub-scenes. Optional
 * attributes fall back to a default or keep the member's value, while a missing required one is
 * logged and stops the whole read through null or false returns. What was added before that point
 * stays.
 */
#include "game/shell/locations/LocationsFile.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "game/shell/locations/LocationLimits.h"
#include "game/shell/records/SceneInfo.h"

#include <memory>
#include <vector>

using namespace TolvEngine;

const char16_t* const kLocationsFileName = u"locations.xml";
const char16_t* const kLocationsTranslationFileName = u"locations_translation.xml";

namespace {

// Until the file says otherwise, a scene needs more finds than any has.
constexpr uint32_t kDefaultItemsToWin = 999;
// The values of "lock" and "snf" in the tables below.
constexpr int32_t kDefaultIcon = 5;
constexpr int32_t kDefaultCompleteMessageType = 1;

struct Word {
    const char16_t* text;
    int32_t value;
};
// The numbers are stored in the SceneInfo members as they are, so they must agree with the
// constants the scenes are compared with, such as kSceneCompleted for a status.
constexpr Word kOrderModes[] = {{u"random", 0}, {u"ordered", 1}};
constexpr Word kEncryptModes[] = {{u"none", 0}, {u"translate", 1}, {u"jumble", 2}};
constexpr Word kSceneTypes[] = {{u"snf", 0}, {u"minigame", 1}, {u"puzzle", 2}, {u"BaI", 3}};
constexpr Word kCompleteMessageTypes[] = {{u"none", 0}, {u"snf", 1}};
constexpr Word kIcons[] = {{u"snf", 0},  {u"minigame", 1}, {u"puzzle", 2}, {u"crisis", 3},
                           {u"BaI", 4},  {u"lock", 5},     {u"letter", 6}};
constexpr Word kWinProgress[] = {{u"by_all_found", 0}, {u"by_condition", 1}};
constexpr Word kStatuses[] = {{u"unlocked", 0}, {u"inProgress", 1}, {u"locked", 2}, {u"completed", 3}};

// Exact words; an unknown or missing one gives the fallback.
template <size_t N>
int32_t WordValue(const XmlNode& element, const char16_t* name, const Word (&words)[N], int32_t fallback) {
    const WString* text = element.FindAttribute(name);
    if (!text) return fallback;
    for (const Word& word : words)
        if (*text == word.text) return word.value;
    return fallback;
}

bool WordValueOrKeep(const XmlNode& element, const char16_t* name, bool& member) {
    const WString* text = element.FindAttribute(name);
    // Just the exact text "true" sets the member; "True" or "1" clears it. The return value tells
    // presence, not truth.
    if (text) member = *text == u"true";
    return text != nullptr;
}

// "n" gives both values, "n,s" the normal and the Seasoned Traveler value;
// any other count keeps both.
void ReadPair(const XmlNode& element, const char16_t* name, uint32_t& normal, uint32_t& seasoned) {
    const WString* text = element.FindAttribute(name);
    if (!text) return;
    std::vector<WString> parts;
    SplitString(*text, parts, u',', true, -1);
    // "12,8" gives 12 and 8, "12" gives 12 twice, and "1,2,3" changes neither value.
    if (parts.size() == 1) {
        normal = seasoned = ParseUInt(parts[0]);
    } else if (parts.size() == 2) {
        normal = ParseUInt(parts[0]);
        seasoned = ParseUInt(parts[1]);
    }
}

void ReadUInt(const XmlNode& element, const char16_t* name, uint32_t& member) {
    if (const WString* text = element.FindAttribute(name)) member = ParseUInt(*text);
}

bool Require(const XmlNode& element, const char16_t* name, WString& out) {
    if (element.GetAttribute(name, out)) return true;
    Log(kLogXml, "locations: a %ls element has no \"%ls\"", element.GetName().c_str(), name);
    return false;
}

std::vector<XmlNode*> Children(const XmlNode& element, const char16_t* tag, size_t cap) {
    std::vector<XmlNode*> children;
    element.FindChildren(tag, children);
    if (children.size() > cap) {
        Log(kLogXml, "locations: %u %ls elements under one %ls, only the first %u are read",
            unsigned(children.size()), tag, element.GetName().c_str(), unsigned(cap));
        // Keeps the order found: of 1030 scenes under a cap of 1024 the first 1024 remain and the
        // last 6 are dropped.
        children.resize(cap);
    }
    return children;
}

bool ReadCategories(SceneInfo& scene, const XmlNode& element) {
    for (const XmlNode* category : Children(element, u"CATEGORY", kMaxSceneChildren)) {
        WString name, count;
        if (!Require(*category, u"name", name) || !Require(*category, u"count", count)) return false;
        std::vector<WString> parts;
        SplitString(count, parts, u',', true, -1);
        // These values stand when the count has neither one part nor two, so here, unlike in
        // ReadPair, both numbers are set whatever the split gives.
        uint32_t normal = ParseUInt(count), seasoned = normal;
        if (parts.size() == 1) {
            normal = seasoned = ParseUInt(parts[0]);
        } else if (parts.size() == 2) {
            normal = ParseUInt(parts[0]);
            seasoned = ParseUInt(parts[1]);
        }
        scene.SetCategoryCount(name, normal);
        scene.SetSeasonedCategoryCount(name, seasoned);
    }
    return true;
}

} // namespace

// Reads SCENE, SCENE_ESCAPE and SCENE_ZOOM elements alike, so the same attributes are required of
// a sub-scene as of a scene. The caller owns the result. Null means that something required was
// missing, here or in a nested element, or that there were too many escapes, and the callers here
// answer null by giving up their own work.
SceneInfo* ReadSceneElement(MapScreen* book, const XmlNode& element) {
    WString name, package, number;
    if (!Require(element, u"name", name) || !Require(element, u"package", package)) return nullptr;
    const WString locationTitle = element.GetAttributeOr(u"locationTitle", WString());
    const WString locationTitleFinished = element.GetAttributeOr(u"locationTitleFinished", locationTitle);
    const WString ambient = element.GetAttributeOr(u"ambient", WString());
    const WString puzzleName = element.GetAttributeOr(u"puzzleName", WString());
    const WString boardClass = element.GetAttributeOr(u"boardClass", WString());
    const WString centralPanel = element.GetAttributeOr(u"centralPanel", WString());
    const WString upperPanel = element.GetAttributeOr(u"bttnUpperPanel", u"DefaultButtonsUpperPanel");
    const WString downPanel = element.GetAttributeOr(u"bttnDownPanel", u"DefaultButtonsDownPanel");
    if (!Require(element, u"number", number)) return nullptr;

    auto scene = std::make_unique<SceneInfo>(name, package, ParseUInt(number));
    SceneInfo& s = *scene;
    s.m_LocationTitle = locationTitle;
    s.m_LocationTitleFinished = locationTitleFinished;
    s.m_PuzzleName = puzzleName;
    s.m_BoardClass = boardClass;
    s.m_CentralPanel = centralPanel;
    s.m_ButtonsUpperPanel = upperPanel;
    s.m_ButtonsDownPanel = downPanel;

    // Cleared first because ReadPair leaves its targets alone when the attribute is missing or has
    // more than two parts.
    s.m_Easy = s.m_SeasonedEasy = 0;
    ReadPair(element, u"easy", s.m_Easy, s.m_SeasonedEasy);
    s.m_Hard = s.m_SeasonedHard = 0;
    ReadPair(element, u"hard", s.m_Hard, s.m_SeasonedHard);
    // Not cleared beforehand, so a missing attribute keeps what the SceneInfo was constructed
    // with.
    ReadUInt(element, u"normal", s.m_Normal);
    uint32_t toWin = kDefaultItemsToWin, seasonedToWin = kDefaultItemsToWin;
    ReadPair(element, u"items_to_win", toWin, seasonedToWin);
    // The initial members get the same numbers as the running ones: "10,7" puts 10 in both normal
    // members and 7 in both seasoned ones, and a missing attribute puts 999 in all four.
    s.m_ItemsToWin = s.m_InitialItemsToWin = toWin;
    s.m_SeasonedItemsToWin = s.m_SeasonedInitialItemsToWin = seasonedToWin;
    ReadUInt(element, u"objectiveFrame", s.m_ObjectiveFrame);
    s.m_HideInactiveItems = element.GetAttributeBool(u"hideInactiveItems", false);
    s.m_HideInactiveTokens = element.GetAttributeBool(u"hideInactiveTokens", false);
    if (!ReadCategories(s, element)) return nullptr;
    s.m_OrderMode = WordValue(element, u"gameMode", kOrderModes, 0);
    s.m_EncryptMode = WordValue(element, u"encryptMode", kEncryptModes, 0);
    s.m_Type = WordValue(element, u"type", kSceneTypes, 0);
    s.m_CompleteMessageType = WordValue(element, u"completeMessageType", kCompleteMessageTypes,
                                        kDefaultCompleteMessageType);
    // "crisis" gives 3, while "Crisis", an unlisted word or no attribute gives 5.
    s.m_CircleIcon = WordValue(element, u"icon", kIcons, kDefaultIcon);
    s.m_WinProgress = WordValue(element, u"win_progress", kWinProgress, 0);
    s.m_AmbientFile = ambient;
    // From here each flag gets its default first, because WordValueOrKeep changes nothing when the
    // attribute is absent; hints are off by default, dice and coupons on.
    s.m_HintAllow = false;
    WordValueOrKeep(element, u"hintAllow", s.m_HintAllow);
    s.m_DicesAllow = true;
    WordValueOrKeep(element, u"dicesAllow", s.m_DicesAllow);
    s.m_CouponsAllow = true;
    WordValueOrKeep(element, u"couponsAllow", s.m_CouponsAllow);
    s.m_HasSNFItemsInPopup = false;
    WordValueOrKeep(element, u"snfItemsInPopup", s.m_HasSNFItemsInPopup);
    s.m_TimeOff = false;
    WordValueOrKeep(element, u"timeOff", s.m_TimeOff);
    // Presence decides, not the value: even showLetter="false" makes letter and icon_after_letter
    // required. Without the attribute the letter members are left alone.
    if (WordValueOrKeep(element, u"showLetter", s.m_NeedToShowLetter)) {
        WString letter, iconAfter;
        if (!Require(element, u"letter", letter) || !Require(element, u"icon_after_letter", iconAfter))
            return nullptr;
        s.m_Letter = letter;
        // Require checked only that the attribute exists; an unlisted word still gives the lock
        // icon.
        s.m_CircleAfterLetterIcon = WordValue(element, u"icon_after_letter", kIcons, kDefaultIcon);
    }
    if (const WString* text = element.FindAttribute(u"max_inventory")) s.m_MaxInventory = int32_t(ParseUInt(*text));
    s.m_Status = WordValue(element, u"status", kStatuses, kSceneUnlocked);

    const std::vector<XmlNode*> escapes = Children(element, u"SCENE_ESCAPE", kMaxSceneChildren);
    // A second escape rejects the scene rather than being ignored, and that ends the read of the
    // file.
    if (escapes.size() > 1) {
        Log(kLogXml, "locations: scene \"%ls\" has %u escape scenes, at most one is allowed", name.c_str(),
            unsigned(escapes.size()));
        return nullptr;
    }
    if (!escapes.empty()) {
        SceneInfo* escape = ReadSceneElement(book, *escapes[0]);
        // On this return the unique_ptr frees the half-built scene; ownership passes to the caller
        // only at the final release.
        if (!escape) return nullptr;
        escape->m_IsEscape = true;
        s.SetEscapeInfo(escape);
    }
    for (const XmlNode* zoom : Children(element, u"SCENE_ZOOM", kMaxSceneChildren)) {
        SceneInfo* info = ReadSceneElement(book, *zoom);
        if (!info) return nullptr;
        s.AddZoomInfo(info);
    }
    return scene.release();
}

bool ReadLocationsFile(BookRecords& book, const WString& fileName) {
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    const XmlNode* root = cache ? cache->Get(fileName) : nullptr;
    if (!root) {
        Log(kLogXml, "%ls: the locations cannot be read", fileName.c_str());
        return false;
    }
    for (const XmlNode* element : Children(*root, u"LOCATION", kMaxLocations)) {
        WString title, number, viewName;
        if (!Require(*element, u"title", title) || !Require(*element, u"number", number) ||
            !Require(*element, u"viewName", viewName)) {
            Log(kLogXml, "%ls: reading stops at a location without title, number or viewName", fileName.c_str());
            return false;
        }
        auto location = std::make_unique<Location>(book.GetBook());
        location->m_Title = title;
        location->m_Number = ParseUInt(number);
        location->m_ViewName = viewName;
        for (const XmlNode* sceneElement : Children(*element, u"SCENE", kMaxScenesPerLocation)) {
            SceneInfo* scene = ReadSceneElement(book.GetBook(), *sceneElement);
            // The location under construction is dropped with the scenes it has so far; locations
            // added earlier stay in the book, and EnsureProfileGameData is not reached.
            if (!scene) {
                Log(kLogXml, "%ls: reading stops at a scene of location \"%ls\"", fileName.c_str(), title.c_str());
                return false;
            }
            location->AddScene(scene);
        }
        // Comes after the scenes because AddLocation copies the location into the profiles at
        // once; a scene attached later would be missing from those copies.
        book.AddLocation(location.release());
    }
    // Runs once, after the last location is in, so that the records are made from the full list.
    book.EnsureProfileGameData();
    return true;
}

bool ReadTranslationsFile(BookRecords::Translations& translations, const WString& fileName) {
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    const XmlNode* root = cache ? cache->Get(fileName) : nullptr;
    if (!root) {
        Log(kLogXml, "%ls: the translations cannot be read", fileName.c_str());
        return false;
    }
    for (const XmlNode* scene : Children(*root, u"SCENE", kMaxTranslatedScenes)) {
        WString sceneName;
        if (!scene->GetAttribute(u"name", sceneName)) {
            Log(kLogXml, "%ls: reading stops at a SCENE without \"name\"", fileName.c_str());
            return false;
        }
        const std::vector<XmlNode*> items = Children(*scene, u"Item", kMaxTranslatedItems);
        // Skipped before translations[sceneName] is touched, so a scene without items gets no
        // entry.
        if (items.empty()) continue;
        for (const XmlNode* item : items) {
            WString itemName, text;
            if (!item->GetAttribute(u"name", itemName) || !item->GetAttribute(u"translation", text)) {
                Log(kLogXml, "%ls: reading stops at an Item of scene \"%ls\" without name or translation",
                    fileName.c_str(), sceneName.c_str());
                return false;
            }
            // Entries are written as they are read: a repeated item name takes the later text, and
            // a later failure leaves the earlier entries in place.
            translations[sceneName][itemName] = text;
        }
    }
    return true;
}
