/*
 * Checks the functions that the script manager installs as Lua globals, the helpers that read Lua
 * arguments, the random arithmetic and the table references. The fixture runs Lua text through Run
 * and reads results back as text through Eval or as a number of returned values through Count,
 * which tells no result from a nil result. Game files come from a map in memory that a test fills
 * before it calls a script function. A test that pushes values by hand must pop them again,
 * because the fixture's destructor expects an empty stack.
 */
#include "tests/engine/core/script/ScriptTestSupport.h"

#include "engine/core/random/Random.h"
#include "engine/core/script/LuaArgs.h"
#include "engine/core/script/LuaGlobals.h"
#include "engine/core/script/LuaTable.h"

#include <cfloat>
#include <cmath>

using namespace TolvEngine;
using TolvTest::ScriptBase;

namespace {

class LuaGlobalsTest : public TolvTest::ScriptTest {};

} // namespace

TEST_F(LuaGlobalsTest, InitInstallsEveryEngineGlobal) {
    const char* const globals[] = {"ExecFile", "ExecString", "BuildType", "Make", "IncludeScript",
                                   "IncludeScriptFolder", "log", "frand", "rand2", "frand2"};
    for (const char* name : globals) EXPECT_EQ(Eval("type(" + std::string(name) + ")"), "function") << name;
    EXPECT_EQ(Eval("type(LuaMgr)"), "table");
}

TEST_F(LuaGlobalsTest, IncludeScriptAndFolderRunGameScripts) {
    files[u"script\\ui\\menu.luc"] = "menu = (menu or 0) + 1";
    files[u"script\\levels\\a.luc"] = "a = true";
    files[u"script\\levels\\b.luc"] = "error('broken')";
    files[u"script\\levels\\c.luc"] = "c = true";
    EXPECT_EQ(Count("IncludeScript('ui/menu.lua')"), 0);
    EXPECT_EQ(Eval("menu"), "1");
    // Absent, wrongly typed and unknown names must not raise a Lua error, since Run fails the test
    // on one.
    Run("IncludeScript() IncludeScript({}) IncludeScript('missing.lua')");
    Run("IncludeScriptFolder('levels') IncludeScriptFolder()");
    EXPECT_EQ(Eval("a"), "true");
    EXPECT_EQ(Eval("c"), "true") << "a failing script does not stop the others";
}

TEST_F(LuaGlobalsTest, ExecFileRunsRawAndExecStringPreprocessed) {
    // GAME_TIME is replaced by 1 only in text given to ExecString. In the file it stays an unset
    // global, so the first value is nil while Count still sees two.
    files[u"script\\t.luc"] = "return GAME_TIME, 'file'";
    EXPECT_EQ(Eval("ExecString('return GAME_TIME')"), "1");
    EXPECT_EQ(Eval("ExecFile('t.lua')"), "nil");
    EXPECT_EQ(Count("ExecFile('t.lua')"), 2);
    EXPECT_EQ(Count("ExecFile('missing.lua')"), 0);
    // A runtime error and a syntax error both end inside ExecString and give no values at all.
    EXPECT_EQ(Count("ExecString('error(1)')"), 0);
    EXPECT_EQ(Count("ExecString('return (')"), 0);
    EXPECT_EQ(Count("ExecString()"), 0);
    EXPECT_EQ(Count("ExecFile({})"), 0);
}

TEST_F(LuaGlobalsTest, LogDoesNothing) {
    EXPECT_EQ(Count("log('text')"), 0);
    EXPECT_EQ(Count("log({}, 1)"), 0);
    EXPECT_EQ(Count("log()"), 0);
}

