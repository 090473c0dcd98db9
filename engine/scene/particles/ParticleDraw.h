#pragma once
// Drawing one particle: its image placed by registration point, scale,
// rotation and position under the parent matrix, through the quad batcher.
// Shared by the particle effects and the curve-driven effects.
#include "engine/render/Matrix3.h"

#include <cstdint>

namespace TolvEngine {

class QuadBatcher;
struct ParticleImage;

// Where a particle's image goes, in its effect's space.
struct ParticlePlacement {
    float regX = 0, regY = 0; // the image point on the position
    float sx = 1, sy = 1;
    float rotation = 0; // radians, clockwise
    float x = 0, y = 0;
};

// A colour channel in [0, 1] as a byte; values outside are limited first,
// so that they cannot spill into the neighbouring channel.
uint32_t ParticleChannelByte(float value);

// The batcher of the render manager, or null when there is none.
QuadBatcher* GetParticleBatcher();

// image matrix x T(-reg) x S(sx, sy) x R(rotation) x T(x, y) x parent.
void DrawParticleImage(QuadBatcher& batcher, const ParticleImage& image, const ParticlePlacement& placement,
                       const Matrix3& parent, uint32_t color, uint32_t material);

} // namespace TolvEngine
