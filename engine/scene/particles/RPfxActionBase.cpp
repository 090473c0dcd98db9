/*
 * Gives the particle actions their shared base behaviour, and the helpers with which they read
 * settings, draw random amounts and turn angles into vectors. Read takes the time source first and
 * then passes the same element to the virtual ReadSettings, whose overrides call the curve, float,
 * int and keyword helpers below. Those helpers write a value just when the element holds text they
 * can use, so the defaults in the settings structs survive a sparse file.
 */
#include "engine/scene/particles/RPfxActionBase.h"

#include "engine/core/StringUtil.h"
#include "engine/core/random/Random.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/particles/ParticleFamily.h"

#include <cmath>

namespace TolvEngine::Effects {

// The base does nothing alone: it cannot be made from a file.
TOLV_IMPLEMENT_RCLASS(RPfxActionBase, "RPfxActionBase", RObject, nullptr)

namespace {
WString SettingText(const XmlNode& element, const char16_t* name) {
    const XmlNode* child = element.FindChild(name);
    return child ? child->GetText() : WString();
}
} // namespace

bool RPfxActionBase::Read(const XmlNode& element) {
    static const char16_t* const kSources[] = {u"Self", u"Emitter"};
    ReadKeywordSetting(element, u"TimeSource", kSources, 2, m_timeSource);
    ReadSettings(element);
    return true;
}

void RPfxActionBase::ReadSettings(const XmlNode&) {}

void RPfxActionBase::Apply(Particle&, float, float) {}

// The family pointer is left out, since a copy may serve another family: until SetFamily is called
// on a new action, its GetEffect gives null.
void RPfxActionBase::CopyTo(RPfxActionBase* other) const {
    other->m_index = m_index;
    other->m_label = m_label;
    other->m_startTime = m_startTime;
    other->m_timeSource = m_timeSource;
}

void RPfxActionBase::ApplyToFamily(ParticleFamily&) {}

ParticleEffect* RPfxActionBase::GetEffect() const { return m_family ? m_family->GetEffect() : nullptr; }

void ReadCurveSetting(const XmlNode& element, const char16_t* name, ParticleCurve& curve) {
    const WString text = SettingText(element, name);
    if (!text.empty()) curve.Parse(text);
}

void ReadFloatSetting(const XmlNode& element, const char16_t* name, float& value) {
    const WString text = SettingText(element, name);
    if (!text.empty()) value = float(ParseDouble(text));
}

void ReadIntSetting(const XmlNode& element, const char16_t* name, int32_t& value) {
    const WString text = SettingText(element, name);
    if (!text.empty()) value = ParseInt(text);
}

void ReadKeywordSetting(const XmlNode& element, const char16_t* name, const char16_t* const* words, int32_t count,
                        int32_t& value) {
    const WString text = SettingText(element, name);
    for (int32_t i = 0; i < count; ++i) {
        if (EqualsNoCase(text, words[i])) {
            value = i;
            return;
        }
    }
}

float RandomUpTo(float v) { return RandomFloat(0.0f, v); }

float DegreesToRadians(float degrees) { return degrees * 3.1415925f / 180.0f; }

// Screen y grows downwards, hence the minus: with m = 10, 0 degrees gives (0, -10) and 90 degrees
// gives about (10, 0).
void DirectionVector(float angleDegrees, float m, float& x, float& y) {
    const float a = DegreesToRadians(angleDegrees);
    x = m * std::sin(a);
    y = -m * std::cos(a);
}

} // namespace TolvEngine::Effects
