#pragma once
// The push button: hover on entering, pressed on a press, a click on the
// release of a press that is still on it. "okButton" and "cancelButton" also
// answer Enter and Escape in the dialog on top.
#include "engine/ui/widgets/Component.h"

namespace TolvEngine {

class Button : public Component {
    TOLV_DECLARE_RCLASS(Button)
    TOLV_DECLARE_LUA_CLASS(Button)

public:
    Button() = default;

    void Init(const WString& name) override;

    ButtonListener* GetListener() const { return m_listener; }
    void SetListener(ButtonListener* listener) { m_listener = listener; }
    bool IsOkButton() const { return m_okButton; }
    bool IsCancelButton() const { return m_cancelButton; }

    // IInstanceEventHandler.
    bool IsEatingMouse(InstanceHandle) override { return GetEatingMouseFlag(); }
    void OnKeyDown(InstanceHandle handle, uint32_t key) override;
    void OnLoad(InstanceHandle handle) override;
    void OnMouseDown(InstanceHandle handle, int32_t button) override;
    void OnMouseEnter(InstanceHandle handle) override;
    void OnMouseLeave(InstanceHandle handle) override;
    void OnMouseUp(InstanceHandle handle, int32_t button) override;
    void OnMouseUpOutside(InstanceHandle handle, int32_t button) override;

private:
    // Whether the dialog keys may click: the button's screen (its nearest
    // container when that is a screen) is the top modal one and fully open.
    bool AnswersDialogKeys();

    ButtonListener* m_listener = nullptr;
    bool m_okButton = false;
    bool m_cancelButton = false;
};

} // namespace TolvEngine
