/*
 * Follows an effect instance through creation, updates, death, pausing, script calls, copying and
 * a delayed start. Effects are made by name from in-memory files and are driven by root->Update,
 * which ages the particles. Once no particle is left, the death handler is told while the effect
 * is still a child of its parent, and then the effect is removed. The delay tests also drive a
 * manual clock and the frame timers, which have to advance before the scene does.
 */
#include "tests/engine/scene/effects/EffectTestSupport.h"

#include "engine/core/FrameTimer.h"
#include "engine/core/time/FrameTimers.h"
#include "engine/scene/effects/EffectDeathEventHandler.h"
#include "platform/Clock.h"

#include <functional>

using namespace scenetest;
using efftest::EffectSceneTest;

namespace {

// A colour action with a 0..255 output range, so that any colour can be set on it.
const char* const kColorItem =
    "<BehaviorItem event=\"0\" label=\"color\"><Action><SetColorRGBAction>"
    "<Red>1;linear;0;1;0,1;0,255;0,255,0</Red><Green>1;linear;0;1;0,1;0,255;0,255,0</Green>"
    "<Blue>1;linear;0;1;0,1;0,255;0,255,0</Blue><Range>255</Range></SetColorRGBAction></Action></BehaviorItem>";

class EffectInstanceTest : public EffectSceneTest {
protected:
    EffectInstanceTest() {
        // "short" dies after one second and "empty" emits nothing by itself. In "mover", F has a
        // colour action, G has none and Other does not emit automatically, so a new "mover" starts
        // with two root particles.
        Add(u"short", "<Template name=\"F\" lifetime=\"1\" autoemit=\"true\"/>");
        Add(u"empty", "<Template name=\"F\"/>");
        Add(u"mover", std::string("<Template name=\"F\" lifetime=\"100\" autoemit=\"true\">") + kColorItem +
                          "</Template><Template name=\"Other\" lifetime=\"100\"/>"
                          "<Template name=\"G\" lifetime=\"100\" autoemit=\"true\"/>");
    }
};

class Deaths : public EffectDeathEventHandler {
public:
    void OnEffectDeath(Instance_Effect* effect) override {
        // Recorded before the callback, which may delete the effect. The stored pointers are for
        // comparing and counting, not for use.
        told.push_back(effect);
        if (then) then(effect);
    }
    std::vector<Instance_Effect*> told;
    std::function<void(Instance_Effect*)> then;
};

} // namespace

TEST_F(EffectInstanceTest, MadeAsTheEffectKindWithItsOwnHandleAsOwner) {
    Instance_Effect* e = Create(u"mover", u"e", 10, 20);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetType(), kInstanceEffect);
    EXPECT_EQ(e->GetRuntime()->GetOwner(), e->GetHandle().AsEffect());
    float x = 0, y = 0;
    e->GetRuntime()->GetInstancePosition(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_FALSE(e->IsCullable());
    Point2 c[4];
    e->ComputeLocalBounds(c);
    // The bounds are a million units to each side, so that an effect, whose particles can fly
    // anywhere, is not judged by a small box.
    EXPECT_EQ(c[0].x, 1000000.0f);
    EXPECT_EQ(c[3].y, -1000000.0f);
    EXPECT_EQ(Eval("root:GetChildByName('e'):GetType()"), "3");
    // Compares the metatable itself: the script must see the effect's own class, not just some
    // instance.
    EXPECT_EQ(Eval("getmetatable(root:GetChildByName('e')) == debug.getregistry().Instance_Effect"), "true");
}

TEST_F(EffectInstanceTest, DeathHandlerIsToldExactlyOnceAndTheEffectGoes) {
    Deaths deaths;
    Instance_Effect* e = Create(u"short");
    e->SetDeathHandler(&deaths);
    root->Update(0.5f);
    EXPECT_TRUE(deaths.told.empty());
    // Set after the first half second, so these checks run at the death itself: 0.5 + 0.5 reaches
    // the lifetime of 1.
    deaths.then = [&](Instance_Effect* dying) {
        EXPECT_EQ(dying->GetLiveParticleCount(), 0u);
        EXPECT_TRUE(root->HasChild(u"e")) << "told before it is removed";
    };
    root->Update(0.5f);
    EXPECT_EQ(deaths.told, (std::vector<Instance_Effect*>{e}));
    EXPECT_FALSE(root->HasChild(u"e"));
    for (int i = 0; i < 3; ++i) root->Update(0.5f);
    EXPECT_EQ(deaths.told.size(), 1u);
}

TEST_F(EffectInstanceTest, EffectWithoutAutoEmitDiesAtItsFirstUpdate) {
    Deaths deaths;
    Create(u"empty")->SetDeathHandler(&deaths);
    Create(u"empty", u"unheard"); // no handler: simply removed
    // A step of zero is enough: with no live particle there is nothing to wait for.
    root->Update(0.0f);
    EXPECT_EQ(deaths.told.size(), 1u);
    EXPECT_TRUE(root->Children().empty());
}

