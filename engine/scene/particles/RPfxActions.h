/*
 * Declares the concrete actions, pairing a settings struct with a class that applies it.
 * ReadSettings fills m_settings from the file's element, the inherited CopyTo carries that struct
 * into another action of the same class, and Apply turns it into changes of one particle at the
 * given curve time. What must last between applications stays out of the settings: it lives in the
 * effect's action state under the kState keys, or in members that CopyTo passes over. The
 * image-list action differs in that it works on a whole family through ApplyToFamily.
 */
#pragma once
// The particle actions an effect file can name: emitters, placement and
// motion, and looks (rotation, scale, opacity, colour, image frames).
#include "engine/scene/particles/RPfxActionBase.h"

#include <unordered_map>
#include <vector>

namespace TolvEngine::Effects {

// Origin frames of the actions that aim at a point. MovePosition knows "self"
// as well, so its "target" has the next number.
enum OriginFrame : int32_t { kOriginScreen = 0, kOriginEffect = 1, kOriginEmitter = 2, kOriginSelf = 3, kOriginTarget = 4 };
// Not interchangeable with OriginFrame: 3 means the target here but the particle itself there, so
// a stored number has to be read with the enum its settings struct uses.
enum PointOriginFrame : int32_t { kPointScreen = 0, kPointEffect = 1, kPointEmitter = 2, kPointTarget = 3 };
// Works as two bits, 1 for rotation and 2 for scale, so that 3 is both.
enum OriginFactors : int32_t {
    kPositionOnly = 0,
    kPositionRotation = 1,
    kPositionScale = 2,
    kPositionRotationScale = 3
};
// Two bits as well: 1 flips for positive values, 2 for negative ones, and 3 holds both. Flips
// tests the bits and ReadInversion stores the index of the matched word, so both the numbers and
// their order matter.
enum Inversion : int32_t { kInvertNever = 0, kInvertWhenPositive = 1, kInvertWhenNegative = 2, kInvertAlways = 3 };

// Emission in one application is capped, so that an absurd rate in a file
// cannot stall the frame; the backlog beyond it is dropped.
constexpr int32_t kMaxSpawnsPerApplication = 4096;
// Longest "FrameSequence" and "ImageNames" list taken from a file.
constexpr size_t kMaxFrameSequence = 4096;
constexpr size_t kMaxFamilyImages = 1024;

// Finds the emitted family on first use (not copied with the settings).
class RPfxEmitterBase {
protected:
    // Null when the action has no effect yet or the effect has no family of that name; a failed
    // search is repeated at the next call, a successful one is not.
    ParticleFamily* FindEmitted(const RPfxActionBase& self, const WString& name);

private:
    // Once set, this wins over the name passed in: changing particleType after the first emission
    // has no effect on this action.
    ParticleFamily* m_emitted = nullptr;
};

// The rate counts particles per unit of the emitter's age, since the schedule's period is 1 /
// rate: a rate of 20 emits one every 0.05. A rate of zero makes the period infinite, so what is
// due is emitted once and nothing follows.
struct StreamEmitterSettings {
    WString particleType;
    ParticleCurve rate;
    float softwareRateMultiplier = 1.0f;
};
class RPfxStreamEmitterAction : public RPfxSettingsAction<StreamEmitterSettings>, private RPfxEmitterBase {
    TOLV_DECLARE_RCLASS(RPfxStreamEmitterAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

struct ExplosionEmitterSettings {
    WString particleType;
    ParticleCurve interval;
    int32_t minParticles = 0;
    int32_t maxParticles = 0;
};
// Shares the stream emitter's schedule, but each turn emits a whole burst. An interval that is not
// positive gives a single burst, and an empty burst still moves the schedule on.
class RPfxExplosionEmitterAction : public RPfxSettingsAction<ExplosionEmitterSettings>, private RPfxEmitterBase {
    TOLV_DECLARE_RCLASS(RPfxExplosionEmitterAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// originFrame holds OriginFrame numbers and originFactors the OriginFactors bits; a file that
// names neither gets the screen frame and position only.
struct MovePositionSettings {
    ParticleCurve posX, posY;
    int32_t originFrame = kOriginScreen;
    int32_t originFactors = kPositionOnly;
};
class RPfxMovePositionAction : public RPfxSettingsAction<MovePositionSettings> {
    TOLV_DECLARE_RCLASS(RPfxMovePositionAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// One record for both random-move actions, so a field or default changed here changes both of
// them.
struct RandomMoveSettings {
    ParticleCurve width, height;
    int32_t gridX = 0;
    int32_t gridY = 0;
};
class RPfxRandomMoveAction : public RPfxSettingsAction<RandomMoveSettings> {
    TOLV_DECLARE_RCLASS(RPfxRandomMoveAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};
class RPfxRandomMoveTargetAction : public RPfxSettingsAction<RandomMoveSettings> {
    TOLV_DECLARE_RCLASS(RPfxRandomMoveTargetAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// Shared by SetVelocity and Gravity.
struct DirectedSettings {
    ParticleCurve angle, angleRand, magnitude, magnitudeRand;
};
class RPfxSetVelocityAction : public RPfxSettingsAction<DirectedSettings> {
    TOLV_DECLARE_RCLASS(RPfxSetVelocityAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};
class RPfxGravityAction : public RPfxSettingsAction<DirectedSettings> {
    TOLV_DECLARE_RCLASS(RPfxGravityAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// originFrame holds PointOriginFrame numbers, unlike the field of the same name in
// MovePositionSettings.
struct PointSettings {
    ParticleCurve posX, posY, magnitude, magnitudeRand, radialMagnitude;
    int32_t originFrame = kPointScreen;
    float autoDestroyDistance = 0.0f; // only SetVelocityToward
};
class RPfxSetVelocityTowardAction : public RPfxSettingsAction<PointSettings> {
    TOLV_DECLARE_RCLASS(RPfxSetVelocityTowardAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};
class RPfxPointGravityAction : public RPfxSettingsAction<PointSettings> {
    TOLV_DECLARE_RCLASS(RPfxPointGravityAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// Angles are in degrees, while the particle's rotation is in radians. With relative set, the drawn
// angle is added to the current rotation instead of replacing it.
struct SetRotationSettings {
    ParticleCurve angle, angleRand;
    bool relative = false;
};
class RPfxSetRotationAction : public RPfxSettingsAction<SetRotationSettings> {
    TOLV_DECLARE_RCLASS(RPfxSetRotationAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// spin and spinInitRand are speeds, multiplied by the step; spinRand is an angle added at each
// application whatever the step. All are in degrees.
struct SpinRotationSettings {
    ParticleCurve spin, spinRand;
    float spinInitRand = 0.0f;
};
class RPfxSpinRotationAction : public RPfxSettingsAction<SpinRotationSettings> {
    TOLV_DECLARE_RCLASS(RPfxSpinRotationAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
private:
    // Drawn once per record for the life of the action (not copied).
    std::unordered_map<const Particle*, float> m_bases;
};

// Lets an action without settings use the same template, and so the same CopyTo, as the others.
struct NoSettings {};
class RPfxAlignRotationToVelocityAction : public RPfxSettingsAction<NoSettings> {
    TOLV_DECLARE_RCLASS(RPfxAlignRotationToVelocityAction)
    void Apply(Particle& p, float time, float step) override;
};

struct SetScaleSettings {
    ParticleCurve scale;
};
class RPfxSetScaleAction : public RPfxSettingsAction<SetScaleSettings> {
    TOLV_DECLARE_RCLASS(RPfxSetScaleAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// The input of both curves is the particle's speed, not a time.
struct ScaleFromVelocitySettings {
    ParticleCurve xScaleForSpeed, yScaleForSpeed;
    int32_t xInversion = kInvertNever;
    int32_t yInversion = kInvertNever;
};
class RPfxSetScaleFromVelocityAction : public RPfxSettingsAction<ScaleFromVelocitySettings> {
    TOLV_DECLARE_RCLASS(RPfxSetScaleFromVelocityAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// range is the curve value that stands for an alpha of 1: with range 255, an opacity of 51 gives
// 0.2.
struct SetOpacitySettings {
    ParticleCurve opacity;
    float range = 1.0f;
};
class RPfxSetOpacityAction : public RPfxSettingsAction<SetOpacitySettings> {
    TOLV_DECLARE_RCLASS(RPfxSetOpacityAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// One range serves all three channels.
struct SetColorRGBSettings {
    ParticleCurve red, green, blue;
    float range = 1.0f;
};
class RPfxSetColorRGBAction : public RPfxSettingsAction<SetColorRGBSettings> {
    TOLV_DECLARE_RCLASS(RPfxSetColorRGBAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// rate counts frames per unit of the particle's age; frameSequence holds the numbers written to
// the particle's imageIndex, in playing order.
struct ImageListFrameSettings {
    std::vector<int32_t> frameSequence;
    ParticleCurve rate;
};
class RPfxSetImageListFrameAction : public RPfxSettingsAction<ImageListFrameSettings> {
    TOLV_DECLARE_RCLASS(RPfxSetImageListFrameAction)
    void Apply(Particle& p, float time, float step) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

struct FamilyImageListSettings {
    std::vector<WString> imageNames;
};
// Apply is not overridden, so running this on a single particle does nothing; its work happens in
// ApplyToFamily.
class RPfxSetFamilyImageListAction : public RPfxSettingsAction<FamilyImageListSettings> {
    TOLV_DECLARE_RCLASS(RPfxSetFamilyImageListAction)
    bool IsFamilyAction() const override { return true; }
    void ApplyToFamily(ParticleFamily& family) override;
protected:
    void ReadSettings(const XmlNode& element) override;
};

// Action-state keys.
constexpr int32_t kStateDue = 0;
// Must differ from kStateDue, because the image-frame action keeps both values for the same
// particle.
constexpr int32_t kStateFrameCounter = 1;

} // namespace TolvEngine::Effects
