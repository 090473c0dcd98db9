/*
 * Supplies the axis for ISlider: Slider works with x and widths, VSlider with y and heights.
 * ISlider::OnLoad calls the two measuring methods, OnUpdate asks for the pointer offset, and
 * SetValue sends the resulting position back. A missing knob has length 0 and is not moved, so the
 * value can still range over the whole track.
 */
#include "engine/ui/widgets/Slider.h"

namespace TolvEngine {

TOLV_IMPLEMENT_LUA_RCLASS(Slider, "Slider", Component, &CreateNew<Slider>, u"Slider")
TOLV_IMPLEMENT_LUA_RCLASS(VSlider, "VSlider", Component, &CreateNew<VSlider>, u"VSlider")

const LuaClassSpec& Slider::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Slider", {&Component::GetLuaClassName}, {}, &LuaClass<Slider>::ConstructFromLua};
    return desc;
}

const LuaClassSpec& VSlider::GetLuaClassSpec() {
    static const LuaClassSpec desc{"VSlider", {&Component::GetLuaClassName}, {}, &LuaClass<VSlider>::ConstructFromLua};
    return desc;
}

// A pointer at 50 with a knob of 20 gives 40, so the knob then covers 40 to 60.
float Slider::GetPointerOffset() { return GetLocalMousePosition().x - m_handleLength * 0.5f; }

void Slider::MeasureTrack() { m_trackLength = GetWidth(false); }

void Slider::SetHandlePosition(float position) {
    if (Instance_Movie* knob = GetKnob()) knob->SetLocalX(position);
}

void Slider::MeasureHandle() {
    Instance_Movie* knob = GetKnob();
    m_handleLength = knob ? knob->GetWidth(false) : 0;
}

float VSlider::GetPointerOffset() { return GetLocalMousePosition().y - m_handleLength * 0.5f; }

void VSlider::MeasureTrack() { m_trackLength = GetHeight(false); }

void VSlider::SetHandlePosition(float position) {
    if (Instance_Movie* knob = GetKnob()) knob->SetLocalY(position);
}

void VSlider::MeasureHandle() {
    Instance_Movie* knob = GetKnob();
    m_handleLength = knob ? knob->GetHeight(false) : 0;
}

} // namespace TolvEngine
