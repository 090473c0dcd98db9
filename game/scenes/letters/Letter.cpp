/*
 * Turns a click anywhere on a modal screen into a click on its single button. OnLoad starts the
 * hint, Update counts down to readiness, and OnMouseUp passes the click on once the letter is
 * ready and a press has been seen.
 */
#include "game/scenes/letters/Letter.h"

#include "engine/core/time/TimeManager.h"
#include "engine/ui/widgets/Button.h"
#include "game/scenes/board/BoardHelpers.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(Letter, "Letter", Screen, &CreateNew<Letter>, u"Letter")

const LuaClassSpec& Letter::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Letter", {&Screen::GetLuaClassName}, {}, &LuaClass<Letter>::ConstructFromLua};
    return desc;
}

void Letter::SetListener(ButtonListener* owner) {
    m_listener = owner;
    SetButtonListener(owner);
}

void Letter::OnLoad(InstanceHandle handle) {
    // The hint reports to the letter too; only the letter's own load sets it up.
    if (handle != GetMovieHandle()) return;
    // The hint's events are routed to this object, which is why OnLoad has to tell its own handle
    // apart.
    m_hint = GetChildByName(u"click_to_continue");
    if (auto* hint = m_hint.GetMovie<Instance_Movie>()) {
        hint->SetFrameMultiplier(kHintSpeed);
        hint->SetPlaying(true);
        hint->SetEventHandler(this);
    }
    Screen::OnLoad(handle);
}

void Letter::Update() {
    Screen::Update();
    // The countdown runs only while the open delay reads -1, and stops for good once ready.
    if (GetOpenDelay() != -1 || m_ready) return;
    m_readyDelay -= BoardFrameSeconds();
    if (m_readyDelay <= 0) m_ready = true;
}

void Letter::OnMouseDown(InstanceHandle, int32_t) { m_pressed = true; }

void Letter::OnMouseUp(InstanceHandle, int32_t) {
    if (!m_ready || !m_pressed) return;
    Button* only = nullptr;
    int32_t buttons = 0;
    for (Component* child : GetChildComponents())
        if (auto* button = dynamic_cast<Button*>(child)) {
            only = button;
            ++buttons;
        }
    // With no button or several, the click has no clear target and is dropped.
    if (buttons != 1) return;
    PlayNuggetSound(u"bttn_click");
    if (ButtonListener* listener = only->GetListener())
        listener->OnButtonClick(only);
    else
        OnButtonClick(only);
}
