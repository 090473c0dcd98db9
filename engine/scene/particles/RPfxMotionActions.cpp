/*
 * Moves particles: ReadSettings takes an action's settings from XML, and Apply evaluates them at
 * the given time and writes the particle's position, target point, velocity or acceleration. The
 * helpers at the top do the shared work, so the two random moves, the two directed actions and the
 * two point actions differ mainly in which fields they write and whether they set or add.
 * Positions are kept relative to the effect instance, and FramePoint converts the other origin
 * frames into that space.
 */
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleFamily.h"
#include "engine/scene/particles/RPfxActions.h"

#include <cmath>

namespace TolvEngine::Effects {

TOLV_IMPLEMENT_RCLASS(RPfxMovePositionAction, "RPfxMovePositionAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxMovePositionAction>)
TOLV_IMPLEMENT_RCLASS(RPfxRandomMoveAction, "RPfxRandomMoveAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxRandomMoveAction>)
TOLV_IMPLEMENT_RCLASS(RPfxRandomMoveTargetAction, "RPfxRandomMoveTargetAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxRandomMoveTargetAction>)
TOLV_IMPLEMENT_RCLASS(RPfxSetVelocityAction, "RPfxSetVelocityAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxSetVelocityAction>)
TOLV_IMPLEMENT_RCLASS(RPfxSetVelocityTowardAction, "RPfxSetVelocityTowardAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxSetVelocityTowardAction>)
TOLV_IMPLEMENT_RCLASS(RPfxGravityAction, "RPfxGravityAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxGravityAction>)
TOLV_IMPLEMENT_RCLASS(RPfxPointGravityAction, "RPfxPointGravityAction", RPfxActionBase,
                      &::TolvEngine::CreateNew<RPfxPointGravityAction>)

namespace {

// The read calls pass the table lengths as literals, 5 for this one and 4 for the two below, so a
// keyword added or removed here means a new count there.
const char16_t* const kOriginFrames[] = {u"screen", u"effect", u"emitter", u"self", u"target"};
// Without "self", "target" sits at index 3 here but at 4 above, so a point action's frame goes
// through FromPointFrame before it reaches FramePoint.
const char16_t* const kPointOriginFrames[] = {u"screen", u"effect", u"emitter", u"target"};
const char16_t* const kOriginFactors[] = {u"positiononly", u"positionrotation", u"positionscale",
                                          u"positionrotationscale"};

// Zeroes both outputs first, so an action without an effect gets (0, 0), and its screen and effect
// frames then coincide.
void InstancePosition(const RPfxActionBase& action, float& x, float& y) {
    x = y = 0.0f;
    if (const ParticleEffect* effect = action.GetEffect()) effect->GetInstancePosition(x, y);
}

// The point of the shared origin frames ("self" excepted); false when it
// needs an emitter that is gone.
bool FramePoint(const RPfxActionBase& action, OriginFrame frame, float px, float py, const Particle& p, float& x,
                float& y) {
    float ix, iy;
    switch (frame) {
    case kOriginEffect:
        x = px;
        y = py;
        return true;
    case kOriginEmitter:
        // Returns before x and y are written, so a caller must not read them after false.
        if (!p.IsEmitterAlive()) return false;
        x = px + p.emitter->x;
        y = py + p.emitter->y;
        return true;
    case kOriginTarget:
        // The target is held in screen space, unlike the emitter's position, so the instance
        // position comes off here. With the instance at (100, 50), no offset and a target of (130,
        // 90), the point is (30, 40).
        InstancePosition(action, ix, iy);
        x = px - ix + p.tx;
        y = py - iy + p.ty;
        return true;
    default:
        InstancePosition(action, ix, iy);
        x = px - ix;
        y = py - iy;
        return true;
    }
}

OriginFrame FromPointFrame(int32_t frame) {
    switch (frame) {
    case kPointEffect: return kOriginEffect;
    case kPointEmitter: return kOriginEmitter;
    case kPointTarget: return kOriginTarget;
    default: return kOriginScreen;
    }
}

void Rotate(float r, float& x, float& y) {
    const float c = std::cos(r), s = std::sin(r);
    // The new x waits in nx because y still needs the old one; (1, 0) turned by pi/2 gives (0, 1).
    const float nx = x * c - y * s;
    y = x * s + y * c;
    x = nx;
}

// One random grid offset: free within [-size/2, size/2) without a grid,
// else one of the grid points short of the last.
float GridOffset(float size, int32_t grid) {
    if (grid <= 0) return RandomUpTo(size) - size / 2.0f;
    // Also keeps the divisions by grid - 1 below away from zero.
    if (grid == 1) return -size / 2.0f;
    // Truncation gives k from 0 to grid - 2: with size 100 and grid 5 the offsets are -50, -25, 0
    // and 25.
    int32_t k = int32_t(RandomUpTo(float(grid - 1)));
    if (k > grid - 2) k = grid - 2; // the rounding of the highest draws
    return -size / 2.0f + size * float(k) / float(grid - 1);
}

void ReadRandomMove(const XmlNode& element, RandomMoveSettings& s) {
    ReadCurveSetting(element, u"Width", s.width);
    ReadCurveSetting(element, u"Height", s.height);
    // Without a GridPoints element gridX and gridY keep their values; 0 or less means free
    // placement in GridOffset.
    if (const XmlNode* grid = element.FindChild(u"GridPoints")) {
        ReadIntSetting(*grid, u"X", s.gridX);
        ReadIntSetting(*grid, u"Y", s.gridY);
    }
}

void ReadDirected(const XmlNode& element, DirectedSettings& s) {
    ReadCurveSetting(element, u"Angle", s.angle);
    ReadCurveSetting(element, u"AngleRand", s.angleRand);
    ReadCurveSetting(element, u"Magnitude", s.magnitude);
    ReadCurveSetting(element, u"MagnitudeRand", s.magnitudeRand);
}

// Magnitude, angle and the vector they give; random parts drawn anew.
void DirectedVector(DirectedSettings& s, float t, float& x, float& y) {
    const float m = RandomAround(s.magnitude.Evaluate(t), s.magnitudeRand.Evaluate(t));
    const float a = RandomAround(s.angle.Evaluate(t), s.angleRand.Evaluate(t));
    DirectionVector(a, m, x, y);
}

void ReadPoint(const XmlNode& element, PointSettings& s) {
    ReadCurveSetting(element, u"PosX", s.posX);
    ReadCurveSetting(element, u"PosY", s.posY);
    ReadCurveSetting(element, u"Magnitude", s.magnitude);
    ReadCurveSetting(element, u"MagnitudeRand", s.magnitudeRand);
    // Evaluated over the distance to the point, not over time like the other curves here.
    ReadCurveSetting(element, u"RadialMagnitude", s.radialMagnitude);
    ReadKeywordSetting(element, u"OriginFrame", kPointOriginFrames, 4, s.originFrame);
}

} // namespace

void RPfxMovePositionAction::ReadSettings(const XmlNode& element) {
    ReadCurveSetting(element, u"PosX", m_settings.posX);
    ReadCurveSetting(element, u"PosY", m_settings.posY);
    ReadKeywordSetting(element, u"OriginFrame", kOriginFrames, 5, m_settings.originFrame);
    ReadKeywordSetting(element, u"OriginFrameFactors", kOriginFactors, 4, m_settings.originFactors);
}

// Only the self and emitter frames have a reference particle whose scale and rotation can act on
// the offset; the other frames ignore the origin factors.
void RPfxMovePositionAction::Apply(Particle& p, float time, float) {
    float px = m_settings.posX.Evaluate(time);
    float py = m_settings.posY.Evaluate(time);
    const Particle* reference = nullptr;
    if (m_settings.originFrame == kOriginSelf) {
        // As its own reference the particle shifts by the offset at every call instead of being
        // put at a fixed place.
        reference = &p;
    } else if (m_settings.originFrame == kOriginEmitter) {
        if (!p.IsEmitterAlive()) return;
        reference = p.emitter;
    } else {
        // The result can be dropped: FramePoint fails only for the emitter frame, which is handled
        // above.
        FramePoint(*this, OriginFrame(m_settings.originFrame), px, py, p, p.x, p.y);
        return;
    }
    const int32_t factors = m_settings.originFactors;
    // Scale comes before rotation, so it acts along the reference's own axes. An offset of (10, 0)
    // with sx 2 and a rotation of pi/2 becomes (20, 0), then (0, 20).
    if (factors == kPositionScale || factors == kPositionRotationScale) {
        px *= reference->sx;
        py *= reference->sy;
    }
    if (factors == kPositionRotation || factors == kPositionRotationScale) Rotate(reference->rotation, px, py);
    p.x = reference->x + px;
    p.y = reference->y + py;
}

void RPfxRandomMoveAction::ReadSettings(const XmlNode& element) { ReadRandomMove(element, m_settings); }

void RPfxRandomMoveAction::Apply(Particle& p, float time, float) {
    const float w = m_settings.width.Evaluate(time), h = m_settings.height.Evaluate(time);
    // Added to the current position, so repeated calls wander instead of scattering around a fixed
    // spot.
    p.x += GridOffset(w, m_settings.gridX);
    p.y += GridOffset(h, m_settings.gridY);
}

void RPfxRandomMoveTargetAction::ReadSettings(const XmlNode& element) { ReadRandomMove(element, m_settings); }

void RPfxRandomMoveTargetAction::Apply(Particle& p, float time, float) {
    const float w = m_settings.width.Evaluate(time), h = m_settings.height.Evaluate(time);
    // Shifts the target point alone; x and y stay, and the change shows through actions that use
    // the target frame.
    p.tx += GridOffset(w, m_settings.gridX);
    p.ty += GridOffset(h, m_settings.gridY);
}

void RPfxSetVelocityAction::ReadSettings(const XmlNode& element) { ReadDirected(element, m_settings); }

void RPfxSetVelocityAction::Apply(Particle& p, float time, float) { DirectedVector(m_settings, time, p.vx, p.vy); }

void RPfxGravityAction::ReadSettings(const XmlNode& element) { ReadDirected(element, m_settings); }

void RPfxGravityAction::Apply(Particle& p, float time, float) {
    float x, y;
    DirectedVector(m_settings, time, x, y);
    // Added rather than set, so several gravity actions on one particle sum up.
    p.ax += x;
    p.ay += y;
}

void RPfxSetVelocityTowardAction::ReadSettings(const XmlNode& element) {
    ReadPoint(element, m_settings);
    ReadFloatSetting(element, u"AutoDestroyDistance", m_settings.autoDestroyDistance);
}

void RPfxSetVelocityTowardAction::Apply(Particle& p, float time, float step) {
    float x, y;
    const float px = m_settings.posX.Evaluate(time), py = m_settings.posY.Evaluate(time);
    if (!FramePoint(*this, FromPointFrame(m_settings.originFrame), px, py, p, x, y)) return;
    float m = RandomAround(m_settings.magnitude.Evaluate(time), m_settings.magnitudeRand.Evaluate(time));
    const float dx = x - p.x, dy = y - p.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    m *= m_settings.radialMagnitude.Evaluate(dist);
    const float oldVx = p.vx, oldVy = p.vy;
    // At the point itself there is no direction: the velocity stays.
    if (dist > 0.0f) {
        // Dividing by dist leaves only the direction: dx 3, dy 4 and m 10 give a velocity of (6,
        // 8).
        p.vx = m * dx / dist;
        p.vy = m * dy / dist;
    }
    const float limit = m_settings.autoDestroyDistance;
    // Two signs of arrival: the particle is within the limit, or both velocity components changed
    // sign, as when a step carries it past the point and (6, 8) turns into (-6, -8). A limit of 0
    // switches both off.
    if (limit > 0.0f && (dist <= limit || (p.vx * oldVx < 0.0f && p.vy * oldVy < 0.0f))) {
        if (ParticleFamily* family = GetFamily()) family->KillParticle(&p, step);
    }
}

void RPfxPointGravityAction::ReadSettings(const XmlNode& element) { ReadPoint(element, m_settings); }

void RPfxPointGravityAction::Apply(Particle& p, float time, float) {
    float m = RandomAround(m_settings.magnitude.Evaluate(time), m_settings.magnitudeRand.Evaluate(time));
    float x, y;
    const float px = m_settings.posX.Evaluate(time), py = m_settings.posY.Evaluate(time);
    if (!FramePoint(*this, FromPointFrame(m_settings.originFrame), px, py, p, x, y)) return;
    const float dx = x - p.x, dy = y - p.y;
    const float dist = std::sqrt(dx * dx + dy * dy);
    // Written as a negation so that a NaN distance leaves here too; neither it nor a division by
    // zero reaches the acceleration.
    if (!(dist > 0.0f)) return;
    m *= m_settings.radialMagnitude.Evaluate(dist);
    p.ax += m * dx / dist;
    p.ay += m * dy / dist;
}

} // namespace TolvEngine::Effects
