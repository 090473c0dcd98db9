/*
 * Checks keyframe curves on their own and then whole curve effects, stepped by hand with chosen
 * time steps. An effect is built by MakeEffect, adjusted by the test and given to the
 * EffectsManager, which owns it from then on. Update moves the effect and its particles, spawns
 * new ones and, once the effect is over, removes and deletes it. After an Update that returned
 * false, the handle is therefore the one valid way to ask about the effect.
 */
#include "engine/scene/effects/CurveEffect.h"
#include "engine/scene/effects/EffectsManager.h"
#include "engine/scene/effects/KeyframeCurve.h"

#include "engine/core/random/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace TolvEngine;

namespace {

// A single key at time 0 gives the same value at every time, since curves hold their end values on
// both sides.
KeyframeCurve Constant(float v) { return KeyframeCurve{{{0.0f, v}}}; }

// An effect of the duration with one emitter of the rate whose particles
// live the given seconds; its other curves are 0 (or 1 for scale and alpha).
std::unique_ptr<CurveEffect> MakeEffect(float duration, float rate, float lifetime) {
    auto effect = std::make_unique<CurveEffect>();
    effect->duration = duration;
    CurveEmitter& e = effect->emitters.emplace_back();
    e.curves[u"Rate"] = Constant(rate);
    e.lifetime = Constant(lifetime);
    e.scale = Constant(1);
    e.alpha = Constant(1);
    return effect;
}

size_t Alive(const CurveEffect& effect) {
    size_t n = 0;
    // The flag is added as a number, so this counts correctly as long as alive is 0 or 1.
    for (const CurveParticle& p : effect.particles) n += p.alive;
    return n;
}

class CurveEffectTest : public ::testing::Test {
protected:
    CurveEffectTest() {
        // Both random generators get a fixed seed, so that random placement repeats from run to
        // run.
        Random::Seed(7, Random::GetThreadGenerator());
        CrtSrand(7);
    }
    // The manager takes ownership. The returned pointer is valid until the effect ends, while the
    // handle member can still be resolved afterwards and then gives null.
    CurveEffect* Run(std::unique_ptr<CurveEffect> effect) {
        handle = manager.Add(std::move(effect));
        return manager.Resolve(handle);
    }
    EffectsManager manager;
    InstanceHandle handle;
};

} // namespace

TEST(KeyframeCurve, StraightLinesBetweenKeysAndTheLastValueHeld) {
    const KeyframeCurve curve{{{0, 0}, {1, 10}}};
    EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 5.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 10.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(7.0f), 10.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(-1.0f), 0.0f) << "before the first key: its value";
    EXPECT_FLOAT_EQ(Constant(3).Evaluate(-2.0f), 3.0f);
    EXPECT_FLOAT_EQ(KeyframeCurve{}.Evaluate(0.5f), 0.0f) << "no keys";

    NamedCurves named;
    EXPECT_FLOAT_EQ(named.Evaluate(u"Width", 1.0f), 0.0f) << "a missing name is made empty";
    named[u"Width"].keys.push_back({0, 4});
    EXPECT_FLOAT_EQ(named.Evaluate(u"Width", 1.0f), 4.0f);
}

TEST(ColorKeyframeCurve, ChannelsMixOnTheirOwnWithoutAlpha) {
    // The keys have alpha 0xFF but the results have 0. Halfway, red and blue are both 127.5, cut
    // to 0x7F.
    const ColorKeyframeCurve curve{{{0, 0xFFFF0000}, {1, 0xFF0000FF}}};
    EXPECT_EQ(curve.Evaluate(0.5f), 0x007F007Fu);
    EXPECT_EQ(curve.Evaluate(0.0f), 0x00FF0000u);
    EXPECT_EQ(curve.Evaluate(3.0f), 0x000000FFu);
    EXPECT_EQ(curve.Evaluate(-1.0f), 0x00FF0000u);
    EXPECT_EQ(ColorKeyframeCurve{}.Evaluate(0.0f), 0u);
    const ColorKeyframeCurve grey{{{0, 0x00000000}, {1, 0x00FFFFFF}}};
    EXPECT_EQ(grey.Evaluate(0.25f), 0x003F3F3Fu) << "trunc(63.75)";
}

TEST_F(CurveEffectTest, SpawnsAtItsRateUntilTheEndThenRemovesItself) {
    // A rate of 4 means one particle every 0.25 s, and a lifetime of 0.5 s is two steps, so at
    // most two are alive together.
    CurveEffect* effect = Run(MakeEffect(2.0f, 4.0f, 0.5f));
    for (size_t i = 1; i <= 7; ++i) {
        ASSERT_TRUE(effect->Update(0.25f));
        // One born each step at 0.25, 0.5, ... 1.75; each lives two steps.
        EXPECT_EQ(Alive(*effect), std::min<size_t>(i, 2)) << "step " << i;
        EXPECT_LE(effect->particles.size(), 2u) << "dead records are reused";
    }
    // The particle born at 1.75 is still alive at the end time of 2, and the effect has to wait
    // for it.
    EXPECT_TRUE(effect->Update(0.25f)) << "time 2: no new particles, one still alive";
    EXPECT_EQ(Alive(*effect), 1u);
    EXPECT_EQ(manager.GetRunningCount(), 1u);
    EXPECT_FALSE(effect->Update(0.25f)) << "the last died: removed and deleted";
    EXPECT_EQ(manager.GetRunningCount(), 0u);
    EXPECT_EQ(manager.Resolve(handle), nullptr);
}

