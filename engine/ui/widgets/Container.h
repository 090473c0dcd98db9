#pragma once
// A component that groups the components found below it: it listens to them
// unless they have a listener, keeps the keyboard focus among them, passes
// messages down and runs their radio-button group. It does not own them (the
// movie tree does) and, by default, nothing beneath it receives the mouse.
#include "engine/ui/widgets/Component.h"

#include <vector>

namespace TolvEngine {

class Container : public Component,
                  public ButtonListener,
                  public CheckBoxListener,
                  public RadioButtonListener,
                  public SliderListener {
    TOLV_DECLARE_RCLASS(Container)
    TOLV_DECLARE_LUA_CLASS(Container)

public:
    Container() = default;

    void Init(const WString& name) override;

    virtual void SetFocus(Component* component);
    virtual void SetChildrenEnabled(bool enable);
    virtual void BroadcastMessage(const WString& message);
    void OnMessage(const WString& message, Container* sender) override;

    void AddComponent(Component* component);
    void RemoveComponent(Component* component);
    // Every joined button, and every one that joins later, reports to it.
    void SetButtonListener(ButtonListener* listener);
    // The first joined component of that exact name, or null.
    Component* GetComponent(const WString& name) const;
    // Recursive: this container and every container below; else this one and
    // every container parent above.
    void ClearFocus(bool recursive);
    void ClearFocusElsewhere();
    static void SelectRadioInGroup(const std::vector<RadioButton*>& group, RadioButton* button);

    const std::vector<Component*>& GetChildComponents() const { return m_children; }
    const std::vector<RadioButton*>& GetRadioGroup() const { return m_radioGroup; }
    Component* GetFocusedChild() const { return m_focusedChild; }
    bool BlocksMouse() const { return m_blocksMouse; }
    void SetBlocksMouse(bool on) { m_blocksMouse = on; }

    // IInstanceEventHandler.
    bool IsEatingMouse(InstanceHandle) override { return m_blocksMouse; }
    void OnMouseDown(InstanceHandle handle, int32_t button) override;

    // Listeners: nothing here; screens and the game's panels act.
    void OnButtonClick(Button*) override {}
    void OnCheckBoxClick(CheckBox*) override {}
    void OnRadioButtonClick(RadioButton*) override {}
    void OnSliderRelease(ISlider*) override {}
    void OnSliderChange(ISlider*) override {}

protected:
    bool m_blocksMouse = true;
    std::vector<RadioButton*> m_radioGroup;
    std::vector<Component*> m_children;
    Component* m_focusedChild = nullptr;
    bool m_focusJustSet = false;
    ButtonListener* m_buttonListenerOverride = nullptr;
};

} // namespace TolvEngine
