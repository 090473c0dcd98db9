/*
 * Sets how particles look: rotation, scale, opacity, colour and image. Each Apply evaluates its
 * curves and writes straight into the particle's fields, so when several actions set the same
 * field the last one run wins, whereas relative rotation and spin add to what is there. The
 * velocity-driven actions read the particle's current velocity, so they depend on motion actions
 * that ran before them. Image choice has two halves: ApplyToFamily fills the family's image list,
 * and the frame action steps each particle's imageIndex through a sequence of numbers.
 */
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleFamily.h"
#include "engine/scene/particles/RPfxActions.h"

#include <cmath>

namespace TolvEngine::Effects {

// The string is the name by which an action is created from the file, "RPfx" plus the tag, so
// changing it breaks effect files that use the tag. CreateNew makes the class creatable, which the
// base with its null factory is not.
TOLV_IMPLEMENT_RCLASS(RPfxSetRotationAction, "RPfxSetRotationAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxSetRotationAction>)
TOLV_IMPLEMENT_RCLASS(RPfxSpinRotationAction, "RPfxSpinRotationAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxSpinRotationAction>)
TOLV_IMPLEMENT_RCLASS(RPfxAlignRotationToVelocityAction, "RPfxAlignRotationToVelocityAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxAlignRotationToVelocityAction>)
TOLV_IMPLEMENT_RCLASS(RPfxSetScaleAction, "RPfxSetScaleAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxSetScaleAction>)
TOLV_IMPLEMENT_RCLASS(RPfxSetScaleFromVelocityAction, "RPfxSetScaleFromVelocityAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxSetScaleFromVelocityAction>)
TOLV_IMPLEMENT_RCLASS(RPfxSetOpacityAction, "RPfxSetOpacityAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxSetOpacityAction>)
TOLV_IMPLEMENT_RCLASS(RPfxSetColorRGBAction, "RPfxSetColorRGBAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxSetColorRGBAction>)
TOLV_IMPLEMENT_RCLASS(RPfxSetImageListFrameAction, "RPfxSetImageListFrameAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxSetImageListFrameAction>)
TOLV_IMPLEMENT_RCLASS(RPfxSetFamilyImageListAction, "RPfxSetFamilyImageListAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxSetFamilyImageListAction>)

namespace {
// The position of a word is the Inversion value it stands for, so the order must follow that enum.
const char16_t* const kInversions[] = {u"never", u"whenpositive", u"whennegative", u"always"};

void ReadInversion(const XmlNode& element, const char16_t* name, int32_t& value) {
    // An unknown word means "never", not "leave as it was".
    if (!element.GetChildText(name).empty()) value = kInvertNever;
    ReadKeywordSetting(element, name, kInversions, 4, value);
}

// Zero counts as both positive and negative: v = 0 flips under either single bit, while v = -2
// flips with bit 2 but not with bit 1.
bool Flips(int32_t inversion, float v) {
    return (v >= 0.0f && (inversion & kInvertWhenPositive)) || (v <= 0.0f && (inversion & kInvertWhenNegative));
}
} // namespace

void RPfxSetRotationAction::ReadSettings(const XmlNode& element) {
    ReadCurveSetting(element, u"Angle", m_settings.angle);
    ReadCurveSetting(element, u"AngleRand", m_settings.angleRand);
    // A word other than true or false leaves the setting as it was.
    const WString relative = element.GetChildText(u"RelativeRotation");
    if (EqualsNoCase(relative, u"true")) m_settings.relative = true;
    else if (EqualsNoCase(relative, u"false")) m_settings.relative = false;
}

// An angle of 90 with angleRand 10 gives between 80 and 100 degrees. The draw is new at each
// application, so an action that runs every step makes the particle jitter unless angleRand is 0.
void RPfxSetRotationAction::Apply(Particle& p, float time, float) {
    const float r =
        DegreesToRadians(RandomAround(m_settings.angle.Evaluate(time), m_settings.angleRand.Evaluate(time)));
    if (m_settings.relative) p.rotation += r;
    else p.rotation = r;
}

void RPfxSpinRotationAction::ReadSettings(const XmlNode& element) {
    ReadCurveSetting(element, u"Spin", m_settings.spin);
    ReadCurveSetting(element, u"SpinRand", m_settings.spinRand);
    ReadFloatSetting(element, u"SpinInitRand", m_settings.spinInitRand);
}

void RPfxSpinRotationAction::Apply(Particle& p, float time, float step) {
    float base = 0.0f;
    // Without an initial spread no entry is made, which keeps the map empty for plain spins.
    if (m_settings.spinInitRand != 0.0f) {
        // The key is the record's address and try_emplace keeps an existing entry, so a particle
        // holds one base speed through its steps instead of getting a new one each time.
        auto [it, made] = m_bases.try_emplace(&p, 0.0f);
        if (made) it->second = RandomAround(0.0f, m_settings.spinInitRand);
        base = it->second;
    }
    const float spinRand = m_settings.spinRand.Evaluate(time);
    // A spin of 90 with base 10 and step 0.5 turns the particle by 50 degrees. The spinRand part
    // stands outside the product, so its size does not shrink with shorter steps.
    const float degrees = (m_settings.spin.Evaluate(time) + base) * step + RandomAround(0.0f, spinRand);
    p.rotation += DegreesToRadians(degrees);
}

void RPfxAlignRotationToVelocityAction::Apply(Particle& p, float, float) {
    // At rest there is no direction: the rotation stays.
    if (p.vx == 0.0f && p.vy == 0.0f) return;
    // The quarter turn makes rotation 0 mean up the screen, as in DirectionVector: a velocity of
    // (0, -1) gives an atan2 of -pi/2 and so a rotation of 0, and (1, 0) gives a quarter turn.
    p.rotation = std::atan2(p.vy, p.vx) + 1.5707963f;
}

void RPfxSetScaleAction::ReadSettings(const XmlNode& element) { ReadCurveSetting(element, u"Scale", m_settings.scale); }

void RPfxSetScaleAction::Apply(Particle& p, float time, float) { p.sx = p.sy = m_settings.scale.Evaluate(time); }

void RPfxSetScaleFromVelocityAction::ReadSettings(const XmlNode& element) {
    ReadCurveSetting(element, u"XScaleForSpeed", m_settings.xScaleForSpeed);
    ReadCurveSetting(element, u"YScaleForSpeed", m_settings.yScaleForSpeed);
    ReadInversion(element, u"XInversion", m_settings.xInversion);
    ReadInversion(element, u"YInversion", m_settings.yInversion);
}

// A velocity of (3, 4) looks both curves up at 5. Speed carries no sign, so the inversions test
// the matching velocity component and mirror that axis through a negative scale.
void RPfxSetScaleFromVelocityAction::Apply(Particle& p, float, float) {
    const float speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
    p.sx = m_settings.xScaleForSpeed.Evaluate(speed);
    p.sy = m_settings.yScaleForSpeed.Evaluate(speed);
    if (Flips(m_settings.xInversion, p.vx)) p.sx = -p.sx;
    if (Flips(m_settings.yInversion, p.vy)) p.sy = -p.sy;
}

void RPfxSetOpacityAction::ReadSettings(const XmlNode& element) {
    ReadCurveSetting(element, u"Opacity", m_settings.opacity);
    ReadFloatSetting(element, u"Range", m_settings.range);
}

void RPfxSetOpacityAction::Apply(Particle& p, float time, float) {
    p.alpha = m_settings.opacity.Evaluate(time);
    // A range of zero or less means the curve already gives alpha directly; the test also avoids
    // dividing by zero.
    if (m_settings.range > 0.0f) p.alpha /= m_settings.range;
}

void RPfxSetColorRGBAction::ReadSettings(const XmlNode& element) {
    ReadCurveSetting(element, u"Red", m_settings.red);
    ReadCurveSetting(element, u"Green", m_settings.green);
    ReadCurveSetting(element, u"Blue", m_settings.blue);
    ReadFloatSetting(element, u"Range", m_settings.range);
}

void RPfxSetColorRGBAction::Apply(Particle& p, float time, float) {
    const float scale = m_settings.range > 0.0f ? 1.0f / m_settings.range : 1.0f;
    p.red = m_settings.red.Evaluate(time) * scale;
    p.green = m_settings.green.Evaluate(time) * scale;
    p.blue = m_settings.blue.Evaluate(time) * scale;
}

void RPfxSetImageListFrameAction::ReadSettings(const XmlNode& element) {
    const WString text = element.GetChildText(u"FrameSequence");
    // A sequence in the file replaces the old one whole; without one the earlier sequence stays.
    if (!text.empty()) {
        std::vector<WString> parts;
        SplitString(text, parts, u',', true);
        if (parts.size() > kMaxFrameSequence) {
            Log(kLogXml, "Particles: FrameSequence longer than %zu frames; the rest is ignored", kMaxFrameSequence);
            parts.resize(kMaxFrameSequence);
        }
        m_settings.frameSequence.clear();
        for (const WString& part : parts) m_settings.frameSequence.push_back(ParseInt(part));
    }
    ReadCurveSetting(element, u"Rate", m_settings.rate);
}

// Shows the next frame of the sequence once the particle's age reaches the due time. At most one
// frame is taken per application, so a long step slows the animation rather than skipping images.
void RPfxSetImageListFrameAction::Apply(Particle& p, float time, float) {
    const std::vector<int32_t>& sequence = m_settings.frameSequence;
    ParticleEffect* effect = GetEffect();
    if (sequence.empty() || !effect) return;
    ParticleActionState& due = effect->GetActionState(p, this, kStateDue, p.age);
    if (due.value > p.age) return;
    ParticleActionState& counter = effect->GetActionState(p, this, kStateFrameCounter, 0.0f);
    const float c = counter.value;
    // Converting a float outside the integer's range is undefined, so a negative, huge or NaN
    // counter restarts at 0.
    const uint64_t k = c >= 0.0f && c < 4294967296.0f ? uint64_t(c) : 0;
    // The modulo loops the sequence: with frames 3, 5, 7 and a counter of 4, the index is 1 and
    // frame 5 is shown.
    p.imageIndex = sequence[size_t(k % sequence.size())];
    counter.value = c + 1.0f;
    // Counted from the present age, not from the old due time: at age 2.03 a rate of 10 gives
    // 2.13. A rate of zero gives infinity, which holds the current frame for good.
    due.value = p.age + 1.0f / m_settings.rate.Evaluate(time);
}

void RPfxSetFamilyImageListAction::ReadSettings(const XmlNode& element) {
    const XmlNode* list = element.FindChildByName(u"ImageNames");
    // No ImageNames element keeps the earlier list, while one without ImageName children empties
    // it.
    if (!list) return;
    m_settings.imageNames.clear();
    for (const XmlNode* child : list->GetChildren()) {
        if (child->GetName() != u"ImageName") continue;
        if (m_settings.imageNames.size() >= kMaxFamilyImages) {
            Log(kLogXml, "Particles: more than %zu ImageName entries; the rest are ignored", kMaxFamilyImages);
            break;
        }
        m_settings.imageNames.push_back(child->GetChildText(u"Image"));
    }
}

// Replaces the family's images, so of several such actions the last one applied decides the list.
void RPfxSetFamilyImageListAction::ApplyToFamily(ParticleFamily& family) {
    std::vector<ParticleImage>& images = family.GetImages();
    images.clear();
    for (const WString& name : m_settings.imageNames) {
        ParticleImage image;
        // Names without an image definition take no slot, and the later ones move up: for A, B, C
        // with B unknown, C gets index 1. Frame numbers have to be chosen with that in mind.
        if (LookUpParticleImage(name, image)) images.push_back(std::move(image));
    }
}

} // namespace TolvEngine::Effects
