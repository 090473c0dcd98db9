/*
 * Runs cloned effects through fixed time steps and checks ages, positions, scales and live counts
 * after each one. Cloning already creates the root particles of the autoemit families; each Update
 * then ages the particles, runs their actions, moves them between stage lists and tells whether
 * the effect is still alive. Families are updated in document order, so particles emitted into a
 * later family are updated in the same step. The last tests let emitters feed themselves and check
 * the limit on live particles and what is logged.
 */
#include "ParticleTestSupport.h"

#include "engine/core/random/Random.h"
#include "engine/scene/particles/RPfxActions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

using namespace TolvEngine;
using particletest::Const;
using particletest::Item;
using particletest::ReadEffect;

namespace {

std::string Tag(const std::string& name, const std::string& body) { return "<" + name + ">" + body + "</" + name + ">"; }
std::string Scale(float v) { return Tag("SetScaleAction", Tag("Scale", Const(v))); }

// The ages of a family's particles, stage by stage in list order.
std::vector<float> Ages(const ParticleFamily& family) {
    // The results are compared exactly, so tests using this take steps such as 0.5 that add up
    // without rounding.
    std::vector<float> ages;
    for (const ParticleStage* stage : family.GetStages())
        for (const Particle* p = stage->particles.GetFirst(); p; p = p->next) ages.push_back(p->age);
    return ages;
}

// A running copy kept together with its template.
struct Running {
    explicit Running(const std::string& templates) : source(ReadEffect(templates)), effect(source->Clone()) {}
    // The name must belong to one of the templates, as FindFamily gives null for an unknown one.
    ParticleFamily& Family(const char16_t* name) { return *effect->FindFamily(name); }
    // Must stay declared before the effect: members are initialised in this order, so the template
    // exists when the constructor clones it, and it is destroyed after the copy.
    std::unique_ptr<ParticleEffect> source;
    std::unique_ptr<ParticleEffect> effect;
};

} // namespace

TEST(ParticleUpdate, StreamEmissionCountsAndAgesOverFixedSteps) {
    // Rate 4 and steps of 0.5 s keep every due time exact.
    Running run("<Template name=\"Root\" lifetime=\"10\" autoemit=\"true\">" +
                Item("0", 0, Tag("StreamEmitterAction", Tag("ParticleType", "Spark") + Tag("Rate", Const(4)))) +
                "</Template><Template name=\"Spark\" lifetime=\"1\"/>");
    ParticleFamily& sparks = run.Family(u"Spark");
    // The root is born before the later families are copied: its emitter
    // finds no "Spark" then and starts at its first update.
    EXPECT_TRUE(Ages(sparks).empty());
    // The emitter's first spark falls due at this update, when the root's age is 0.5. From then on
    // rate 4 means one every 0.25 s, which is two a step.
    ASSERT_TRUE(run.effect->Update(0.5f));
    EXPECT_EQ(Ages(sparks), (std::vector<float>{0.5f})) << "born and updated in the same step";
    ASSERT_TRUE(run.effect->Update(0.5f));
    // Due at 0.75 and 1.0; the first reached its lifetime.
    EXPECT_EQ(Ages(sparks), (std::vector<float>{0.5f, 0.5f}));
    // The root and two sparks. The first spark reached age 1.0, equal to its lifetime, and that
    // already counts as dead.
    EXPECT_EQ(run.effect->GetLiveCount(), 3u);
    for (int i = 0; i < 4; ++i) run.effect->Update(0.5f);
    EXPECT_EQ(Ages(sparks), (std::vector<float>{0.5f, 0.5f})) << "steady: two a step, each gone at its second";
    EXPECT_EQ(run.effect->GetLiveCount(), 3u);
    // Six steps of 0.5 in all.
    EXPECT_FLOAT_EQ(run.Family(u"Root").GetRootParticle().particle->age, 3.0f);
}

