/*
 * Runs a repeating cycle of wait, thunder and flash on top of a scene popup. Activation looks up
 * the puzzle's dark layer and enters the running state; the popup's own updates then drive the
 * state machine, whose state update calls Step with the board's frame time. Step counts down a
 * random wait, calls Flash at its end and goes back to waiting once the flash time has run out.
 */
#include "game/scenes/popups/LightingLSpopup.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/script/LuaClass.h"
#include "engine/render/audio/Audio.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/shell/ambient/GameRandom.h"

#include <string>

using namespace TolvEngine;

// Run-time parent Popup: a type test against ScenePopup is false for it.
TOLV_IMPLEMENT_LUA_RCLASS(LightingLSpopup, "LightingLSpopup", Popup, &CreateNew<LightingLSpopup>, u"LightingLSpopup")

const LuaClassSpec& LightingLSpopup::GetLuaClassSpec() {
    static const LuaClassSpec desc{"LightingLSpopup", {&Popup::GetLuaClassName}, {},
                                   &LuaClass<LightingLSpopup>::ConstructFromLua};
    return desc;
}

namespace {
constexpr float kNoDelay = -1.0f;
}

void LightingLSpopup::Activate() {
    ScenePopup::Activate();
    // The dark layer is optional: the cast gives null when the popup is absent or of another type,
    // and later uses test for that.
    if (m_puzzle) m_dark = dynamic_cast<ScenePopup*>(m_puzzle->FindScenePopup(u"dark_spopup"));
    if (m_dark) m_dark->GotoFrame(0);
    SetState(kRunning);
}

void LightingLSpopup::OnLoad(InstanceHandle handle) {
    ScenePopup::OnLoad(handle);
    if (!IsOwnLoad(handle)) return;
    m_flashes.clear();
    // The numbering must have no gaps: with flash1, flash2 and flash4, the loop stops at 3 and
    // flash4 is not hidden.
    for (int i = 1;; ++i) {
        const InstanceHandle flash = GetChildByName(Utf8ToWide("flash" + std::to_string(i)));
        Instance_Base* base = flash.GetMovie<Instance_Base>();
        if (!base) break;
        base->SetVisible(false);
        m_flashes.push_back(flash);
    }
}

void LightingLSpopup::OnUpdate(InstanceHandle handle) {
    Panel::OnUpdate(handle);
    if (IsOwnLoad(handle)) StateMachine::Update();
}

void LightingLSpopup::OnUpdateState(int32_t) { Step(BoardFrameSeconds()); }

void LightingLSpopup::Step(float seconds) {
    if (GetState() == kFlashing) {
        m_flashTime -= seconds;
        if (m_flashTime < 0.0f) {
            if (m_dark) m_dark->GotoFrame(0);
            SetState(kRunning);
        }
        return;
    }
    if (GetState() != kRunning) return;
    // Exact comparison works because the marker is assigned, not computed; a wait that falls below
    // zero goes straight to Flash, which sets the marker again.
    if (m_delay == kNoDelay) {
        m_delay = RandomRange(2.0f, 6.0f);
        if (RandomRange(0.0f, 10.0f) < 1.0f) m_delay = 0.5f;
        // A wait of 3.0 puts the thunder 1.0 second in. Once below zero, this timer stays there
        // until the next draw, so the thunder sounds once per wait.
        m_thunderDelay = m_delay / 3.0f;
        return;
    }
    if (m_thunderDelay >= 0.0f) {
        m_thunderDelay -= seconds;
        if (m_thunderDelay < 0.0f) {
            const std::string name = "snf_thunder_" + std::to_string(RandomInt(1) + 1);
            if (Audio* audio = Audio::GetInstance()) audio->PlaySound(Utf8ToWide(name), false);
        }
    }
    m_delay -= seconds;
    if (m_delay < 0.0f) Flash();
}

void LightingLSpopup::Flash() {
    m_delay = kNoDelay;
    CreateParticleEffect(u"zpk6_lightning", u"", 0.0f, 0.0f);
    if (Instance_Movie* board = m_board ? m_board->GetMovie() : nullptr)
        board->CreateParticleEffect(u"zpk6_lightning_2", u"", 0.0f, 0.0f);
    if (m_dark) m_dark->GotoFrame(1);
    m_flashTime = RandomRange(1.0f, 1.0f);
    SetState(kFlashing);
}
