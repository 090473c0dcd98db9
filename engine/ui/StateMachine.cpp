/*
 * Swaps states by calling exit, updating the fields, then calling enter, so the exit handler still
 * sees the old current state.
 */
#include "engine/ui/StateMachine.h"

namespace TolvEngine {

void StateMachine::SetState(int32_t state) {
    m_requestedState = state;
    if (m_updating) return;
    OnExitState(m_currentState);
    m_previousState = m_currentState;
    m_currentState = state;
    OnEnterState(state);
}

void StateMachine::Update() {
    m_updating = true;
    OnUpdateState(m_currentState);
    m_updating = false;
    // Of several requests made during the update the last one counts; asking for the current state
    // again cancels the earlier ones.
    if (m_requestedState != m_currentState) SetState(m_requestedState);
}

} // namespace TolvEngine
