#pragma once
// The board the mini-games stand on: the scene record it plays, its
// numbered states, completing the scene or moving on to another, wrong
// clicks and purposeful actions, the central panel and the puzzle's scene
// popups; and the sound, frame-time and game-mode helpers every mini-game
// uses, kept virtual so that tests can watch them.
// The scene board proper is built beside the mini-games; until it joins the
// tree this class carries the few board operations they call, with the same
// names, doing only the bookkeeping of the scene record.
#include "engine/core/WString.h"
#include "engine/ui/StateMachine.h"
#include "engine/ui/widgets/Panel.h"

#include <cstdint>

class SceneInfo;

// Board states the mini-games test and enter.
constexpr int32_t kMinigameStateStart = 1;
constexpr int32_t kMinigameStatePlaying = 2;
constexpr int32_t kMinigameStateCompleted = 6;
constexpr int32_t kMinigameStateFadeIn = 10;

class MinigameBoard : public TolvEngine::Panel, public TolvEngine::StateMachine {
public:
    MinigameBoard() = default;

    // The panel's own initialisation, the board as its movie's handler, state 1.
    void Init(const TolvEngine::WString& name) override;
    virtual void Setup(SceneInfo* scene, int32_t mode);
    virtual void Update();
    virtual void CompleteScene();
    virtual void Skip() {}
    virtual bool IsMinigame() const { return false; }
    virtual void CompleteAndGoTo(const TolvEngine::WString& sceneName);
    // A click that nothing took, with the sound to play (empty: none).
    virtual void OnWrongClick(const TolvEngine::WString& sound, float x, float y);
    virtual void OnPlayerAction() {}
    virtual void RefreshCentralPanel() {}
    // Moves the puzzle's scene popup of that name to its next frame when it
    // stands at frame 0; false when the puzzle has no such popup.
    virtual bool AdvanceScenePopup(const TolvEngine::WString& name);
    // The board's per-frame work on its movie's update event.
    virtual void OnInstanceUpdate() {}

    // Through Audio when it exists.
    virtual void PlaySound(const TolvEngine::WString& name);
    virtual bool IsSoundPlaying(const TolvEngine::WString& name);
    // Stops the channel playing the sound, when one does.
    virtual void StopSound(const TolvEngine::WString& name);
    // A particle effect on the board at (x, y), named after the effect.
    virtual TolvEngine::InstanceHandle CreateEffect(const TolvEngine::WString& effect, float x, float y);
    // Seconds of the current update (system clock).
    virtual float GetFrameTime() const;
    // The current profile's game mode; 0 without a profile.
    virtual int32_t GetGameMode() const;

    SceneInfo* GetScene() const { return m_scene; }
    int32_t GetMode() const { return m_mode; }
    TolvEngine::WString GetSceneName() const;
    const TolvEngine::WString& GetNextSceneName() const { return m_nextSceneName; }

    // IInstanceEventHandler.
    void OnUpdate(TolvEngine::InstanceHandle) override { OnInstanceUpdate(); }

    // StateMachine: nothing of the board's own here.
    void OnEnterState(int32_t) override {}
    void OnExitState(int32_t) override {}
    void OnUpdateState(int32_t) override {}

protected:
    SceneInfo* m_scene = nullptr;
    int32_t m_mode = 0;
    TolvEngine::WString m_nextSceneName;
};
