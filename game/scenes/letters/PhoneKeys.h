#pragma once
// The phone keypad of a puzzle scene: the keys dial digits into the popup's
// display "Number"; one of the scene's two numbers switches the monitor on,
// the other opens the way out.
#include "engine/core/script/LuaClass.h"
#include "engine/ui/widgets/Panel.h"

#include <string_view>

class PhoneKeys : public TolvEngine::Panel {
    TOLV_DECLARE_RCLASS(PhoneKeys)
    TOLV_DECLARE_LUA_CLASS(PhoneKeys)

public:
    // The scene's numbers and what each one opens.
    static constexpr std::u16string_view kMonitorNumber = u"4826153";
    static constexpr std::u16string_view kEscapeNumber = u"7390264";
    // A longer number that matches neither is dropped.
    static constexpr size_t kMaxUnmatchedDigits = 6;

    PhoneKeys() = default;

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnButtonClick(TolvEngine::Button* button) override;

    const TolvEngine::WString& GetNumber() const { return m_number; }

private:
    // The display beside the keypad, in the popup that shows it.
    TolvEngine::Instance_Base* Display() const;
    void ClearNumber();
    void CompareNumber();

    TolvEngine::WString m_number;
};
