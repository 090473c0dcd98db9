#pragma once
// The book of locations, the hub between scenes: a spread of the album shows
// the current level's page with one sign per location. The book moves the
// game through the level table (the level's page, its completion, the next
// level with a page turn or a travel animation, a restart), carries the
// new-player and game-mode pages and the album pages after the last level,
// plays the book's music and ambience, and holds the game's static records
// (template locations and levels, item translations).
#include "engine/core/console/IConsoleHandler.h"
#include "engine/scene/effects/EffectDeathEventHandler.h"
#include "engine/ui/StateMachine.h"
#include "game/shell/book/PhotoAlbum.h"
#include "game/shell/locations/BookRecords.h"

#include <memory>
#include <vector>

namespace TolvEngine {
class Console;
class Screen;
} // namespace TolvEngine
class Hud;
class aAmbientSoundSystem;
class Level;
class Location;
class LocationView;
class SceneInfo;

enum BookState : int32_t {
    kBookConstructed = 0,
    kBookTurning = 1,
    kBookShowing = 2,   // becomes idle on the next update
    kBookNewPlayer = 3,
    kBookGameMode = 4,
    kBookIdle = 5,
    kBookEnteringScene = 6,
};

class MapScreen : public PhotoAlbum,
                  public TolvEngine::StateMachine,
                  public TolvEngine::IConsoleHandler,
                  public TolvEngine::EffectDeathEventHandler {
    TOLV_DECLARE_RCLASS(MapScreen)
    TOLV_DECLARE_LUA_CLASS(MapScreen)

public:
    static constexpr float kCompletionTimerOff = -10000.0f;
    static constexpr float kCompletionDelay = 2.5f;
    static constexpr int32_t kNoLevel = -1;
    static constexpr int32_t kGameModeLevel = 0;
    static constexpr int32_t kFinalLevel = 54;
    static constexpr int32_t kFirstAlbumLevel = 55;
    static constexpr int32_t kLastLevel = 59;

    // Reads the translations, the level table and the locations.
    MapScreen();
    ~MapScreen() override;

    void Init(const TolvEngine::WString& name) override;
    // Once a frame while the game shows the book.
    virtual void UpdateBook();

    // IInstanceEventHandler.
    void OnFrameChanged(TolvEngine::InstanceHandle handle) override;
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnUpdate(TolvEngine::InstanceHandle handle) override;
    // ButtonListener: the book's buttons and those of the dialogs it opens.
    void OnButtonClick(TolvEngine::Button* button) override;
    // StateMachine.
    void OnEnterState(int32_t state) override;
    void OnExitState(int32_t state) override;
    void OnUpdateState(int32_t state) override;
    // IConsoleHandler: the "map." commands.
    void OnConsoleCommand(const std::vector<TolvEngine::WString>& tokens,
                          const TolvEngine::InstanceHandle& instance) override;
    // EffectDeathEventHandler: the travel animation's end moves on.
    void OnEffectDeath(TolvEngine::Instance_Effect* effect) override;

    // Levels.
    void SetCurrentLevel(int32_t level, bool animate);
    void GoToNextLevel();
    void CheckLevelComplete();
    void RestartCurrentLevel();
    // True when the level is checked as soon as its page is idle.
    bool IsImmediatePage() const;
    // The scene of the current level whose escape sub-scene is the given one, or null.
    SceneInfo* FindEscapeParentScene(const SceneInfo* scene) const;

    // Signs.
    void CreateLocationSigns(const TolvEngine::InstanceHandle& locations);
    void RefreshLocationSigns();
    void ClearLevelSignMarks();
    // The signs of the current layout that still exist.
    std::vector<LocationView*> GetSigns() const;
    // The sign of the current layout bound to the template location of that title, or null.
    LocationView* FindSign(const TolvEngine::WString& locationTitle) const;

    // Profiles.
    void OpenProfileBook();
    // After a profile was selected or created; show lays its book out.
    void EnterProfile(bool show);

    // The static records.
    bool ReadTranslations() { return m_records.ReadTranslations(); }
    bool ReadLevels() { return m_records.ReadLevels(); }
    bool ReadLocations() { return m_records.ReadLocations(); }
    void EnsureProfileGameData() { m_records.EnsureProfileGameData(); }
    TolvEngine::WString GetTranslation(const TolvEngine::WString& scene, const TolvEngine::WString& item) {
        return m_records.GetTranslation(scene, item);
    }
    BookRecords& GetRecords() { return m_records; }

    // The console: the engine's, or the given one.
    void RegisterConsoleCommands(bool on);
    void RegisterConsoleCommands(TolvEngine::Console& console, bool on);

    // The book's dialogs and balloons.
    bool HandleLockedSeasonedClick();
    void ShowTutorialBalloon(const TolvEngine::WString& name, int32_t x, int32_t y, int32_t number);
    TolvEngine::Screen* OpenBookScreen(const TolvEngine::WString& name, int32_t x = -1, int32_t y = -1,
                                       int32_t number = -1);
    void OpenPhonePopup(const TolvEngine::WString& name);
    // The scenes whose pending letter (or call) is that screen no longer
    // wait for it: their signs show the icon after the letter.
    void MarkLetterRead(const TolvEngine::WString& letter);

    // The road into a scene: a sign's entering effect in the book, whose end
    // is told to the location.
    void CreateEnteringEffect(const TolvEngine::WString& effect, float x, float y, Location* receiver);

    float GetCompletionTimer() const { return m_completionTimer; }
    bool GetTurnBackwards() const { return m_turnBackwards; }
    void SetTurnBackwards(bool on) { m_turnBackwards = on; }
    const TolvEngine::InstanceHandle& GetLocationsMovie() const { return m_locations; }
    const TolvEngine::InstanceHandle& GetHud() const { return m_hud; }
    // The HUD's panel, null while the book has none.
    Hud* GetHudPanel() const;
    aAmbientSoundSystem* GetAmbience() const { return m_ambience.get(); }

    static void RegisterLuaMethods(std::vector<TolvEngine::LuaMethod>&) {}

private:
    // Lookups below the book.
    TolvEngine::Instance_Movie* PagesMovie() const;
    TolvEngine::InstanceHandle Part(const TolvEngine::WString& name);
    void EnterIdle();
    void UpdateIdle();
    // Enables or disables "main_menu_bttn", the book's cancel button and a global handler.
    void SetMenuButton(bool enabled);
    void StartAlbumMusic();
    void ShowLevelCaption();
    void OnNewPlayerOk(TolvEngine::Instance_Base* nameField);
    void OnGameModeOk(TolvEngine::Button* button);
    bool OnAlbumButton(const TolvEngine::WString& name);

    // An effect that started a scene reports to its location.
    class EnteringEffects : public TolvEngine::EffectDeathEventHandler {
    public:
        void OnEffectDeath(TolvEngine::Instance_Effect* effect) override;
        std::vector<std::pair<TolvEngine::InstanceHandle, Location*>> pending;
        // Effects that could not be made: their scenes start on the book's next
        // update, once the sign's click has finished with the book.
        std::vector<std::pair<TolvEngine::WString, Location*>> missing;
        void StartMissing();
    };

    BookRecords m_records;
    TolvEngine::InstanceHandle m_locations;
    TolvEngine::InstanceHandle m_hud;
    std::unique_ptr<aAmbientSoundSystem> m_ambience;
    // Handles: the page movie owns the signs and may go first.
    std::vector<TolvEngine::InstanceHandle> m_signs;
    float m_completionTimer = kCompletionTimerOff;
    bool m_turnBackwards = false;
    EnteringEffects m_enteringEffects;
    // Where the commands are registered: a book deleted with them there takes them away.
    TolvEngine::Console* m_console = nullptr;
};

// The game's book when it has one.
MapScreen* GetGameBook();
// The kind of a phone popup by its full name (0 for names not listed).
int32_t GetPhonePopupKind(const TolvEngine::WString& name);
