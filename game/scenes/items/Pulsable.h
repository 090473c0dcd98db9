#pragma once
// What a found thing's swell-and-shrink animation remembers: its sparkles,
// the outline they burst along, and where and how big it was when found.
#include "engine/scene/InstanceHandle.h"
#include "game/scenes/items/MatrixXY.h"

#include <vector>

namespace TolvEngine {
class Instance_Base;
class Instance_Movie;
} // namespace TolvEngine

class Pulsable {
public:
    // How one update of the animation ended.
    enum class Step { kGoing, kSwollen, kDone };
    static constexpr float kSwellScale = 1.5f;

    virtual ~Pulsable() = default;

    // The found burst: sparkles along every third outline point of the mask
    // (in the movie's parent), the movie to the front, its place and unturned
    // size remembered for the swell.
    void SpawnFoundSparkles(const MatrixXY& mask, TolvEngine::Instance_Movie* movie);
    // One update: swelling grows both scales until past 1.5; shrinking
    // scales back, fading from 1.2 down, and hides the movie at 1 (kDone).
    Step StepPulse(TolvEngine::Instance_Base& movie, bool swelling);

    std::vector<TolvEngine::InstanceHandle> m_sparkles;
    std::vector<OutlinePoint> m_outlinePoints;
    float m_posX = 0, m_posY = 0;
    float m_width = 1.0f, m_height = 1.0f;

private:
    // The movie keeps its centre while it is scaled.
    void KeepCentre(TolvEngine::Instance_Base& movie, float sx, float sy) const;
};