// Ages run 0.4, 0.8, 1.2 against a stage border at 0.5 and a lifetime of 1, so each step shows one
// thing: staying, moving on, dying.
TEST(ParticleUpdate, ParticleCrossesStagesAndDiesInTheThirdStep) {
    Running run("<Template name=\"F\" lifetime=\"1\" autoemit=\"true\">" + Item("0", 0, Scale(2)) +
                Item("0.5", 0, Scale(3)) + "</Template>");
    ParticleFamily& f = run.Family(u"F");
    const Particle* p = f.GetRootParticle().particle;
    ASSERT_TRUE(run.effect->Update(0.4f));
    EXPECT_EQ(f.GetStages()[0]->particles.GetFirst(), p);
    EXPECT_FLOAT_EQ(p->sx, 2.0f);
    ASSERT_TRUE(run.effect->Update(0.4f));
    EXPECT_EQ(f.GetStages()[1]->particles.GetFirst(), p) << "moved on at age 0.8";
    // The particle enters stage 1 during the step in which stage 0 has already aged it. If stage 1
    // aged it again it would be 1.2 and dead.
    EXPECT_FLOAT_EQ(p->age, 0.8f) << "aged once, not twice";
    EXPECT_FLOAT_EQ(p->sx, 3.0f);
    EXPECT_FALSE(run.effect->Update(0.4f)) << "age 1.2";
    EXPECT_FALSE(f.GetRootParticle().IsAlive());
}

// The step of 1.0 is twice as long as the first stage. The particle must still end up in the
// second stage within that one update, with the age of a single step and the second stage's scale.
TEST(ParticleUpdate, OneLongStepRunsThroughAShortStage) {
    Running run("<Template name=\"F\" lifetime=\"5\" autoemit=\"true\">" + Item("0", 0, Scale(2)) +
                Item("0.5", 0, Scale(3)) + "</Template>");
    ParticleFamily& f = run.Family(u"F");
    Particle* p = f.GetRootParticle().particle;
    ASSERT_TRUE(run.effect->Update(1.0f));
    EXPECT_EQ(f.GetStages()[1]->particles.GetFirst(), p);
    EXPECT_FLOAT_EQ(p->age, 1.0f);
    EXPECT_FLOAT_EQ(p->sx, 3.0f);
}

TEST(ParticleUpdate, AccelerationIsClearedEachStepAndIntegratedBeforeTheMove) {
    // Angle 90 points along positive x and 180 along positive y, which is down. The creation item
    // therefore gives velocity (10, 0) once at birth, while gravity is applied again in each step.
    Running run("<Template name=\"F\" lifetime=\"5\" autoemit=\"true\">" +
                Item("creation", 0,
                     Tag("SetVelocityAction", Tag("Angle", Const(90)) + Tag("Magnitude", Const(10)))) +
                Item("0", 0, Tag("GravityAction", Tag("Angle", Const(180)) + Tag("Magnitude", Const(4)))) +
                "</Template>");
    const Particle* p = run.Family(u"F").GetRootParticle().particle;
    run.effect->Update(0.5f);
    EXPECT_FLOAT_EQ(p->vx, 10.0f);
    // The engine's pi is a little short: downward gravity is 4 within 1e-5.
    EXPECT_NEAR(p->vy, 2.0f, 1e-5f);
    EXPECT_NEAR(p->x, 5.0f, 1e-5f);
    // The new velocity 2 times 0.5 gives 1; moving with the velocity from before the step would
    // leave y at 0.
    EXPECT_NEAR(p->y, 1.0f, 1e-5f) << "the position moves with the velocity just updated";
    run.effect->Update(0.5f);
    EXPECT_NEAR(p->ay, 4.0f, 1e-5f) << "not 8: the acceleration starts from 0 each step";
    EXPECT_NEAR(p->vy, 4.0f, 1e-5f);
    // The velocity is now 2 + 4 * 0.5 = 4, so y is 1 + 4 * 0.5 = 3.
    EXPECT_NEAR(p->y, 3.0f, 1e-5f);
}

