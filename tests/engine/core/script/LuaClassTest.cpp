/*
 * Tests how native classes become Lua class tables, how scripts create objects and derive classes
 * from them, and how native code holds up when scripts alter those tables. A class table sits in
 * the Lua registry under the class name, with its methods in __index, its ancestors in __parents
 * and, where objects can be made, a __constructor. The tests change state with Run() and read it
 * back with Eval() as text, or with Count() as the number of results. A failing lookup or call is
 * expected to give no results and not to reach the native caller as an error.
 */
#include "tests/engine/core/script/ScriptTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/script/LuaClassTable.h"

using namespace TolvEngine;
using TolvTest::ScriptBase;
using TolvTest::ScriptPanel;
using TolvTest::ScriptWidget;

namespace {

class LuaClassTest : public TolvTest::ScriptTest {
protected:
    // The sorted keys of a table expression, joined by blanks.
    std::string Keys(const std::string& table) {
        // pairs() has no fixed order, so the keys are sorted to give a text that can be compared.
        // The result travels through the global __keys.
        Run("local keys = {} for k in pairs(" + table + ") do keys[#keys + 1] = tostring(k) end "
            "table.sort(keys) __keys = table.concat(keys, ' ')");
        return Eval("__keys");
    }
};

int g_registrations = 0;

// Counts its registrations; Lua parent "ScriptBase".
class CountedClass : public ScriptBase {
    TOLV_DECLARE_RCLASS(CountedClass)
    TOLV_DECLARE_LUA_CLASS(CountedClass)
};

TOLV_IMPLEMENT_LUA_RCLASS(CountedClass, "CountedClass", ScriptBase, nullptr, nullptr)
const LuaClassSpec& CountedClass::GetLuaClassSpec() {
    // Outside the static, so it counts each call, while the description itself is built once.
    ++g_registrations;
    static const LuaClassSpec desc{"CountedClass", {&ScriptBase::GetLuaClassName}, {}, nullptr};
    return desc;
}

} // namespace

TEST_F(LuaClassTest, InitBuildsEveryRegisteredClassWithItsAncestorsAndMethods) {
    EXPECT_STREQ(LuaSubclass::GetLuaClassName(), "LuaSubclass");
    EXPECT_STREQ(LuaBaseClass::GetLuaClassName(), "LuaBaseClass");
    EXPECT_STREQ(ScriptPanel::GetLuaClassName(), "ScriptPanel");
    EXPECT_STREQ(LuaMgr2Object::GetLuaClassName(), "LuaMgr2");
    for (RClass* c : RClass::GetClassList()) {
        RInstanceClass* record = RInstanceClass::Cast(c);
        // Classes without a script registration have nothing to build and are passed over.
        if (!record || !record->GetScriptRegistration()) continue;
        EXPECT_TRUE(record->GetScriptRegistered()) << c->GetName();
    }
    const char* const classes[] = {"LuaSubclass", "LuaBaseClass", "LuaMgr2", "ScriptBase", "ScriptWidget", "ScriptPanel"};
    for (const char* name : classes)
        EXPECT_EQ(Eval("type(debug.getregistry()['" + std::string(name) + "'])"), "table") << name;

    // Lists ancestors at each level, not just the direct parent.
    EXPECT_EQ(Keys("debug.getregistry().ScriptPanel.__parents"), "LuaSubclass ScriptBase ScriptWidget");
    // pairs() does not follow an __index metamethod, so the inherited methods must have been
    // copied into the class's own table.
    EXPECT_EQ(Keys("debug.getregistry().ScriptPanel.__index"),
              "GetValue RemoveTimer SetEnable SetTimer SetValue _CallMethod _GetField _IsValid _Release __type");
    EXPECT_EQ(Eval("debug.getregistry().ScriptPanel.__index.__type"), "LuaSubclass")
        << "the parents' __type replaces the class's own";
    EXPECT_EQ(Eval("debug.getregistry().ScriptPanel.__constructor"), "nil");
    EXPECT_EQ(Eval("type(debug.getregistry().ScriptWidget.__constructor)"), "function");
    EXPECT_EQ(Keys("debug.getregistry().LuaMgr2.__index"), "_CallMethod _GetField _IsValid _Release __type");
    EXPECT_EQ(Eval("getmetatable(LuaMgr) == debug.getregistry().LuaMgr2"), "true");
}

