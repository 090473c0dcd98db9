#pragma once
// Where the mouse is for puzzle hit tests: in screen coordinates, that is
// local to the root of the instance's tree.
#include "engine/scene/instances/Instance_Base.h"

namespace PuzzleScreen {

inline TolvEngine::Point2 Mouse(TolvEngine::Instance_Base* from) {
    TolvEngine::Instance_Base* root = from;
    while (root && root->GetParent()) root = root->GetParent();
    return root ? root->GetLocalMousePosition() : TolvEngine::Point2{};
}

// The mouse lies inside the instance's global bounds shrunk by inset, edges included.
inline bool IsMouseInside(TolvEngine::Instance_Base& instance, float inset = 0.0f) {
    float l = 0, t = 0, r = 0, b = 0;
    instance.GetBounds(l, t, r, b, true);
    const TolvEngine::Point2 m = Mouse(&instance);
    return m.x >= l + inset && m.x <= r - inset && m.y >= t + inset && m.y <= b - inset;
}

} // namespace PuzzleScreen
