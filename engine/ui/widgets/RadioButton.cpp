/*
 * Turns a left press and release over the button into a selection within its group. m_visualState
 * doubles as the progress of the click: a press counts only from the hover look, a release only
 * from the pressed look. OnMouseUp does not set m_selected itself but hands the choice to
 * Container::SelectRadioInGroup.
 */
#include "engine/ui/widgets/RadioButton.h"

#include "engine/ui/widgets/ClickableShared.h"
#include "engine/ui/widgets/Container.h"

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(RadioButton, "RadioButton", Component, &CreateNew<RadioButton>, u"RadioButton")

const LuaClassSpec& RadioButton::GetLuaClassSpec() {
    static const LuaClassSpec desc{"RadioButton", {&Component::GetLuaClassName}, {},
                                   &LuaClass<RadioButton>::ConstructFromLua};
    return desc;
}

void RadioButton::Init(const WString& name) {
    Component::Init(name);
    m_selected = false;
    m_listener = nullptr;
    m_enabled = true;
    SetEventHandler(this);
}

void RadioButton::SetSelected(bool selected) {
    m_selected = selected;
    widgets::ShowCheck(m_check, selected);
    // The look depends on m_selected as well as on the state, so the unchanged state is shown
    // again.
    SetVisualState(m_visualState);
}

void RadioButton::SetVisualState(int32_t state) {
    m_visualState = state;
    widgets::ShowMarkedLook(*this, m_check.IsValid(), m_selected, state);
}

void RadioButton::OnLoad(InstanceHandle handle) {
    if (!IsOwnLoad(handle)) return;
    // Has to be found before SetSelected below, which passes it on to ShowCheck.
    m_check = GetChildByName(u"_check").AsMovie();
    Component::OnLoad(handle);
    SetSelected(false);
}

void RadioButton::OnMouseEnter(InstanceHandle handle) {
    if (m_enabled && IsHitInBounds(handle)) SetVisualState(kVisualHover);
}

void RadioButton::OnMouseLeave(InstanceHandle handle) { widgets::LeaveHover(*this, handle); }

void RadioButton::OnMouseUpOutside(InstanceHandle, int32_t button) { widgets::ReleaseOutside(*this, button); }

void RadioButton::OnMouseDown(InstanceHandle handle, int32_t button) {
    if (m_enabled && button == 0 && !m_selected && IsHitInBounds(handle) && m_visualState == kVisualHover)
        SetVisualState(kVisualPressed);
}

void RadioButton::OnMouseUp(InstanceHandle handle, int32_t button) {
    if (!m_enabled || button != 0 || m_selected || !IsHitInBounds(handle) || m_visualState != kVisualPressed) return;
    // Leaving the pressed look before the listener runs means that another release without a new
    // press is ignored.
    SetVisualState(kVisualHover);
    // The listener sees the button still unselected.
    if (m_listener) m_listener->OnRadioButtonClick(this);
    // Without a container there is no group, and the click only reaches the listener and plays its
    // sound.
    if (m_owningContainer) Container::SelectRadioInGroup(m_owningContainer->GetRadioGroup(), this);
    PlayNuggetSound(u"rb_click");
}

} // namespace TolvEngine
