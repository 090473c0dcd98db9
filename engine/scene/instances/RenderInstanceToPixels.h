#pragma once
// Draws an instance subtree off screen and reads its pixels back.
#include <cstdint>
#include <vector>

namespace TolvEngine {

class Instance_Base;

// The instance drawn into a width x height target cleared to white, scaled
// by (width / source width, height / source height) at full opacity. pixels
// receives width x height 32-bit A8R8G8B8 words (bytes blue, green, red,
// alpha), reusing its storage when it has some; false (pixels untouched) when
// there is no device or it refuses a step.
bool RenderInstanceToPixels(uint32_t width, Instance_Base& instance, uint32_t height, float sourceWidth,
                            float sourceHeight, std::vector<uint8_t>& pixels);

} // namespace TolvEngine