TEST(ParticleUpdate, ActionsAfterAKillAreSkipped) {
    // The second action would move the particle after the first one killed it.
    // From 0.05 on, so that they do not already run at birth.
    Running run("<Template name=\"F\" lifetime=\"5\" autoemit=\"true\">" +
                Item("0.05", 0,
                     Tag("SetVelocityTowardAction", Tag("PosX", Const(0)) + Tag("PosY", Const(0)) +
                                                        Tag("Magnitude", Const(1)) +
                                                        Tag("RadialMagnitude", Const(1)) +
                                                        Tag("AutoDestroyDistance", "5"))) +
                Item("0.05", 1, Scale(7)) + "</Template><Template name=\"G\" lifetime=\"5\" autoemit=\"true\"/>");
    // Copied, not referenced, so that the serial of the first root is kept. The particle is born
    // at (0, 0), which is also the target point, so it lies within the destroy distance of 5 at
    // its first update.
    const ParticleRef root = run.Family(u"F").GetRootParticle();
    EXPECT_TRUE(run.effect->Update(0.1f)) << "G's root lives on";
    EXPECT_FALSE(root.IsAlive());
    // The dead particle's record can still be read because the effect keeps it. 1 is the scale of
    // a fresh record; had the action on layer 1 run, it would be 7.
    EXPECT_FLOAT_EQ(root.particle->sx, 1.0f) << "the record went back untouched by the later action";
}

TEST(ParticleUpdate, EffectLivesAsLongAsItsRootParticles) {
    // Ages 0.5, 1.0 and 1.5 count as three live updates; the fourth reaches 2, equal to the
    // lifetime, and returns false.
    Running lone("<Template lifetime=\"2\" autoemit=\"true\"/>");
    int updates = 0;
    while (lone.effect->Update(0.5f)) ++updates;
    EXPECT_EQ(updates, 3) << "dies at the fourth step, at age 2";

    Running none("<Template lifetime=\"2\"/>");
    EXPECT_FALSE(none.effect->Update(0.5f)) << "no autoemit family: dead at once";
}

TEST(ParticleUpdate, DestructionActionsSeeTheDyingParticle) {
    // Equal minimum and maximum fix the burst at three, whatever the random draw.
    Running run("<Template name=\"F\" lifetime=\"1\" autoemit=\"true\">" +
                Item("destruction", 0,
                     Tag("ExplosionEmitterAction", Tag("ParticleType", "Ash") + Tag("Interval", Const(1)) +
                                                       Tag("MinParticles", "3") + Tag("MaxParticles", "3"))) +
                "</Template><Template name=\"Ash\" lifetime=\"1.5\"/>");
    EXPECT_TRUE(run.effect->Update(1.0f));
    EXPECT_EQ(run.effect->GetLiveCount(), 3u) << "three ashes outlive their emitter";
    // Born in the step and updated in it, since their family comes later.
    EXPECT_EQ(Ages(run.Family(u"Ash")), (std::vector<float>{1.0f, 1.0f, 1.0f}));
    // The ashes would be 2.0 old, past their 1.5. The effect ends here and not with its root,
    // because other live particles keep it going as well.
    EXPECT_FALSE(run.effect->Update(1.0f));
}

TEST(ParticleUpdate, OffspringOfADeadEmitterGetTimeZero) {
    // The child's scale is its emitter's age while the emitter lives.
    const std::string identity = "1;linear;0;2;0,10;0,10;0,0,0;10,10,0";
    // Rate 0.1 means ten seconds between births, so the whole test sees a single child. The curve
    // returns its input unchanged, which makes the child's scale a direct reading of the time it
    // was given.
    Running run("<Template name=\"Root\" lifetime=\"1\" autoemit=\"true\">" +
                Item("0", 0, Tag("StreamEmitterAction", Tag("ParticleType", "Child") + Tag("Rate", Const(0.1f)))) +
                "</Template><Template name=\"Child\" lifetime=\"5\">" +
                Item("0", 0, Tag("SetScaleAction", Tag("TimeSource", "Emitter") + Tag("Scale", identity))) +
                "</Template>");
    ParticleFamily& child = run.Family(u"Child");
    // The root's family is updated first, so the child already sees the emitter's new age in each
    // step, even in the one it is born in.
    for (float age : {0.25f, 0.5f, 0.75f}) {
        run.effect->Update(0.25f);
        ASSERT_EQ(child.GetStages()[0]->particles.GetCount(), 1u);
        EXPECT_FLOAT_EQ(child.GetStages()[0]->particles.GetFirst()->sx, age);
    }
    EXPECT_TRUE(run.effect->Update(0.25f)) << "the emitter died at 1; its child lives on";
    // With its emitter dead the child's input is 0, not the emitter's last age, and the curve
    // passes that 0 on.
    EXPECT_FLOAT_EQ(child.GetStages()[0]->particles.GetFirst()->sx, 0.0f);
}

