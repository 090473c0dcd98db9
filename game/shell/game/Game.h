#pragma once
// The game object the engine drives: a state machine over the splash phase,
// the book's new-player page, the intro video, the book and a scene board.
// It owns the profile store, the music manager and the cursor, knows the
// book and the board being played, shows the loading and pause animations,
// loads scene packages once, opens the main menu and objective dialogs and
// restarts from the intro for a new player.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/InstanceHandle.h"
#include "engine/ui/StateMachine.h"

#include <cstdint>
#include <map>
#include <memory>

namespace TolvEngine {
class IImageSource;
class IProfileHost;
class IProfileMgr;
class Instance_Movie;
class StorageRoot;
class XmlNode;
} // namespace TolvEngine

class Board;
class GameCursor;
class GameHosts;
class MapScreen;
class MusicMgr;

enum GameState : int32_t {
    eGameSplash = 0,
    eGameProfile = 1,
    eGameIntro = 2,
    eGameBook = 3,
    eGameBoard = 4,
};

// The board state in which a board holds its own pause.
constexpr int32_t kBoardStatePaused = 3;

class Game : public TolvEngine::StateMachine,
             public TolvEngine::IInstanceEventHandler,
             public TolvEngine::Singleton<Game> {
public:
    // The profile file, its flag and version.
    static constexpr const char16_t* kProfileFile = u"zpk6.save";
    static constexpr uint32_t kProfileFileVersion = 125;
    // The music volume of a new profile, used for the intro.
    static constexpr float kIntroMusicVolume = 0.5f;

    // Without storage or host the profile store uses the engine's.
    explicit Game(TolvEngine::StorageRoot* storage = nullptr, TolvEngine::IProfileHost* host = nullptr);
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void OnEnterState(int32_t state) override;
    void OnExitState(int32_t state) override;
    void OnUpdateState(int32_t state) override;
    // removeAnimation deletes the loading animation at once when loading ends.
    virtual void SetLoading(bool loading, bool removeAnimation);
    virtual int32_t GetNewGameMode() const { return m_newGameMode; }
    virtual void SetNewGameMode(uint8_t mode) { m_newGameMode = mode; }

    // Once a frame while not paused.
    void Update();
    void RemoveLoadingAnimation();
    void Pause();
    void Resume();
    bool IsPaused() const { return m_paused; }

    void SetCurrentBoard(Board* board);
    Board* GetCurrentBoard() const { return m_currentBoard; }
    // goingOn: the board hands over to the next scene, which sets its own board.
    void CloseCurrentBoard(bool goingOn);
    void ReturnToBook();
    void LoadResourceGroupOnce(const TolvEngine::WString& name);
    bool IsResourceGroupLoaded(const TolvEngine::WString& name) const { return m_loadedGroups.count(name) != 0; }
    void OpenMainMenuDialog(bool fromScene);
    void OpenObjectiveDialog(int32_t page);
    void RestartFromIntro();
    TolvEngine::InstanceHandle GetSplashScreen();
    void CreateCursor();

    TolvEngine::IProfileMgr* GetProfileMgr() const { return m_profiles.get(); }
    MusicMgr* GetMusicMgr() const { return m_music.get(); }
    GameCursor* GetCursor() const { return m_cursor.get(); }
    // Null once the book has left the tree.
    MapScreen* GetBook() const;
    bool IsNewPlayerPending() const { return m_newPlayerPending; }
    void SetNewPlayerPending(bool on) { m_newPlayerPending = on; }
    TolvEngine::XmlNode* GetConfig() const { return m_config; }
    TolvEngine::IImageSource* GetIntroVideo() const { return m_introVideo; }
    const TolvEngine::InstanceHandle& GetLoadingAnimation() const { return m_loadingAnimation; }
    const TolvEngine::InstanceHandle& GetPauseAnimation() const { return m_pauseAnimation; }
    const TolvEngine::InstanceHandle& GetIntroFade() const { return m_introFade; }

    // A press on the root, the pause animation or the loading animation.
    void OnMouseDown(TolvEngine::InstanceHandle instance, int32_t button) override;
    void OnFrameChanged(TolvEngine::InstanceHandle instance) override;

private:
    bool HasKnownPlayer() const;
    void EnterBook();
    void EndIntro();
    void PauseRootMovies(bool paused);
    void DetachFrom(const TolvEngine::InstanceHandle& movie);

    std::map<TolvEngine::WString, bool> m_loadedGroups;
    std::unique_ptr<TolvEngine::IProfileMgr> m_profiles;
    std::unique_ptr<MusicMgr> m_music;
    // The book lives in the tree; held by handle so a deleted one is never reached.
    TolvEngine::InstanceHandle m_book;
    bool m_paused = false;
    TolvEngine::InstanceHandle m_pauseAnimation;
    Board* m_currentBoard = nullptr;
    TolvEngine::IImageSource* m_introVideo = nullptr;
    // The image that owns the intro video: the video counts only while it lives.
    TolvEngine::InstanceHandle m_introImage;
    TolvEngine::InstanceHandle m_loadingAnimation;
    int32_t m_newGameMode = 0;
    TolvEngine::InstanceHandle m_introFade;
    std::unique_ptr<GameCursor> m_cursor;
    TolvEngine::XmlNode* m_config = nullptr;
    bool m_newPlayerPending = false;
    TolvEngine::InstanceHandle m_root;
    std::unique_ptr<GameHosts> m_hosts;
};
