#pragma once
// The level table: per level, which scene of each of a few locations is to be
// played, the book page it shows and its clock and hints. The book reads the
// template table from the levels file; every profile saves its own copy,
// whose entries move on as scenes are completed.
#include "engine/core/xml/SerialXMLClass.h"
#include "game/shell/records/LevelInfo.h"

#include <memory>
#include <vector>

class MapScreen;
class SceneInfo;

// What the level operations need of a set of locations (a player's or the
// book's templates); the locations record answers it.
class LevelLocations {
public:
    virtual ~LevelLocations() = default;
    // The scene of that name in the location of that title; null when either is missing.
    virtual SceneInfo* FindScene(const TolvEngine::WString& locationTitle, const TolvEngine::WString& sceneName) const = 0;
    // False when the location is missing.
    virtual bool IsSceneCompleted(const TolvEngine::WString& locationTitle,
                                  const TolvEngine::WString& sceneName) const = 0;
    virtual void CompleteScene(const TolvEngine::WString& locationTitle, const TolvEngine::WString& sceneName) = 0;
};

class Level : public TolvEngine::SerialXMLClass {
public:
    // One location of a level: which of its scenes is to be played.
    class LevelEntry : public TolvEngine::SerialXMLClass {
    public:
        LevelEntry() = default;
        LevelEntry(const TolvEngine::WString& locationTitle, const TolvEngine::WString& sceneName,
                   const TolvEngine::WString& locationBtn)
            : m_LocationTitle(locationTitle), m_SceneName(sceneName), m_LocationBtn(locationBtn) {}
        bool SaveXML(TolvEngine::XmlNode* node) const override;
        bool LoadXML(const TolvEngine::XmlNode* node) override;

        TolvEngine::WString m_LocationTitle;
        TolvEngine::WString m_SceneName;
        TolvEngine::WString m_LocationBtn;
    };
    using EntryList = std::vector<std::unique_ptr<LevelEntry>>;

    Level();
    ~Level() override;

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    // Takes ownership of entry and keeps a copy as the initial entry.
    void AddEntry(LevelEntry* entry);
    bool HasScenes(const std::vector<TolvEngine::WString>& names) const;
    void SetEntrySceneName(const TolvEngine::WString& locationTitle, const TolvEngine::WString& sceneName);
    // Every entry's scene completed; never for a build-an-item page.
    bool IsCompleted(const LevelLocations* locations) const;
    void ResetEntries();
    // Back to the level's first scenes, reset from the templates, with the
    // current level's clock and hints restored.
    void Restart(LevelLocations* profileLocations, const LevelLocations* templateLocations);
    void CompleteAllScenes(LevelLocations* locations) const;

    int32_t m_Number = 0;
    EntryList m_InitialLevelEntries;
    EntryList m_LevelEntries;
    std::unique_ptr<LevelInfo> m_LevelInfo;
    TolvEngine::WString m_LocationsPage;
    TolvEngine::WString m_PageCustomization;
};

class Levels : public TolvEngine::SerialXMLClass {
    TOLV_DECLARE_RCLASS(Levels)
public:
    explicit Levels(MapScreen* book = nullptr);
    ~Levels() override;

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    // The level of the current profile's m_CurrentLevelNumber; null for -1 or none.
    Level* FindLevel() const;
    MapScreen* GetBook() const { return m_book; }

    std::vector<std::unique_ptr<Level>> m_Levels;

private:
    MapScreen* m_book = nullptr;
};

// The current profile's level table (its record at index 2), or null.
Levels* GetProfileLevels();
// The current level's clock of the current profile; null without the book or the level.
LevelInfo* GetCurrentLevelInfo();
// Seconds really spent over all levels of the current profile.
float GetTotalRealTime();
