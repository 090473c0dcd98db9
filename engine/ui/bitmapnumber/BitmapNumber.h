#pragma once
// An integer shown with drawn digits: the movie holds one child movie per
// digit position ("digit_0", "digit_1", ...), each with ten frames for the
// digits and optional children "minus" and "point". The number is its own
// movie's event handler only to learn when the movie has loaded.
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <vector>

namespace TolvEngine {

class BitmapNumber : public Instance_Movie, public IInstanceEventHandler {
    TOLV_DECLARE_RCLASS(BitmapNumber)
    TOLV_DECLARE_LUA_CLASS(BitmapNumber)

public:
    enum Alignment : int32_t { kAlignLeft = 0, kAlignRight = 1, kAlignCentre = 2 };

    struct DigitSlot {
        InstanceHandle digit;
        InstanceHandle minus; // the digit movie's child "minus", empty when missing
        InstanceHandle point; // its child "point", likewise
    };

    BitmapNumber() = default;
    ~BitmapNumber() override;

    void Init(const WString& name) override;

    // Before loading only kept for the load.
    void SetValue(int32_t value);
    // Each draws the value again when the setting changes.
    void SetAlignment(int32_t alignment);
    void SetLeadingZeros(bool on);
    void SetSeparators(bool on);
    // One digit per character into the slots from the left; no sign,
    // separator, alignment or move. Before loading the string's value is kept.
    void SetDigits(const WString& digits);

    // Collects the digit slots and shows the value kept for the load.
    void OnLoad(InstanceHandle movie) override;

    int32_t GetValue() const { return m_value; }
    int32_t GetAlignment() const { return m_alignment; }
    bool IsLoaded() const { return m_loaded; }
    int32_t GetSlotCount() const { return m_slotCount; }
    int32_t GetDigitsWritten() const { return m_digitsWritten; }
    const std::vector<DigitSlot>& Slots() const { return m_slots; }

private:
    void Draw();

    int32_t m_value = 0;
    int32_t m_pendingValue = 0;
    std::vector<DigitSlot> m_slots;
    int32_t m_slotCount = 0;
    int32_t m_digitsWritten = 0;
    int32_t m_alignment = kAlignLeft;
    bool m_separators = false;
    bool m_leadingZeros = false;
    float m_baseX = 0, m_baseY = 0;
    float m_halfStepX = 0, m_halfStepY = 0;
    bool m_loaded = false;
};

} // namespace TolvEngine
