#pragma once
// The two slider axes: Slider along local x, VSlider along local y (its
// value grows downward).
#include "engine/ui/widgets/ISlider.h"

namespace TolvEngine {

class Slider : public ISlider {
    TOLV_DECLARE_RCLASS(Slider)
    TOLV_DECLARE_LUA_CLASS(Slider)

public:
    float GetPointerOffset() override;
    void MeasureTrack() override;
    void SetHandlePosition(float position) override;
    void MeasureHandle() override;
};

class VSlider : public ISlider {
    TOLV_DECLARE_RCLASS(VSlider)
    TOLV_DECLARE_LUA_CLASS(VSlider)

public:
    float GetPointerOffset() override;
    void MeasureTrack() override;
    void SetHandlePosition(float position) override;
    void MeasureHandle() override;
};

} // namespace TolvEngine
