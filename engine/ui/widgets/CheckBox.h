#pragma once
// A check box: toggles on the release of a press that stayed on it. With a
// "_check" child that child shows the mark; without one frames 3 to 5 are
// the checked looks.
#include "engine/ui/widgets/Component.h"

namespace TolvEngine {

class CheckBox : public Component {
    TOLV_DECLARE_RCLASS(CheckBox)
    TOLV_DECLARE_LUA_CLASS(CheckBox)

public:
    CheckBox() = default;

    void Init(const WString& name) override;

    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    CheckBoxListener* GetListener() const { return m_listener; }
    void SetListener(CheckBoxListener* listener) { m_listener = listener; }

    void SetVisualState(int32_t state) override;

    // IInstanceEventHandler.
    bool IsEatingMouse(InstanceHandle) override { return GetEatingMouseFlag(); }
    void OnLoad(InstanceHandle handle) override;
    void OnMouseEnter(InstanceHandle handle) override;
    void OnMouseLeave(InstanceHandle handle) override;
    void OnMouseUp(InstanceHandle handle, int32_t button) override;
    void OnMouseUpOutside(InstanceHandle handle, int32_t button) override;

private:
    bool m_checked = false;
    CheckBoxListener* m_listener = nullptr;
    InstanceHandle m_check;
};

} // namespace TolvEngine
