/*
 * Drives instances through their Lua interface and checks the outcome with Eval, with Count or in
 * the C++ tree. Globals set by one Run stay available to later Run and Eval calls of the same
 * test, as they share the fixture's Lua state. Count matters where a call is refused or its
 * instance is dead: such calls return no values at all, which Eval could not tell from nil.
 */
#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include "engine/core/script/LuaObject.h"

using namespace scenetest;

namespace {

class InstanceScriptTest : public SceneTest {};

} // namespace

TEST_F(InstanceScriptTest, RootIsPublishedAndChildrenComeBackAsTables) {
    EXPECT_EQ(Eval("root:GetType()"), "0");
    Run("m = root:CreateInstance('', 'm') n = root:CreateInstance('', 'n')");
    EXPECT_EQ(Eval("getmetatable(m) == debug.getregistry().Instance_Movie"), "true");
    EXPECT_EQ(Eval("m:GetInstanceInfo().s_name"), "m");
    EXPECT_EQ(Eval("m:GetInstanceInfo().s_definition"), "");
    EXPECT_EQ(Eval("m:GetParent() == root"), "true");
    EXPECT_EQ(Eval("root:GetChildByName('m') == m"), "true");
    EXPECT_EQ(Eval("root:GetChildByPartialName('n') == n"), "true");
    EXPECT_EQ(Count("root:GetChildByName('zz')"), 0);
    EXPECT_EQ(Count("root:CreateInstance('', 'm')"), 0) << "names are unique among siblings";
    // The refused second 'm' added nothing, so only m and n are listed.
    EXPECT_EQ(Eval("#root:GetChildren()"), "2");
    EXPECT_EQ(Eval("root:GetChildren()[2] == n"), "true");
    EXPECT_EQ(Count("root:GetParent()"), 0);
    EXPECT_EQ(Eval("root:GetNumFrames()"), "0");
    EXPECT_EQ(Eval("root:FindFrameFromLabel('x')"), "-1");
    EXPECT_EQ(Eval("root:SetFrameFromLabel('x')"), "false");
    EXPECT_EQ(Eval("root:GetFrameInfo(0).s_label"), "");

    // A given script class for the new child's table.
    Run("local I = debug.getregistry().Instance_Movie "
        "Special = setmetatable({}, {__index = I}) ");
    Run("s = root:CreateInstanceCustomEx('', 's', '', 'Instance_Base')");
    EXPECT_EQ(Eval("getmetatable(s) == debug.getregistry().Instance_Base"), "true");
    Run("c = root:CreateInstanceCustom('', 'c', 'Instance_Movie')");
    EXPECT_EQ(Eval("c:GetType()"), "0");
}

TEST_F(InstanceScriptTest, ArgumentsMustBePresentAndOfTheirType) {
    Run("m = root:CreateInstance('', 'm')");
    Run("m:SetPosition(3, '4')");
    EXPECT_EQ(Eval("m:GetX() .. ',' .. m:GetY()"), "3,4") << "numeric strings are numbers";
    // Each of these three calls is ignored as a whole. SetPosition(9) lacks its y, so x is not
    // changed to 9 either and stays 3.
    Run("m:SetPosition(9)");
    Run("m:SetVisible(0)");
    Run("m:SetX({})");
    EXPECT_EQ(Eval("m:GetX()"), "3");
    EXPECT_EQ(Eval("m:GetVisible()"), "true") << "a number is not a boolean";
    Run("m:SetVisible(false) m:SetScale(2, 3) m:SetOpacity(0.5) m:SetMaterial(0x10001)");
    EXPECT_EQ(Eval("m:GetVisible()"), "false");
    EXPECT_EQ(Eval("m:GetScaleY()"), "3");
    EXPECT_EQ(Eval("m:GetOpacity()"), "0.5");
    EXPECT_EQ(root->GetChildByName(u"m").GetMovie<Instance_Movie>()->GetMaterial(), 0x10001u);
    // Passing true twice does not flip the flag back. The final value is exactly 4, so neither bit
    // of the earlier 0x10001 survives.
    Run("m:ToggleMaskIn(true) m:ToggleMaskIn(true) m:ToggleMaskBase(true)");
    EXPECT_EQ(root->GetChildByName(u"m").GetMovie<Instance_Movie>()->GetMaterial(), 4u);
}

