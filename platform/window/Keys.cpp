/*
 * Turns Windows virtual-key codes into the characters of a US keyboard layout, and folds left and
 * right modifier keys into one code. Both functions are lookups without any state, so the caller
 * passes in which modifiers are held. A result of 0 from CharacterForKey means that the key types
 * nothing.
 */
#include "platform/window/Keys.h"

namespace platform {

namespace {
struct Punctuation {
    int vk;
    char plain, shifted;
};
constexpr Punctuation kPunctuation[] = {
    {VK_OEM_1, ';', ':'},   {VK_OEM_PLUS, '=', '+'},   {VK_OEM_COMMA, ',', '<'},
    {VK_OEM_MINUS, '-', '_'}, {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'},
    {VK_OEM_3, '`', '~'},   {VK_OEM_4, '[', '{'},      {VK_OEM_5, '\\', '|'},
    {VK_OEM_6, ']', '}'},   {VK_OEM_7, '\'', '"'},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";
} // namespace

char16_t CharacterForKey(int vk, bool shift, bool capsLock, bool control) {
    if (vk >= 'A' && vk <= 'Z') {
        if (control) return char16_t(vk - 'A' + 1); // Ctrl+A is 1, as Windows gives it
        // Shift and Caps Lock cancel each other: with both on, 'A' (65) becomes 65 - 65 + 97,
        // which is 'a'. Caps Lock has no effect on digits or punctuation further down.
        return (shift != capsLock) ? char16_t(vk) : char16_t(vk - 'A' + 'a');
    }
    // With Control held nothing below is reached, so Ctrl with a digit, Tab or punctuation gives
    // 0.
    if (control) return vk == VK_RETURN ? u'\n' : (vk == VK_BACK ? char16_t(0x7F) : 0);
    switch (vk) {
    case VK_BACK: return 0x08;
    case VK_TAB: return 0x09;
    case VK_RETURN: return 0x0D;
    case VK_ESCAPE: return 0x1B;
    case VK_SPACE: return u' ';
    case VK_MULTIPLY: return u'*';
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_DECIMAL: return u'.';
    case VK_DIVIDE: return u'/';
    default: break;
    }
    if (vk >= '0' && vk <= '9') return shift ? char16_t(kShiftedDigits[vk - '0']) : char16_t(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return char16_t('0' + vk - VK_NUMPAD0);
    for (const Punctuation& p : kPunctuation)
        if (p.vk == vk) return char16_t(shift ? p.shifted : p.plain);
    return 0;
}

int GenericKey(int vk) {
    switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return vk;
    }
}

} // namespace platform
