/*
 * Holds the level table and the rules for finding, completing and restarting a level. A level has
 * two parallel entry lists: AddEntry fills both, SetEntrySceneName changes the current one as play
 * moves on, and ResetEntries copies the initial one back by index. The state of the scenes is not
 * kept here but reached by location title and scene name through the LevelLocations that callers
 * pass in. The current level is the one whose number stands in the profile's progress record.
 */
#include "game/shell/records/Levels.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/RecordLimits.h"
#include "game/shell/records/RecordsHost.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>
#include <set>

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(Levels, "Levels", ::TolvEngine::RObject, &::TolvEngine::CreateNew<Levels>, nullptr,
                              nullptr)

namespace {

// The page of a build-an-item level, which its own page finishes.
const WString kBuildAnItemPage = u"BaI";
// Deeper chains of scene transitions than any location has are not followed.
constexpr int kMaxTransitionDepth = 256;

const XmlNode* Child(const XmlNode* node, const char16_t* name) {
    return node ? node->FindChildByName(name) : nullptr;
}

void ReadEntries(Level::EntryList& list, const char16_t* name, const XmlNode* node) {
    const XmlNode* element = Child(node, name);
    // A missing element leaves the list as it is; entries that are read are added behind those
    // already in it.
    if (!element) return;
    const auto& children = element->GetChildren();
    const size_t count = CapSavedCount(children.size(), kMaxSavedListItems, name);
    for (size_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<Level::LevelEntry>();
        entry->LoadXML(children[i]);
        list.push_back(std::move(entry));
    }
}

// Resets every scene reachable from `from`, the farthest first.
void ResetReachableScenes(const WString& title, const SceneInfo& from, LevelLocations& profile,
                          const LevelLocations* templates, std::set<WString>& visited, int depth) {
    // Circles already end at the visited set; this limit keeps a long straight chain from using up
    // the stack. Scenes beyond it are not reset.
    if (depth >= kMaxTransitionDepth) {
        Log(kLogGame, "level restart: the transitions from \"%ls\" go deeper than %d scenes", from.m_Name.c_str(),
            kMaxTransitionDepth);
        return;
    }
    // A copy, so the loop keeps its list whatever CopyFromTemplate does to the records during the
    // recursion.
    const std::vector<WString> transitions = from.m_Transitions;
    for (const WString& name : transitions) {
        // Marked before the descent, which ends circles. If A leads to B, and B to A and C, then A
        // is skipped, C is reset, then B, and Restart resets A last.
        if (!visited.insert(name).second) continue;
        SceneInfo* scene = profile.FindScene(title, name);
        if (!scene) continue;
        // The descent comes before the copy so that it follows the transitions the profile has
        // now; the copy could replace them and leave scenes unreached.
        ResetReachableScenes(title, *scene, profile, templates, visited, depth + 1);
        if (const SceneInfo* source = templates ? templates->FindScene(title, name) : nullptr)
            scene->CopyFromTemplate(*source);
    }
}

} // namespace

bool Level::LevelEntry::SaveXML(XmlNode* node) const {
    WriteStringMember(m_LocationTitle, u"m_LocationTitle", node);
    WriteStringMember(m_SceneName, u"m_SceneName", node);
    WriteStringMember(m_LocationBtn, u"m_LocationBtn", node);
    return true;
}

bool Level::LevelEntry::LoadXML(const XmlNode* node) {
    ReadStringMember(m_LocationTitle, u"m_LocationTitle", Child(node, u"m_LocationTitle"));
    ReadStringMember(m_SceneName, u"m_SceneName", Child(node, u"m_SceneName"));
    ReadStringMember(m_LocationBtn, u"m_LocationBtn", Child(node, u"m_LocationBtn"));
    return true;
}

Level::Level() = default;
Level::~Level() = default;

