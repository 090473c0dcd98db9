/*
 * Keeps plain pointers to the components that join at load, drops them when they leave, and does
 * the work that spans several of them. Joining wires up listeners and numbers the radio buttons.
 * Focus is a single pointer per container; setting it also clears the focus in container parents
 * above and in the containers below. Messages go down member by member, and nested containers pass
 * them on with themselves as the sender.
 */
#include "engine/ui/widgets/Container.h"

#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/CheckBox.h"
#include "engine/ui/widgets/ISlider.h"
#include "engine/ui/widgets/RadioButton.h"

#include <algorithm>

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(Container, "Container", Component, &CreateNew<Container>, u"Container")

const LuaClassSpec& Container::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Container", {&Component::GetLuaClassName}, {}, &LuaClass<Container>::ConstructFromLua};
    return desc;
}

void Container::Init(const WString& name) {
    Component::Init(name);
    m_focusedChild = nullptr;
    m_focusJustSet = false;
    m_buttonListenerOverride = nullptr;
    m_enabled = true;
    m_blocksMouse = true;
    SetEventHandler(this);
}

void Container::AddComponent(Component* component) {
    if (!component) return;
    m_children.push_back(component);
    if (auto* button = dynamic_cast<Button*>(component)) {
        // A listener set before joining wins; otherwise the override is used, and failing that the
        // container itself.
        if (!button->GetListener())
            button->SetListener(m_buttonListenerOverride ? m_buttonListenerOverride : static_cast<ButtonListener*>(this));
    } else if (auto* checkBox = dynamic_cast<CheckBox*>(component)) {
        if (!checkBox->GetListener()) checkBox->SetListener(this);
    } else if (auto* radio = dynamic_cast<RadioButton*>(component)) {
        if (!radio->GetListener()) radio->SetListener(this);
        // The size before the push is the new button's position: the third to join gets index 2.
        radio->SetGroupIndex(int32_t(m_radioGroup.size()));
        m_radioGroup.push_back(radio);
    } else if (auto* slider = dynamic_cast<ISlider*>(component)) {
        if (!slider->GetListener()) slider->SetListener(this);
    }
}

void Container::RemoveComponent(Component* component) {
    auto it = std::find(m_children.begin(), m_children.end(), component);
    if (it != m_children.end()) m_children.erase(it);
    // A member that left must not stay referenced: it is about to be deleted.
    if (m_focusedChild == component) m_focusedChild = nullptr;
    // For anything but a radio button the cast gives null, which AddComponent never puts in the
    // group, so nothing is found.
    auto radio = std::find(m_radioGroup.begin(), m_radioGroup.end(), dynamic_cast<RadioButton*>(component));
    if (radio != m_radioGroup.end()) {
        m_radioGroup.erase(radio);
        // Closes the gap so that index and position agree again: after removing 1 from 0, 1, 2 the
        // last button becomes 1.
        for (size_t i = 0; i < m_radioGroup.size(); ++i) m_radioGroup[i]->SetGroupIndex(int32_t(i));
    }
}

void Container::SetButtonListener(ButtonListener* listener) {
    m_buttonListenerOverride = listener;
    for (Component* child : m_children)
        if (auto* button = dynamic_cast<Button*>(child)) button->SetListener(listener);
}

Component* Container::GetComponent(const WString& name) const {
    for (Component* child : m_children)
        if (child->GetName() == name) return child;
    return nullptr;
}

void Container::SetFocus(Component* component) {
    if (!component) return;
    if (m_focusedChild) m_focusedChild->OnFocusChanged(false);
    m_focusedChild = component;
    component->OnFocusChanged(true);
    ClearFocusElsewhere();
}

void Container::ClearFocus(bool recursive) {
    if (Component* focused = m_focusedChild) {
        // Cleared before the call, so code run from OnFocusChanged already finds no focused child
        // here.
        m_focusedChild = nullptr;
        focused->OnFocusChanged(false);
    }
    if (recursive) {
        const std::vector<Component*> children = m_children;
        for (Component* child : children)
            if (auto* container = dynamic_cast<Container*>(child)) container->ClearFocus(true);
    } else if (auto* parent = dynamic_cast<Container*>(GetParent())) {
        parent->ClearFocus(false);
    }
}

void Container::ClearFocusElsewhere() {
    if (auto* parent = dynamic_cast<Container*>(GetParent())) parent->ClearFocus(false);
    const std::vector<Component*> children = m_children;
    for (Component* child : children)
        if (auto* container = dynamic_cast<Container*>(child)) container->ClearFocus(true);
    // Used up by the next accepted press on this container: the press that gave the focus keeps
    // it, a later one on the background clears it.
    m_focusJustSet = true;
}

void Container::SetChildrenEnabled(bool enable) {
    const std::vector<Component*> children = m_children;
    // Component::SetEnabled does not pass the flag on, so the members of a nested container keep
    // their own.
    for (Component* child : children) child->SetEnabled(enable);
}

void Container::OnMessage(const WString& message, Container*) { BroadcastMessage(message); }

void Container::BroadcastMessage(const WString& message) {
    // A copy: a message may make components leave.
    const std::vector<Component*> children = m_children;
    for (Component* child : children) child->OnMessage(message, this);
}

void Container::SelectRadioInGroup(const std::vector<RadioButton*>& group, RadioButton* button) {
    // A copy, since the caller may pass a live group that could change while members are
    // deselected.
    const std::vector<RadioButton*> members = group;
    for (RadioButton* member : members)
        if (member->IsSelected()) member->SetSelected(false);
    // Done last, after the old selection is gone; a null button leaves the whole group unselected.
    if (button) button->SetSelected(true);
}

void Container::OnMouseDown(InstanceHandle handle, int32_t button) {
    if (!m_enabled || button != 0 || !IsHitInBounds(handle)) return;
    // A focusable child pressed first has just taken the focus: keep it.
    if (!m_focusJustSet) ClearFocus(false);
    m_focusJustSet = false;
}

} // namespace TolvEngine
