#pragma once
// Numbered-state behaviour for screens and game objects. A state requested
// while the machine updates waits for the end of that update, so one update
// never runs half in one state and half in another.
#include <cstdint>

namespace TolvEngine {

class StateMachine {
public:
    StateMachine() = default;
    virtual ~StateMachine() = default;

    virtual void OnEnterState(int32_t state) = 0;
    virtual void OnExitState(int32_t state) = 0;
    virtual void OnUpdateState(int32_t state) = 0;

    // Outside an update this leaves and re-enters even the current state.
    void SetState(int32_t state);
    void Update();

    int32_t GetState() const { return m_currentState; }
    int32_t GetPreviousState() const { return m_previousState; }
    int32_t GetRequestedState() const { return m_requestedState; }

private:
    int32_t m_currentState = 0;
    int32_t m_previousState = 0;
    int32_t m_requestedState = 0;
    bool m_updating = false;
};

} // namespace TolvEngine
