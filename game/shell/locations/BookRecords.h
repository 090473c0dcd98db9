#pragma once
// The book's static description of the game: the template locations from
// "locations.xml", the template level table from "levels.xml" and the item
// translations per scene from "locations_translation.xml". The book reads
// them once when it is built and gives each profile copies of the templates.
#include "engine/core/WString.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/records/Levels.h"

#include <map>

class MapScreen;

class BookRecords {
public:
    // Scene name -> item name -> translated text.
    using Translations = std::map<TolvEngine::WString, std::map<TolvEngine::WString, TolvEngine::WString>>;

    explicit BookRecords(MapScreen* book = nullptr);
    BookRecords(const BookRecords&) = delete;
    BookRecords& operator=(const BookRecords&) = delete;

    // Translations, level table, locations, in that order; a failing read
    // keeps what it read and does not stop the next one.
    void ReadFiles();
    bool ReadTranslations();
    bool ReadLevels();
    bool ReadLocations();

    // Takes ownership. Into the templates unless a location of that number is
    // there already; a copy into every profile that lacks it.
    void AddLocation(Location* location);
    // Every profile gets the game records it lacks, made from the templates.
    void EnsureProfileGameData();

    // Empty when the scene or the item has none; an unknown scene is entered empty.
    TolvEngine::WString GetTranslation(const TolvEngine::WString& scene, const TolvEngine::WString& item);

    MapScreen* GetBook() const { return m_book; }
    Locations& GetLocations() { return m_locations; }
    Levels& GetLevels() { return m_levels; }
    Translations& GetTranslations() { return m_translations; }

private:
    MapScreen* m_book;
    Locations m_locations;
    Levels m_levels;
    Translations m_translations;
};
