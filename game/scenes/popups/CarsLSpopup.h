/*
 * Holds the state of the street animation between frames: what was found at load, which vehicle is
 * moving and how long until the next one starts. The load handler fills the lists, activation sets
 * the running state, and updates then reach Step, which is public and can also be called with a
 * chosen frame time.
 */
#pragma once
// A living scene with buses and cars crossing the street, one at a time.
#include "engine/scene/InstanceHandle.h"
#include "engine/ui/StateMachine.h"
#include "game/scenes/popups/ScenePopup.h"

#include <utility>
#include <vector>

class CarsLSpopup : public ScenePopup, public TolvEngine::StateMachine {
    TOLV_DECLARE_RCLASS(CarsLSpopup)
    TOLV_DECLARE_LUA_CLASS(CarsLSpopup)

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
    int32_t GetCurrentVehicle() const { return m_current; }
    size_t GetVehicleCount() const { return m_vehicles.size(); }
    // One step of the running state with the given frame time.
    void Step(float seconds);

private:
    void StartVehicle(int32_t index);

    // This list and the next two run in parallel: one index names the same vehicle in each, so
    // entries must be added together.
    std::vector<TolvEngine::InstanceHandle> m_vehicles;
    std::vector<std::pair<float, float>> m_starts;
    // 1 moves towards larger x, -1 towards smaller.
    std::vector<int32_t> m_directions;
    float m_x = 0.0f, m_y = 0.0f;
    int32_t m_current = -1;
    // Seconds until the next start; -1 means none is drawn yet.
    float m_delay = -1.0f;
};
