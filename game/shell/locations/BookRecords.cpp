/*
 * Holds the template locations, level table and translations, fills them through the file readers,
 * and hands templates on to the profiles: by copy for a location, through EnsureProfileGameData
 * for missing records.
 */
#include "game/shell/locations/BookRecords.h"

#include "game/shell/locations/LocationsFile.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/LevelsFile.h"

#include <memory>

using namespace TolvEngine;

BookRecords::BookRecords(MapScreen* book) : m_book(book), m_locations(book), m_levels(book) {}

void BookRecords::ReadFiles() {
    ReadTranslations();
    ReadLevels();
    // Last, because ReadLocationsFile ends in EnsureProfileGameData, which passes on the level
    // templates too.
    ReadLocations();
}

bool BookRecords::ReadTranslations() { return ReadTranslationsFile(m_translations); }

bool BookRecords::ReadLevels() { return ::ReadLevels(m_levels); }

bool BookRecords::ReadLocations() { return ReadLocationsFile(*this); }

void BookRecords::AddLocation(Location* location) {
    std::unique_ptr<Location> owned(location);
    if (!owned) return;
    // Copied first: the next call gives the location up, and deletes it when its number is already
    // held.
    AddLocationToProfiles(*owned);
    m_locations.AddLocation(owned.release());
}

void BookRecords::EnsureProfileGameData() { ::EnsureProfileGameData(&m_locations, &m_levels); }

WString BookRecords::GetTranslation(const WString& scene, const WString& item) {
    const auto& items = m_translations[scene];
    const auto found = items.find(item);
    return found == items.end() ? WString() : found->second;
}