TEST_F(InstanceScriptTest, SingleAxisConversionsTakeTheOtherCoordinateAsZero) {
    // A quarter turn swaps the axes, so a wrongly chosen second coordinate shows up in the result.
    // The global point (110, 0) is (10, -50) from the origin (100, 50), which turns back to local
    // x = -50; with (110, 60) the offset is (10, 10) and local x = 10.
    Run("m = root:CreateInstance('', 'm') m:SetRotation(math.pi / 2) m:SetPosition(100, 50)");
    Instance_Movie* m = root->GetChildByName(u"m").GetMovie<Instance_Movie>();
    Point2 full;
    ASSERT_TRUE(m->GlobalToLocalPoint({110, 60}, full));
    EXPECT_NEAR(std::stof(Eval("m:GlobalToLocalX(110)")), -50, 1e-3) << "the point (110, 0)";
    EXPECT_NEAR(full.x, 10, 1e-3);
    EXPECT_NEAR(std::stof(Eval("m:LocalToGlobalY(10)")), 50, 1e-3);
    // Given in global coordinates and read back in m's own: the offset (0, 10) turns back to local
    // x = 10.
    registry->SetMousePosition(100, 60);
    EXPECT_NEAR(std::stof(Eval("m:GetMousePosition().x")), 10, 1e-3);
}

TEST_F(InstanceScriptTest, DeleteSelfFollowsTheTimelineRuleAndDeadTablesDoNothing) {
    Run("m = root:CreateInstance('', 'm') t = root:CreateInstance('', 't')");
    root->GetChildByName(u"t").GetMovie<Instance_Movie>()->SetRecordIndex(3);
    Run("t:DeleteSelf()");
    EXPECT_TRUE(root->HasChild(u"t")) << "a timeline child of a movie that is not frozen";
    Run("root:SetFrozen(true) t:DeleteSelf() m:DeleteSelf()");
    EXPECT_FALSE(root->HasChild(u"t"));
    EXPECT_FALSE(root->HasChild(u"m"));
    // Frees the removed instances while the Lua globals still hold their tables, which is the
    // state the calls below are about.
    root->Update(0.01f);
    EXPECT_EQ(Count("m:GetX()"), 0);
    EXPECT_EQ(Count("m:GetInstanceInfo()"), 0);
    EXPECT_EQ(Count("m:CreateInstance('', 'x')"), 0);
    Run("m:SetPosition(1, 2) m:MoveToFront() m:SetVisible(true)");
}

TEST_F(InstanceScriptTest, LoadAndUpdateReachTheScriptTable) {
    // The functions are added after the movie was created, and the load still reaches them because
    // it waits for the first Update.
    Run("m = root:CreateInstance('', 'm') "
        "function m:OnLoad() loads = (loads or 0) + 1 end "
        "function m:OnUpdate(dt) steps = (steps or 0) + 1 lastDt = dt end");
    root->Update(0.25f);
    EXPECT_EQ(Eval("loads"), "1");
    EXPECT_EQ(Eval("steps"), "nil") << "script update is off until enabled";
    Run("m:SetOnUpdateEnabled(true)");
    EXPECT_EQ(Eval("m:GetOnUpdateEnabled()"), "true");
    root->Update(0.25f);
    // The load is not repeated by the second Update. The step 0.25 is exact in binary, so it
    // prints without rounding noise.
    EXPECT_EQ(Eval("steps .. ',' .. lastDt .. ',' .. loads"), "1,0.25,1");
}

TEST_F(InstanceScriptTest, ScriptsMayConstructAFreeStandingMovie) {
    // OnCreate goes into the table shared by the class and receives the constructor's arguments.
    // It is taken out again at the end of the test.
    Run("local I = debug.getregistry().Instance_Movie.__index "
        "function I:OnCreate(a) made = a end "
        "free = Make('Instance_Movie')(7)");
    EXPECT_EQ(Eval("made"), "7");
    EXPECT_EQ(Count("free:GetParent()"), 0);
    lua_getglobal(L, "free");
    Referenced* object = lua::GetObjectRef(L, -1).Get();
    // Keeps the stack balanced, which the fixture checks when it is torn down.
    lua_pop(L, 1);
    auto* movie = dynamic_cast<Instance_Movie*>(object);
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(movie->GetHandle().IsValid()) << "not in the tree";
    // The global is dropped before the object is deleted, so no script variable still names it.
    Run("free = nil debug.getregistry().Instance_Movie.__index.OnCreate = nil");
    delete movie; // nobody owns it
}

TEST_F(InstanceScriptTest, CanvasMethodsDoNothingWithoutCanvasMaker) {
    Run("m = root:CreateInstance('', 'm')");
    EXPECT_EQ(Count("m:CanvasIsClear()"), 0);
    Run("m:CanvasDrawLine(0, 0, 1, 1, 0xffffffff)");
    // The draw call above must not have created a canvas as a side effect.
    EXPECT_EQ(root->GetChildByName(u"m").GetMovie<Instance_Movie>()->GetCanvas(false), nullptr);
}
