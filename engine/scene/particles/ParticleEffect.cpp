/*
 * Holds the families of one effect together with its particle and action state records, and draws
 * the live particles. A template is filled by ReadTemplates; Clone copies its families and spawns
 * the root particles, and the copy is then advanced by Update and drawn by Render. Records are
 * made on demand and kept by the stores until the effect dies, while the pools hand them out
 * again. A serial that advances both at birth and at death tells a remembered particle from a
 * later one in the same record.
 */
#include "engine/scene/particles/ParticleEffect.h"

#include "engine/core/Log.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/Materials.h"
#include "engine/scene/instances/Instance_Base.h"
#include "engine/scene/particles/ParticleDraw.h"
#include "engine/scene/particles/ParticleFamily.h"

namespace TolvEngine {

ParticleEffect::~ParticleEffect() {
    for (ParticleFamily* family : m_families) delete family;
}

bool ParticleEffect::ReadTemplates(const XmlNode& element) {
    for (const XmlNode* child : element.GetChildren()) {
        if (child->GetName() != u"Template") continue;
        if (m_families.size() >= kMaxFamilies) {
            Log(kLogXml, "Particles: more than %zu families in one effect; the rest are ignored", kMaxFamilies);
            break;
        }
        auto* family = new ParticleFamily(this);
        m_families.push_back(family);
        family->Read(*child);
    }
    return true;
}

std::unique_ptr<ParticleEffect> ParticleEffect::Clone() const {
    auto copy = std::make_unique<ParticleEffect>();
    for (const ParticleFamily* family : m_families) {
        ParticleFamily* made = family->Clone(copy.get());
        copy->m_families.push_back(made);
        if (made->m_autoEmit) {
            Particle* root = made->Spawn(nullptr, 0.0f);
            // A root killed by its own birth actions comes back null, and then none is noted.
            if (root) made->m_root = {root, root->serial};
        }
    }
    return copy;
}

ParticleFamily* ParticleEffect::FindFamily(WStringView name) const {
    for (ParticleFamily* family : m_families) {
        // Of several families with the same name, the first in file order is found.
        if (EqualsNoCase(family->GetName(), name)) return family;
    }
    return nullptr;
}

ParticleFamily* ParticleEffect::FindAutoEmitFamily() const {
    for (ParticleFamily* family : m_families) {
        if (family->IsAutoEmit()) return family;
    }
    return nullptr;
}

Particle* ParticleEffect::AllocParticle(float lifetime, Particle* emitter) {
    Particle* p = m_pool.GetFirst();
    if (p) {
        m_pool.Remove(p);
    } else {
        m_particleStore.push_back(std::make_unique<Particle>());
        p = m_particleStore.back().get();
    }
    // The old action states go back to the state pool.
    while (ParticleActionState* state = p->states) {
        p->states = state->next;
        state->next = m_statePool;
        m_statePool = state;
    }
    // The serial has to survive the reset, or old references could match again. From 4, a birth
    // makes it 5 and the death 6, so a reference holding 5 fails from then on.
    const uint32_t serial = p->serial;
    *p = Particle();
    p->serial = serial + 1;
    p->lifetime = lifetime;
    p->emitter = emitter;
    p->emitterSerial = emitter ? emitter->serial : 0;
    ++m_liveCount;
    return p;
}

// Call this once per live particle: a second call would count m_liveCount down again, and Update
// could report the end while particles remain.
void ParticleEffect::FreeParticle(Particle* particle) {
    // A particle killed by a creation action is in no list yet.
    if (particle->list) particle->list->Remove(particle);
    m_pool.PushFront(particle);
    --m_liveCount;
    // Ends every reference to this life. The action states stay attached until AllocParticle takes
    // the record again.
    ++particle->serial;
}

ParticleActionState& ParticleEffect::GetActionState(Particle& particle, const Effects::RPfxActionBase* action,
                                                    int32_t key, float initial) {
    // A particle's states form a short unordered list, searched by action and key together. The
    // reference returned stays valid as the store grows, because the store holds pointers, but it
    // belongs to the particle only until its record is reused.
    for (ParticleActionState* state = particle.states; state; state = state->next) {
        if (state->action == action && state->key == key) return *state;
    }
    ParticleActionState* state = m_statePool;
    if (state) {
        m_statePool = state->next;
    } else {
        m_stateStore.push_back(std::make_unique<ParticleActionState>());
        state = m_stateStore.back().get();
    }
    state->action = action;
    state->key = key;
    state->value = initial;
    state->next = particle.states;
    particle.states = state;
    return *state;
}

void ParticleEffect::GetInstancePosition(float& x, float& y) const {
    const auto* instance = m_owner.GetMovie<Instance_Base>();
    x = instance ? instance->GetLocalX() : 0.0f;
    y = instance ? instance->GetLocalY() : 0.0f;
}

bool ParticleEffect::Update(float step) {
    for (ParticleFamily* family : m_families) family->Update(step);
    return m_liveCount > 0;
}

void ParticleEffect::Render(const Matrix3& matrix, float opacity, uint32_t maskBits) const {
    QuadBatcher* batcher = GetParticleBatcher();
    if (!batcher) return;
    for (const ParticleFamily* family : m_families) {
        const std::vector<ParticleImage>& images = family->GetImages();
        if (images.empty()) continue;
        const uint32_t material = (family->IsAdditive() ? eMaterialAdditive : eMaterialAlpha) | maskBits;
        ParticlePlacement at;
        at.regX = float(family->GetRegX());
        at.regY = float(family->GetRegY());
        for (const ParticleStage* stage : family->GetStages()) {
            for (const Particle* p = stage->particles.GetFirst(); p; p = p->next) {
                at.sx = p->sx;
                at.sy = p->sy;
                at.rotation = p->rotation;
                at.x = p->x;
                at.y = p->y;
                // Packed as alpha, red, green, blue from the top byte down: pure red with alpha
                // 0.5 and opacity 1 gives 0x7FFF0000.
                const uint32_t color = ParticleChannelByte(p->alpha * opacity) << 24 |
                                       ParticleChannelByte(p->red) << 16 | ParticleChannelByte(p->green) << 8 |
                                       ParticleChannelByte(p->blue);
                // The unsigned cast keeps a negative index inside the list: with four images, -1
                // becomes 4294967295 and picks image 3. Empty lists were skipped above, so the
                // remainder has a divisor.
                DrawParticleImage(*batcher, images[uint32_t(p->imageIndex) % images.size()], at, matrix, color,
                                  material);
            }
        }
    }
}

} // namespace TolvEngine
