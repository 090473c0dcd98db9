#pragma once
// What the locations ask of the running game on the road into a scene: the
// game object (loading animation, state, cursor, new game mode, packages,
// current board), the book (its state, its letters and effects) and the
// boards (creating one and setting it up). The game's host answers every
// operation; without a game the default answers "loading shown, no book,
// no board", so a sign click does nothing. Sound goes to Audio when it exists.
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
    virtual bool IsLoadingShown() const = 0;
    virtual void SetLoading(bool shown, bool animate) = 0;
    virtual void SetGameState(int state) = 0;
    // Requested and current kind, refreshed.
    virtual void SetCursorKind(int kind) = 0;
    virtual int GetNewGameMode() const = 0;
    virtual void SetNewGameMode(int mode) = 0;
    virtual void LoadResourceGroupOnce(const TolvEngine::WString& package) = 0;
    virtual void SetCurrentBoard(Board* board) = 0;

    // The book.
    virtual int GetBookState(const MapScreen* book) const = 0;
    virtual void SetBookState(MapScreen* book, int state) = 0;
    // Hides the book and switches its input off.
    virtual void HideBook(MapScreen* book) = 0;
    // Opens the letter screen modal, with the book listening to its buttons.
    virtual void OpenLetter(MapScreen* book, const TolvEngine::WString& screen) = 0;
    // The sign movie's bounds; false when it has none.
    virtual bool GetSignBounds(const TolvEngine::InstanceHandle& sign, SignBounds& bounds) const = 0;
    // Starts the old-photo sign's animation ("location_signs.loc_sign_Old_photo")
    // at the given speed when it stands at frame 0.
    virtual void StartOldPhotoSign(const TolvEngine::InstanceHandle& sign, float speed) = 0;
    // Creates the particle effect in the book; when it dies the host calls
    // receiver->OnEffectDeath with the effect's name.
    virtual void CreateEnteringEffect(MapScreen* book, const TolvEngine::WString& effect, float x,
                                      float y, Location* receiver) = 0;

    // The boards: in the user-interface root, from the definition
    // scene.m_Package named so, of the class scene.m_BoardClass when it is set.
    // Null when none can be made.
    virtual Board* CreateBoard(const SceneInfo& scene) = 0;
    // Gives the board its book and calls Board::Setup(scene, mode).
    virtual void SetupBoard(Board* board, MapScreen* book, SceneInfo* scene, int mode) = 0;
    // No board could be made for a scene being started: the game goes back
    // to the book (shown, idle, loading animation off) instead of waiting.
    virtual void AbandonSceneStart(MapScreen* book) = 0;
    // A lost scene: the book starts the current level again (its scenes, clock and hints).
    virtual void RestartCurrentLevel(MapScreen* book) = 0;

    // Sound, through Audio when it exists.
    virtual void PlaySound(const TolvEngine::WString& name);
    virtual void FadeOutMusic(const TolvEngine::WString& name);
};

// The installed host, or the default one.
LocationHost& GetLocationHost();
// Null restores the default; the caller keeps ownership.
void SetLocationHost(LocationHost* host);
