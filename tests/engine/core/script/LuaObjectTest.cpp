/*
 * Checks the bond between a C++ object and the Lua table that stands for it: making the table,
 * calling methods through it, raising events and timers, and ending the bond from either side. An
 * object made in C++ holds its table strongly, while one made by a script constructor lives only
 * as long as its table or a native holder keeps it. Most tests call PushToLua first and then
 * SetGlobalTable, which gives scripts a name for the table. Handlers may sit in the object's own
 * table or in its class's __index table, where they serve the whole class.
 */
#include "tests/engine/core/script/ScriptTestSupport.h"

#include "engine/core/lua/LuaState.h"
#include "engine/core/script/LuaObject.h"

using namespace TolvEngine;
using TolvTest::ScriptBase;
using TolvTest::ScriptPanel;
using TolvTest::ScriptWidget;

namespace {

class LuaObjectTest : public TolvTest::ScriptTest {};

} // namespace

TEST_F(LuaObjectTest, PushToLuaMakesOneTableOfTheClassAndKeepsIt) {
    ScriptWidget widget;
    EXPECT_FALSE(widget.IsConnected());
    widget.PushToLua();
    ASSERT_TRUE(widget.IsConnected());
    SetGlobalTable(widget, "w");
    Run("w.mark = 1");
    // Once connected, the object ignores a different class name: the table and its ScriptWidget
    // metatable stay as they are.
    widget.PushToLua("ScriptBase");
    SetGlobalTable(widget, "again");
    EXPECT_EQ(Eval("rawequal(w, again)"), "true");
    EXPECT_EQ(Eval("getmetatable(w) == debug.getregistry().ScriptWidget"), "true");

    // SetValue comes from the Lua parent ScriptBase and SetEnable from ScriptWidget itself, so
    // this line tests both levels of the lookup.
    Run("w:SetValue(42) w:SetEnable(false)");
    EXPECT_EQ(widget.value, 42);
    EXPECT_FALSE(widget.enabled);
    EXPECT_EQ(Eval("w:GetValue()"), "42");
    // The table lives on the object's strong reference, not on script globals.
    Run("w = nil again = nil collectgarbage()");
    SetGlobalTable(widget, "w");
    // The mark set earlier proves that this is the same table and not a new one.
    EXPECT_EQ(Eval("w.mark"), "1");
}

TEST_F(LuaObjectTest, PushToLuaWithAClassNameUsesThatClass) {
    ScriptPanel panel;
    // The named class wins over the C++ type. ScriptPanel would inherit SetEnable from
    // ScriptWidget, but ScriptBase has no such method.
    panel.PushToLua("ScriptBase");
    SetGlobalTable(panel, "p");
    EXPECT_EQ(Eval("getmetatable(p) == debug.getregistry().ScriptBase"), "true");
    EXPECT_EQ(Eval("p.SetEnable"), "nil");
}

TEST_F(LuaObjectTest, ADeletedObjectsTableIsInertButValid) {
    // The object is on the heap so that it can be deleted while the script still holds its table.
    auto* widget = new ScriptWidget;
    widget->PushToLua();
    SetGlobalTable(*widget, "w");
    Run("function w:OnTimer(id) fired = id end");
    Run("w:SetTimer(1, 0.1, true, 0)");
    EXPECT_EQ(scheduler->EventCount(), 1u);
    EXPECT_EQ(Eval("w:_IsValid()"), "true");
    delete widget;
    EXPECT_EQ(scheduler->EventCount(), 0u) << "the object's timers go with it";
    EXPECT_EQ(Eval("w:_IsValid()"), "false");
    // On a dead object _Release answers true, the same answer it gives when it deletes a live one.
    EXPECT_EQ(Eval("w:_Release()"), "true");
    EXPECT_EQ(Count("w:GetValue()"), 0);
    // Calls on the dead table must pass without a Lua error, and SetTimer must not add an event to
    // the scheduler.
    Run("w:SetValue(3) w:SetEnable(true) w:SetTimer(2, 0.1, false, 0) w:RemoveTimer(1)");
    EXPECT_EQ(scheduler->EventCount(), 0u);
    // Timer 1 was due after 100 ms, so moving 200 ms shows that it really is gone.
    Update(200);
    EXPECT_EQ(Eval("fired"), "nil");
    Run("w = nil collectgarbage()");
}

