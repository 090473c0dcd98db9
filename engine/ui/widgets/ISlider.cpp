/*
 * Turns mouse input into a percentage and the percentage into a knob position. A left press sets
 * m_dragging; while it holds, OnUpdate scales the derived class's pointer offset to a value and
 * passes it to SetValue, which tells the listener and then moves the knob. OnLoad measures track
 * and knob first, as both conversions work on the difference of the two lengths.
 */
#include "engine/ui/widgets/ISlider.h"

#include <algorithm>

namespace TolvEngine {

void ISlider::Init(const WString& name) {
    Component::Init(name);
    m_value = 0;
    m_listener = nullptr;
    m_trackLength = m_handleLength = 0;
    m_enabled = true;
    m_dragging = false;
    SetEventHandler(this);
}

void ISlider::SetValue(float percent) {
    // The negated test also turns away NaN, which fails every comparison.
    if (!(percent >= 0 && percent <= 100)) return;
    const float previous = m_value;
    m_value = percent;
    if (percent != previous && m_listener) m_listener->OnSliderChange(this);
    // With a track of 200 and a knob of 20, a value of 25 puts the knob at 45. This runs for an
    // unchanged value too, so OnLoad can place the knob with SetValue(0).
    SetHandlePosition(m_value * (m_trackLength - m_handleLength) / 100);
}

void ISlider::SetVisualState(int32_t state) {
    m_visualState = state;
    Instance_Movie* knob = GetKnob();
    if (knob && state < knob->GetNumFrames()) knob->SetFrame(state);
}

void ISlider::OnLoad(InstanceHandle handle) {
    if (!IsOwnLoad(handle)) return;
    m_handle = GetChildByName(u"_handle").AsMovie();
    Component::OnLoad(handle);
    MeasureTrack();
    MeasureHandle();
    SetValue(0);
}

void ISlider::OnMouseEnter(InstanceHandle handle) {
    if (m_enabled && !m_pressed && IsHitInBounds(handle)) SetVisualState(kVisualHover);
}

void ISlider::OnMouseLeave(InstanceHandle handle) {
    if (m_enabled && !m_pressed && IsHitInBounds(handle) && m_visualState == kVisualHover)
        SetVisualState(kVisualNormal);
}

void ISlider::OnMouseDown(InstanceHandle handle, int32_t button) {
    if (!m_enabled || button != 0 || !IsHitInBounds(handle)) return;
    m_dragging = true;
    if (m_visualState != kVisualHover) return;
    m_pressed = true;
    SetVisualState(kVisualPressed);
    PlayNuggetSound(u"slider_click");
}

void ISlider::OnMouseUp(InstanceHandle handle, int32_t button) {
    if (!m_enabled || button != 0 || !IsHitInBounds(handle)) return;
    m_dragging = false;
    m_pressed = false;
    if (m_visualState != kVisualPressed) return;
    SetVisualState(kVisualHover);
    if (m_listener) m_listener->OnSliderRelease(this);
    PlayNuggetSound(u"slider_click");
}

void ISlider::OnMouseUpOutside(InstanceHandle handle, int32_t button) {
    if (!m_enabled || button != 0 || !m_pressed) return;
    // The ordinary release leaves the hover look, so the normal look has to be set after it.
    OnMouseUp(handle, 0);
    SetVisualState(kVisualNormal);
}

void ISlider::OnUpdate(InstanceHandle) {
    if (!m_enabled || !m_dragging) return;
    const float range = m_trackLength - m_handleLength;
    // A track no longer than its knob has nowhere to slide: the value stays.
    if (!(range > 0)) return;
    // Without the clamp, a pointer past an end would give a value that SetValue ignores.
    const float p = std::clamp(GetPointerOffset(), 0.0f, range);
    SetValue(p * 100 / range);
}

} // namespace TolvEngine
