#pragma once
// A particle effect: a template held by the ParticleEffectLibrary, or a
// running copy of one owned by an effect instance. The copy owns its families
// and every particle record it ever made (pooled and reused).
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"
#include "engine/scene/particles/Particle.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace TolvEngine {

class ParticleFamily;
struct Matrix3;
class XmlNode;

class ParticleEffect {
public:
    // Files naming more families, or more behaviour items in one family, are
    // read only up to these counts (the rest is dropped with a log line).
    static constexpr size_t kMaxFamilies = 256;
    static constexpr size_t kMaxItemsPerFamily = 1024;
    // Spawning is bounded: a family that emits itself (or two that emit each
    // other) at birth would otherwise recurse without end, and one that does
    // so while it lives would fill the memory.
    static constexpr int32_t kMaxSpawnNesting = 8;
    static constexpr uint32_t kMaxLiveParticles = 65536;

    ParticleEffect() = default;
    ~ParticleEffect();
    ParticleEffect(const ParticleEffect&) = delete;
    ParticleEffect& operator=(const ParticleEffect&) = delete;

    // Builds the families of a "ParticleEffect" element; always true.
    bool ReadTemplates(const XmlNode& element);
    // A running copy with its root particles spawned.
    std::unique_ptr<ParticleEffect> Clone() const;

    // One step of every family; false once no particle is alive.
    bool Update(float step);
    // Draws every particle under the effect instance's matrix and opacity,
    // with its mask bits added to each family's blend material.
    void Render(const Matrix3& matrix, float opacity, uint32_t maskBits) const;

    ParticleFamily* FindFamily(WStringView name) const;
    ParticleFamily* FindAutoEmitFamily() const;
    const std::vector<ParticleFamily*>& GetFamilies() const { return m_families; }

    // Pool operations: a reset record (serial advanced), and its return.
    Particle* AllocParticle(float lifetime, Particle* emitter);
    void FreeParticle(Particle* particle);
    // The particle's state for action and key, made with initial when missing.
    ParticleActionState& GetActionState(Particle& particle, const Effects::RPfxActionBase* action, int32_t key,
                                        float initial);
    uint32_t GetLiveCount() const { return m_liveCount; }
    // Births under way (a spawn inside the actions of another's birth).
    int32_t GetSpawnNesting() const { return m_spawnNesting; }
    void EnterSpawn() { ++m_spawnNesting; }
    void LeaveSpawn() { --m_spawnNesting; }

    const InstanceHandle& GetOwner() const { return m_owner; }
    void SetOwner(const InstanceHandle& owner) { m_owner = owner; }
    float GetTargetX() const { return m_targetX; }
    float GetTargetY() const { return m_targetY; }
    void SetTarget(float x, float y) {
        m_targetX = x;
        m_targetY = y;
    }
    // The owner instance's position relative to its parent; (0, 0) without one.
    void GetInstancePosition(float& x, float& y) const;

private:
    InstanceHandle m_owner;
    std::vector<ParticleFamily*> m_families;
    ParticleList m_pool;
    ParticleActionState* m_statePool = nullptr;
    uint32_t m_liveCount = 0;
    int32_t m_spawnNesting = 0;
    float m_targetX = 0.0f;
    float m_targetY = 0.0f;
    // Every record made, so that none leaks whichever list it sits in.
    std::vector<std::unique_ptr<Particle>> m_particleStore;
    std::vector<std::unique_ptr<ParticleActionState>> m_stateStore;
};

} // namespace TolvEngine