TEST_F(LuaGlobalsTest, RandomGlobalsStayInRangeAndRefuseWrongArguments) {
    SeedRandomTable(7);
    // The loop folds 2000 rounds into one flag. The test r % 1 ~= 0 catches a fractional result
    // from rand2.
    Run("ok = true for i = 1, 2000 do "
        "local f = frand() if f < 0 or f > 1 then ok = false end "
        "local r = rand2(1, 6) if r < 1 or r > 6 or r % 1 ~= 0 then ok = false end "
        "local g = frand2(-2, 3) if g < -2 or g > 3 then ok = false end end");
    EXPECT_EQ(Eval("ok"), "true");
    EXPECT_EQ(Eval("type(rand2('2', '4'))"), "number");
    EXPECT_EQ(Count("rand2(1)"), 0);
    EXPECT_EQ(Count("rand2(1, {})"), 0);
    EXPECT_EQ(Count("rand2('a', 2)"), 0);
    EXPECT_EQ(Count("frand2(1)"), 0);
    EXPECT_EQ(Count("frand2(true, 1)"), 0);
    // This range holds 4294967296 values, one more than 32 bits can count, and must still give a
    // result.
    EXPECT_EQ(Count("rand2(-2147483648, 2147483647)"), 1);

    // Seeding with 11 twice replays the same draw, so frand2(0, 1) must map it to exactly the
    // number that frand gives.
    SeedRandomTable(11);
    Run("u = frand()");
    SeedRandomTable(11);
    Run("v = frand2(0, 1)");
    EXPECT_EQ(Eval("u == v"), "true");
}

