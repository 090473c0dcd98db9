/*
 * Takes a screen from creation to closing through one state machine that Update advances. New asks
 * for Opening, which shows the movie and, if there is a backdrop, fades it in before Open; Close
 * leads a modal screen through Closing and a non-modal one straight to Closed. Open needs the
 * manager to hold its "_dialogs" movie already and otherwise returns without opening. Entering
 * Closed only reports to the manager, which deletes the screen later from its own update.
 */
#include "engine/ui/screens/Screen.h"

#include "engine/core/time/TimeManager.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/LogicalScreen.h"

#include <algorithm>
#include <cmath>

namespace TolvEngine {

namespace {
// Opacity per second of the fades: about 1/6 s from clear to opaque.
constexpr float kFadeRate = 6.0f;
constexpr float kBackdropOpacity = 0.5f;

// Without a time manager the step is 0 and a fade holds its opacity. With a step of 0.02 s, one
// update changes it by 6 * 0.02 = 0.12.
float SystemStepSeconds() {
    const TimeManager* time = TimeManager::GetInstance();
    return time ? time->GetStepSeconds(kSystemTime) : 0.0f;
}
} // namespace

TOLV_IMPLEMENT_LUA_RCLASS(Screen, "Screen", Container, &CreateNew<Screen>, u"Screen")

const LuaClassSpec& Screen::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Screen", {&Container::GetLuaClassName}, {}, &LuaClass<Screen>::ConstructFromLua};
    return desc;
}

Screen::Screen() : m_stateMachine(this) { m_stateMachine.SetState(kScreenNew); }

// Stays hidden until the state machine enters Opening. The zero size marks the screen as not yet
// measured for Open.
void Screen::Init(const WString& name) {
    Container::Init(name);
    SetVisible(false);
    SetEventHandler(this);
    m_width = m_height = 0;
}

void Screen::OnScreenMessage(const WString&, const WString&) {}

void Screen::Open(bool modal) {
    // Measured before the backdrop is created inside this movie; a later call keeps the first
    // nonzero result.
    if (m_width == 0 && m_height == 0) {
        m_width = GetWidth(false);
        m_height = GetHeight(false);
    }
    _ScreenMgr* manager = _ScreenMgr::GetInstance();
    if (!manager || !manager->GetDialogs().IsValid()) return;
    m_blocksMouse = modal;
    if (modal) {
        SetOpacity(0);
        m_backdrop = CreateInstance(u"blackback", u"__UIScreenBack");
        if (Instance_Movie* back = m_backdrop.GetMovie<Instance_Movie>()) {
            // Cover the whole screen; an empty backdrop keeps its scale.
            const float backW = back->GetWidth(false), backH = back->GetHeight(false);
            // The extra unit reaches past the edge: a backdrop 100 wide on a logical width of 1023
            // gets the scale 10.24.
            back->SetScaleXY(backW > 0 ? (LogicalScreenWidth() + 1) / backW : back->ScaleX(),
                             backH > 0 ? (LogicalScreenHeight() + 1) / backH : back->ScaleY());
            back->SetVisible(true);
            // Stacked dialogs do not darken twice.
            back->SetOpacity(manager->GetTopModalScreen() ? 0.0f : kBackdropOpacity);
            back->SetEatingMouse(true);
            back->SetAllowFiltering(false);
            back->MoveToBack();
        } else {
            // Nothing to fade in with: the screen shows at once instead of
            // staying clear while it takes every click.
            SetOpacity(1);
        }
        // Has to follow the backdrop's creation, because SetPosition also shifts the backdrop: a
        // screen put at (200, 100) moves it to (-200, -100).
        CenterInArea(0, 0);
    }
    // Listed only now, so the GetTopModalScreen test above cannot find a newly opened screen
    // itself.
    manager->AddOpenScreen(this);
    PlayNuggetSound(u"screen_open");
}

void Screen::Close(bool) {
    m_stateMachine.SetState(m_blocksMouse ? kScreenClosing : kScreenClosed);
    PlayNuggetSound(u"screen_close");
    // The whole subtree stops receiving the mouse at once.
    SetInputEnabled(false);
}

void Screen::OnButtonClick(Button* button) { Close(button && button->IsOkButton()); }

void Screen::SetPosition(float x, float y) {
    Instance_Base::SetPosition(x, y);
    // The backdrop stays at the screen origin.
    if (Instance_Base* back = m_backdrop.GetMovie<Instance_Base>()) back->SetPosition(-x, -y);
}

void Screen::CenterInArea(float x, float y) {
    // With x = 0, a logical width of 1024 and a screen 301 wide, 512 - 150.5 = 361.5 is floored to
    // 361.
    SetPosition(std::floor(x + (LogicalScreenWidth() - x) * 0.5f - m_width * 0.5f),
                std::floor(y + (LogicalScreenHeight() - y) * 0.5f - m_height * 0.5f));
}

void Screen::SetBackdropOpacity(float value) {
    if (Instance_Base* back = m_backdrop.GetMovie<Instance_Base>()) back->SetOpacity(1 - value);
}

void Screen::OnLoad(InstanceHandle handle) {
    if (handle == GetMovieHandle()) OnScreenLoad();
}

// --- State machine ---------------------------------------------------------

void Screen::ScreenStateMachine::OnEnterState(int32_t state) {
    m_screen->OnEnterScreenState(state);
    if (state == kScreenOpening) {
        m_screen->SetVisible(true);
    } else if (state == kScreenClosed) {
        // This runs inside the screen's own state machine, so the manager only moves the entry to
        // its closing list here.
        if (_ScreenMgr* manager = _ScreenMgr::GetInstance()) manager->OnScreenClosed(m_screen);
    }
}

void Screen::ScreenStateMachine::OnExitState(int32_t state) { m_screen->OnExitScreenState(state); }

void Screen::ScreenStateMachine::OnUpdateState(int32_t state) {
    m_screen->OnUpdateScreenState(state);
    Screen& s = *m_screen;
    const bool hasBackdrop = s.m_backdrop.IsValid();
    switch (state) {
    case kScreenNew: SetState(kScreenOpening); break;
    case kScreenOpening:
        // The opacity stays put until the delay has counted down to -1. The last step is clamped
        // to 1, and the update after it asks for Open.
        if (hasBackdrop && s.GetOpacityValue() < 1) {
            if (s.m_openDelay != -1) --s.m_openDelay;
            else s.SetOpacity(std::min(s.GetOpacityValue() + kFadeRate * SystemStepSeconds(), 1.0f));
        } else {
            SetState(kScreenOpen);
            s.m_openDelay = -1;
        }
        break;
    case kScreenClosing:
        if (hasBackdrop && s.GetOpacityValue() > 0)
            s.SetOpacity(std::max(s.GetOpacityValue() - kFadeRate * SystemStepSeconds(), 0.0f));
        else SetState(kScreenClosed);
        break;
    default: break;
    }
}

} // namespace TolvEngine
