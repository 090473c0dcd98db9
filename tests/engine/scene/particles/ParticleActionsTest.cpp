/*
 * Applies particle actions one at a time to particles in a small effect and checks the exact
 * change each makes. An effect text is built from nested tags, read and cloned by ActionRig; a
 * test then spawns a particle, sets its fields and calls Apply by hand with a chosen time and
 * step. Nothing advances the effect in between, so ages, positions and velocities change only
 * through the test or the action. Emitter tests read their result from the second family, which
 * the action fills.
 */
#include "engine/scene/particles/RPfxActions.h"

#include "ParticleTestSupport.h"
#include "engine/core/random/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

using namespace TolvEngine;
using namespace TolvEngine::Effects;
using particletest::Const;
using particletest::Item;
using particletest::ReadEffect;

namespace {

// One float step below the float nearest to pi. The comparisons built on it allow 1e-5 or more,
// which covers the difference.
constexpr float kPi = 3.1415925f;

// A running effect whose family "F" holds one action from time 5 on (so that
// spawning does not run it), and a family "Child" for emitters to fill.
class ActionRig {
public:
    // The table is seeded with a fixed value for each rig, so tests of random actions draw the
    // same numbers on every run. The tests work on a clone of the effect that was read, so they
    // also cover the copying of actions and their settings.
    explicit ActionRig(const std::string& action) {
        SeedRandomTable(3);
        m_template = ReadEffect("<Template name=\"F\" lifetime=\"100\">" + Item("5", 0, action) +
                                "</Template><Template name=\"Child\" lifetime=\"100\"/>");
        effect = m_template->Clone();
        family = effect->FindFamily(u"F");
        child = effect->FindFamily(u"Child");
        // Any and Action take the first action, so a text that didn't give exactly one is reported
        // here together with that text.
        EXPECT_EQ(family->GetActions().size(), 1u) << action;
    }

    template <class T>
    T& Action() {
        T* a = dynamic_cast<T*>(family->GetActions().at(0));
        EXPECT_NE(a, nullptr);
        return *a;
    }
    RPfxActionBase& Any() { return *family->GetActions().at(0); }
    // Spawns without an emitter. The reference points into the family's storage, and the particle
    // can die under the caller when an action kills it.
    Particle& NewParticle() { return *family->Spawn(nullptr, 0.0f); }
    // Counts the first stage of the child family only, which is where newly emitted particles are
    // found.
    uint32_t Children() const { return child->GetStages()[0]->particles.GetCount(); }

