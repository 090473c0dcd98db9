#pragma once
// What buttons, check boxes and radio buttons share: leaving and releasing
// outside, and the looks of a marked (checked or selected) widget.
#include "engine/ui/widgets/Component.h"

namespace TolvEngine::widgets {

// A pressed widget stays pressed while the pointer is off it.
inline void LeaveHover(Component& widget, const InstanceHandle& handle) {
    if (widget.IsEnabled() && widget.IsHitInBounds(handle) && widget.GetVisualState() == kVisualHover)
        widget.SetVisualState(kVisualNormal);
}

inline void ReleaseOutside(Component& widget, int32_t button) {
    if (widget.IsEnabled() && button == 0) widget.SetVisualState(kVisualNormal);
}

// With a "_check" child the frame is the state; without one the marked
// looks are frames 3 to 5.
inline void ShowMarkedLook(Instance_Movie& movie, bool hasCheck, bool marked, int32_t state) {
    const int32_t frame = !hasCheck && marked ? state + 3 : state;
    if (frame < movie.GetNumFrames()) movie.SetFrame(frame);
}

inline void ShowCheck(const InstanceHandle& check, bool marked) {
    if (Instance_Movie* mark = check.GetMovie<Instance_Movie>()) mark->SetVisible(marked);
}

} // namespace TolvEngine::widgets
