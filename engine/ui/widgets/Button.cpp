/*
 * Turns mouse events into clicks through the visual state: entering gives hover, a left press
 * turns hover into pressed, and a release while pressed reports the click to the listener and then
 * to script. Loading picks out the two dialog buttons by name and lets them receive keys. Their
 * Enter or Escape runs the same release path, so a key click and a mouse click behave alike.
 */
#include "engine/ui/widgets/Button.h"

#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/ClickableShared.h"
#include "engine/ui/widgets/Container.h"

namespace TolvEngine {

namespace {
constexpr uint32_t kKeyEnter = 13;
constexpr uint32_t kKeyEscape = 27;
} // namespace

TOLV_IMPLEMENT_LUA_RCLASS(Button, "Button", Component, &CreateNew<Button>, u"Button")

const LuaClassSpec& Button::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Button", {&Component::GetLuaClassName}, {}, &LuaClass<Button>::ConstructFromLua};
    return desc;
}

void Button::Init(const WString& name) {
    Component::Init(name);
    m_listener = nullptr;
    m_okButton = m_cancelButton = false;
    m_enabled = true;
    SetEventHandler(this);
}

void Button::OnLoad(InstanceHandle handle) {
    if (!IsOwnLoad(handle)) return;
    Component::OnLoad(handle);
    if (m_name == u"okButton") {
        m_okButton = true;
        AddBoundsAsGlobalHandler();
    } else if (m_name == u"cancelButton") {
        m_cancelButton = true;
        AddBoundsAsGlobalHandler();
    }
}

void Button::OnMouseEnter(InstanceHandle handle) {
    if (!m_enabled || !IsHitInBounds(handle)) return;
    // A pointer that comes back during a press finds the pressed look kept, so the release still
    // clicks.
    if (m_visualState != kVisualPressed) SetVisualState(kVisualHover);
    PlayNuggetSound(u"bttn_mouseover");
}

void Button::OnMouseLeave(InstanceHandle handle) { widgets::LeaveHover(*this, handle); }

void Button::OnMouseUpOutside(InstanceHandle, int32_t button) { widgets::ReleaseOutside(*this, button); }

void Button::OnMouseDown(InstanceHandle handle, int32_t button) {
    if (m_enabled && button == 0 && IsHitInBounds(handle) && m_visualState == kVisualHover)
        SetVisualState(kVisualPressed);
}

void Button::OnMouseUp(InstanceHandle handle, int32_t button) {
    if (!m_enabled || button != 0 || !IsHitInBounds(handle) || m_visualState != kVisualPressed) return;
    PlayNuggetSound(u"bttn_click");
    SetVisualState(kVisualHover);
    if (m_listener) m_listener->OnButtonClick(this);
    RaiseEvent("OnButtonClick");
}

bool Button::AnswersDialogKeys() {
    Screen* screen = dynamic_cast<Screen*>(FindParentContainer());
    _ScreenMgr* manager = _ScreenMgr::GetInstance();
    Screen* top = manager ? manager->GetTopModalScreen() : nullptr;
    // When the nearest container is no screen and no modal screen is open, both sides are null and
    // the button may answer too.
    if (screen != top) return false;
    return !screen || (screen->GetScreenState() == kScreenOpen && screen->GetRequestedScreenState() == kScreenOpen);
}

void Button::OnKeyDown(InstanceHandle handle, uint32_t key) {
    if (!m_enabled || (key != kKeyEscape && key != kKeyEnter)) return;
    if (!AnswersDialogKeys()) return;
    if ((m_cancelButton && key == kKeyEscape) || (m_okButton && key == kKeyEnter)) {
        // OnMouseUp ignores a button that is not in the pressed state, so the key sets it first.
        SetVisualState(kVisualPressed);
        OnMouseUp(handle, 0);
    }
}

} // namespace TolvEngine
