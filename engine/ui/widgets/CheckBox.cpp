/*
 * Keeps a checked flag and combines it with the hover state to pick the frame. A release on the
 * hovered box flips the flag through SetChecked, which updates the mark and the frame, and only
 * then tells the listener; calling SetChecked directly does not notify it.
 */
#include "engine/ui/widgets/CheckBox.h"

#include "engine/ui/widgets/ClickableShared.h"

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(CheckBox, "CheckBox", Component, &CreateNew<CheckBox>, u"CheckBox")

const LuaClassSpec& CheckBox::GetLuaClassSpec() {
    static const LuaClassSpec desc{"CheckBox", {&Component::GetLuaClassName}, {}, &LuaClass<CheckBox>::ConstructFromLua};
    return desc;
}

void CheckBox::Init(const WString& name) {
    Component::Init(name);
    m_checked = false;
    m_listener = nullptr;
    m_enabled = true;
    SetEventHandler(this);
}

void CheckBox::SetChecked(bool checked) {
    m_checked = checked;
    widgets::ShowCheck(m_check, checked);
    SetVisualState(m_visualState);
}

void CheckBox::SetVisualState(int32_t state) {
    m_visualState = state;
    // Without a mark child, a checked box in hover asks for frame 1 + 3 = 4; with one it asks for
    // frame 1.
    widgets::ShowMarkedLook(*this, m_check.IsValid(), m_checked, state);
}

void CheckBox::OnLoad(InstanceHandle handle) {
    if (!IsOwnLoad(handle)) return;
    // Found before the base load, which already sets the visual state and so needs to know whether
    // the mark exists.
    m_check = GetChildByName(u"_check").AsMovie();
    Component::OnLoad(handle);
    SetChecked(false);
}

void CheckBox::OnMouseEnter(InstanceHandle handle) {
    if (!m_enabled || !IsHitInBounds(handle)) return;
    PlayNuggetSound(u"cb_over");
    SetVisualState(kVisualHover);
}

void CheckBox::OnMouseLeave(InstanceHandle handle) { widgets::LeaveHover(*this, handle); }

void CheckBox::OnMouseUpOutside(InstanceHandle, int32_t button) { widgets::ReleaseOutside(*this, button); }

void CheckBox::OnMouseUp(InstanceHandle handle, int32_t button) {
    if (!m_enabled || button != 0 || !IsHitInBounds(handle) || m_visualState != kVisualHover) return;
    SetChecked(!m_checked);
    if (m_listener) m_listener->OnCheckBoxClick(this);
    PlayNuggetSound(u"cb_click");
}

} // namespace TolvEngine
