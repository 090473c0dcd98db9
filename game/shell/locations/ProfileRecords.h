#pragma once
// The current profile's three game records (0 locations, 1 progress, 2 level
// table), the deep copies of the book's templates that a profile keeps, and
// the step that gives every profile the records it lacks.
#include "engine/core/WString.h"

#include <cstddef>

namespace TolvEngine {
class SerialXMLClass;
}
class IProfile;
class Level;
class Levels;
class Location;
class Locations;

// Record 0 of the current profile, or null.
Locations* GetProfileLocations();
// m_CurrentLevelNumber of the current profile's progress record, or -1.
int GetCurrentLevelNumber();
// The current level in the current profile's level table, or null.
Level* GetCurrentLevel();
// The current profile's location of the same title, or null.
Location* FindProfileLocation(const Location* location);

// New copies; the caller owns them. Copies point to their own location.
Location* CloneLocation(const Location& location);
Locations* CloneLocations(const Locations& locations);
Levels* CloneLevels(const Levels& levels);

// Stores record at index, first growing the list to index + 1 entries;
// the profile owns it and a previous record there is deleted.
void SetProfileRecord(IProfile& profile, size_t index, TolvEngine::SerialXMLClass* record);
// Every profile of the profile store gets copies of the templates, and a new
// progress record (in the host's new game mode), where its records are
// missing or null; existing records are kept. Null templates give no copy.
void EnsureProfileGameData(const Locations* templateLocations, const Levels* templateLevels);
// A copy of location goes to every profile with game records whose
// locations record lacks a location of that number.
void AddLocationToProfiles(const Location& location);
