#pragma once
// The player list: five slots ("profile1".."profile5" with "radio1".."radio5")
// for the profiles in the store's order. The player picks a slot and switches
// to its profile with "okButton", starts a new player with "addButton" or
// deletes a profile other than the current one with "deleteButton". Without
// a current player the dialog shows its frame 1, which only offers adding.
#include "engine/ui/screens/Screen.h"

namespace TolvEngine {
class RadioButton;
}

class ProfileDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(ProfileDialog)
    TOLV_DECLARE_LUA_CLASS(ProfileDialog)

public:
    static constexpr int32_t kSlotCount = 5;
    enum SlotState : int32_t { kSlotEmpty = 0, kSlotOther = 1, kSlotCurrent = 2 };

    ProfileDialog() = default;

    virtual bool IsWithoutProfile();

    void SetFocus(TolvEngine::Component* component) override;
    void Update() override;
    void Close(bool ok) override;
    void OnScreenMessage(const TolvEngine::WString& message, const TolvEngine::WString& argument) override;
    void OnScreenLoad() override;

    void OnButtonClick(TolvEngine::Button* button) override;
    void OnRadioButtonClick(TolvEngine::RadioButton* radio) override { OnRadioButtonSelected(radio); }
    void OnRadioButtonSelected(TolvEngine::RadioButton* radio);
    void UpdateSelectedName();

    // index is 0-based.
    SlotState GetSlotState(int32_t index) const;
    int32_t GetSelectedIndex() const { return m_selectedIndex; }
    int32_t GetCurrentIndex() const { return m_currentIndex; }
    const TolvEngine::WString& GetSelectedName() const { return m_selectedName; }
    const TolvEngine::InstanceHandle& GetSelectedText() const { return m_selectedText; }

private:
    // Slot number 1..5 of the field or radio button of that kind.
    TolvEngine::Component* GetSlotField(int32_t slot) const;
    TolvEngine::RadioButton* GetSlotRadio(int32_t slot) const;

    int32_t m_selectedIndex = 0;
    int32_t m_currentIndex = 0;
    TolvEngine::InstanceHandle m_selectedText;
    TolvEngine::WString m_selectedName;
};

// The slot number that follows "profile" in a field's name; 0 when none.
int32_t ProfileSlotFromName(const TolvEngine::WString& name);