TEST_F(LuaObjectTest, ReleaseOfAStrongObjectAnswersFalseAndLeavesIt) {
    ScriptBase object;
    object.PushToLua();
    SetGlobalTable(object, "o");
    // The object is a C++ local, so a script must not be able to delete it.
    EXPECT_EQ(Eval("o:_Release()"), "false");
    EXPECT_TRUE(object.IsConnected());
    EXPECT_EQ(Eval("o:_IsValid()"), "true");
}

TEST_F(LuaObjectTest, MethodsRefuseAWrongSelfOrWrongArguments) {
    ScriptBase base;
    base.PushToLua();
    SetGlobalTable(base, "b");
    ScriptWidget widget;
    widget.PushToLua();
    SetGlobalTable(widget, "w");
    // Writing b.value only sets a field of the Lua table. The C++ member changes through SetValue
    // alone, so it stays 0.
    Run("b.value = 5 b:SetValue('x') b:SetValue() b:SetValue({})");
    EXPECT_EQ(base.value, 0);
    Run("b:SetValue('7')");
    EXPECT_EQ(base.value, 7) << "a numeric string is a number";
    // A widget method on a plain base object, non-table selves, forged selves.
    Run("w.SetEnable(b, false) w.SetEnable(nil, false) w.SetEnable(5, false) w.SetEnable({}, false)");
    // The loop finds the key under which the table keeps its object. The fake table gets that key
    // with a different userdata, io.stdout, which must be refused and not be treated as an object.
    Run("local key for k, v in pairs(w) do if type(v) == 'userdata' then key = k end end "
        "local fake = {} fake[key] = io.stdout w.SetEnable(fake, false) w.SetValue(fake, 1)");
    EXPECT_TRUE(widget.enabled);
    Run("w:SetEnable(1)");
    EXPECT_TRUE(widget.enabled) << "SetEnable takes only a boolean";
    Run("w:SetEnable(false)");
    EXPECT_FALSE(widget.enabled);
    // A self that finds the object only through "__index" still reaches it.
    Run("local proxy = setmetatable({}, {__index = w}) proxy:SetValue(9)");
    EXPECT_EQ(widget.value, 9);
}

TEST_F(LuaObjectTest, ConnectAndDisconnectHandlersRunWhenTheClassHasThem) {
    // The handlers go into the class before the object is pushed, because OnTableConnect runs
    // during PushToLua.
    Run("local I = debug.getregistry().ScriptPanel.__index "
        "function I:OnTableConnect() connected = (connected or 0) + 1 end "
        "function I:OnTableDisconnect() disconnected = (disconnected or 0) + 1 end");
    ScriptPanel panel;
    panel.PushToLua();
    EXPECT_EQ(Eval("connected"), "1");
    ScriptBase plain;
    plain.PushToLua(); // no handlers: connected without a call
    EXPECT_TRUE(plain.IsConnected());
    // ScriptBase is an ancestor of ScriptPanel, so functions added to the panel class do not reach
    // it and the count stays 1.
    EXPECT_EQ(Eval("connected"), "1");
    panel.DisconnectTable();
    EXPECT_EQ(Eval("disconnected"), "1");
    EXPECT_FALSE(panel.IsConnected());
}

