#include "engine/scene/particles/ParticleDraw.h"

#include "engine/core/resources/ResourceBase.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/particles/ParticleFamily.h"

#include <algorithm>
#include <cmath>

namespace TolvEngine {

namespace {

// Particles turn and scale freely, so they are sampled with filtering, and
// sit on the pixel grid like images.
constexpr bool kParticleFilter = true;
constexpr bool kParticleHalfPixel = true;

} // namespace

uint32_t ParticleChannelByte(float value) {
    if (std::isnan(value)) return 0;
    return uint32_t(255.0f * std::clamp(value, 0.0f, 1.0f));
}

QuadBatcher* GetParticleBatcher() {
    RenderManager* manager = RenderManager::GetInstance();
    return manager ? manager->GetBatcher() : nullptr;
}

void DrawParticleImage(QuadBatcher& batcher, const ParticleImage& image, const ParticlePlacement& at,
                       const Matrix3& parent, uint32_t color, uint32_t material) {
    Matrix3 imageMatrix;
    std::copy(image.matrix, image.matrix + 9, imageMatrix.m);
    // T(-reg), S, R and T(x, y) in one matrix (row vectors).
    const float c = std::cos(at.rotation), s = std::sin(at.rotation);
    Matrix3 place;
    place.m[0] = at.sx * c;
    place.m[1] = at.sx * s;
    place.m[3] = -at.sy * s;
    place.m[4] = at.sy * c;
    place.m[6] = -at.regX * place.m[0] - at.regY * place.m[3] + at.x;
    place.m[7] = -at.regX * place.m[1] - at.regY * place.m[4] + at.y;
    // Multiply(a, b) applies b first.
    Matrix3 local, world;
    Matrix3::Multiply(place, imageMatrix, local);
    Matrix3::Multiply(parent, local, world);
    const TexRect rect{image.left, image.top, image.right, image.bottom};
    const uint32_t texture = image.texture ? image.texture->GetId() : 0;
    batcher.DrawImage(rect, world, texture, color, material, kParticleFilter, kParticleHalfPixel);
}

} // namespace TolvEngine