TEST_F(LuaClassTest, AClassRegisteredTwiceBuildsOnce) {
    // The class may have been built before this test, so the counts are taken relative to this
    // value.
    const int before = g_registrations;
    auto* record = RInstanceClass::Cast(CountedClass::GetStaticClass());
    ASSERT_NE(record, nullptr);
    LuaClassRecord::Register(record);
    LuaClassRecord::Register(record);
    EXPECT_EQ(g_registrations, before);
    // The flag alone holds back a second build. Once cleared, the next Register builds and sets it
    // again, so two calls add just one.
    record->SetScriptRegistered(0);
    LuaClassRecord::Register(record);
    LuaClassRecord::Register(record);
    EXPECT_EQ(g_registrations, before + 1);
}

TEST_F(LuaClassTest, MakeConstructsObjectsOfTheClassAndRefusesUnknownNames) {
    Run("local I = debug.getregistry().ScriptWidget.__index "
        "function I:OnCreate(a, b) self:SetValue(a) created = b end");
    // Make returns the constructor, and the arguments of that second call go on to OnCreate: 5
    // becomes the value and 'two' lands in `created`.
    Run("w = Make('ScriptWidget')(5, 'two')");
    EXPECT_EQ(Eval("getmetatable(w) == debug.getregistry().ScriptWidget"), "true");
    EXPECT_EQ(Eval("w:GetValue()"), "5");
    EXPECT_EQ(Eval("created"), "two");
    EXPECT_EQ(ScriptBase::Live().size(), 1u);

    // No result at all, not a nil, which is why the count is checked.
    EXPECT_EQ(Count("Make('NoSuchClass')"), 0);
    EXPECT_EQ(Eval("type(debug.getregistry().NoSuchClass)"), "table") << "an empty class table is left";
    EXPECT_EQ(Count("Make()"), 0);
    EXPECT_EQ(Count("Make({})"), 0);
    EXPECT_EQ(Count("Make('ScriptPanel')"), 0) << "a class without constructor";
}

TEST_F(LuaClassTest, BuildTypeDerivesAScriptClassWhoseConstructorMakesTheNativeParent) {
    Run("local t = {_type = 'FancyButton', _parents = {'ScriptWidget'}, _fields = {}} "
        "function t._fields:OnCreate(v) self:SetValue(v * 2) self.seen = v end "
        "t._fields.GetValue = function(self) return -1 end "
        "built = BuildType(t)");
    EXPECT_EQ(Eval("built"), "true");
    // OnCreate gets 21, stores 42 in the native object and keeps 21 in `seen`. The script's
    // GetValue hides the native one and gives -1, so the 42 can be read only through _CallMethod
    // on the ancestor.
    Run("b = Make('FancyButton')(21)");
    EXPECT_EQ(Eval("b.__type"), "LuaSubclass");
    EXPECT_EQ(Eval("getmetatable(b) == debug.getregistry().FancyButton"), "true");
    EXPECT_EQ(Eval("b.seen"), "21");
    EXPECT_EQ(Eval("b:GetValue()"), "-1") << "members replace inherited methods";
    EXPECT_EQ(Eval("b:_CallMethod('ScriptBase', 'GetValue')"), "42");
    EXPECT_EQ(Eval("b:_GetField('ScriptWidget', 'SetEnable') == debug.getregistry().ScriptWidget.__index.SetEnable"),
              "true");
    ASSERT_EQ(ScriptBase::Live().size(), 1u);
    // The script class has no native type of its own; its object is the one made by its parent's
    // constructor.
    EXPECT_NE(dynamic_cast<ScriptWidget*>(*ScriptBase::Live().begin()), nullptr);

    EXPECT_EQ(Eval("BuildType()"), "false");
    EXPECT_EQ(Eval("BuildType('FancyButton')"), "false");
    EXPECT_EQ(Eval("BuildType({_parents = {}})"), "false");
    // Building again adds to the class.
    Run("BuildType({_type = 'FancyButton', _fields = {extra = 7}})");
    // The object made earlier sees the new member, so the class table was extended and not
    // replaced.
    EXPECT_EQ(Eval("b.extra"), "7");
}

