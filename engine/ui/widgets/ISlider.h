#pragma once
// A slider: the movie is the track, its child "_handle" the knob, the value
// a percentage. Dragging moves the knob's centre under the pointer frame by
// frame while the left button stays down after a press on the slider. The
// axis is chosen by the derived classes.
#include "engine/ui/widgets/Component.h"

namespace TolvEngine {

class ISlider : public Component {
public:
    ISlider() = default;

    void Init(const WString& name) override;

    // The pointer along the axis in local space, minus half the knob.
    virtual float GetPointerOffset() = 0;
    virtual void MeasureTrack() = 0;
    virtual void SetHandlePosition(float position) = 0;
    virtual void MeasureHandle() = 0;

    // Ignored outside 0..100; the listener hears only of a changed value.
    void SetValue(float percent);
    float GetValue() const { return m_value; }
    SliderListener* GetListener() const { return m_listener; }
    void SetListener(SliderListener* listener) { m_listener = listener; }
    bool IsDragging() const { return m_dragging; }
    float GetTrackLength() const { return m_trackLength; }
    float GetHandleLength() const { return m_handleLength; }

    void SetEnabled(bool enable) override { Component::SetEnabled(enable); }
    // The knob shows the look; the track's frame stays.
    void SetVisualState(int32_t state) override;

    // IInstanceEventHandler.
    bool IsEatingMouse(InstanceHandle) override { return false; }
    void OnLoad(InstanceHandle handle) override;
    void OnMouseDown(InstanceHandle handle, int32_t button) override;
    void OnMouseEnter(InstanceHandle handle) override;
    void OnMouseLeave(InstanceHandle handle) override;
    void OnMouseUp(InstanceHandle handle, int32_t button) override;
    void OnMouseUpOutside(InstanceHandle handle, int32_t button) override;
    void OnUpdate(InstanceHandle handle) override;

protected:
    Instance_Movie* GetKnob() const { return m_handle.GetMovie<Instance_Movie>(); }

    float m_value = 0;
    SliderListener* m_listener = nullptr;
    InstanceHandle m_handle;
    bool m_dragging = false;
    float m_trackLength = 0;
    float m_handleLength = 0;
    bool m_pressed = false;
};

} // namespace TolvEngine
