/*
 * Edits a line of text that lives in the text instance itself, with m_caret as the character index
 * beside it. OnKeyDown reads the shown text, changes a copy at the caret and writes it back
 * through SetText, which cuts it to the field's width and leaves the caret at the end; OnKeyDown
 * then restores the caret. OnLoad has to find both children and take the width before any of this
 * works. OnMouseDown asks the container for the focus, and OnFocusChanged records it in m_focused.
 */
#include "engine/ui/widgets/TextField.h"

#include "engine/render/text/Instance_Text.h"
#include "engine/ui/widgets/Container.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"

namespace TolvEngine {

namespace {
// Windows virtual-key codes. Those of digits and letters equal the ASCII digits and capitals, so
// they need no constants here.
constexpr uint32_t kKeyBackspace = 8;
constexpr uint32_t kKeySpace = 32;
constexpr uint32_t kKeyEnd = 35;
constexpr uint32_t kKeyHome = 36;
constexpr uint32_t kKeyLeft = 37;
constexpr uint32_t kKeyRight = 39;
constexpr uint32_t kKeyDelete = 46;
constexpr uint32_t kKeyPad0 = 96, kKeyPad9 = 105;
// The numeric pad's operators (* + separator - . /).
constexpr uint32_t kKeyPadFirstOperator = 106, kKeyPadLastOperator = 111;

bool InRange(uint32_t key, uint32_t first, uint32_t last) { return key >= first && key <= last; }

// By the code's value alone: F1 to F11 (112 to 122) fall among the lower-case letters.
bool IsPrintableKey(uint32_t key) {
    return key == kKeySpace || InRange(key, '0', '9') || InRange(key, 'A', 'Z') || InRange(key, 'a', 'z') ||
           InRange(key, kKeyPad0, kKeyPad9);
}

// Caps Lock toggled on, turned round while Shift is held.
bool TypesUpperCase() {
    const platform::IWindowSystem& keys = platform::GetWindowSystem();
    // The low bit of a key state is the toggle; the 0x8000 bit below means the key is held down.
    const bool capsLock = (keys.GetKeyState(platform::VK_CAPITAL) & 1) != 0;
    const bool shift = (keys.GetKeyState(platform::VK_SHIFT) & 0x8000) != 0;
    return capsLock != shift;
}

// Pad digits lie 48 above the ASCII digits, so 97 becomes '1'. Letter keys arrive as capitals, and
// adding 32 makes 65 ('A') into 97 ('a'). Other codes pass unchanged, so Shift has no effect on
// the digit row.
char16_t CharacterOfKey(uint32_t key, bool upperCase) {
    if (InRange(key, kKeyPad0, kKeyPad9)) return char16_t(key - 48);
    if (!upperCase && InRange(key, 'A', 'Z')) return char16_t(key + 32);
    return char16_t(key);
}
} // namespace

TOLV_IMPLEMENT_LUA_RCLASS(TextField, "TextField", Component, &CreateNew<TextField>, u"TextField")

const LuaClassSpec& TextField::GetLuaClassSpec() {
    static const LuaClassSpec desc{"TextField", {&Component::GetLuaClassName}, {}, &LuaClass<TextField>::ConstructFromLua};
    return desc;
}

void TextField::Init(const WString& name) {
    Component::Init(name);
    m_maxLength = kNoMaxLength;
    m_caret = 0;
    m_enabled = true;
    SetEventHandler(this);
}

Instance_Text* TextField::GetTextObject() const { return m_text.GetMovie<Instance_Text>(); }

float TextField::MeasureWidth(const WString& text) const {
    Instance_Text* shown = GetTextObject();
    return shown ? float(shown->GetTextSize(text).width) : 0.0f;
}

WString TextField::GetText() {
    const Instance_Text* shown = GetTextObject();
    return shown ? shown->GetDisplayText() : WString();
}

// Moves only the bar, not m_caret. The width counts from the left edge of the text instance, whose
// own local x is therefore added.
void TextField::PlaceCaret(float width) {
    Instance_Base* bar = m_bar.GetMovie<Instance_Base>();
    if (!bar) return;
    const Instance_Base* shown = GetTextObject();
    bar->SetLocalX((shown ? shown->GetLocalX() : 0.0f) + width);
}

void TextField::SetText(const WString& text) {
    // Shortening one character at a time, as often as it takes: a long
    // preset text is cut at its end, never wrapped.
    WString fitted = text;
    for (;;) {
        if (Instance_Text* shown = GetTextObject()) shown->SetText(fitted);
        m_caret = int32_t(fitted.size());
        const float width = MeasureWidth(fitted);
        PlaceCaret(width);
        // The empty test ends the loop when nothing fits and has to come before back(), which
        // needs at least one character. A text ending in '|' is left as it is, even if too wide.
        if (width <= m_fieldWidth || fitted.empty() || fitted.back() == u'|') break;
        fitted.pop_back();
    }
}

void TextField::SetEnabled(bool enable) {
    Component::SetEnabled(enable);
    if (m_focused && m_owningContainer) m_owningContainer->ClearFocus(false);
}

void TextField::SetVisualState(int32_t state) {
    Instance_Base* bar = m_bar.GetMovie<Instance_Base>();
    const float caretX = bar ? bar->GetLocalX() : 0.0f;
    Component::SetVisualState(state);
    // The bar is looked up again, so that the pointer from before the state change is not relied
    // on.
    if ((bar = m_bar.GetMovie<Instance_Base>())) bar->SetLocalX(caretX);
}

void TextField::OnFocusChanged(bool focused) {
    m_focused = focused;
    Instance_Movie* bar = m_bar.GetMovie<Instance_Movie>();
    if (!bar) return;
    bar->SetVisible(focused);
    if (focused) bar->SetFrame(0);
    bar->SetPlaying(focused);
}

void TextField::OnLoad(InstanceHandle handle) {
    if (!IsOwnLoad(handle)) return;
    m_bar = GetChildByName(u"bar").AsMovie();
    m_text = GetChildByName(u"text").AsText();
    // Has to be known before the first SetText, which shortens the text to this width.
    if (Instance_Base* shown = GetTextObject()) m_fieldWidth = shown->GetWidth(false);
    Component::OnLoad(handle);
    // The bounds instance is the field's own movie unless it has a "_bounds"
    // child, which then holds the handler and so must be the one keys reach.
    AddBoundsAsGlobalHandler();
    SetText(WString());
    OnFocusChanged(false);
}

void TextField::OnMouseEnter(InstanceHandle handle) {
    if (m_enabled && IsHitInBounds(handle)) SetVisualState(kVisualHover);
}

void TextField::OnMouseLeave(InstanceHandle handle) {
    if (m_enabled && IsHitInBounds(handle)) SetVisualState(kVisualNormal);
}

void TextField::OnMouseDown(InstanceHandle handle, int32_t button) {
    if (m_enabled && button == 0 && IsHitInBounds(handle) && m_owningContainer) m_owningContainer->SetFocus(this);
}

void TextField::OnKeyDown(InstanceHandle, uint32_t key) {
    if (!m_enabled || !m_focused || !GetTextObject()) return;
    // These codes are also those of 'j' to 'o', so IsPrintableKey would accept them and type
    // letters.
    if (InRange(key, kKeyPadFirstOperator, kKeyPadLastOperator)) return;

    WString text = GetText();
    // Any key restarts the caret's blink, also one that changes nothing.
    if (Instance_Movie* bar = m_bar.GetMovie<Instance_Movie>()) bar->SetFrame(0);
    const bool upperCase = TypesUpperCase();
    const size_t length = text.size();
    // The text may have become shorter than m_caret; inserting past its end would throw.
    size_t caret = size_t(m_caret) < length ? size_t(m_caret) : length;

    if (IsPrintableKey(key)) {
        // A full field returns here without the click sound.
        if (length >= size_t(uint32_t(m_maxLength))) return;
        text.insert(caret, 1, CharacterOfKey(key, upperCase));
        if (caret + 1 <= text.size()) ++caret;
    } else {
        switch (key) {
        case kKeyBackspace:
            // With the caret at 2 in "abc", this removes 'b' and leaves the caret at 1.
            if (caret > 0) text.erase(--caret, 1);
            break;
        case kKeyDelete:
            if (caret < length) text.erase(caret, 1);
            break;
        case kKeyLeft:
            if (caret > 0) --caret;
            break;
        case kKeyRight:
            if (caret < length) ++caret;
            break;
        case kKeyHome: caret = 0; break;
        case kKeyEnd: caret = length; break;
        // Keys with no meaning here, such as Enter or Tab, leave without rewriting the text or
        // playing the sound.
        default: return;
        }
    }

    SetText(text);
    const WString shown = GetText();
    // Typing in the middle of a full field can push characters off its end: "abc" with 'x' typed
    // at 1 becomes "axbc" and may be cut to "axb", with the caret at 2. If more is cut, the caret
    // moves back to the new end.
    if (caret > shown.size()) caret = shown.size();
    m_caret = int32_t(caret);
    // SetText put the bar after the last character; the width of the part before the caret gives
    // its real place.
    PlaceCaret(MeasureWidth(shown.substr(0, caret)));
    PlayNuggetSound(u"tf_click");
}

} // namespace TolvEngine