TEST_F(EffectInstanceTest, HandlerMayDeleteTheEffect) {
    Deaths deaths;
    Create(u"empty")->SetDeathHandler(&deaths);
    Instance_Effect* other = Create(u"short", u"other");
    other->SetDeathHandler(&deaths);
    // The second handler call deletes it while its parent walks the children.
    deaths.then = [&](Instance_Effect* dying) {
        // The first effect to die deletes itself and its sibling. After 0.25 s the sibling is
        // still far from its own end, so one death is the right count, and both deletions are
        // finished when the update returns.
        dying->Delete(false);
        if (dying != other) other->Delete(false);
    };
    root->Update(0.25f);
    EXPECT_EQ(deaths.told.size(), 1u) << "a sibling deleted by the handler is not told";
    EXPECT_TRUE(root->Children().empty());
    EXPECT_EQ(root->PendingDeletionCount(), 0u);
}

TEST_F(EffectInstanceTest, PausedEffectKeepsItsParticlesStill) {
    Deaths deaths;
    // The effect sits one level down, so the pause has to travel through the holder to reach it.
    Instance_Movie* holder = AddMovie(*root, u"holder");
    Instance_Effect* e = holder->CreateParticleEffect(u"short", u"e", 0, 0).GetMovie<Instance_Effect>();
    e->SetDeathHandler(&deaths);
    root->Update(0.5f);
    root->SetEffectsPausedRecursive(true);
    EXPECT_TRUE(e->IsPaused());
    // Five seconds pass, five times the lifetime, and the effect must survive them.
    for (int i = 0; i < 10; ++i) root->Update(0.5f);
    EXPECT_FLOAT_EQ(Root(*e).age, 0.5f);
    EXPECT_TRUE(holder->HasChild(u"e"));
    root->SetEffectsPausedRecursive(false);
    root->Update(0.25f);
    EXPECT_FLOAT_EQ(Root(*e).age, 0.75f) << "resumed where it stopped";
    root->Update(0.25f);
    EXPECT_EQ(deaths.told.size(), 1u);
}

TEST_F(EffectInstanceTest, ScriptMethodsSelectMoveAndTint) {
    Instance_Effect* e = Create(u"mover", u"e", 10, 20);
    Run("e = root:GetChildByName('e')");
    EXPECT_EQ(Eval("e:GetLiveParticleCount()"), "2");
    EXPECT_EQ(Eval("e:SelectRootParticle()"), "true");
    Run("e:SetSelectedParticlePosition(15, 25)");
    EXPECT_EQ(Root(*e).x, 0.0f) << "the space flag is required";
    // With true, the position is in the space of the instance's parent: 15 - 10 = 5 and 25 - 20 =
    // 5. With false it is stored as given. Without the flag the call does nothing.
    Run("e:SetSelectedParticlePosition(15, 25, true)");
    EXPECT_EQ(Root(*e).x, 5.0f) << "the instance's position is taken off";
    EXPECT_EQ(Root(*e).y, 5.0f);
    Run("e:SetSelectedParticlePosition(15, 25, false) e:SetSelectedParticleVelocity(3, 4)");
    EXPECT_EQ(Root(*e).x, 15.0f);
    EXPECT_EQ(Root(*e).vy, 4.0f);
    EXPECT_EQ(Eval("e:SelectAutoEmitParticle('other')"), "false") << "a family without autoemit";
    // The failed selection also cleared the earlier one, so this call has no particle to act on
    // and the 3 from before remains.
    Run("e:SetSelectedParticleVelocity(7, 7)");
    EXPECT_EQ(Root(*e).vx, 3.0f) << "a failed selection selects nothing";
    EXPECT_EQ(Eval("e:SelectAutoEmitParticle('g')"), "true");

    Run("e:SetTargetPosition(1, 2) e:SetTargetX(5)");
    EXPECT_EQ(Eval("e:GetTargetX() .. ',' .. e:GetTargetY()"), "5,2");
    // An argument that is not a number leaves the old target in place.
    Run("e:SetTargetY('x')");
    EXPECT_EQ(Eval("e:GetTargetY()"), "2");

    // The last call has no colour and changes nothing. The colours show up after the next update,
    // when the action runs: 0x80 gives 128 / 255 for green.
    Run("e:SetParticleColor('F', 0xFF8000) e:SetParticleColor('G', 0x0000FF) e:SetParticleColor('F')");
    root->Update(0.1f);
    const Particle& tinted = Root(*e);
    EXPECT_FLOAT_EQ(tinted.red, 1.0f);
    EXPECT_FLOAT_EQ(tinted.green, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(tinted.blue, 0.0f);
    EXPECT_FLOAT_EQ(Root(*e, u"G").blue, 1.0f) << "a family without a colour action is unchanged";
    EXPECT_FLOAT_EQ(Root(*e, u"G").red, 1.0f);
}

TEST_F(EffectInstanceTest, ScriptMadeEffectHasNoRuntimeAndAnswersZero) {
    Run("free = Make('Instance_Effect')()");
    EXPECT_EQ(Eval("free:GetLiveParticleCount() .. ',' .. free:GetTargetX() .. ',' .. free:GetTargetY()"), "0,0,0");
    EXPECT_EQ(Eval("free:SelectRootParticle()"), "false");
    EXPECT_EQ(Eval("free:SelectAutoEmitParticle('F')"), "false");
    // Without a runtime these calls must be ignored rather than fail.
    Run("free:SetTargetPosition(1, 1) free:SetParticleColor('F', 1) free:SetSelectedParticlePosition(1, 1, true)");
    EXPECT_EQ(Eval("free:GetType()"), "3");
    lua_getglobal(L, "free");
    auto* object = dynamic_cast<Instance_Effect*>(lua::GetObjectRef(L, -1).Get());
    lua_pop(L, 1);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->Update(0.1f)) << "nothing to run";
    // The script lets go of its reference first, so that it does not hold an object the test has
    // deleted.
    Run("free = nil");
    delete object; // nobody owns it
}

