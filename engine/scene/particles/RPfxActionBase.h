#pragma once
// Base of the particle actions: one behaviour item's unit of work on one
// particle. Actions are reflected classes, made by name from the effect
// file's action tags ("RPfx" + tag).
#include "engine/core/WString.h"
#include "engine/core/classes/RClass.h"
#include "engine/scene/particles/Particle.h"
#include "engine/scene/particles/ParticleCurve.h"

#include <cstdint>

namespace TolvEngine {

class ParticleEffect;
class ParticleFamily;
class XmlNode;

namespace Effects {

enum TimeSource : int32_t { kTimeSelf = 0, kTimeEmitter = 1 };

class RPfxActionBase : public RObject {
    TOLV_DECLARE_RCLASS(RPfxActionBase)
public:
    RPfxActionBase() = default;
    ~RPfxActionBase() override = default;

    // Reads "TimeSource", then the action's own settings; always true.
    virtual bool Read(const XmlNode& element);
    // One application to one particle; time feeds the time curves.
    virtual void Apply(Particle& particle, float time, float step);
    // Copies the settings, then index, label, start time and time source.
    virtual void CopyTo(RPfxActionBase* other) const;
    virtual bool IsFamilyAction() const { return false; }
    virtual void ApplyToFamily(ParticleFamily& family);

    ParticleFamily* GetFamily() const { return m_family; }
    void SetFamily(ParticleFamily* family) { m_family = family; }
    // The family's effect; null for an action not yet given a family.
    ParticleEffect* GetEffect() const;
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    float GetStartTime() const { return m_startTime; }
    void SetStartTime(float time) { m_startTime = time; }
    const WString& GetLabel() const { return m_label; }
    void SetLabel(const WString& label) { m_label = label; }
    int32_t GetTimeSource() const { return m_timeSource; }

protected:
    virtual void ReadSettings(const XmlNode& element);

private:
    ParticleFamily* m_family = nullptr;
    int32_t m_index = -1;
    float m_startTime = 0.0f;
    WString m_label;
    int32_t m_timeSource = kTimeSelf;
};

// An action whose settings are one copyable record, so that CopyTo is the same
// for all of them.
template <class SettingsT>
class RPfxSettingsAction : public RPfxActionBase {
public:
    using Settings = SettingsT;
    const Settings& GetSettings() const { return m_settings; }
    Settings& GetSettings() { return m_settings; }

    void CopyTo(RPfxActionBase* other) const override {
        if (auto* same = dynamic_cast<RPfxSettingsAction*>(other)) same->m_settings = m_settings;
        RPfxActionBase::CopyTo(other);
    }

protected:
    Settings m_settings;
};

// Reading helpers for settings: each is a child element holding text; a
// missing or empty element leaves the value as it was.
void ReadCurveSetting(const XmlNode& element, const char16_t* name, ParticleCurve& curve);
void ReadFloatSetting(const XmlNode& element, const char16_t* name, float& value);
void ReadIntSetting(const XmlNode& element, const char16_t* name, int32_t& value);
// The index of the setting's text among words (no regard to case); the value
// is left when no word matches.
void ReadKeywordSetting(const XmlNode& element, const char16_t* name, const char16_t* const* words, int32_t count,
                        int32_t& value);

// A random float in [0, v) from the process-wide table.
float RandomUpTo(float v);
// v ± w: v + R(2w) - w, drawn anew each time.
inline float RandomAround(float v, float w) { return v + RandomUpTo(2.0f * w) - w; }
float DegreesToRadians(float degrees);
// (0, -m) turned clockwise by angle degrees: 0 points up the screen.
void DirectionVector(float angleDegrees, float m, float& x, float& y);

} // namespace Effects
} // namespace TolvEngine
