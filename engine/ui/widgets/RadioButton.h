#pragma once
// A radio button: one of its container's group; selecting it unselects the
// others. A selected radio button ignores presses and releases. Looks as
// for check boxes.
#include "engine/ui/widgets/Component.h"

namespace TolvEngine {

class RadioButton : public Component {
    TOLV_DECLARE_RCLASS(RadioButton)
    TOLV_DECLARE_LUA_CLASS(RadioButton)

public:
    RadioButton() = default;

    void Init(const WString& name) override;

    void SetSelected(bool selected);
    bool IsSelected() const { return m_selected; }
    int32_t GetGroupIndex() const { return m_groupIndex; }
    void SetGroupIndex(int32_t index) { m_groupIndex = index; }
    RadioButtonListener* GetListener() const { return m_listener; }
    void SetListener(RadioButtonListener* listener) { m_listener = listener; }

    void SetVisualState(int32_t state) override;

    // IInstanceEventHandler.
    bool IsEatingMouse(InstanceHandle) override { return false; }
    void OnLoad(InstanceHandle handle) override;
    void OnMouseDown(InstanceHandle handle, int32_t button) override;
    void OnMouseEnter(InstanceHandle handle) override;
    void OnMouseLeave(InstanceHandle handle) override;
    void OnMouseUp(InstanceHandle handle, int32_t button) override;
    void OnMouseUpOutside(InstanceHandle handle, int32_t button) override;

private:
    bool m_selected = false;
    int32_t m_groupIndex = 0;
    RadioButtonListener* m_listener = nullptr;
    InstanceHandle m_check;
};

} // namespace TolvEngine
