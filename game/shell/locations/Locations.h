#pragma once
// The places of the book and the scenes played in each. The book keeps one
// template list read from the locations file; every profile keeps its own
// copy (record 0 of its game records) with the player's progress.
#include "engine/core/xml/SerialXMLClass.h"
#include "game/shell/records/Levels.h"

#include <memory>
#include <vector>

namespace TolvEngine {
class InstanceHandle;
}
class MapScreen;
class SceneInfo;

class Location : public TolvEngine::SerialXMLClass {
public:
    // A profile copy, read from the profile file: no book.
    Location();
    // A template location, made by the book's reader.
    explicit Location(MapScreen* book);
    ~Location() override;
    Location(const Location&) = delete;
    Location& operator=(const Location&) = delete;

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    // The first scene of that name, or null.
    SceneInfo* FindScene(const TolvEngine::WString& name) const;
    // False while the scene's escape sub-scene is not completed.
    bool IsSceneCompleted(const TolvEngine::WString& name) const;
    bool IsCrisisScene(const TolvEngine::WString& name) const;
    // The scene of that name in the current profile's copy of this location
    // (matched by number); null without profile records or match.
    SceneInfo* FindSceneInProfile(const TolvEngine::WString& name) const;
    // Every scene of that name, and its escape sub-scene, is completed.
    void CompleteScene(const TolvEngine::WString& name);
    // The first scene whose escape sub-scene has that name, or null.
    SceneInfo* FindSceneByEscape(const TolvEngine::WString& escapeName) const;
    // Takes ownership; the scene's location becomes this one.
    void AddScene(SceneInfo* scene);

    // The road into a scene (the game's side goes through LocationHost).
    // True when the click did something.
    bool OnSignClicked(const TolvEngine::InstanceHandle& sign, const TolvEngine::WString& sceneName);
    // The end of a particle effect of which this location is the death handler.
    void OnEffectDeath(const TolvEngine::WString& effectName);
    void StartScene(SceneInfo* scene);
    void PlaySceneStartSound() const;

    MapScreen* GetBook() const { return m_book; }
    SceneInfo* GetPendingScene() const { return m_pendingScene; }

    TolvEngine::WString m_Title;
    uint32_t m_Number = 0;
    TolvEngine::WString m_ViewName;
    std::vector<std::unique_ptr<SceneInfo>> m_Scenes;

private:
    MapScreen* m_book = nullptr;
    // In the profile copy; not owned.
    SceneInfo* m_pendingScene = nullptr;
};

// The level operations reach scenes through LevelLocations, by location title.
class Locations : public TolvEngine::SerialXMLClass, public LevelLocations {
    TOLV_DECLARE_RCLASS(Locations)
public:
    explicit Locations(MapScreen* book = nullptr);
    ~Locations() override;
    Locations(const Locations&) = delete;
    Locations& operator=(const Locations&) = delete;

    bool SaveXML(TolvEngine::XmlNode* node) const override;
    bool LoadXML(const TolvEngine::XmlNode* node) override;

    Location* FindLocationByTitle(const TolvEngine::WString& title) const;
    Location* FindLocationByNumber(uint32_t number) const;
    // The first location holding a scene of that name, or null.
    Location* FindLocationOfScene(const TolvEngine::WString& sceneName) const;
    // Takes ownership unless a location of the same number is held: then the
    // new one is deleted and false returned.
    bool AddLocation(Location* location);

    SceneInfo* FindScene(const TolvEngine::WString& locationTitle,
                         const TolvEngine::WString& sceneName) const override;
    bool IsSceneCompleted(const TolvEngine::WString& locationTitle,
                          const TolvEngine::WString& sceneName) const override;
    void CompleteScene(const TolvEngine::WString& locationTitle, const TolvEngine::WString& sceneName) override;

    MapScreen* GetBook() const { return m_book; }

    std::vector<std::unique_ptr<Location>> m_Locations;

private:
    MapScreen* m_book = nullptr;
};