    std::unique_ptr<ParticleEffect> effect;
    ParticleFamily* family = nullptr;
    ParticleFamily* child = nullptr;

private:
    std::unique_ptr<ParticleEffect> m_template;
};

std::string Tag(const std::string& name, const std::string& body) {
    return "<" + name + ">" + body + "</" + name + ">";
}
// Gives the same text as Tag; the separate name marks a plain value, while Curve wraps its number
// as a constant curve.
std::string Setting(const std::string& name, const std::string& text) { return Tag(name, text); }
std::string Curve(const std::string& name, float v) { return Tag(name, Const(v)); }

struct VelocityCase {
    float angle;
    float vx, vy;
};
class SetVelocity : public testing::TestWithParam<VelocityCase> {};

// Angles are degrees and y grows downward, so vx is 10 * sin(angle) and vy is -10 * cos(angle): 90
// gives (10, 0). The step of 0.1 must not scale the result, since the velocity is set and not
// accumulated.
TEST_P(SetVelocity, PointsClockwiseFromUp) {
    ActionRig rig(Tag("SetVelocityAction", Curve("Angle", GetParam().angle) + Curve("Magnitude", 10)));
    Particle& p = rig.NewParticle();
    rig.Any().Apply(p, 0.0f, 0.1f);
    EXPECT_NEAR(p.vx, GetParam().vx, 1e-3f);
    EXPECT_NEAR(p.vy, GetParam().vy, 1e-3f);
}
INSTANTIATE_TEST_SUITE_P(Angles, SetVelocity,
                         testing::Values(VelocityCase{0, 0, -10}, VelocityCase{90, 10, 0}, VelocityCase{180, 0, 10},
                                         VelocityCase{270, -10, 0}));

// Two applications add 4 each to reach 8, whatever the step. The velocity stays 0 because Apply
// only changes the acceleration and doesn't integrate it.
TEST(ParticleActions, GravityAddsToTheAcceleration) {
    ActionRig rig(Tag("GravityAction", Curve("Angle", 180) + Curve("Magnitude", 4)));
    Particle& p = rig.NewParticle();
    rig.Any().Apply(p, 0.0f, 0.1f);
    rig.Any().Apply(p, 0.0f, 0.1f);
    EXPECT_NEAR(p.ay, 8.0f, 1e-3f);
    EXPECT_NEAR(p.vy, 0.0f, 1e-6f);
}

TEST(ParticleActions, RandomMoveOnAGridNeverTakesTheLastPoint) {
    // Three points across a width of 10 lie at -5, 0 and 5, and the last is never drawn. With a
    // single point in y the offset is always half the height up, -2.
    ActionRig rig(Tag("RandomMoveAction", Curve("Width", 10) + Curve("Height", 4) +
                                              Tag("GridPoints", Setting("X", "3") + Setting("Y", "1"))));
    Particle& p = rig.NewParticle();
    std::set<float> xs;
    for (int i = 0; i < 200; ++i) {
        // The action adds its offset to the position, so the particle goes back to the origin
        // before each draw.
        p.x = p.y = 0.0f;
        rig.Any().Apply(p, 0.0f, 0.0f);
        xs.insert(p.x);
        EXPECT_FLOAT_EQ(p.y, -2.0f);
    }
    EXPECT_EQ(xs, (std::set<float>{-5.0f, 0.0f}));
}

TEST(ParticleActions, RandomMoveWithoutGridStaysInItsBox) {
    ActionRig rig(Tag("RandomMoveTargetAction", Curve("Width", 10) + Curve("Height", 10)));
    Particle& p = rig.NewParticle();
    for (int i = 0; i < 100; ++i) {
        p.tx = p.ty = 0.0f;
        rig.Any().Apply(p, 0.0f, 0.0f);
        EXPECT_GE(p.tx, -5.0f);
        EXPECT_LE(p.tx, 5.0f);
    }
    EXPECT_FLOAT_EQ(p.x, 0.0f); // the target moves, not the particle
}

// Zero velocity flips under both whennegative and whenpositive, so each word includes the
// boundary. Case is ignored, and the unknown word sometimes acts like never.
struct InversionCase {
    const char* word;
    float vx;
    bool flipped;
};
class ScaleFromVelocity : public testing::TestWithParam<InversionCase> {};

TEST_P(ScaleFromVelocity, FlipsByTheSignOfTheVelocity) {
    ActionRig rig(Tag("SetScaleFromVelocityAction", Curve("XScaleForSpeed", 2) + Curve("YScaleForSpeed", 3) +
                                                        Setting("XInversion", GetParam().word)));
    Particle& p = rig.NewParticle();
    p.vx = GetParam().vx;
    rig.Any().Apply(p, 0.0f, 0.0f);
    // Only the sign depends on vx; the size is the curve's value, so a velocity of 5 with always
    // gives -2 and not -10. YInversion is not set, so sy stays positive.
    EXPECT_FLOAT_EQ(p.sx, GetParam().flipped ? -2.0f : 2.0f);
    EXPECT_FLOAT_EQ(p.sy, 3.0f);
}
INSTANTIATE_TEST_SUITE_P(Words, ScaleFromVelocity,
                         testing::Values(InversionCase{"never", 0, false}, InversionCase{"WhenNegative", 0, true},
                                         InversionCase{"whennegative", 1, false},
                                         InversionCase{"whenpositive", 0, true},
                                         InversionCase{"whenpositive", -1, false}, InversionCase{"always", 5, true},
                                         InversionCase{"sometimes", -5, false}));

struct RangeCase {
    const char* range; // empty: no Range element
    float expected;
};
class OpacityRange : public testing::TestWithParam<RangeCase> {};

// A range of 255 turns 51 into 0.2. Without a range, or with 0 or a negative one, the curve's
// value is used as it is, which also keeps a zero from being a divisor.
TEST_P(OpacityRange, DividesOnlyByAPositiveRange) {
    std::string body = Curve("Opacity", 51);
    // For the empty case the element is left out altogether, not written empty.
    if (*GetParam().range) body += Setting("Range", GetParam().range);
    ActionRig rig(Tag("SetOpacityAction", body));
    Particle& p = rig.NewParticle();
    rig.Any().Apply(p, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(p.alpha, GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Ranges, OpacityRange,
                         testing::Values(RangeCase{"", 51.0f}, RangeCase{"255", 0.2f}, RangeCase{"0", 51.0f},
                                         RangeCase{"-2", 51.0f}));

TEST(ParticleActions, ColourScaledByRange) {
    ActionRig rig(Tag("SetColorRGBAction",
                      Curve("Red", 255) + Curve("Green", 0) + Curve("Blue", 102) + Setting("Range", "255")));
    Particle& p = rig.NewParticle();
    rig.Any().Apply(p, 0.0f, 0.0f);
    // One range divides all three channels: 255 gives 1, 102 gives 0.4. Alpha isn't part of this
    // action and keeps its starting 1.
    EXPECT_FLOAT_EQ(p.red, 1.0f);
    EXPECT_FLOAT_EQ(p.green, 0.0f);
    EXPECT_FLOAT_EQ(p.blue, 0.4f);
    EXPECT_FLOAT_EQ(p.alpha, 1.0f);
}

TEST(ParticleActions, ImageListFrameStepsThroughTheSequence) {
    // Blanks around the numbers are dropped when the sequence is read.
    ActionRig rig(Tag("SetImageListFrameAction", Setting("FrameSequence", " 3, 1 ,2") + Curve("Rate", 10)));
    EXPECT_EQ(rig.Action<RPfxSetImageListFrameAction>().GetSettings().frameSequence, (std::vector<int32_t>{3, 1, 2}));
    Particle& p = rig.NewParticle();
    std::vector<int32_t> shown;
    // The entry is the whole part of age times rate, wrapped by the length: 0.22 * 10 gives entry
    // 2, which is frame 2, and 0.33 * 10 gives 3, which wraps to entry 0 and frame 3. The ages
    // avoid exact multiples of 0.1, where rounding could choose either side.
    for (float age : {0.0f, 0.05f, 0.11f, 0.15f, 0.22f, 0.33f, 0.34f}) {
        p.age = age;
        rig.Any().Apply(p, age, 0.0f);
        shown.push_back(p.imageIndex);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{3, 3, 1, 1, 2, 3, 3}));
}

TEST(ParticleActions, ImageListFrameWithoutSequenceDoesNothing) {
    ActionRig rig(Tag("SetImageListFrameAction", Curve("Rate", 10)));
    Particle& p = rig.NewParticle();
    p.imageIndex = 4;
    rig.Any().Apply(p, 0.0f, 0.0f);
    EXPECT_EQ(p.imageIndex, 4);
}

// Angles are read in degrees but stored in radians. The starting rotation of 1 tells the two modes
// apart: the absolute one replaces it, the relative one adds a quarter turn to it.
TEST(ParticleActions, RotationAbsoluteRelativeAndAligned) {
    ActionRig absolute(Tag("SetRotationAction", Curve("Angle", 90)));
    Particle& p = absolute.NewParticle();
    p.rotation = 1.0f;
    absolute.Any().Apply(p, 0.0f, 0.0f);
    EXPECT_NEAR(p.rotation, kPi / 2, 1e-5f);

    ActionRig relative(Tag("SetRotationAction", Curve("Angle", 90) + Setting("RelativeRotation", "TRUE")));
    Particle& q = relative.NewParticle();
    q.rotation = 1.0f;
    relative.Any().Apply(q, 0.0f, 0.0f);
    EXPECT_NEAR(q.rotation, 1.0f + kPi / 2, 1e-5f);

    ActionRig align(Tag("AlignRotationToVelocityAction", ""));
    Particle& r = align.NewParticle();
    r.rotation = 0.3f;
    align.Any().Apply(r, 0.0f, 0.0f); // at rest: unchanged
    EXPECT_FLOAT_EQ(r.rotation, 0.3f);
    r.vx = 2.0f;
    align.Any().Apply(r, 0.0f, 0.0f); // moving right: a quarter turn from up
    EXPECT_NEAR(r.rotation, 1.5707963f, 1e-6f);
}

TEST(ParticleActions, SpinScalesByStepAndKeepsItsBasePerRecord) {
    ActionRig rig(Tag("SpinRotationAction", Curve("Spin", 90)));
    Particle& p = rig.NewParticle();
    // 90 degrees per second over half a second is 45 degrees, or pi / 4.
    rig.Any().Apply(p, 0.0f, 0.5f);
    EXPECT_NEAR(p.rotation, kPi / 4, 1e-5f);

    // No Spin curve is given, so the whole turn comes from the random base, which lies within 30
    // degrees either way. It is drawn once for the particle and kept; a fresh draw on the second
    // call would break the doubling checked below.
    ActionRig based(Tag("SpinRotationAction", Setting("SpinInitRand", "30")));
    Particle& q = based.NewParticle();
    based.Any().Apply(q, 0.0f, 1.0f);
    const float first = q.rotation;
    EXPECT_LE(std::fabs(first), kPi / 6 + 1e-5f);
    based.Any().Apply(q, 0.0f, 1.0f);
    EXPECT_NEAR(q.rotation, 2 * first, 1e-5f); // the same base again
}

TEST(ParticleActions, MovePositionByOriginFrame) {
    // Self takes the particle's own position as origin, so the offset accumulates: x goes 1, 4, 7
    // and y goes 0, 4, 8. With target the position is replaced by the target plus the offset, 10 +
    // 3 = 13.
    ActionRig rig(Tag("MovePositionAction", Curve("PosX", 3) + Curve("PosY", 4) + Setting("OriginFrame", "Self")));
    Particle& p = rig.NewParticle();
    p.x = 1.0f;
    rig.Any().Apply(p, 0.0f, 0.0f);
    rig.Any().Apply(p, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(p.x, 7.0f);
    EXPECT_FLOAT_EQ(p.y, 8.0f);

    ActionRig target(Tag("MovePositionAction", Curve("PosX", 3) + Curve("PosY", 4) + Setting("OriginFrame", "target")));
    Particle& t = target.NewParticle();
    t.tx = 10.0f;
    target.Any().Apply(t, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(t.x, 13.0f);

    // An unknown origin word falls back to the screen.
    ActionRig unknown(Tag("MovePositionAction", Curve("PosX", 3) + Setting("OriginFrame", "moon")));
    EXPECT_EQ(unknown.Action<RPfxMovePositionAction>().GetSettings().originFrame, kOriginScreen);
}

TEST(ParticleActions, MovePositionFromTheEmitter) {
    ActionRig rig(Tag("MovePositionAction", Curve("PosX", 2) + Curve("PosY", 0) + Setting("OriginFrame", "emitter") +
                                                Setting("OriginFrameFactors", "PositionRotationScale")));
    Particle& emitter = rig.NewParticle();
    emitter.x = 10.0f;
    emitter.sx = 3.0f;
    // The offset (2, 0) is first scaled by 3 to (6, 0), then turned to (0, 6), then added to the
    // emitter at (10, 0), which gives (10, 6). Only sx is set, since the y offset is 0.
    emitter.rotation = kPi / 2; // clockwise quarter turn: +x becomes +y
    Particle& p = *rig.family->Spawn(&emitter, 0.0f);
    EXPECT_FLOAT_EQ(p.x, 10.0f); // born at the emitter
    rig.Any().Apply(p, 0.0f, 0.0f);
    EXPECT_NEAR(p.x, 10.0f, 1e-4f);
    EXPECT_NEAR(p.y, 6.0f, 1e-4f);
    // Once the emitter has died the action does nothing.
    rig.family->KillParticle(&emitter, 0.0f);
    // A position other than (10, 6) is set, so a run of the action against the dead emitter would
    // show.
    p.x = p.y = 1.0f;
    rig.Any().Apply(p, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
}

TEST(ParticleActions, VelocityTowardAndAutoDestroy) {
    // The point (30, 40) is 50 away in the direction (0.6, 0.8). Magnitude and radial magnitude
    // multiply to 5 * 2 = 10, so the velocity is (6, 8). At that distance the particle is far
    // outside the destroy distance of 5 and lives on.
    ActionRig rig(Tag("SetVelocityTowardAction", Curve("PosX", 30) + Curve("PosY", 40) + Curve("Magnitude", 5) +
                                                     Curve("RadialMagnitude", 2) + Setting("OriginFrame", "EFFECT") +
                                                     Setting("AutoDestroyDistance", "5")));
    Particle& p = rig.NewParticle();
    rig.Any().Apply(p, 0.0f, 0.0f);
    EXPECT_NEAR(p.vx, 6.0f, 1e-4f);
    EXPECT_NEAR(p.vy, 8.0f, 1e-4f);
    EXPECT_EQ(rig.effect->GetLiveCount(), 1u);
    // Overshot in both axes: the new velocity points back.
    p.x = 31.0f;
    p.y = 41.0f;
    // Saved before the call because the particle dies in it. Its record can still be read
    // afterwards, and the changed serial shows that it no longer stands for the same particle.
    const uint32_t serial = p.serial;
    rig.Any().Apply(p, 0.0f, 0.0f);
    EXPECT_NE(p.serial, serial);
    EXPECT_EQ(rig.effect->GetLiveCount(), 0u);
    // Within the distance.
    Particle& q = rig.NewParticle();
    // Only 2 away from the point and with no earlier velocity to compare, so the distance alone
    // ends this particle.
    q.x = 28.0f;
    q.y = 40.0f;
    rig.Any().Apply(q, 0.0f, 0.0f);
    EXPECT_EQ(rig.effect->GetLiveCount(), 0u);
}

TEST(ParticleActions, PointGravityPullsAndNeverKills) {
    // The point lies 10 straight above, so the pull is 3 * 1 upward, an ay of -3. No step enters
    // into it.
    ActionRig rig(Tag("PointGravityAction", Curve("PosX", 0) + Curve("PosY", -10) + Curve("Magnitude", 3) +
                                                Curve("RadialMagnitude", 1)));
    Particle& p = rig.NewParticle();
    rig.Any().Apply(p, 0.0f, 0.0f);
    EXPECT_NEAR(p.ax, 0.0f, 1e-5f);
    EXPECT_NEAR(p.ay, -3.0f, 1e-5f);
    p.y = -10.0f; // on the point: no direction, nothing added
    rig.Any().Apply(p, 0.0f, 0.0f);
    EXPECT_NEAR(p.ay, -3.0f, 1e-5f);
    EXPECT_EQ(rig.effect->GetLiveCount(), 1u);
}

TEST(ParticleActions, StreamEmitsTenPerSecond) {
    // The family is found although the text says child and the family is named Child.
    ActionRig rig(Tag("StreamEmitterAction", Setting("ParticleType", "child") + Curve("Rate", 10)));
    Particle& e = rig.NewParticle();
    rig.Any().Apply(e, 0.0f, 0.25f);
    EXPECT_EQ(rig.Children(), 1u); // the first leaves at once
    // Each quarter second is worth 2.5 particles, so a single step gives 2 or 3. With the first
    // one, four steps make about 11; the lower bound of 10 leaves room for a particle due right at
    // the end.
    for (int step = 1; step <= 4; ++step) {
        const uint32_t before = rig.Children();
        e.age = 0.25f * float(step);
        rig.Any().Apply(e, e.age, 0.25f);
        EXPECT_GE(rig.Children() - before, 2u);
        EXPECT_LE(rig.Children() - before, 3u);
    }
    EXPECT_GE(rig.Children(), 10u);
    EXPECT_LE(rig.Children(), 11u);
    const Particle* child = rig.child->GetStages()[0]->particles.GetFirst();
    EXPECT_EQ(child->emitter, &e);
}

// The first particle leaves before the rate matters. After that a rate of 0 or below must give no
// next time, neither dividing by zero nor stepping backward without end.
TEST(ParticleActions, StreamWithoutPositiveRateStopsScheduling) {
    for (float rate : {0.0f, -5.0f}) {
        ActionRig rig(Tag("StreamEmitterAction", Setting("ParticleType", "Child") + Curve("Rate", rate)));
        Particle& e = rig.NewParticle();
        for (float age : {0.0f, 1.0f, 2.0f}) {
            e.age = age;
            rig.Any().Apply(e, age, 1.0f);
        }
        EXPECT_EQ(rig.Children(), 1u) << rate;
    }
}

TEST(ParticleActions, StreamEmissionPerApplicationIsCapped) {
    ActionRig rig(Tag("StreamEmitterAction", Setting("ParticleType", "Child") +
                                                 Tag("Rate", "1;linear;0;1;0,1;0,1e9;0,1e9,0")));
    Particle& e = rig.NewParticle();
    rig.Any().Apply(e, 0.0f, 1.0f);
    EXPECT_EQ(rig.Children(), 1u);
    // The schedule follows the emitter's age, not the time handed to Apply, which stays 0 here.
    // The second call therefore covers a whole second at a huge rate, and the cap bounds how many
    // particles it spawns.
    e.age = 1.0f;
    rig.Any().Apply(e, 0.0f, 1.0f);
    EXPECT_EQ(rig.Children(), 1u + uint32_t(kMaxSpawnsPerApplication));
}

TEST(ParticleActions, ExplosionBurstsAtItsInterval) {
    // Equal bounds fix the burst at 3, and 0x3 is accepted as hexadecimal. Bursts fall due at ages
    // 0 and 1, so the calls at 0.5 and 1.5 add nothing and the totals run 3, 3, 6, 6.
    ActionRig rig(Tag("ExplosionEmitterAction", Setting("ParticleType", "Child") + Curve("Interval", 1) +
                                                    Setting("MinParticles", "3") + Setting("MaxParticles", "0x3")));
    Particle& e = rig.NewParticle();
    std::vector<uint32_t> counts;
    for (float age : {0.0f, 0.5f, 1.0f, 1.5f}) {
        e.age = age;
        rig.Any().Apply(e, age, 0.5f);
        counts.push_back(rig.Children());
    }
    EXPECT_EQ(counts, (std::vector<uint32_t>{3, 3, 6, 6}));
}

TEST(ParticleActions, ExplosionCountsFromMinToMax) {
    ActionRig rig(Tag("ExplosionEmitterAction", Setting("ParticleType", "Child") + Curve("Interval", 1) +
                                                    Setting("MinParticles", "5") + Setting("MaxParticles", "10")));
    Particle& e = rig.NewParticle();
    for (int burst = 0; burst < 50; ++burst) {
        const uint32_t before = rig.Children();
        // Whole ages with an interval of 1 make one burst due per call, so the difference in the
        // count is the size of a single burst. Both bounds are allowed values.
        e.age = float(burst);
        rig.Any().Apply(e, 0.0f, 1.0f);
        const uint32_t n = rig.Children() - before;
        EXPECT_GE(n, 5u);
        EXPECT_LE(n, 10u);
    }
}

TEST(ParticleActions, EmitterOfUnknownFamilyDoesNothing) {
    ActionRig rig(Tag("StreamEmitterAction", Setting("ParticleType", "Nobody") + Curve("Rate", 10)));
    Particle& e = rig.NewParticle();
    rig.Any().Apply(e, 0.0f, 1.0f);
    // The one live particle is the emitter itself.
    EXPECT_EQ(rig.effect->GetLiveCount(), 1u);
}

TEST(ParticleActions, ReadingKeywordsAndDefaults) {
    ActionRig rig(Tag("SetVelocityTowardAction", Setting("TimeSource", "EMITTER") + Setting("OriginFrame", "Target")));
    const auto& s = rig.Action<RPfxSetVelocityTowardAction>().GetSettings();
    EXPECT_EQ(rig.Any().GetTimeSource(), kTimeEmitter);
    EXPECT_EQ(s.originFrame, kPointTarget);
    EXPECT_FLOAT_EQ(s.autoDestroyDistance, 0.0f);
    EXPECT_TRUE(s.magnitude.IsEmpty()); // an empty setting leaves the curve fresh

    // An unknown time source falls back to the particle's own time. The multiplier isn't in the
    // text, so the check is on its default.
    ActionRig stream(Tag("StreamEmitterAction", Setting("TimeSource", "others")));
    EXPECT_EQ(stream.Any().GetTimeSource(), kTimeSelf);
    EXPECT_FLOAT_EQ(stream.Action<RPfxStreamEmitterAction>().GetSettings().softwareRateMultiplier, 1.0f);
}

} // namespace
