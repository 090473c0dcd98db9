/*
 * Draws an integer by setting frames and visibility on child movies. OnLoad collects the slots and
 * measures their spacing; until then the setters only store what they are given. Afterwards a new
 * value or a changed setting runs Draw, which resets the slots, writes the digits from the units
 * upward, and then adds the centring shift, the minus and the separators, all of which depend on
 * how many digits were written.
 */
#include "engine/ui/bitmapnumber/BitmapNumber.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"

#include <cmath>

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(BitmapNumber, "BitmapNumber", Instance_Movie, &CreateNew<BitmapNumber>, u"BitmapNumber")

const LuaClassSpec& BitmapNumber::GetLuaClassSpec() {
    static const LuaClassSpec desc{"BitmapNumber", {&Instance_Movie::GetLuaClassName}, {},
                                   &LuaClass<BitmapNumber>::ConstructFromLua};
    return desc;
}

namespace {

// Resolves the handle at each call and does nothing when no instance is found, so callers need no
// test for slots that lack a "minus" or "point".
void Show(const InstanceHandle& handle, bool on) {
    if (Instance_Base* instance = handle.GetMovie<Instance_Base>()) instance->SetVisible(on);
}

void ShowDigit(const InstanceHandle& handle, int32_t digit) {
    if (Instance_Movie* movie = handle.GetMovie<Instance_Movie>()) {
        movie->SetFrame(digit);
        movie->SetVisible(true);
    }
}

// The first child, in creation order, that is an image.
Instance_Base* FirstImage(const InstanceHandle& handle) {
    const Instance_Movie* movie = handle.GetMovie<Instance_Movie>();
    if (!movie) return nullptr;
    for (Instance_Base* child : movie->Children())
        if (child->GetType() == kInstanceImage) return child;
    return nullptr;
}

// The digit a single character stands for; anything else is 0.
int32_t DigitOf(char16_t c) { return c >= u'0' && c <= u'9' ? int32_t(c - u'0') : 0; }

} // namespace

BitmapNumber::~BitmapNumber() = default;

void BitmapNumber::Init(const WString& name) {
    Instance_Movie::Init(name);
    SetEventHandler(this);
}

void BitmapNumber::OnLoad(InstanceHandle) {
    // The rest position, taken before the first Draw. Draw starts from it each time, so centring
    // shifts do not add up.
    m_baseX = m_x;
    m_baseY = m_y;
    m_halfStepX = m_halfStepY = 0;
    m_slots.clear();
    for (int32_t n = 0;; ++n) {
        const InstanceHandle digit = GetChildByName(FormatW(u"%s%d", u"digit_", n));
        Instance_Movie* movie = digit.GetMovie<Instance_Movie>();
        // The first gap in the numbering ends the search: with digit_0, digit_1 and digit_3 there
        // are two slots.
        if (!movie) break;
        DigitSlot slot{digit, movie->GetChildByName(WString(u"minus")), movie->GetChildByName(WString(u"point"))};
        Show(slot.minus, false);
        Show(slot.point, false);
        m_slots.push_back(slot);
    }
    m_slotCount = int32_t(m_slots.size());
    if (m_slotCount >= 2) {
        Instance_Base* first = FirstImage(m_slots[0].digit);
        Instance_Base* second = FirstImage(m_slots[1].digit);
        if (first && second) {
            float l0, t0, r0, b0, l1, t1, r1, b1;
            first->GetBounds(l0, t0, r0, b0, true);
            second->GetBounds(l1, t1, r1, b1, true);
            // The union of two neighbouring images less the width of one is the step between
            // slots. Images at 0 to 20 and 24 to 44 give 44 - 20 = 24, and so a half step of 12.
            const float unionWidth = std::max(r0, r1) - std::min(l0, l1);
            const float unionHeight = std::max(b0, b1) - std::min(t0, t1);
            m_halfStepX = (unionWidth - (r0 - l0)) * 0.5f;
            m_halfStepY = (unionHeight - (b0 - t0)) * -0.5f;
        }
    }
    // Until here GetValue answers 0, even if SetValue was called earlier.
    m_value = m_pendingValue;
    m_loaded = true;
    Draw();
}

void BitmapNumber::SetValue(int32_t value) {
    if (!m_loaded) {
        m_pendingValue = value;
        return;
    }
    m_value = value;
    Draw();
}

