/*
 * Reads small XML templates into effects and checks the structure that results, mostly without
 * running any particle. Each scale action carries a different constant, so a stage's actions can
 * be written down as numbers and compared with an expected text. The later tests clone an effect
 * and check that the copy's actions, stages and curves belong to the copy. The last one spawns and
 * kills by hand to see how a particle record is recycled.
 */
#include "ParticleTestSupport.h"
#include "engine/core/random/Random.h"
#include "engine/scene/particles/RPfxActions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace TolvEngine;
using particletest::Const;
using particletest::Item;
using particletest::ReadEffect;

namespace {

// A registered class that is no particle action: its tag must not make one.
class RPfxNotAnAction : public RObject {
    TOLV_DECLARE_RCLASS(RPfxNotAnAction)
};
// The timeline case with the tag NotAnAction relies on this registration; without it that tag
// would be as unknown as NoSuchAction and the case would no longer cover a class of the wrong
// kind.
TOLV_IMPLEMENT_RCLASS(RPfxNotAnAction, "RPfxNotAnAction", RObject, &CreateNew<RPfxNotAnAction>)

// A scale action whose constant tells the items apart.
std::string Scale(float v) { return "<SetScaleAction><Scale>" + Const(v) + "</Scale></SetScaleAction>"; }

// Gives -1 for null and for any action that is not a scale action, which no test uses as a
// constant. The curve is constant, so the input 0 serves as well as any other.
float ScaleOf(const Effects::RPfxActionBase* action) {
    auto* scale = dynamic_cast<const Effects::RPfxSetScaleAction*>(action);
    return scale ? const_cast<Effects::RPfxSetScaleAction*>(scale)->GetSettings().scale.Evaluate(0.0f) : -1.0f;
}

// A stage as "[start,end) values...", end "E" for the endless stage.
std::string Describe(const ParticleStage& stage) {
    // The cast truncates, so item times should be exact in binary, as 0.5 is, to print as the
    // expected tenths: 0.5 gives 5.
    std::string text = "[" + std::to_string(int(stage.startTime * 10)) + "," +
                       (stage.endTime == kParticleStageEndless ? std::string("E")
                                                               : std::to_string(int(stage.endTime * 10))) +
                       ")";
    // The text keeps the stage's own action order, so a case also fails when the right actions
    // stand in the wrong layer order.
    for (const auto* action : stage.actions) text += " " + std::to_string(int(ScaleOf(action)));
    return text;
}

// The name becomes the test's suffix, so it must be unique and hold only characters that
// googletest allows in a test name.
struct TimelineCase {
    const char* name;
    std::string items;
    std::vector<std::string> stages; // times in tenths
};

class Timeline : public testing::TestWithParam<TimelineCase> {};

// Describes the stages of the template itself, not of a clone: they are complete once the XML has
// been read.
TEST_P(Timeline, CompilesToStages) {
    auto effect = ReadEffect("<Template>" + GetParam().items + "</Template>");
    ASSERT_EQ(effect->GetFamilies().size(), 1u);
    std::vector<std::string> stages;
    for (const ParticleStage* stage : effect->GetFamilies()[0]->GetStages()) stages.push_back(Describe(*stage));
    EXPECT_EQ(stages, GetParam().stages);
}

// In the first case layer 0 changes from 1 to 3 at time 1 while layer 1 starts with 2, so the
// second stage reads "3 2" although the document gives 2 first. In the second case the item
// without an action ends layer 0 at time 2 but still opens a stage there, which stays empty to the
// end.
INSTANTIATE_TEST_SUITE_P(
    Cases, Timeline,
    testing::Values(
        TimelineCase{"SameTimeTakesEffectTogether",
                     Item("0", 0, Scale(1)) + Item("1", 1, Scale(2)) + Item("1", 0, Scale(3)),
                     {"[0,10) 1", "[10,E) 3 2"}},
        TimelineCase{"ItemWithoutActionSwitchesItsLayerOff",
                     Item("0", 0, Scale(1)) + "<BehaviorItem event=\"2\" layer=\"0\"/>", {"[0,20) 1", "[20,E)"}},
        TimelineCase{"LateFirstItemLeavesAnEmptyFirstStage", Item("0.5", 0, Scale(4)), {"[0,5)", "[5,E) 4"}},
        TimelineCase{"OnlyCreationAndDestruction",
                     Item("creation", 0, Scale(1)) + Item("Destruction", 0, Scale(2)), {"[0,E)"}},
        TimelineCase{"DisabledItemsAreDropped", Item("0", 0, Scale(1)) + Item("1", 0, Scale(2), "enabled=\"FALSE\""),
                     {"[0,E) 1"}},
        TimelineCase{"UnknownTagsKeepTheItemWithoutAction",
                     Item("0", 0, Scale(1)) + Item("1", 0, "<NoSuchAction/>") + Item("2", 0, "<NotAnAction/>"),
                     {"[0,10) 1", "[10,20)", "[20,E)"}},
        TimelineCase{"NegativeTimeIsActiveFromTheStart", Item("-1", 0, Scale(5)), {"[0,E) 5"}},
        TimelineCase{"NegativeAndHugeLayersAreIgnored",
                     Item("0", -1, Scale(1)) + Item("0", 5000000, Scale(2)) + Item("0", 2, Scale(3)), {"[0,E) 3"}},
        TimelineCase{"TextThatIsNoTimeReadsAsZero", Item("soon", 0, Scale(6)), {"[0,E) 6"}}),
    [](const testing::TestParamInfo<TimelineCase>& info) { return std::string(info.param.name); });

TEST(ParticleTemplate, AttributesAndDefaults) {
    auto effect = ReadEffect("<Template/><Template name=\"B\" lifetime=\"2.5\" regx=\"0x10\" regy=\"010\" "
                             "autoemit=\"TRUE\" additive=\"False\"/><Template autoemit=\"yes\" regx=\"x\"/>");
    ASSERT_EQ(effect->GetFamilies().size(), 3u);
    const ParticleFamily* a = effect->GetFamilies()[0];
    EXPECT_FLOAT_EQ(a->GetLifetime(), 1.0f);
    EXPECT_TRUE(a->IsAdditive());
    EXPECT_FALSE(a->IsAutoEmit());
    EXPECT_TRUE(a->GetImages().empty());
    const ParticleFamily* b = effect->FindFamily(u"b");
    EXPECT_FLOAT_EQ(b->GetLifetime(), 2.5f);
    // The prefix picks the number base: 0x10 is hexadecimal 16, and 010 below is octal 8. Text
    // that is no number, as in the third template, reads as 0.
    EXPECT_EQ(b->GetRegX(), 16);
    EXPECT_EQ(b->GetRegY(), 8);
    EXPECT_TRUE(b->IsAutoEmit());
    EXPECT_FALSE(b->IsAdditive());
    EXPECT_FALSE(effect->GetFamilies()[2]->IsAutoEmit()); // other words leave the default
    EXPECT_EQ(effect->GetFamilies()[2]->GetRegX(), 0);
    EXPECT_EQ(effect->FindAutoEmitFamily(), b);
    EXPECT_EQ(effect->FindFamily(u"nothing"), nullptr);
}

TEST(ParticleTemplate, CreationAndDestructionListsAreSortedByLayer) {
    auto effect = ReadEffect("<Template>" + Item("creation", 2, Scale(2)) + Item("creation", 0, Scale(0)) +
                             Item("creation", 1, Scale(1)) + Item("destruction", 3, Scale(9)) + "</Template>");
    const ParticleFamily* f = effect->GetFamilies()[0];
    std::vector<int> order;
    for (const auto* action : f->GetCreationStage().actions) order.push_back(int(ScaleOf(action)));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    ASSERT_EQ(f->GetDestructionStage().actions.size(), 1u);
    // Indices follow the family's action vector (document order).
    EXPECT_EQ(f->GetActions()[1]->GetIndex(), 1);
    // The second item is Scale(0) on layer 0, which comes first in the sorted creation list but
    // keeps index 1 here: sorting a stage's list must not reorder the family's vector.
    EXPECT_EQ(ScaleOf(f->GetActions()[1]), 0.0f);
}

TEST(ParticleTemplate, CopyIsIndependentOfItsTemplate) {
    auto effect = ReadEffect("<Template name=\"F\">" +
                             Item("0.5", 0,
                                  "<SetColorRGBAction><TimeSource>emitter</TimeSource><Red>" + Const(0.5f) +
                                      "</Red></SetColorRGBAction>",
                                  "label=\"color\"") +
                             "</Template>");
    std::unique_ptr<ParticleEffect> copy = effect->Clone();
    ParticleFamily* family = copy->GetFamilies()[0];
    auto* color = dynamic_cast<Effects::RPfxSetColorRGBAction*>(family->FindActionByLabel(u"Color"));
    ASSERT_NE(color, nullptr);
    // The copied action has to point back to the copied family; a pointer to the template's family
    // would tie the running effect to its template.
    EXPECT_EQ(color->GetFamily(), family);
    EXPECT_EQ(color->GetIndex(), 0);
    EXPECT_FLOAT_EQ(color->GetStartTime(), 0.5f);
    EXPECT_EQ(color->GetTimeSource(), Effects::kTimeEmitter);
    // Stage 0 is the empty one before 0.5, so the action stands in stage 1. It must be the very
    // object found by label, not a second copy or the template's.
    EXPECT_EQ(family->GetStages()[1]->actions[0], color);
    color->GetSettings().red.SetConstant(0.25f);
    auto* original =
        dynamic_cast<Effects::RPfxSetColorRGBAction*>(effect->GetFamilies()[0]->FindActionByLabel(u"color"));
    EXPECT_FLOAT_EQ(original->GetSettings().red.Evaluate(0.0f), 0.5f);
    // No autoemit family: no particles; the target point starts at (0, 0).
    EXPECT_EQ(copy->GetLiveCount(), 0u);
    EXPECT_FLOAT_EQ(copy->GetTargetX(), 0.0f);
}

TEST(ParticleTemplate, PoolReusesRecordsAndAdvancesSerials) {
    auto effect = ReadEffect("<Template name=\"F\"/>")->Clone();
    ParticleFamily* family = effect->GetFamilies()[0];
    Particle* first = family->Spawn(nullptr, 0.0f);
    ASSERT_NE(first, nullptr);
    // Holds the serial as well as the pointer. Once the record is reused the pointer matches
    // again, and only the serial tells the old particle from the new one.
    const ParticleRef remembered{first, first->serial};
    // Puts a value in the record that the reset must remove before its next use.
    first->x = 5.0f;
    // The last argument is the value a new state starts with. The next call passes 2 again and
    // still finds 7, so an existing state is returned as it is.
    effect->GetActionState(*first, nullptr, 0, 2.0f).value = 7.0f;
    EXPECT_FLOAT_EQ(effect->GetActionState(*first, nullptr, 0, 2.0f).value, 7.0f);
    family->KillParticle(first, 0.0f);
    EXPECT_FALSE(remembered.IsAlive());
    EXPECT_EQ(effect->GetLiveCount(), 0u);
    Particle* second = family->Spawn(nullptr, 0.0f);
    EXPECT_EQ(second, first); // the same record, reset
    EXPECT_FALSE(remembered.IsAlive());
    EXPECT_FLOAT_EQ(second->x, 0.0f);
    EXPECT_FLOAT_EQ(second->sx, 1.0f);
    // The recycled particle must not inherit the 7 stored for its predecessor, so its state starts
    // afresh at 2.
    EXPECT_FLOAT_EQ(effect->GetActionState(*second, nullptr, 0, 2.0f).value, 2.0f);
    EXPECT_EQ(family->GetStages()[0]->particles.GetCount(), 1u);
}

} // namespace