TEST_F(CurveEffectTest, StoppingEndsSpawningAndBurstComesFirst) {
    // With a lifetime of 0.3 s, particles born in the first update have ages of about 0.1, 0.2 and
    // 0.3 after the next three. They outlive the stop by one update and end in the fourth.
    auto made = MakeEffect(10.0f, 0.0f, 0.3f);
    made->emitters[0].burstCount = 5;
    CurveEffect* effect = Run(std::move(made));
    effect->Update(0.1f);
    EXPECT_EQ(Alive(*effect), 5u) << "the burst; a rate of 0 spawns nothing";
    effect->Update(0.1f);
    EXPECT_EQ(Alive(*effect), 5u) << "the burst is spawned once";
    effect->stopping = 1;
    EXPECT_TRUE(effect->Update(0.1f));
    EXPECT_EQ(Alive(*effect), 5u);
    EXPECT_FALSE(effect->Update(0.1f));
}

TEST_F(CurveEffectTest, HugeRatesAreCappedPerUpdate) {
    CurveEffect* effect = Run(MakeEffect(10.0f, 1e9f, 1.0f));
    effect->Update(1.0f);
    // One second at this rate would ask for a thousand million particles.
    EXPECT_LT(effect->particles.size(), 10000u);
    EXPECT_FLOAT_EQ(effect->emitters[0].lastSpawnTime, 1.0f) << "the backlog is dropped";
}

TEST_F(CurveEffectTest, PausedManagerFreezesEverything) {
    CurveEffect* effect = Run(MakeEffect(2.0f, 4.0f, 1.0f));
    effect->Update(0.25f);
    manager.SetPaused(true);
    const float age = effect->particles[0].age;
    // Twenty steps are 5 s, longer than the duration of 2, so the effect would have ended if time
    // had passed.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(effect->Update(0.25f));
    EXPECT_FLOAT_EQ(effect->time, 0.25f);
    EXPECT_FLOAT_EQ(effect->particles[0].age, age);
    manager.SetPaused(false);
    effect->Update(0.25f);
    EXPECT_FLOAT_EQ(effect->time, 0.5f);
}

TEST_F(CurveEffectTest, EffectAndParticlesMoveByTheirCurves) {
    auto made = MakeEffect(10.0f, 1.0f, 100.0f);
    made->curves[u"VelocityX"] = Constant(20);
    made->curves[u"Gravity"] = Constant(1);
    CurveEmitter& e = made->emitters[0];
    e.velocityX = Constant(10);
    e.alignToVelocity = 1;
    CurveEffect* effect = Run(std::move(made));
    // One second at a rate of 1 spawns exactly one particle. It is placed before the effect moves,
    // so it stays at 0 while the effect goes on to 20.
    ASSERT_TRUE(effect->Update(1.0f));
    ASSERT_EQ(effect->particles.size(), 1u);
    const CurveParticle& p = effect->particles[0];
    EXPECT_FLOAT_EQ(p.x, 0.0f) << "born where the effect stood";
    EXPECT_FLOAT_EQ(p.rotation, 1.570795f) << "to the right";
    EXPECT_FLOAT_EQ(effect->x, 20.0f);
    EXPECT_FLOAT_EQ(effect->gravityVelocity, 1.0f) << "gravity is added unscaled";
    EXPECT_FLOAT_EQ(effect->y, 1.0f);
    // No second particle is due at 1.5 s, so p still refers to the same record. It moves 10 * 0.5
    // = 5.
    effect->Update(0.5f);
    EXPECT_FLOAT_EQ(p.x, 5.0f);
    EXPECT_EQ(p.color, 0u);
    EXPECT_FLOAT_EQ(p.scale, 1.0f);
}

TEST_F(CurveEffectTest, GridPlacesOnItsPointsAndJitterOnlyAdds) {
    auto grid = MakeEffect(10.0f, 0.0f, 100.0f);
    grid->gridMode = 1;
    // Three columns over a width of 10 stand at -5, 0 and 5. With 200 particles, each column is
    // practically certain to be hit.
    grid->gridX = 3;
    grid->curves[u"Width"] = Constant(10);
    grid->emitters[0].burstCount = 200;
    CurveEffect* a = Run(std::move(grid));
    // Even a step of zero seconds spawns the burst.
    a->Update(0.0f);
    std::set<float> xs;
    for (const CurveParticle& p : a->particles) xs.insert(p.x);
    EXPECT_EQ(xs, (std::set<float>{-5.0f, 0.0f, 5.0f}));

    auto loose = MakeEffect(10.0f, 0.0f, 100.0f);
    loose->curves[u"Width"] = Constant(10);
    loose->curves[u"OffsetX"] = Constant(100);
    loose->emitters[0].burstCount = 200;
    CurveEffect* b = Run(std::move(loose));
    b->Update(0.0f);
    // Without the grid, the random part runs from 0 to half the width and is not centred: 100 + 0
    // to 100 + 5.
    for (const CurveParticle& p : b->particles) {
        EXPECT_GE(p.x, 100.0f);
        EXPECT_LE(p.x, 105.0f);
    }
}