TEST_F(EffectInstanceTest, CopyRestartsTheEffect) {
    Instance_Effect* e = Create(u"mover", u"e", 3, 4);
    root->Update(0.5f);
    e->SetTargetPosition(9, 9);
    // The source is half a second old by now. The copy takes over its effect and position but
    // starts a runtime of its own, with fresh root particles and its own handle as owner.
    auto* copy = root->CreateCloneInstance(e->GetHandle(), u"copy").GetMovie<Instance_Effect>();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->GetRuntime(), e->GetRuntime());
    EXPECT_EQ(Root(*copy).age, 0.0f) << "new root particles";
    EXPECT_EQ(copy->GetLiveParticleCount(), 2u);
    EXPECT_EQ(copy->GetRuntime()->GetOwner(), copy->GetHandle().AsEffect());
    EXPECT_EQ(copy->GetLocalX(), 3);

    TestBox* box = AddBox(*root, u"box", 0, 0);
    // Copying from something that is not an effect drops the runtime the copy had.
    copy->CopyFrom(*box);
    EXPECT_EQ(copy->GetRuntime(), nullptr) << "no effect to copy";
}

namespace {

// Engine time for the start delay: a frame clock, its timers and one update per call.
class DelayedEffectTest : public EffectInstanceTest {
protected:
    DelayedEffectTest() {
        // The manual clock is installed before the frame timer is initialised, so the timer works
        // with test time from the start.
        platform::SetClock(&clock);
        frameTimer.Init();
    }
    // Uninstalls the clock before the member it points to is destroyed.
    ~DelayedEffectTest() override { platform::SetClock(nullptr); }
    void Step(float dt) {
        // Just over one period passes, so that the poll sees a new frame. The timers run before
        // the scene, which lets an effect start in the same step in which its timer fires.
        clock.Advance(frameTimer.Period() + 1);
        frameTimer.Poll();
        timers.Update();
        root->Update(dt);
    }

    platform::ManualClock clock{600'000};
    FrameTimer frameTimer;
    FrameTimers timers;
};

} // namespace

TEST_F(DelayedEffectTest, WaitsForItsStartThenRuns) {
    Deaths deaths;
    Instance_Effect* e = Create(u"short");
    e->SetDeathHandler(&deaths);
    e->DelayStart(0.5f);
    EXPECT_TRUE(e->IsWaiting());
    // The delay is counted in timer updates, not in the seconds given to the scene: 0.5 s takes 30
    // updates, which is 60 to the second. The half second passed on each step would otherwise have
    // ended the wait at once.
    for (int i = 0; i < 29; ++i) Step(0.5f);
    EXPECT_TRUE(e->IsWaiting());
    EXPECT_EQ(Root(*e).age, 0.0f) << "neither ages nor dies while waiting";
    EXPECT_TRUE(deaths.told.empty());
    Step(0.5f); // the 30th update reaches 0.5 s
    EXPECT_FALSE(e->IsWaiting());
    EXPECT_FLOAT_EQ(Root(*e).age, 0.5f) << "runs in the update in which its timer fired";
    Step(0.5f);
    EXPECT_EQ(timers.PendingCount(), 0u) << "the start timer fires once";
    EXPECT_EQ(deaths.told.size(), 1u);

    Instance_Effect* soon = Create(u"short", u"soon");
    soon->DelayStart(0.00001f);
    EXPECT_FALSE(soon->IsWaiting()) << "too short a delay starts at once";
    Instance_Effect* gone = Create(u"short", u"gone");
    gone->DelayStart(5.0f);
    // One timer is pending, the one just made, so the tiny delay above left none behind.
    EXPECT_EQ(timers.PendingCount(), 1u);
    gone->Delete(false);
    // Five seconds would take 300 updates. The timer is gone after two, so it was dropped with its
    // effect and did not run out.
    Step(0.0f);
    Step(0.0f);
    EXPECT_EQ(timers.PendingCount(), 0u) << "a deleted effect's timer never fires";
}
