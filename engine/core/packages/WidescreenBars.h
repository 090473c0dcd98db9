#pragma once
// The side bars that cover the back buffer left and right of the logical
// picture in widescreen full screen.

namespace TolvEngine {

// Both bars to the front of their parent, when the render manager is widescreen.
void WidescreenBarsToFront();

// The bars' picture is 99 by 99 pixels: each bar is scaled from it.
constexpr float kWidescreenBarPictureSize = 99.0f;

} // namespace TolvEngine
