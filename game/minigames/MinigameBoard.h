#pragma once
// The board every mini-game stands on: the scene board, with the few
// operations the mini-games reach through one virtual hook each (moving on
// to another scene, wrong clicks and purposeful actions, the central panel,
// the puzzle's scene popups, sounds, frame time and the game mode), so that
// the games' rules can be watched on their own.
#include "engine/core/WString.h"
#include "game/scenes/board/Board.h"

#include <cstdint>

class MinigameBoard : public Board {
public:
    MinigameBoard() = default;

    // Board::CompleteAndGoTo.
    virtual void GoToScene(const TolvEngine::WString& sceneName);
    // A click that nothing took, with the sound it gives (empty: none).
    virtual void ReportWrongClick(const TolvEngine::WString& sound, float x, float y);
    // Board::OnPlayerAction.
    virtual void ReportPlayerAction();
    // The game panel refreshes its central panel.
    virtual void RefreshCentralPanel();
    // Moves the puzzle's scene popup of that name to its next frame when it
    // stands at frame 0; false when the puzzle has no such popup.
    virtual bool AdvanceScenePopup(const TolvEngine::WString& name);

    // Through Audio when it exists; a looped sound plays until stopped.
    virtual void PlaySound(const TolvEngine::WString& name, bool looped = false);
    virtual bool IsSoundPlaying(const TolvEngine::WString& name);
    // Stops the channel playing the sound, when one does.
    virtual void StopSound(const TolvEngine::WString& name);
    // A particle effect on the board at (x, y), named after the effect.
    virtual TolvEngine::InstanceHandle CreateEffect(const TolvEngine::WString& effect, float x, float y);
    // Seconds of the current update.
    virtual float GetFrameTime() const;
    // The current profile's game mode; 0 without a profile.
    virtual int32_t GetGameMode() const;

    TolvEngine::WString GetSceneName() const;
    // The mouse in screen coordinates.
    static TolvEngine::Point2 GetScreenMouse();
};
