#include "engine/scene/effects/CurveEffect.h"

#include "engine/core/random/Random.h"
#include "engine/render/Materials.h"
#include "engine/scene/effects/EffectsManager.h"
#include "engine/scene/particles/ParticleDraw.h"

#include <cmath>

namespace TolvEngine {

namespace {

// Spawns owed in one update are capped: a huge rate must not stall the frame
// or exhaust memory; the rest of the backlog is dropped.
constexpr uint32_t kMaxSpawnsPerUpdate = 4096;
constexpr float kHalfPi = 1.570795f;

bool ManagerPaused() {
    const EffectsManager* manager = EffectsManager::GetInstance();
    return manager && manager->IsPaused();
}

// A draw of the run-time library's 15-bit generator as a number in [0, 1].
float Q() { return float(CrtRand()) / 32767.0f; }

// A whole number from 0 to n inclusive from the calling thread's twister.
uint32_t RandomUpTo(uint32_t n) { return Random::Next(Random::GetThreadGenerator()) % (n + 1); }

// The direction of (vx, vy) with 0 pointing up; false when there is none.
bool VelocityDirection(float vx, float vy, float& rotation) {
    const float length = std::sqrt(vx * vx + vy * vy);
    if (!(length > 0.0f)) return false;
    const float nx = vx / length, ny = vy / length;
    rotation = std::atan(ny / nx) + (nx >= 0.0f ? kHalfPi : -kHalfPi);
    return true;
}

} // namespace

bool CurveEffect::Update(float dt) {
    if (ManagerPaused()) return true;
    time += dt;
    const float t = time / duration;
    for (CurveParticle& p : particles) {
        if (p.alive == 1 && !UpdateParticle(p, dt)) ++deadCount;
    }
    if (time >= duration || stopping) {
        if (deadCount != particles.size()) return true; // no new particles after the end
        Remove();
        return false;
    }
    if (!started) {
        started = 1;
        for (CurveEmitter& e : emitters)
            for (uint32_t i = 0; i < e.burstCount && i < kMaxSpawnsPerUpdate; ++i) Spawn(e, t);
    }
    for (CurveEmitter& e : emitters) {
        const float rate = e.curves.Evaluate(u"Rate", t);
        if (!(rate > 0.0f)) continue; // no interval: nothing to spawn
        const float interval = 1.0f / rate;
        uint32_t spawned = 0;
        while (interval <= time - e.lastSpawnTime) {
            const float next = e.lastSpawnTime + interval;
            if (spawned == kMaxSpawnsPerUpdate || next == e.lastSpawnTime) {
                e.lastSpawnTime = time;
                break;
            }
            Spawn(e, t);
            ++spawned;
            e.lastSpawnTime = next;
        }
    }
    gravityVelocity += curves.Evaluate(u"Gravity", t);
    x += curves.Evaluate(u"VelocityX", t) * dt;
    y += (gravityVelocity * dt + curves.Evaluate(u"VelocityY", t)) * dt;
    return true;
}

void CurveEffect::Spawn(CurveEmitter& e, float t) {
    float px = curves.Evaluate(u"OffsetX", t) + x;
    float py = curves.Evaluate(u"OffsetY", t) + y;
    const float width = curves.Evaluate(u"Width", t), height = curves.Evaluate(u"Height", t);
    if (gridMode) {
        if (gridX > 1) px += -width / 2 + width * float(RandomUpTo(gridX - 1)) / float(gridX - 1);
        if (gridY > 1) py += -height / 2 + height * float(RandomUpTo(gridY - 1)) / float(gridY - 1);
    } else {
        // The jitter only adds: from 0 to half the width or height.
        px += Q() * width * 0.5f;
        py += Q() * height * 0.5f;
    }
    CurveParticle* record = nullptr;
    if (deadCount > 0) {
        for (CurveParticle& p : particles) {
            if (p.alive != 0) continue;
            record = &p;
            --deadCount;
            break;
        }
    }
    if (!record) record = &particles.emplace_back();
    CurveParticle& p = *record = CurveParticle();
    p.emitter = &e;
    p.lifetime = e.lifetime.Evaluate(t);
    p.x = px;
    p.y = py;
    p.vx = e.velocityX.Evaluate(t);
    p.vy = e.velocityY.Evaluate(t);
    const float jitter = e.velocityJitter.Evaluate(t);
    if (jitter > 0.0f) {
        p.vx += jitter * (Q() - 0.5f);
        p.vy += jitter * (Q() - 0.5f);
    }
    p.rotation = e.rotation.Evaluate(t) + Q() * e.rotationJitter.Evaluate(t);
    if (e.alignToVelocity) VelocityDirection(p.vx, p.vy, p.rotation);
    p.alive = 1;
}

bool CurveEffect::UpdateParticle(CurveParticle& p, float dt) const {
    if (ManagerPaused()) return true;
    const CurveEmitter& e = *p.emitter;
    p.age += dt;
    if (p.age >= p.lifetime) {
        p.alive = 0;
        return false;
    }
    const float u = p.age / p.lifetime;
    p.gravityVelocity += dt * e.gravity.Evaluate(u);
    const float drag = e.drag.Evaluate(u);
    float ax = 0, ay = 0;
    if (std::fabs(drag) > 0.0f) {
        ax = (p.x - x) * drag;
        ay = (p.y - y) * drag;
    }
    p.vx += ax;
    p.vy += ay + p.gravityVelocity;
    p.x += dt * p.vx;
    p.y += dt * p.vy;
    // At rest there is no direction: the rotation stays.
    if (e.alignToVelocity) VelocityDirection(p.vx, p.vy, p.rotation);
    else p.rotation += dt * e.spin.Evaluate(u);
    p.scale = e.scale.Evaluate(u);
    p.color = e.color.Evaluate(u);
    p.alpha = e.alpha.Evaluate(u);
    return true;
}

void CurveEffect::Render(const Matrix3& parent, float opacity) const {
    if (!visible) return;
    QuadBatcher* batcher = GetParticleBatcher();
    if (!batcher) return;
    for (const CurveParticle& p : particles) {
        if (!p.alive || !p.emitter) continue;
        const CurveEmitter& e = *p.emitter;
        ParticlePlacement at;
        at.regX = e.regX;
        at.regY = e.regY;
        at.sx = at.sy = p.scale; // uniform: scaling before or after the turn is the same
        at.rotation = p.rotation;
        at.x = p.x;
        at.y = p.y;
        const uint32_t color = ParticleChannelByte(p.alpha * opacity) << 24 | (p.color & 0xFFFFFF);
        DrawParticleImage(*batcher, e.image, at, parent, color, e.additive ? eMaterialAdditive : eMaterialAlpha);
    }
}

void CurveEffect::Remove() {
    if (EffectsManager* manager = EffectsManager::GetInstance()) manager->Remove(this);
}

} // namespace TolvEngine