bool Level::SaveXML(XmlNode* node) const {
    if (!node) return false;
    WriteIntMember(m_Number, u"m_Number", node);
    WriteObjectList(m_InitialLevelEntries, u"m_InitialLevelEntries", node);
    WriteObjectList(m_LevelEntries, u"m_LevelEntries", node);
    // The element is written even without level info. LoadXML creates the object in any case, so a
    // null info comes back as one with zero values.
    XmlNode* info = XmlNode::CreateChild(u"m_LevelInfo", node);
    if (m_LevelInfo) m_LevelInfo->SaveXML(info);
    WriteStringMember(m_LocationsPage, u"m_LocationsPage", node);
    WriteStringMember(m_PageCustomization, u"m_PageCustomization", node);
    return true;
}

bool Level::LoadXML(const XmlNode* node) {
    ReadIntMember(m_Number, u"m_Number", Child(node, u"m_Number"));
    ReadEntries(m_InitialLevelEntries, u"m_InitialLevelEntries", node);
    ReadEntries(m_LevelEntries, u"m_LevelEntries", node);
    m_LevelInfo = std::make_unique<LevelInfo>();
    if (const XmlNode* info = Child(node, u"m_LevelInfo")) m_LevelInfo->LoadXML(info);
    ReadStringMember(m_LocationsPage, u"m_LocationsPage", Child(node, u"m_LocationsPage"));
    ReadStringMember(m_PageCustomization, u"m_PageCustomization", Child(node, u"m_PageCustomization"));
    return true;
}

void Level::AddEntry(LevelEntry* entry) {
    if (!entry) return;
    // The level takes ownership, so the entry must come from new and must not be deleted by the
    // caller. The initial list gets an object of its own, which later changes to this entry do not
    // touch.
    m_LevelEntries.emplace_back(entry);
    m_InitialLevelEntries.push_back(
        std::make_unique<LevelEntry>(entry->m_LocationTitle, entry->m_SceneName, entry->m_LocationBtn));
}

// True when each name occurs among the current entries, whatever their location; extra entries do
// not matter, and an empty list of names gives true. Entries are not used up by a match: A, A is
// found in A, B.
bool Level::HasScenes(const std::vector<WString>& names) const {
    if (names.size() > m_LevelEntries.size()) return false;
    for (const WString& name : names) {
        bool found = false;
        for (const auto& entry : m_LevelEntries)
            if (entry->m_SceneName == name) {
                found = true;
                break;
            }
        if (!found) return false;
    }
    return true;
}

void Level::SetEntrySceneName(const WString& locationTitle, const WString& sceneName) {
    // Only the first entry of that location changes, and the initial list keeps the old name for
    // ResetEntries.
    for (const auto& entry : m_LevelEntries)
        if (entry->m_LocationTitle == locationTitle) {
            entry->m_SceneName = sceneName;
            return;
        }
}

bool Level::IsCompleted(const LevelLocations* locations) const {
    // A level without entries must be refused here, because the loop below would find nothing
    // incomplete and report it as finished.
    if (!locations || m_LevelEntries.empty() || m_LocationsPage == kBuildAnItemPage) return false;
    for (const auto& entry : m_LevelEntries)
        if (!locations->IsSceneCompleted(entry->m_LocationTitle, entry->m_SceneName)) return false;
    return true;
}

void Level::ResetEntries() {
    // Lists read from a file may differ in length. With three initial and four current entries,
    // the fourth keeps its present values.
    const size_t count = std::min(m_InitialLevelEntries.size(), m_LevelEntries.size());
    for (size_t i = 0; i < count; ++i) {
        const LevelEntry& initial = *m_InitialLevelEntries[i];
        LevelEntry& entry = *m_LevelEntries[i];
        entry.m_LocationTitle = initial.m_LocationTitle;
        entry.m_SceneName = initial.m_SceneName;
        entry.m_LocationBtn = initial.m_LocationBtn;
    }
}

