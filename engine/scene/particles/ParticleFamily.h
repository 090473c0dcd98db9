#pragma once
// One particle family of an effect (a "Template" of the effect file): the
// particles' lifetime and images, their actions, and the timeline of stages
// that says which actions run at which particle age.
#include "engine/core/WString.h"
#include "engine/scene/particles/Particle.h"

#include <cstdint>
#include <vector>

namespace TolvEngine {

class ParticleEffect;
class ParticleFamily;
class ResourceBase;
class XmlNode;

namespace Effects {
class RPfxActionBase;
}

// The end of the last stage: the largest float below 2^127 (0x7EFFFFFF).
constexpr float kParticleStageEndless = 1.7014117e38f;

// One image a family draws, copied from an image instance of the image
// definition of that name.
struct ParticleImage {
    WString name;
    ResourceBase* texture = nullptr; // held by the image definition's resources
    float left = 0.0f, top = 0.0f, right = 1.0f, bottom = 1.0f;
    // Maps the batcher's unit quad onto the image's pixel rectangle.
    float matrix[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

struct ParticleStage {
    ParticleFamily* family = nullptr;
    int32_t index = 0;
    float startTime = 0.0f;
    float endTime = kParticleStageEndless;
    std::vector<Effects::RPfxActionBase*> actions; // owned by the family
    ParticleList particles;
};

class ParticleFamily {
public:
    // A new family has the one endless stage of a family without timed items.
    explicit ParticleFamily(ParticleEffect* effect);
    ~ParticleFamily();
    ParticleFamily(const ParticleFamily&) = delete;
    ParticleFamily& operator=(const ParticleFamily&) = delete;

    // Reads the attributes and behaviour items of one "Template" element.
    void Read(const XmlNode& element);
    // A running copy of this template family in effect.
    ParticleFamily* Clone(ParticleEffect* effect) const;

    // A new particle born of emitter (none for a root particle); null when it
    // died at birth or spawning is refused (see CanSpawn).
    Particle* Spawn(Particle* emitter, float step);
    // False past the effect's nesting or particle limit (logged once for the family).
    bool CanSpawn();
    // One step of every particle: ageing, death, stage changes, actions, motion.
    void Update(float step);
    // Runs the destruction actions, then returns the record to the pool.
    void KillParticle(Particle* particle, float step);
    // The input an action's time curves get while the particle is born or dies.
    static float BirthTime(const Effects::RPfxActionBase& action, const Particle& particle);

    Effects::RPfxActionBase* FindActionByLabel(WStringView label) const;

    ParticleEffect* GetEffect() const { return m_effect; }
    const WString& GetName() const { return m_name; }
    float GetLifetime() const { return m_lifetime; }
    int32_t GetRegX() const { return m_regX; }
    int32_t GetRegY() const { return m_regY; }
    bool IsAutoEmit() const { return m_autoEmit; }
    bool IsAdditive() const { return m_additive; }
    std::vector<ParticleImage>& GetImages() { return m_images; }
    const std::vector<ParticleImage>& GetImages() const { return m_images; }
    const std::vector<Effects::RPfxActionBase*>& GetActions() const { return m_actions; }
    const ParticleStage& GetCreationStage() const { return m_creation; }
    const ParticleStage& GetDestructionStage() const { return m_destruction; }
    const std::vector<ParticleStage*>& GetStages() const { return m_stages; }
    const ParticleRef& GetRootParticle() const { return m_root; }

private:
    struct Item {
        int32_t layer = 0;
        int32_t event = 0; // kEventTimed, kEventCreation, kEventDestruction
        float time = 0.0f;
        Effects::RPfxActionBase* action = nullptr;
    };
    static constexpr int32_t kEventTimed = 0;
    static constexpr int32_t kEventCreation = 1;
    static constexpr int32_t kEventDestruction = 2;

    void CompileItems(std::vector<Item>& items);
    // The actions of the stage on a particle that lives on; false when one killed it.
    bool RunStageActions(const ParticleStage& stage, Particle& particle, float step);

    ParticleEffect* m_effect = nullptr;
    WString m_name;
    float m_lifetime = 1.0f;
    int32_t m_regX = 0;
    int32_t m_regY = 0;
    bool m_autoEmit = false;
    bool m_additive = true;
    std::vector<ParticleImage> m_images;
    std::vector<Effects::RPfxActionBase*> m_actions;
    ParticleStage m_creation;
    ParticleStage m_destruction;
    std::vector<ParticleStage*> m_stages;
    ParticleRef m_root;
    bool m_spawnRefusalLogged = false;

    friend class ParticleEffect;
};

// The image entry for an image definition name; false when the name names
// no image definition.
bool LookUpParticleImage(const WString& name, ParticleImage& out);

} // namespace TolvEngine
