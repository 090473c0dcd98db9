#pragma once
// What a found thing's swell-and-shrink animation remembers: its sparkles,
// the outline they burst along, and where and how big it was when found.
#include "engine/scene/InstanceHandle.h"
#include "game/scenes/items/MatrixXY.h"

#include <vector>

class Pulsable {
public:
    std::vector<TolvEngine::InstanceHandle> m_sparkles;
    std::vector<OutlinePoint> m_outlinePoints;
    float m_posX = 0, m_posY = 0;
    float m_width = 1.0f, m_height = 1.0f;
};
