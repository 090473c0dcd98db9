#pragma once
// A living scene whose bags sway one at a time after random waits.
#include "engine/scene/InstanceHandle.h"
#include "engine/ui/StateMachine.h"
#include "game/scenes/popups/ScenePopup.h"

#include <vector>

class BagsLSpopup : public ScenePopup, public TolvEngine::StateMachine {
    TOLV_DECLARE_RCLASS(BagsLSpopup)
    TOLV_DECLARE_LUA_CLASS(BagsLSpopup)

public:
    enum State : int32_t { kWaiting = 0, kRunning = 1 };

    void Init(const TolvEngine::WString& name) override { Popup::Init(name); }
    void Activate() override;
    int32_t GetPopupType() const override { return kPopupLS; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnUpdate(TolvEngine::InstanceHandle handle) override;

    void OnEnterState(int32_t) override {}
    void OnExitState(int32_t) override {}
    void OnUpdateState(int32_t state) override;

    float GetDelay() const { return m_delay; }
    size_t GetBagCount() const { return m_bags.size(); }
    // One step of the running state with the given frame time.
    void Step(float seconds);

private:
    void StartRandomBag();

    std::vector<TolvEngine::InstanceHandle> m_bags;
    float m_delay = -1.0f;
};