TEST_F(LuaObjectTest, AWeakObjectWithANativeHolderSurvivesRelease) {
    Run("local ctor = Make('LuaBaseClass') obj = ctor() obj.field = 1");
    Run("collectgarbage()");
    EXPECT_EQ(Eval("obj:_IsValid()"), "true") << "held by a script global";
    lua_getglobal(L, "obj");
    // The table keeps its object under a null light userdata key. The raw read goes past
    // metatables, and the table is at -2 because the key lies on top.
    lua_pushlightuserdata(L, nullptr);
    lua_rawget(L, -2);
    auto* object = dynamic_cast<LuaBaseClass*>(lua::UserdataToObject(L, -1));
    lua_pop(L, 2);
    ASSERT_NE(object, nullptr);
    // A weak reference can watch the object without keeping it alive.
    WeakRef watch(object);

    object->AddRef(); // a native holder keeps it alive through _Release
    // The added reference makes _Release answer false and leave the object alone. The later
    // Release drops the last reference and deletes it.
    EXPECT_EQ(Eval("obj:_Release()"), "false");
    EXPECT_TRUE(watch);
    object->Release();
    EXPECT_FALSE(watch) << "the last strong holder deletes it";
    EXPECT_EQ(Eval("obj:_IsValid()"), "false");
}

TEST_F(LuaObjectTest, CollectingAWeakObjectsTableDeletesIt) {
    Run("weak = Make('LuaBaseClass')()");
    lua_getglobal(L, "weak");
    lua_pushlightuserdata(L, nullptr);
    lua_rawget(L, -2);
    WeakRef watch(lua::UserdataToObject(L, -1));
    lua_pop(L, 2);
    ASSERT_TRUE(watch);
    // Nothing but its table held the object, so collecting the table must delete it.
    Run("weak = nil collectgarbage() collectgarbage()");
    EXPECT_FALSE(watch);

    // The global w2 keeps the table reachable, so its validity can still be asked after the object
    // is gone.
    Run("w2 = Make('LuaBaseClass')() released = w2:_Release() valid = w2:_IsValid()");
    EXPECT_EQ(Eval("released"), "true") << "no strong holder: _Release deletes it";
    EXPECT_EQ(Eval("valid"), "false");
}

TEST_F(LuaObjectTest, TimersFireOnTheirClockAndReplaceOneAnother) {
    ScriptBase object;
    object.PushToLua();
    SetGlobalTable(object, "o");
    Run("fired = {} function o:OnTimer(id) fired[#fired + 1] = id; idType = type(id) end");

    Run("o:SetTimer(1, 0.1, false, 1)");
    Run("o:SetTimer(1, 0.3, false, 1)"); // replaces the first
    // Three steps make 150 ms, which is past the 0.1 s of the replaced timer but short of 0.3 s.
    // Four more steps reach 350 ms, and the new timer fires once.
    Update(50);
    Update(50);
    Update(50);
    EXPECT_EQ(Eval("#fired"), "0");
    for (int i = 0; i < 4; ++i) Update(50);
    EXPECT_EQ(Eval("#fired"), "1");
    EXPECT_EQ(Eval("idType"), "number");
    EXPECT_EQ(object.GetLuaTimer().TimerCount(), 0u) << "a fired one-shot is forgotten";

    // A numeric string is accepted as the period. At 0.05 s the repeating timer fires in each of
    // the three 50 ms steps.
    Run("fired = {} o:SetTimer(2, '0.05', true, 0)");
    for (int i = 0; i < 3; ++i) Update(50);
    EXPECT_EQ(Eval("#fired"), "3");
    Run("o:RemoveTimer(2)");
    Update(50);
    EXPECT_EQ(Eval("#fired"), "3");
}

TEST_F(LuaObjectTest, SetTimerNeedsAllFourArgumentsOfTheRightKind) {
    ScriptBase object;
    object.PushToLua();
    SetGlobalTable(object, "o");
    Run("o:SetTimer(1, 0.1, false)");
    Run("o:SetTimer(1, 'soon', false, 0)");
    Run("o:SetTimer(1, 0.1, 1, 0)");
    Run("o:SetTimer('one', 0.1, false, 0)");
    Run("o:SetTimer(1, 0.1, false, 'x')");
    Run("o:SetTimer(1, 1e300, false, 0)"); // accepted, capped by the timer
    // RemoveTimer(1) takes away the capped timer, and a call without an id does nothing. Timer 2
    // is refused because nil is not a boolean, so the count is 0.
    Run("o:RemoveTimer(1) o:RemoveTimer() o:SetTimer(2, 2.5, nil, 0)");
    EXPECT_EQ(object.GetLuaTimer().TimerCount(), 0u);
    Run("o:SetTimer(3, '2.5', false, 0)");
    EXPECT_EQ(object.GetLuaTimer().TimerCount(), 1u);
}

