#pragma once
// A one-line text entry: a text instance "text" and a caret movie "bar". It
// types from key-down codes alone (no character messages), building the
// character from the code, Caps Lock and Shift. Keys count only while the
// field has its container's focus, which a click on the field gives; every
// key still reaches every field and button, so a focused field does not
// swallow Enter or Escape.
#include "engine/ui/widgets/Component.h"

namespace TolvEngine {

class Instance_Text;

class TextField : public Component {
    TOLV_DECLARE_RCLASS(TextField)
    TOLV_DECLARE_LUA_CLASS(TextField)

public:
    // -1: no limit (compared as unsigned).
    static constexpr int32_t kNoMaxLength = -1;

    TextField() = default;

    void Init(const WString& name) override;

    WString GetText();
    // Shows the text with the caret after it; a text wider than the field
    // loses characters at its end until it fits.
    void SetText(const WString& text);
    void PlaceCaret(float width);

    int32_t GetCaret() const { return m_caret; }
    int32_t GetMaxLength() const { return m_maxLength; }
    void SetMaxLength(int32_t length) { m_maxLength = length; }
    float GetFieldWidth() const { return m_fieldWidth; }
    const InstanceHandle& GetBar() const { return m_bar; }
    const InstanceHandle& GetTextInstance() const { return m_text; }

    // Also gives up the focus, on every call.
    void SetEnabled(bool enable) override;
    // The caret stays where typing put it whatever the new frame says.
    void SetVisualState(int32_t state) override;
    void OnFocusChanged(bool focused) override;

    // IInstanceEventHandler.
    void OnKeyDown(InstanceHandle handle, uint32_t key) override;
    void OnLoad(InstanceHandle handle) override;
    void OnMouseDown(InstanceHandle handle, int32_t button) override;
    void OnMouseEnter(InstanceHandle handle) override;
    void OnMouseLeave(InstanceHandle handle) override;
    void OnMouseUp(InstanceHandle, int32_t) override {}

private:
    Instance_Text* GetTextObject() const;
    float MeasureWidth(const WString& text) const;

    int32_t m_caret = 0;
    int32_t m_maxLength = kNoMaxLength;
    InstanceHandle m_bar;
    InstanceHandle m_text;
    float m_fieldWidth = 0;
};

} // namespace TolvEngine
