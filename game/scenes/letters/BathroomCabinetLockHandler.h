#pragma once
// The cabinet's three-wheel code lock: "click_number_n" turns wheel n on to
// its next number, "handle" tries the code; the right one opens the cabinet,
// a wrong one counts as a wrong click and says so at the handle.
#include "engine/core/script/LuaClass.h"
#include "engine/ui/widgets/Panel.h"

#include <array>

class BathroomCabinetLockHandler : public TolvEngine::Panel {
    TOLV_DECLARE_RCLASS(BathroomCabinetLockHandler)
    TOLV_DECLARE_LUA_CLASS(BathroomCabinetLockHandler)

public:
    static constexpr int32_t kWheels = 3;
    static constexpr int32_t kLowest = 1;
    static constexpr int32_t kHighest = 9;
    // The cabinet's code, wheel 1 first.
    static constexpr std::array<int32_t, kWheels> kCombination{3, 7, 5};
    static constexpr float kTurnSpeed = 0.2f;
    static constexpr const char16_t* kWrongCodeMessage = u"|S|MSG|That code is incorrect.|";

    BathroomCabinetLockHandler() = default;

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnButtonClick(TolvEngine::Button* button) override;

    // Wheel 1 to 3.
    int32_t GetWheel(int32_t wheel) const { return m_wheels[size_t(wheel - 1)]; }

private:
    TolvEngine::Instance_Movie* WheelMovie(int32_t wheel) const;
    // False when the wheel is still turning.
    bool TurnWheel(const TolvEngine::WString& buttonName);
    void TryHandle();

    std::array<int32_t, kWheels> m_wheels{kLowest, kLowest, kLowest};
};