TEST_F(LuaObjectTest, EventsReachTheTableThroughItsClass) {
    ScriptBase object;
    object.PushToLua();
    EXPECT_FALSE(object.RaiseEvent("OnUpdate")) << "no handler: no call";
    Run("debug.getregistry().ScriptBase.__index.OnUpdate = function(self) self.updated = (self.updated or 0) + 1 end");
    EXPECT_TRUE(object.RaiseEvent("OnUpdate"));
    SetGlobalTable(object, "o");
    EXPECT_EQ(Eval("o.updated"), "1");
    // A function in the object's own table hides the class's OnUpdate.
    Run("function o:OnUpdate() error('boom') end");
    EXPECT_FALSE(object.RaiseEvent("OnUpdate")) << "a failing handler reports false";
    ScriptBase unbound;
    // This object was never pushed, so it has no table in which to look for a handler.
    EXPECT_FALSE(unbound.RaiseEvent("OnUpdate"));
}

TEST_F(LuaObjectTest, ClosingTheStateDisconnectsLiveObjects) {
    ScriptBase object;
    object.PushToLua();
    Run("debug.getregistry().ScriptBase.__index.OnTableDisconnect = function() disconnected = true end");
    lua.reset();
    EXPECT_FALSE(object.IsConnected());
    object.PushToLua(); // no state: nothing happens
    EXPECT_FALSE(object.IsConnected());
    // The fixture's destructor reads the stack through L, which pointed into the closed state. A
    // new manager and a new L must be in place before the test ends.
    lua = std::make_unique<LuaMgr2>();
    ASSERT_TRUE(lua->Init());
    L = lua->GetState();
}

TEST_F(LuaObjectTest, AnObjectDeletedByItsOwnTimerStopsCleanly) {
    // Both timers are due in the same 20 ms step. The first handler deletes the object from inside
    // its own callback, so the scheduler must cope with events vanishing while it runs them. The
    // global o keeps the table, which is why its validity can be checked afterwards.
    Run("o = Make('LuaBaseClass')() ticks = 0 "
        "function o:OnTimer(id) ticks = ticks + 1 self:_Release() end "
        "o:SetTimer(5, 0.01, true, 0) o:SetTimer(6, 0.01, true, 0)");
    EXPECT_EQ(scheduler->EventCount(), 2u);
    Update(20);
    EXPECT_EQ(Eval("ticks"), "1") << "the second timer died with its object";
    EXPECT_EQ(Eval("o:_IsValid()"), "false");
    EXPECT_EQ(scheduler->EventCount(), 0u);
    Update(20);
    EXPECT_EQ(Eval("ticks"), "1");
}

TEST_F(LuaObjectTest, AnObjectMadeInsideACoroutineOutlivesTheCoroutine) {
    // The constructor runs on the coroutine's own lua_State, which may be collected later. The
    // object has to remember the main state instead, or it would be left with a dangling pointer.
    Run("local co = coroutine.create(function() made = Make('ScriptWidget')(4) end) coroutine.resume(co)");
    Run("collectgarbage() collectgarbage()");
    ASSERT_EQ(ScriptBase::Live().size(), 1u);
    ScriptBase* object = *ScriptBase::Live().begin();
    EXPECT_EQ(object->GetLuaState(), L);
    EXPECT_EQ(Eval("made:_IsValid()"), "true");
    delete object; // lets go of its table through the main thread
    EXPECT_EQ(Eval("made:_IsValid()"), "false");
}
