#include "engine/core/random/Random.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleFamily.h"
#include "engine/scene/particles/RPfxActions.h"

#include <cmath>
#include <limits>

namespace TolvEngine::Effects {

TOLV_IMPLEMENT_RCLASS(RPfxStreamEmitterAction, "RPfxStreamEmitterAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxStreamEmitterAction>)
TOLV_IMPLEMENT_RCLASS(RPfxExplosionEmitterAction, "RPfxExplosionEmitterAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxExplosionEmitterAction>)

namespace {

constexpr float kNever = std::numeric_limits<float>::infinity();

// The render manager's software-device flag; there is no software device in
// this build, so the multiplier never applies.
bool IsSoftwareDevice() { return false; }

// Runs the emission schedule kept under the particle's due key: emits while
// it is due, each time advancing it by period. A period that is not positive
// (or not a number) emits what is due and then schedules nothing further.
template <class EmitOne>
void RunSchedule(ParticleEffect& effect, const RPfxActionBase* action, Particle& p, float period, EmitOne emitOne) {
    ParticleActionState& due = effect.GetActionState(p, action, kStateDue, p.age);
    const uint32_t serial = p.serial;
    int32_t emitted = 0;
    while (due.value <= p.age) {
        if (emitted >= kMaxSpawnsPerApplication) {
            due.value = p.age + (period > 0.0f ? period : kNever);
            break;
        }
        // Empty bursts count too: they also cost a turn of the loop.
        const int32_t made = emitOne();
        if (made < 0) { // spawning refused: tried again a period later
            due.value = p.age + (period > 0.0f ? period : kNever);
            break;
        }
        emitted += made > 0 ? made : 1;
        if (p.serial != serial) return; // the emitter died meanwhile
        if (!(period > 0.0f) || !std::isfinite(period)) {
            due.value = kNever;
            break;
        }
        const float next = due.value + period;
        // Too small a period to move a large age on: stop this application.
        if (next <= due.value) {
            due.value = p.age + period;
            break;
        }
        due.value = next;
    }
}

} // namespace

ParticleFamily* RPfxEmitterBase::FindEmitted(const RPfxActionBase& self, const WString& name) {
    if (!m_emitted) {
        if (ParticleEffect* effect = self.GetEffect()) m_emitted = effect->FindFamily(name);
    }
    return m_emitted;
}

void RPfxStreamEmitterAction::ReadSettings(const XmlNode& element) {
    m_settings.particleType = element.GetChildText(u"ParticleType");
    ReadCurveSetting(element, u"Rate", m_settings.rate);
    ReadFloatSetting(element, u"SoftwareRateMultiplier", m_settings.softwareRateMultiplier);
}

void RPfxStreamEmitterAction::Apply(Particle& p, float time, float step) {
    ParticleFamily* family = FindEmitted(*this, m_settings.particleType);
    if (!family) return;
    float rate = m_settings.rate.Evaluate(time);
    if (IsSoftwareDevice()) rate *= m_settings.softwareRateMultiplier;
    RunSchedule(*GetEffect(), this, p, 1.0f / rate, [&] {
        if (!family->CanSpawn()) return -1;
        family->Spawn(&p, step);
        return 1;
    });
}

void RPfxExplosionEmitterAction::ReadSettings(const XmlNode& element) {
    m_settings.particleType = element.GetChildText(u"ParticleType");
    ReadCurveSetting(element, u"Interval", m_settings.interval);
    ReadIntSetting(element, u"MinParticles", m_settings.minParticles);
    ReadIntSetting(element, u"MaxParticles", m_settings.maxParticles);
}

void RPfxExplosionEmitterAction::Apply(Particle& p, float time, float step) {
    ParticleFamily* family = FindEmitted(*this, m_settings.particleType);
    if (!family) return;
    const float interval = m_settings.interval.Evaluate(time);
    RunSchedule(*GetEffect(), this, p, interval, [&] {
        const float drawn = RandomFloat(float(m_settings.minParticles), float(m_settings.maxParticles));
        const int32_t n = !(drawn >= 1.0f)                          ? 0
                          : drawn >= float(kMaxSpawnsPerApplication) ? kMaxSpawnsPerApplication
                                                                     : int32_t(drawn);
        const uint32_t serial = p.serial;
        int32_t made = 0;
        for (; made < n && p.serial == serial; ++made) {
            if (!family->CanSpawn()) return made > 0 ? made : -1;
            family->Spawn(&p, step);
        }
        return made;
    });
}

} // namespace TolvEngine::Effects
