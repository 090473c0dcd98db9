#pragma once
// A living scene whose figure changes to its second frame after a while.
#include "engine/ui/StateMachine.h"
#include "game/scenes/popups/ScenePopup.h"

class LadyLSpopup : public ScenePopup, public TolvEngine::StateMachine {
    TOLV_DECLARE_RCLASS(LadyLSpopup)
    TOLV_DECLARE_LUA_CLASS(LadyLSpopup)

public:
    enum State : int32_t { kWaiting = 0, kRunning = 1 };

    LadyLSpopup();

    void Init(const TolvEngine::WString& name) override { Popup::Init(name); }
    void Activate() override;
    int32_t GetPopupType() const override { return kPopupLS; }
    void OnUpdate(TolvEngine::InstanceHandle handle) override;

    void OnEnterState(int32_t) override {}
    void OnExitState(int32_t) override {}
    void OnUpdateState(int32_t state) override;

    float GetDelay() const { return m_delay; }
    // One step of the running state with the given frame time.
    void Step(float seconds);

private:
    float m_delay;
};
