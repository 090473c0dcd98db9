#pragma once
// A living scene with lightning: a darkened layer lifts after each flash,
// thunder following a third of the way into each wait.
#include "engine/scene/InstanceHandle.h"
#include "engine/ui/StateMachine.h"
#include "game/scenes/popups/ScenePopup.h"

#include <vector>

class LightingLSpopup : public ScenePopup, public TolvEngine::StateMachine {
    TOLV_DECLARE_RCLASS(LightingLSpopup)
    TOLV_DECLARE_LUA_CLASS(LightingLSpopup)

public:
    enum State : int32_t { kWaiting = 0, kRunning = 1, kFlashing = 2 };

    void Init(const TolvEngine::WString& name) override { Popup::Init(name); }
    void Activate() override;
    int32_t GetPopupType() const override { return kPopupLS; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnUpdate(TolvEngine::InstanceHandle handle) override;

    void OnEnterState(int32_t) override {}
    void OnExitState(int32_t) override {}
    void OnUpdateState(int32_t state) override;

    float GetDelay() const { return m_delay; }
    float GetThunderDelay() const { return m_thunderDelay; }
    ScenePopup* GetDarkPopup() const { return m_dark; }
    void SetDarkPopup(ScenePopup* dark) { m_dark = dark; }
    // One step of the current state with the given frame time.
    void Step(float seconds);

private:
    void Flash();

    std::vector<TolvEngine::InstanceHandle> m_flashes;
    int32_t m_unused = -1;
    float m_delay = -1.0f;
    float m_flashTime = -1.0f;
    float m_thunderDelay = -1.0f;
    ScenePopup* m_dark = nullptr;
};
