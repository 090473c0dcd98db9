/*
 * Replays the popup's own animation after random waits. Activate sets the running state, and
 * updates then count m_delay down in Step, which jumps to frame 1 when the wait is over.
 */
#include "game/scenes/popups/LadyLSpopup.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/script/LuaClass.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/shell/ambient/GameRandom.h"

using namespace TolvEngine;

// Run-time parent Popup: a type test against ScenePopup is false for it.
TOLV_IMPLEMENT_LUA_RCLASS(LadyLSpopup, "LadyLSpopup", Popup, &CreateNew<LadyLSpopup>, u"LadyLSpopup")

const LuaClassSpec& LadyLSpopup::GetLuaClassSpec() {
    static const LuaClassSpec desc{"LadyLSpopup", {&Popup::GetLuaClassName}, {},
                                   &LuaClass<LadyLSpopup>::ConstructFromLua};
    return desc;
}

namespace {
constexpr float kNoDelay = -1.0f;
}

// The first wait is drawn here, so it is 2 to 4 seconds instead of the later 4 to 10.
LadyLSpopup::LadyLSpopup() : m_delay(RandomRange(2.0f, 4.0f)) {}

void LadyLSpopup::Activate() {
    ScenePopup::Activate();
    SetState(kRunning);
}

void LadyLSpopup::OnUpdate(InstanceHandle handle) {
    Panel::OnUpdate(handle);
    if (IsOwnLoad(handle)) StateMachine::Update();
}

void LadyLSpopup::OnUpdateState(int32_t state) {
    if (state == kRunning) Step(BoardFrameSeconds());
}

void LadyLSpopup::Step(float seconds) {
    // On the last frame the wait neither runs nor is drawn.
    if (IsLastFrame()) return;
    if (m_delay == kNoDelay) {
        m_delay = RandomRange(4.0f, 10.0f);
        return;
    }
    m_delay -= seconds;
    // Exactly 0 does not fire yet: a wait of 4 in steps of 0.5 ends on the ninth step.
    if (m_delay < 0.0f) {
        m_delay = kNoDelay;
        GotoFrame(1);
    }
}