namespace {

// The offenders are the families that must be named in the log, each of them once.
struct RunawayCase {
    const char* name;
    std::string templates;
    std::vector<const char16_t*> offenders;
};

// Named by its case in test listings.
void PrintTo(const RunawayCase& c, std::ostream* os) { *os << c.name; }

// Passing the count as both minimum and maximum makes the burst size fixed.
std::string Burst(const char* family, const char* count) {
    return Tag("ExplosionEmitterAction", Tag("ParticleType", family) + Tag("Interval", Const(1)) +
                                             Tag("MinParticles", count) + Tag("MaxParticles", count));
}

class RunawaySpawning : public ::testing::TestWithParam<RunawayCase> {};

} // namespace

TEST_P(RunawaySpawning, IsBoundedAndLoggedOncePerFamily) {
    const RunawayCase& c = GetParam();
    // Capturing has to start before the effect is built: cloning gives birth to the root, and
    // creation actions can already reach the limit there.
    testing::internal::CaptureStderr();
    {
        Running run(c.templates);
        // Several steps, so that a family that keeps running into the limit would show up with
        // more than one message.
        for (int i = 0; i < 5; ++i) run.effect->Update(0.25f);
        EXPECT_LE(run.effect->GetLiveCount(), ParticleEffect::kMaxLiveParticles);
        EXPECT_GT(run.effect->GetLiveCount(), 0u);
    }
    const std::string err = testing::internal::GetCapturedStderr();
    // Counts lines, so each message must be a single line and nothing else may write to stderr
    // while this runs.
    EXPECT_EQ(size_t(std::count(err.begin(), err.end(), '\n')), c.offenders.size()) << err;
    for (const char16_t* family : c.offenders)
        EXPECT_NE(err.find("\"" + WideToUtf8(family) + "\""), std::string::npos) << err;
}

// The first case has only a creation action, so its chain starts at the root's birth, and each new
// A asks for three more. In the last, rate 4000 makes 1000 births fall due per A in a step of
// 0.25, and each newborn is an emitter too.
INSTANTIATE_TEST_SUITE_P(
    Families, RunawaySpawning,
    ::testing::Values(
        RunawayCase{"EmitsItselfAtBirth",
                    "<Template name=\"A\" lifetime=\"10\" autoemit=\"true\">" + Item("creation", 0, Burst("A", "3")) +
                        "</Template>",
                    {u"A"}},
        // The root finds B only once every family is copied: it starts the
        // chain from its stage, B's birth makes As and theirs make Bs; every
        // A does so each second, until the effect is full.
        RunawayCase{"TwoEmitEachOtherAtBirth",
                    "<Template name=\"A\" lifetime=\"10\" autoemit=\"true\">" + Item("creation", 0, Burst("B", "2")) +
                        Item("0", 0, Tag("StreamEmitterAction", Tag("ParticleType", "B") + Tag("Rate", Const(1)))) +
                        "</Template><Template name=\"B\" lifetime=\"10\">" + Item("creation", 0, Burst("A", "2")) +
                        "</Template>",
                    {u"B", u"A"}},
        RunawayCase{"EmitsItselfWhileItLives",
                    "<Template name=\"A\" lifetime=\"100\" autoemit=\"true\">" +
                        Item("0", 0, Tag("StreamEmitterAction", Tag("ParticleType", "A") + Tag("Rate", Const(4000)))) +
                        "</Template>",
                    {u"A"}}),
    [](const ::testing::TestParamInfo<RunawayCase>& info) { return info.param.name; });
