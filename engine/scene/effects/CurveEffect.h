#pragma once
// A curve-driven effect: every property is a keyframe curve over the
// effect's normalised time t (time / duration) or a particle's normalised
// age u. The effect moves with its own velocity and gravity; its emitters
// spawn particles at a rate until the duration is over, and it removes
// itself once every particle has died. Owned by the EffectsManager.
#include "engine/render/Matrix3.h"
#include "engine/scene/InstanceHandle.h"
#include "engine/scene/effects/KeyframeCurve.h"
#include "engine/scene/particles/ParticleFamily.h"

#include <cstdint>
#include <vector>

namespace TolvEngine {

struct CurveEmitter {
    float regX = 0, regY = 0; // the image point on the particle's position
    uint8_t additive = 0;
    uint8_t alignToVelocity = 0;
    NamedCurves curves; // "Rate": particles per second over t
    float lastSpawnTime = 0;
    uint32_t burstCount = 0; // spawned at the first running update
    ParticleImage image;     // texture, texture rectangle and image matrix
    // Evaluated at the effect's t when a particle is born.
    KeyframeCurve lifetime, velocityX, velocityY, velocityJitter, rotation, rotationJitter;
    // Over the particle's u.
    KeyframeCurve gravity, spin, scale, alpha, drag;
    ColorKeyframeCurve color;
};

struct CurveParticle {
    float x = 0, y = 0;
    float gravityVelocity = 0;
    float vx = 0, vy = 0;
    float lifetime = 0; // seconds
    float rotation = 0; // radians
    float age = 0;      // seconds
    float scale = 0;
    uint32_t color = 0; // 0x00RRGGBB
    float alpha = 0;
    uint8_t alive = 0;
    CurveEmitter* emitter = nullptr; // into the effect's emitters, which stay put while it runs
};

class CurveEffect {
public:
    // False once the effect has ended and removed itself (it is deleted then).
    bool Update(float dt);
    // Under the parent matrix; nothing unless visible.
    void Render(const Matrix3& parent, float opacity) const;
    // Leaves the manager's table and deletes the effect.
    void Remove();

    std::vector<CurveParticle> particles;
    float duration = 0;
    uint8_t gridMode = 0;
    uint32_t gridX = 0, gridY = 0;
    // "OffsetX", "OffsetY", "Width", "Height" (spawn placement), "VelocityX",
    // "VelocityY", "Gravity" (motion of the effect), all over t.
    NamedCurves curves;
    std::vector<CurveEmitter> emitters;
    InstanceHandle handle; // in the manager's table
    float x = 0, y = 0;
    float gravityVelocity = 0;
    float time = 0;
    uint32_t deadCount = 0; // records free for reuse
    uint8_t stopping = 0;
    uint8_t visible = 1;
    uint8_t started = 0;

private:
    void Spawn(CurveEmitter& emitter, float t);
    // False when the particle died in this step.
    bool UpdateParticle(CurveParticle& particle, float dt) const;
};

} // namespace TolvEngine
