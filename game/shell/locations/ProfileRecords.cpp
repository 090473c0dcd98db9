/*
 * Finds the current profile's records and fills empty record slots with deep copies of the book's
 * templates, so a change to a profile's record leaves the template as it was. The Clone functions
 * build a copy under a unique_ptr and release it; SetProfileRecord then stores it in the profile,
 * which becomes its owner. EnsureProfileGameData does this for whole records,
 * AddLocationToProfiles for one more location in records that already exist.
 */
#include "game/shell/locations/ProfileRecords.h"

#include "engine/core/profiles/IProfileMgr.h"
#include "game/shell/locations/LocationHost.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

#include <memory>

using namespace TolvEngine;

namespace {

// A list that is too short and a slot that holds null both give null, so callers see one kind of
// missing record.
SerialXMLClass* RecordAt(const IProfile& profile, size_t index) {
    return index < profile.m_ProfileInfos.size() ? profile.m_ProfileInfos[index].get() : nullptr;
}

// Record 0 when it is a locations record; a record of another class there
// (a damaged file) is not taken for one.
Locations* LocationsOf(const IProfile& profile) {
    SerialXMLClass* record = RecordAt(profile, kProfileLocationsIndex);
    return record && record->IsKindOf(Locations::GetStaticClass()) ? static_cast<Locations*>(record) : nullptr;
}

} // namespace

Locations* GetProfileLocations() {
    SerialXMLClass* record = GetCurrentProfileRecord(kProfileLocationsIndex);
    return record && record->IsKindOf(Locations::GetStaticClass()) ? static_cast<Locations*>(record) : nullptr;
}

int GetCurrentLevelNumber() {
    const ProfileInfo* info = GetProfileInfo();
    return info ? info->m_CurrentLevelNumber : -1;
}

Level* GetCurrentLevel() {
    const Levels* levels = GetProfileLevels();
    return levels ? levels->FindLevel() : nullptr;
}

// Matched by title because the profile holds copies: a template's location is a different object
// and could not be found by its pointer.
Location* FindProfileLocation(const Location* location) {
    const Locations* profile = GetProfileLocations();
    return profile && location ? profile->FindLocationByTitle(location->m_Title) : nullptr;
}

Location* CloneLocation(const Location& location) {
    auto copy = std::make_unique<Location>();
    // A field added to Location needs a line here too, or the profiles' copies keep its default.
    copy->m_Number = location.m_Number;
    copy->m_Title = location.m_Title;
    copy->m_ViewName = location.m_ViewName;
    for (const auto& scene : location.m_Scenes) copy->AddScene(scene->Clone());
    return copy.release();
}

Locations* CloneLocations(const Locations& locations) {
    auto copy = std::make_unique<Locations>();
    for (const auto& location : locations.m_Locations) {
        // The first location of a number wins: numbers 1, 2, 2 give a copy with two locations.
        if (copy->FindLocationByNumber(location->m_Number)) continue;
        copy->AddLocation(CloneLocation(*location));
    }
    return copy.release();
}

Levels* CloneLevels(const Levels& levels) {
    auto copy = std::make_unique<Levels>();
    for (const auto& level : levels.m_Levels) {
        auto clone = std::make_unique<Level>();
        clone->m_Number = level->m_Number;
        // Current and initial entries are copied in their own order, since Level::ResetEntries
        // pairs them by index.
        for (const auto& entry : level->m_LevelEntries)
            clone->m_LevelEntries.push_back(std::make_unique<Level::LevelEntry>(
                entry->m_LocationTitle, entry->m_SceneName, entry->m_LocationBtn));
        for (const auto& entry : level->m_InitialLevelEntries)
            clone->m_InitialLevelEntries.push_back(std::make_unique<Level::LevelEntry>(
                entry->m_LocationTitle, entry->m_SceneName, entry->m_LocationBtn));
        if (level->m_LevelInfo) clone->m_LevelInfo.reset(level->m_LevelInfo->Clone());
        clone->m_LocationsPage = level->m_LocationsPage;
        clone->m_PageCustomization = level->m_PageCustomization;
        copy->m_Levels.push_back(std::move(clone));
    }
    return copy.release();
}

void SetProfileRecord(IProfile& profile, size_t index, SerialXMLClass* record) {
    // Index 2 in an empty list makes it three long, with null in slots 0 and 1, which
    // EnsureProfileGameData still sees as missing.
    if (profile.m_ProfileInfos.size() < index + 1) profile.m_ProfileInfos.resize(index + 1);
    profile.m_ProfileInfos[index].reset(record);
}

void EnsureProfileGameData(const Locations* templateLocations, const Levels* templateLevels) {
    IProfileMgr* store = IProfileMgr::GetInstance();
    if (!store) return;
    LocationHost& host = GetLocationHost();
    // A copy of the list: the records are added to the profiles, not the list changed.
    std::vector<IProfile*> profiles;
    for (const auto& profile : store->GetProfiles()) profiles.push_back(profile.get());
    for (IProfile* profile : profiles) {
        // Only a null or absent slot is filled; a record of another class counts as present and
        // stays.
        if (!RecordAt(*profile, kProfileLocationsIndex) && templateLocations)
            SetProfileRecord(*profile, kProfileLocationsIndex, CloneLocations(*templateLocations));
        if (!RecordAt(*profile, kProfileInfoIndex)) {
            auto* info = new ProfileInfo();
            info->m_GameMode = host.GetNewGameMode();
            info->m_IsSeasonedTravelerLocked = true;
            SetProfileRecord(*profile, kProfileInfoIndex, info);
            // Reset only after the mode was read, so one new game's choice is not passed on to the
            // next profile without a progress record.
            host.SetNewGameMode(0);
        }
        if (!RecordAt(*profile, kProfileLevelsIndex) && templateLevels)
            SetProfileRecord(*profile, kProfileLevelsIndex, CloneLevels(*templateLevels));
    }
}

void AddLocationToProfiles(const Location& location) {
    IProfileMgr* store = IProfileMgr::GetInstance();
    if (!store) return;
    for (const auto& profile : store->GetProfiles()) {
        if (profile->m_ProfileInfos.empty()) continue;
        Locations* locations = LocationsOf(*profile);
        // The number is the key, so a second call with the same location adds nothing.
        if (locations && !locations->FindLocationByNumber(location.m_Number))
            locations->AddLocation(CloneLocation(location));
    }
}
