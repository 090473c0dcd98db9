/*
 * Checks how a movie creates, names, hides and removes particle effects, without the real effect
 * instance. The fixture adds a "spark" effect and registers TestEffect as the class to create for
 * effects, so CreateParticleEffect makes one and hands it the running effect, which it merely
 * keeps.
 */
#include "tests/engine/scene/effects/EffectTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"

namespace scenetest {

// Stands in for the effect kind: keeps the running effect it is given.
class TestEffect : public TestBox {
    TOLV_DECLARE_RCLASS(TestEffect)

public:
    void Init(const WString& name) override {
        TestBox::Init(name);
        // Set after the base class has run its Init, so this type is the one that stays.
        m_type = kInstanceEffect;
    }
    // Takes ownership; the running effect lives as long as this instance or until another replaces
    // it.
    void TakeRunningEffect(std::unique_ptr<ParticleEffect> effect) override { running = std::move(effect); }
    std::unique_ptr<ParticleEffect> running;
};

TOLV_IMPLEMENT_RINSTANCECLASS(TestEffect, "TestEffect", TestBox, &CreateNew<TestEffect>, u"Effect", nullptr)

} // namespace scenetest

using namespace scenetest;

namespace {

class InstanceEffectTest : public efftest::EffectSceneTest {
protected:
    InstanceEffectTest() {
        Add(u"spark", "");
        registry->SetEffectInstanceClass(RInstanceClass::Cast(TestEffect::GetStaticClass()));
    }
};

} // namespace

TEST_F(InstanceEffectTest, EffectsAreNamedByARunningNumberAndGetTheirRunningEffect) {
    const InstanceHandle first = root->CreateParticleEffect(u"spark", WString(), 5, 6);
    const InstanceHandle second = root->CreateParticleEffect(u"spark", WString(), 0, 0);
    auto* a = first.GetMovie<TestEffect>();
    auto* b = second.GetMovie<TestEffect>();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(a->GetName().substr(0, 5), u"spark");
    // The number is read from the first name because its start is not fixed; only the step of one
    // is checked.
    const int n = std::stoi(WideToUtf8(a->GetName().substr(5)));
    EXPECT_EQ(b->GetName(), u"spark" + Utf8ToWide(std::to_string(n + 1))) << "consecutive numbers";
    EXPECT_NE(a->running, nullptr);
    EXPECT_EQ(a->GetLocalX(), 5);
    EXPECT_EQ(a->GetLocalY(), 6);

    EXPECT_EQ(root->CreateParticleEffect(u"spark", u"named", 0, 0).GetMovie<Instance_Base>()->GetName(), u"named");
    EXPECT_FALSE(root->CreateParticleEffect(u"missing", u"x", 0, 0).IsValid());
    // A failed creation leaves no child behind.
    EXPECT_FALSE(root->HasChild(u"x"));

    // Effects do not count in bounds; both names of the script method remove them.
    float l, t, r, bottom;
    root->GetBounds(l, t, r, bottom, false);
    EXPECT_EQ(r - l, 0);
    // Matches the start of the instance's name, not the effect it runs: "named" also runs spark
    // but stays visible.
    root->HideEffects(u"spark");
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(root->GetChildByName(u"named").GetMovie<Instance_Base>()->IsVisible());
    // Removes the children that a and b point to, so neither may be used from here on.
    Run("root:DeleteAllParticleEmitters()");
    EXPECT_TRUE(root->Children().empty());
    root->CreateParticleEffect(u"spark", u"again", 0, 0);
    Run("root:DeleteAllParticles()");
    EXPECT_TRUE(root->Children().empty());
}