// The functions take the raw 32-bit draw, so the ends can be checked without a generator. For 1 to
// 6, draw 0 gives 1, the middle draw 0x80000000 gives 3 and the highest gives 6. Swapped bounds
// run backwards: from 6 to 1, draw 0 gives 6. The last two cases have spans near or beyond the int
// limit.
TEST(RandomArithmeticTest, EdgesOfTheDrawRange) {
    struct Case {
        uint32_t draw;
        int a, b, expected;
    } const cases[] = {
        {0, 1, 6, 1},          {0xFFFFFFFFu, 1, 6, 6}, // the highest draws round up to b
        {0x80000000u, 1, 6, 3}, {0, 6, 1, 6},           // lowest draws stay at 6.0
        {0xFFFFFFFFu, 6, 1, 1}, {0xFFFFFFFFu, 0, 2147483647, 2147483647},
        {0xFFFFFFFFu, -2147483647 - 1, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RandomIntRangeOfDraw(c.draw, c.a, c.b), c.expected) << c.draw << " " << c.a << " " << c.b;
    EXPECT_EQ(RandomUnitFloatOfDraw(0), 0.0f);
    // As a float, 0xFFFFFFFF rounds up to 2^32, so the top draw reaches 1.0 itself. 0xFFFFFF00 has
    // 24 significant bits, fits a float exactly and stays below 1.0.
    EXPECT_EQ(RandomUnitFloatOfDraw(0xFFFFFFFFu), 1.0f);
    EXPECT_LT(RandomUnitFloatOfDraw(0xFFFFFF00u), 1.0f);
}

TEST_F(LuaGlobalsTest, ArgumentHelpersAcceptOnlyTheirKinds) {
    lua_pushboolean(L, 1);     // 1
    lua_pushnumber(L, 2.75);   // 2
    lua_pushstring(L, "3.5");  // 3
    lua_pushstring(L, "x");    // 4
    lua_pushnil(L);            // 5
    lua_pushnumber(L, 1e300);  // 6
    lua_pushnumber(L, -1e300); // 7
    bool b = false;
    int i = -9;
    float f = -9;
    const char* s = nullptr;
    EXPECT_EQ(lua::GetBool(L, b, 1), 1);
    EXPECT_TRUE(b);
    // The helpers return 1 when they accept and 0 when they refuse, so one sum of 0 proves several
    // refusals. Index 8 lies past the seven pushed values.
    EXPECT_EQ(lua::GetBool(L, b, 2) + lua::GetBool(L, b, 5) + lua::GetBool(L, b, 8), 0);
    EXPECT_EQ(lua::GetInt(L, i, 2), 1);
    EXPECT_EQ(i, 2);
    EXPECT_EQ(lua::GetInt(L, i, 3), 1);
    EXPECT_EQ(i, 3);
    EXPECT_EQ(lua::GetInt(L, i, 4) + lua::GetInt(L, i, 1) + lua::GetInt(L, i, 5), 0);
    EXPECT_EQ(i, 3) << "a refused argument leaves the value alone";
    // Numbers outside the int range are clamped to its nearest end, not refused.
    EXPECT_EQ(lua::GetInt(L, i, 6), 1);
    EXPECT_EQ(i, 2147483647);
    EXPECT_EQ(lua::GetInt(L, i, 7), 1);
    EXPECT_EQ(i, -2147483647 - 1);
    EXPECT_EQ(lua::GetFloat(L, f, 3), 1);
    EXPECT_EQ(f, 3.5f);
    // Floats are not clamped: 1e300 is too large for a float and becomes infinity.
    EXPECT_EQ(lua::GetFloat(L, f, 6), 1);
    EXPECT_EQ(f, HUGE_VALF);
    EXPECT_EQ(lua::GetFloat(L, f, 4), 0);
    EXPECT_EQ(lua::GetString(L, s, 2), 1);
    EXPECT_STREQ(s, "2.75");
    EXPECT_EQ(lua_type(L, 2), LUA_TSTRING) << "converted in place";
    EXPECT_EQ(lua::GetString(L, s, 1) + lua::GetString(L, s, 5), 0);
    EXPECT_EQ(lua::PushBool(L, false), 1);
    EXPECT_EQ(lua_type(L, -1), LUA_TBOOLEAN);
    lua_settop(L, 0);
}

TEST_F(LuaGlobalsTest, ParameterTextsBecomeTablesHandedToOnLuaNuggetApply) {
    lua::LuaTable params(L, "speed = 2.5, name = 'door'");
    ASSERT_TRUE(params.Push());
    lua_getfield(L, -1, "speed");
    EXPECT_EQ(lua_tonumber(L, -1), 2.5);
    // The table is now at -2, because the value of speed lies on top of it.
    lua_getfield(L, -2, "name");
    EXPECT_STREQ(lua_tostring(L, -1), "door");
    lua_settop(L, 0);
    EXPECT_EQ(params.GetRefType(), 1);

    // Text that does not parse and text that fails while it runs both leave the table without a
    // reference, and neither may leave anything on the stack.
    lua::LuaTable broken(L, "speed = ");
    EXPECT_FALSE(broken.HasRef());
    lua::LuaTable failing(L, "x = error('no')");
    EXPECT_FALSE(failing.HasRef());
    EXPECT_EQ(lua_gettop(L), 0);

    ScriptBase object;
    object.PushToLua();
    lua::LuaTable table;
    ASSERT_TRUE(object.PushTable());
    // SetRef leaves the table on the stack, hence the pop after it.
    table.SetRef(L, -1);
    lua_pop(L, 1);
    EXPECT_FALSE(table.CallOnLuaNuggetApply(params)) << "no such function";
    SetGlobalTable(object, "o");
    Run("function o:OnLuaNuggetApply(p) got = p and p.name or 'none' end");
    EXPECT_TRUE(table.CallOnLuaNuggetApply(params));
    EXPECT_EQ(Eval("got"), "door");
    // Parameters without a reference do not stop the call. The handler's expression gives 'none'
    // when p is nil or has no name.
    EXPECT_TRUE(table.CallOnLuaNuggetApply(broken));
    EXPECT_EQ(Eval("got"), "none");
    lua::LuaTable copy = params;
    // Assigning a table to itself must not drop the reference it holds.
    copy = copy;
    params.Reset();
    EXPECT_TRUE(copy.Push()) << "copies share the reference";
    lua_pop(L, 1);
}

TEST_F(LuaGlobalsTest, WeakTableReferencesDoNotKeepValuesAlive) {
    lua::LuaWeakTable weak;
    Run("keep = {}");
    lua_getglobal(L, "keep");
    weak.SetRef(L, -1);
    // A stack slot also keeps a table alive, so it has to go before the collections below can show
    // anything.
    lua_pop(L, 1);
    EXPECT_EQ(weak.GetRefType(), 2);
    Run("collectgarbage()");
    EXPECT_TRUE(weak.Push());
    lua_pop(L, 1);
    // With the global gone, only the weak reference is left, and the collector may take the table.
    Run("keep = nil collectgarbage()");
    EXPECT_FALSE(weak.Push());
}