TEST_F(LuaClassTest, AncestorLookupsGiveNothingForMissingAncestorsOrMethods) {
    ScriptPanel panel;
    panel.PushToLua();
    SetGlobalTable(panel, "p");
    EXPECT_EQ(Count("p:_CallMethod('ScriptWidget', 'NoMethod')"), 0);
    EXPECT_EQ(Count("p:_CallMethod('Unrelated', 'GetValue')"), 0);
    EXPECT_EQ(Count("p:_CallMethod('ScriptBase')"), 0);
    EXPECT_EQ(Eval("p:_GetField('Unrelated', 'GetValue')"), "nil");
    EXPECT_EQ(Eval("p:_GetField('ScriptBase', 'nothing')"), "nil");
    // Called with a dot, so the plain table is passed as self.
    EXPECT_EQ(Count("p._GetField({}, 'ScriptBase', 'GetValue')"), 0) << "no metatable";
    Run("p:_CallMethod('ScriptBase', 'SetValue', 9)");
    // The arguments after the method name reach the ancestor's method.
    EXPECT_EQ(panel.value, 9);
    Run("function p:Boom() error('x') end debug.getregistry().ScriptBase.__index.Boom = p.Boom");
    EXPECT_EQ(Count("p:_CallMethod('ScriptBase', 'Boom')"), 0) << "a failing call gives nothing";
    Run("debug.getregistry().ScriptBase.__index.Pair = function() return 1, 2 end");
    // The number of results is passed through, not cut to one.
    EXPECT_EQ(Count("p:_CallMethod('ScriptBase', 'Pair')"), 2);
}

TEST_F(LuaClassTest, RegisterGlobalFunctionWalksDottedNames) {
    auto fn = [](lua_State* L) {
        lua_pushnumber(L, 3);
        return 1;
    };
    // Neither ns nor ns.sub exists yet, so the tables on the way have to be created.
    EXPECT_TRUE(lua::RegisterGlobalFunction(L, "ns.sub.three", fn));
    EXPECT_EQ(Eval("ns.sub.three()"), "3");
    EXPECT_TRUE(lua::RegisterGlobalFunction(L, "ns.four", fn));
    // The second registration must reuse ns; a new table would have lost ns.sub.
    EXPECT_EQ(Eval("type(ns.sub)"), "table");
    Run("blocked = 5");
    // A value on the way that is not a table makes the registration fail and is left as it was.
    EXPECT_FALSE(lua::RegisterGlobalFunction(L, "blocked.f", fn));
    EXPECT_EQ(Eval("blocked"), "5");
}

TEST_F(LuaClassTest, ScriptsTamperingWithLookupsCannotBreakNativeCode) {
    ScriptWidget widget;
    widget.PushToLua();
    SetGlobalTable(widget, "w");
    // Failing "__index" functions on the way to a method, a self and "OnCreate".
    Run("local mt = {__index = function() error('no') end} "
        "proxy = setmetatable({}, mt) w.SetEnable(proxy, false) "
        "setmetatable(debug.getregistry().ScriptWidget.__index, mt)");
    // Finding the object behind the proxy raised an error, so the call must leave the widget as it
    // was.
    EXPECT_TRUE(widget.enabled);
    EXPECT_FALSE(widget.RaiseEvent("OnUpdate")) << "no handler, and the failing lookup is contained";
    Run("through = setmetatable({}, {__index = w}) through.SetEnable(through, false)");
    EXPECT_FALSE(widget.enabled) << "a table inheriting from an object table reaches the object";
    Run("made = Make('ScriptWidget')()");
    // OnCreate could not be looked up, yet the object is made: it and the local `widget` are the
    // two alive.
    EXPECT_EQ(ScriptBase::Live().size(), 2u);
    // Class tables and globals replaced or guarded by scripts.
    Run("debug.getregistry().Broken = 5");
    EXPECT_EQ(Count("Make('Broken')"), 0);
    Run("setmetatable(_G, {__newindex = function() error('strict') end, __index = function() error('strict') end})");
    // Both handlers on the global table raise errors, so the registration must get past them to
    // store the function.
    EXPECT_TRUE(lua::RegisterGlobalFunction(L, "later.fn", lua::Make));
    // Taken off again so that the following check can read globals as usual.
    Run("setmetatable(_G, nil)");
    EXPECT_EQ(Eval("type(later.fn)"), "function");
    // With a number in place of the method table there is nothing to add members to, so BuildType
    // has to refuse.
    Run("debug.getregistry().ScriptPanel.__index = 1");
    EXPECT_EQ(Eval("BuildType({_type = 'ScriptPanel'})"), "false");
}
