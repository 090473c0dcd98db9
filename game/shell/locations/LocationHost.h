#pragma once
// What the locations ask of the running game on the road into a scene: the
// game object (loading animation, state, cursor, new game mode, packages,
// current board), the book (its state, its letters and effects) and the
// boards (creating one and setting it up). The game installs its own host;
// until then the default answers "loading shown, no book, no board", so a
// sign click does nothing. Sound goes to Audio when it exists.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

class Board;
class Location;
class MapScreen;
class SceneInfo;

// Game states, book states and cursor kinds the road into a scene uses.
constexpr int kGameStateBoard = 4;
constexpr int kBookStateShowing = 2;
constexpr int kBookStateIdle = 5;
constexpr int kBookStateEnteringScene = 6;
constexpr int kCursorEnteringScene = 3;
// Board mode: started from the book.
constexpr int kBoardModeFromBook = 0;

struct SignBounds {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

class LocationHost {
public:
    virtual ~LocationHost() = default;

    // The game object.
    virtual bool IsLoadingShown() const { return true; }
    virtual void SetLoading(bool /*shown*/, bool /*animate*/) {}
    virtual void SetGameState(int /*state*/) {}
    // Requested and current kind, refreshed.
    virtual void SetCursorKind(int /*kind*/) {}
    virtual int GetNewGameMode() const { return 0; }
    virtual void SetNewGameMode(int /*mode*/) {}
    virtual void LoadResourceGroupOnce(const TolvEngine::WString& /*package*/) {}
    virtual void SetCurrentBoard(Board* /*board*/) {}

    // The book.
    virtual int GetBookState(const MapScreen* /*book*/) const { return -1; }
    virtual void SetBookState(MapScreen* /*book*/, int /*state*/) {}
    // Hides the book and switches its input off.
    virtual void HideBook(MapScreen* /*book*/) {}
    // Opens the letter screen modal, with the book listening to its buttons.
    virtual void OpenLetter(MapScreen* /*book*/, const TolvEngine::WString& /*screen*/) {}
    // The sign movie's bounds; false when it has none.
    virtual bool GetSignBounds(const TolvEngine::InstanceHandle& /*sign*/, SignBounds& /*bounds*/) const {
        return false;
    }
    // Starts the old-photo sign's animation ("location_signs.loc_sign_Old_photo")
    // at the given speed when it stands at frame 0.
    virtual void StartOldPhotoSign(const TolvEngine::InstanceHandle& /*sign*/, float /*speed*/) {}
    // Creates the particle effect in the book; when it dies the host calls
    // receiver->OnEffectDeath with the effect's name.
    virtual void CreateEnteringEffect(MapScreen* /*book*/, const TolvEngine::WString& /*effect*/, float /*x*/,
                                      float /*y*/, Location* /*receiver*/) {}

    // The boards: in the user-interface root, from the definition
    // scene.m_Package named so, of the class scene.m_BoardClass when it is set.
    // Null when none can be made.
    virtual Board* CreateBoard(const SceneInfo& /*scene*/) { return nullptr; }
    // Gives the board its book and calls Board::Setup(scene, mode).
    virtual void SetupBoard(Board* /*board*/, MapScreen* /*book*/, SceneInfo* /*scene*/, int /*mode*/) {}
    // No board could be made for a scene being started: the game goes back
    // to the book (shown, idle, loading animation off) instead of waiting.
    virtual void AbandonSceneStart(MapScreen* /*book*/) {}
    // A lost scene: the book starts the current level again (its scenes, clock and hints).
    virtual void RestartCurrentLevel(MapScreen* /*book*/) {}

    // Sound, through Audio when it exists.
    virtual void PlaySound(const TolvEngine::WString& name);
    virtual void FadeOutMusic(const TolvEngine::WString& name);
};

// The installed host, or the default one.
LocationHost& GetLocationHost();
// Null restores the default; the caller keeps ownership.
void SetLocationHost(LocationHost* host);
