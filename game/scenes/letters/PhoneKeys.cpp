/*
 * Collects keypad digits in m_number and acts when they match one of two numbers. Each digit key
 * appends, shows the result on the display and then has CompareNumber check it. ClearNumber
 * empties the number and hides the display together, so the display is seen only while something
 * is dialled.
 */
#include "game/scenes/letters/PhoneKeys.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/ui/bitmapnumber/BitmapNumber.h"
#include "engine/ui/widgets/Button.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/letters/PuzzleAbove.h"
#include "game/scenes/rules/BoardRulesAccess.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(PhoneKeys, "PhoneKeys", Panel, &CreateNew<PhoneKeys>, u"PhoneKeys")

const LuaClassSpec& PhoneKeys::GetLuaClassSpec() {
    static const LuaClassSpec desc{"PhoneKeys", {&Panel::GetLuaClassName}, {}, &LuaClass<PhoneKeys>::ConstructFromLua};
    return desc;
}

namespace {
constexpr std::u16string_view kKeyPrefix = u"key";
constexpr const char16_t* kMonitorPopup = u"Screen_spopup";
constexpr const char16_t* kEscapePopup = u"escape_out_spopup";
} // namespace

// The display is a child of the keypad's parent, not of the keypad; null when either is missing.
Instance_Base* PhoneKeys::Display() const {
    Instance_Movie* parent = GetParent();
    return parent ? parent->GetChildByName(u"Number").GetMovie<Instance_Base>() : nullptr;
}

void PhoneKeys::OnLoad(InstanceHandle handle) {
    Panel::OnLoad(handle);
    if (!IsOwnLoad(handle)) return;
    if (Instance_Base* display = Display()) display->SetVisible(false);
}

void PhoneKeys::ClearNumber() {
    m_number.clear();
    if (Instance_Base* display = Display()) display->SetVisible(false);
}

void PhoneKeys::OnButtonClick(Button* button) {
    if (!button) return;
    PlayBoardSound(u"phone_kb_keys_on_click");
    const WString& name = button->GetName();
    if (!StartsWith(name, kKeyPrefix)) return;
    // Tested before the digit is parsed, since these names also begin with "key" and would
    // otherwise dial 0.
    if (name == u"key_sharp" || name == u"key_asterisk") {
        ClearNumber();
        return;
    }
    // The digit follows "key"; a key named otherwise dials 0.
    m_number += FormatW(u"%d", ParseInt(WStringView(name).substr(kKeyPrefix.size()), 10));
    if (Instance_Base* display = Display()) {
        // Another kind of instance named "Number" is still shown, just without digits.
        if (auto* digits = dynamic_cast<BitmapNumber*>(display)) digits->SetDigits(m_number);
        display->SetVisible(true);
    }
    CompareNumber();
}

// Matches are tested before the length: both numbers have seven digits, so the length test alone
// would drop them. With one digit per key, the seventh either completes a match or clears the
// entry.
void PhoneKeys::CompareNumber() {
    Puzzle* puzzle = PuzzleAbove(*this);
    if (m_number == kMonitorNumber) {
        if (Popup* monitor = puzzle ? puzzle->FindScenePopup(kMonitorPopup) : nullptr) monitor->GotoFrame(1);
        ClearNumber();
        PlayBoardSound(u"monitor_turns_on");
    } else if (m_number == kEscapeNumber) {
        if (Popup* escape = puzzle ? puzzle->FindScenePopup(kEscapePopup) : nullptr) escape->GotoNextFrame();
        ClearNumber();
    } else if (m_number.size() > kMaxUnmatchedDigits) {
        ClearNumber();
    }
}
