/*
 * Runs a tutorial balloon while it is on screen: its sounds, the wait before a click may close it,
 * and the profile's switch for balloons. Init resets the state, OnScreenLoad finds the components
 * and connects the listeners, and Update counts down the wait in system time. After that, a press
 * and release on the balloon are passed to the cross button's listener, so closing has one path.
 */
#include "game/shell/tutorial/TutorialBalloon.h"

#include "engine/core/time/TimeManager.h"
#include "engine/render/audio/Audio.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/CheckBox.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/tutorial/TutorialBalloons.h"

using namespace TolvEngine;

namespace {
constexpr const char16_t* kOpenSound = u"ui_18_game_info_popup_with_system_messages_opens";
constexpr const char16_t* kCloseSound = u"ui_17_game_info_popup_with_system_messages_closes";

float FrameSeconds() {
    const TimeManager* time = TimeManager::GetInstance();
    // Without a time manager the countdown stands still.
    return time ? time->GetStepSeconds(kSystemTime) : 0.0f;
}
} // namespace

TOLV_IMPLEMENT_LUA_RCLASS(TutorialBalloon, "TutorialBalloon", Screen, &CreateNew<TutorialBalloon>, u"TutorialBalloon")

const LuaClassSpec& TutorialBalloon::GetLuaClassSpec() {
    static const LuaClassSpec desc{"TutorialBalloon", {&Screen::GetLuaClassName}, {},
                                   &LuaClass<TutorialBalloon>::ConstructFromLua};
    return desc;
}

void TutorialBalloon::Init(const WString& name) {
    Screen::Init(name);
    m_minimumTime = kMinimumSeconds;
    m_mayClose = false;
    m_pressed = false;
    m_option = nullptr;
    m_checkBox = nullptr;
}

void TutorialBalloon::PlayBalloonSound(const WString& name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

void TutorialBalloon::Update() {
    Screen::Update();
    // Time counts only once the open delay reads -1, so the delay does not use up the half second.
    // With steps of 0.25 s, the second one reaches 0 and allows closing.
    if (GetOpenDelay() != -1 || m_mayClose) return;
    m_minimumTime -= FrameSeconds();
    if (m_minimumTime <= 0) m_mayClose = true;
}

void TutorialBalloon::OnScreenLoad() {
    // The balloon dims nothing behind it.
    SetBackdropOpacity(1.0f);
    m_option = GetComponent(u"do_not_show");
    if (m_option && IsEssentialBalloon(GetName())) {
        m_option->SetVisible(false);
        m_option->SetInputEnabled(false);
    } else if (m_option) {
        if (auto* group = dynamic_cast<Container*>(m_option)) group->SetBlocksMouse(false);
        m_option->SetEatingMouse(false);
        m_checkBox = m_option->GetChildByName(u"cb").GetMovie<CheckBox>();
        if (m_checkBox) {
            const ProfileInfo* info = GetProfileInfo();
            // The box shows the opposite of the profile's flag: ticked means balloons are off. It
            // is set before this screen becomes the listener, so the starting state does not come
            // back as a click.
            m_checkBox->SetChecked(info && !info->m_TutorialBalloonsEnable);
            m_checkBox->SetListener(this);
            // A click on the box must not count as one on the balloon.
            m_checkBox->SetEatingMouse(true);
        }
    }
    if (auto* cross = dynamic_cast<Button*>(GetComponent(u"crossButton"))) {
        cross->SetCancelButton(true);
        cross->AddBoundsAsGlobalHandler();
    }
    SetEventHandler(this);
}

void TutorialBalloon::OnCheckBoxClick(CheckBox* checkBox) {
    ProfileInfo* info = GetProfileInfo();
    if (info && checkBox) info->m_TutorialBalloonsEnable = !checkBox->IsChecked();
}

void TutorialBalloon::OnEnterScreenState(int32_t state) {
    if (state == kScreenOpen) PlayBalloonSound(kOpenSound);
}

void TutorialBalloon::OnMouseDown(InstanceHandle, int32_t) { m_pressed = true; }

void TutorialBalloon::OnMouseUp(InstanceHandle, int32_t) {
    // A release without an earlier press on the balloon is ignored. A press made during the wait
    // still counts if its release comes after it.
    if (!m_mayClose || !m_pressed) return;
    PlayBalloonSound(kCloseSound);
    auto* cross = dynamic_cast<Button*>(GetComponent(u"crossButton"));
    // The listener gets the same call as for a click on the cross itself.
    if (cross && cross->GetListener()) cross->GetListener()->OnButtonClick(cross);
}