void BitmapNumber::SetAlignment(int32_t alignment) {
    if (alignment == m_alignment) return;
    m_alignment = alignment;
    if (m_loaded) Draw();
}

void BitmapNumber::SetLeadingZeros(bool on) {
    if (on == m_leadingZeros) return;
    m_leadingZeros = on;
    if (m_loaded) Draw();
}

void BitmapNumber::SetSeparators(bool on) {
    if (on == m_separators) return;
    m_separators = on;
    if (m_loaded) Draw();
}

void BitmapNumber::SetDigits(const WString& digits) {
    if (!m_loaded) {
        m_pendingValue = ParseInt(digits, 10);
        return;
    }
    // Leaves m_value alone, so the next Draw replaces these digits with the number again.
    for (const DigitSlot& slot : m_slots) Show(slot.digit, false);
    const size_t n = std::min(size_t(m_slotCount), digits.size());
    // Characters beyond the last slot are dropped, and "1a2" shows as 102.
    for (size_t i = 0; i < n; ++i) ShowDigit(m_slots[i].digit, DigitOf(digits[i]));
}

void BitmapNumber::Draw() {
    SetPosition(m_baseX, m_baseY);
    m_digitsWritten = 0;
    for (const DigitSlot& slot : m_slots) {
        if (m_leadingZeros) ShowDigit(slot.digit, 0);
        else Show(slot.digit, false);
        Show(slot.minus, false);
        Show(slot.point, false);
    }
    const bool right = m_alignment == kAlignRight;
    // The most negative value has no positive twin: it stays negative, and
    // its digits, negative too, are skipped.
    const int32_t magnitude = m_value < 0 ? int32_t(0u - uint32_t(m_value)) : m_value;
    // Starts at 1 so that the value 0 still shows one digit.
    int32_t count = 1;
    for (int32_t rest = magnitude / 10; rest != 0; rest /= 10) ++count;

    int32_t rest = magnitude;
    for (int32_t i = 0; i < count; ++i, rest /= 10) {
        // Digits come out units first and fill the slots backwards. In four slots 123 goes to
        // slots 2, 1, 0 when left aligned and to 3, 2, 1 when right aligned.
        const int32_t digit = rest % 10;
        if (digit < 0) continue;
        // Left and centred: the number fills slots 0 to count - 1; right: it ends in the last slot.
        const int32_t index = (right ? m_slotCount : count) - m_digitsWritten - 1;
        if (index < 0 || index >= m_slotCount) continue;
        ShowDigit(m_slots[size_t(index)].digit, digit);
        ++m_digitsWritten;
    }

    if (m_alignment == kAlignCentre && m_digitsWritten < m_slotCount) {
        // Half the free slots is the shift to the right. Two digits in five slots give k 1.5, so
        // the movie moves by the local position of slot 1 plus a half step. As k is at most half
        // of m_slotCount, the index stays in range.
        const float k = float(m_slotCount - m_digitsWritten) * 0.5f;
        const float f = std::floor(k);
        const bool odd = k != f;
        const Instance_Base* slot = m_slots[size_t(f)].digit.GetMovie<Instance_Base>();
        const float slotX = slot ? slot->GetLocalX() : 0, slotY = slot ? slot->GetLocalY() : 0;
        SetPosition(std::floor(m_baseX + slotX + (odd ? m_halfStepX : 0)),
                    std::floor(m_baseY + slotY + (odd ? m_halfStepY : 0)));
    }

    const int32_t first = right ? m_slotCount - m_digitsWritten : 0; // the most significant digit's slot
    // The range test covers a movie without slots and a right-aligned number of which no digit was
    // written.
    if (m_value < 0 && first >= 0 && first < m_slotCount) Show(m_slots[size_t(first)].minus, true);

    if (m_separators) {
        for (int32_t c = 0; c < m_digitsWritten; ++c) {
            if (c == 0 || c % 3 != 0) continue;
            // c counts from the units, and the point belongs to the digit left of the gap. For
            // 1234567, left aligned, c 3 and 6 give slots 3 and 0, the digits 4 and 1.
            const int32_t index = first + m_digitsWritten - 1 - c;
            Show(m_slots[size_t(index)].point, true);
        }
    }
}

} // namespace TolvEngine