void Level::Restart(LevelLocations* profileLocations, const LevelLocations* templateLocations) {
    // Has to come first: the scenes below are looked up by entry name, and the search must start
    // from the initial scene, not from the one play had reached.
    ResetEntries();
    if (profileLocations) {
        for (const auto& entry : m_LevelEntries) {
            SceneInfo* scene = profileLocations->FindScene(entry->m_LocationTitle, entry->m_SceneName);
            if (!scene) continue;
            // Holds scene names without a location title, so each entry needs a set of its own.
            // The entry's scene is in it from the start and is reset after the scenes it leads to.
            std::set<WString> visited{entry->m_SceneName};
            ResetReachableScenes(entry->m_LocationTitle, *scene, *profileLocations, templateLocations, visited, 0);
            const SceneInfo* source =
                templateLocations ? templateLocations->FindScene(entry->m_LocationTitle, entry->m_SceneName) : nullptr;
            if (source) scene->CopyFromTemplate(*source);
        }
    }
    // This is the info of the profile's current level, not this object's m_LevelInfo, so Restart
    // belongs on the current level. m_RealTime is left alone, and time spent before a restart
    // still counts in GetTotalRealTime.
    if (LevelInfo* info = GetCurrentLevelInfo()) {
        const bool seasoned = IsSeasonedTravelerMode();
        info->m_TimeLeft = seasoned ? info->m_SeasonedInitialTime : info->m_InitialTime;
        info->m_Hints = seasoned ? info->m_SeasonedInitialHints : info->m_InitialHints;
    }
}

void Level::CompleteAllScenes(LevelLocations* locations) const {
    if (!locations) return;
    // Uses the current entries, so a scene set by SetEntrySceneName is completed in place of the
    // initial one.
    for (const auto& entry : m_LevelEntries) locations->CompleteScene(entry->m_LocationTitle, entry->m_SceneName);
}

Levels::Levels(MapScreen* book) : m_book(book) {}
Levels::~Levels() = default;

bool Levels::SaveXML(XmlNode* node) const {
    WriteObjectList(m_Levels, u"m_Levels", node);
    return true;
}

bool Levels::LoadXML(const XmlNode* node) {
    const XmlNode* element = Child(node, u"m_Levels");
    if (!element) return true;
    const auto& children = element->GetChildren();
    const size_t count = CapSavedCount(children.size(), kMaxLevels, u"m_Levels");
    for (size_t i = 0; i < count; ++i) {
        auto level = std::make_unique<Level>();
        level->LoadXML(children[i]);
        m_Levels.push_back(std::move(level));
    }
    return true;
}

Level* Levels::FindLevel() const {
    const ProfileInfo* info = GetProfileInfo();
    // -1 means that no level is chosen. Otherwise levels are compared by number, not by position,
    // and the first match wins.
    if (!info || info->m_CurrentLevelNumber == -1) return nullptr;
    for (const auto& level : m_Levels)
        if (level->m_Number == info->m_CurrentLevelNumber) return level.get();
    return nullptr;
}

Levels* GetProfileLevels() {
    SerialXMLClass* record = GetCurrentProfileRecord(kProfileLevelsIndex);
    // The class is checked before the cast, since a slot may hold a record of another class.
    return record && record->IsKindOf(Levels::GetStaticClass()) ? static_cast<Levels*>(record) : nullptr;
}

LevelInfo* GetCurrentLevelInfo() {
    // Without a book there is no current level info, even if the profile's records name a level.
    if (!GetRecordsHost().HasBook()) return nullptr;
    const Levels* levels = GetProfileLevels();
    const Level* level = levels ? levels->FindLevel() : nullptr;
    return level ? level->m_LevelInfo.get() : nullptr;
}

float GetTotalRealTime() {
    const Levels* levels = GetProfileLevels();
    if (!levels) return 0.0f;
    float total = 0.0f;
    // Adds up all levels in the table, not just the finished ones. Whole numbers stay exact in a
    // float up to 16777216.
    for (const auto& level : levels->m_Levels)
        if (level->m_LevelInfo) total += float(level->m_LevelInfo->m_RealTime);
    return total;
}
