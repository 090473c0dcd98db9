/*
 * Checks the Lua state that CreateLuaState builds and the rules of lua::SafeCall, mostly by
 * looking at what is left on the Lua stack. Each test gets a fresh state; it compiles a chunk with
 * Load, pushes the arguments above it and passes SafeCall the argument and result counts. On true
 * the results take the place of the function and its arguments; on false a called function and its
 * arguments are gone. The error hook and loader hooks are set without naming a state, so they are
 * not tied to the state of one test.
 */
#include "engine/core/lua/LuaState.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

using namespace TolvEngine;

namespace {

class LuaStateTest : public ::testing::Test {
protected:
    void SetUp() override { L = CreateLuaState(); ASSERT_NE(L, nullptr); }
    // The hook is cleared because it outlives the state: RecordError would otherwise stay
    // installed for the next test.
    void TearDown() override {
        SetLuaErrorHook(nullptr);
        CloseLuaState(L);
    }
    // Compiles without running, leaving the chunk on top of the stack for SafeCall. A failed
    // ASSERT here returns from Load only, not from the calling test.
    void Load(const char* code) { ASSERT_EQ(luaL_loadstring(L, code), 0) << lua_tostring(L, -1); }

    lua_State* L = nullptr;
};

// The hook receives just a state and a message, so the text is copied to a global; it holds the
// latest message until a test clears it.
std::string g_hookMessage;
void RecordError(lua_State*, const char* message) { g_hookMessage = message; }

} // namespace

TEST_F(LuaStateTest, EveryStandardLibraryAndTheLoadersAreGlobals) {
    for (const char* name : {"print", "package", "table", "io", "os", "string", "math", "debug", "require",
                             "ExecFile", "ExecString"}) {
        lua_getglobal(L, name);
        EXPECT_FALSE(lua_isnil(L, -1)) << name;
        lua_pop(L, 1);
    }
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(LuaStateTest, RegistryHoldsTheHandlerAndTheWeakTable) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaErrorHandlerRef());
    EXPECT_EQ(lua_tocfunction(L, -1), &LuaErrorHandler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaWeakTableRef());
    ASSERT_TRUE(lua_istable(L, -1));
    ASSERT_TRUE(lua_getmetatable(L, -1));
    // A mode of "v" makes the table's values weak, so an entry here does not keep its object from
    // being collected.
    lua_getfield(L, -1, "__mode");
    EXPECT_STREQ(lua_tostring(L, -1), "v");
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaObjectMetatableRef());
    EXPECT_TRUE(lua_istable(L, -1));
    lua_settop(L, 0);
}

TEST_F(LuaStateTest, SuccessLeavesTheResultsAboveTheUntouchedStack) {
    lua_pushstring(L, "below");
    Load("local a, b = ... return a + b, a * b");
    lua_pushnumber(L, 3);
    lua_pushnumber(L, 4);
    // The function and its two arguments give way to two results: one slot below plus two makes 3,
    // holding 3 + 4 = 7 and 3 * 4 = 12.
    ASSERT_TRUE(lua::SafeCall(L, 2, 2));
    ASSERT_EQ(lua_gettop(L), 3);
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    EXPECT_EQ(lua_tonumber(L, 2), 7);
    EXPECT_EQ(lua_tonumber(L, 3), 12);
    lua_settop(L, 1);

    // With LUA_MULTRET all three results stay, so the top is 1 + 3 = 4.
    Load("return 1, 2, 3");
    ASSERT_TRUE(lua::SafeCall(L, 0, LUA_MULTRET));
    EXPECT_EQ(lua_gettop(L), 4);
}

TEST_F(LuaStateTest, FailureLeavesTheStackAsFoundOverAMillionCalls) {
    lua_pushstring(L, "below");
    lua_pushnumber(L, 42);
    Load("function fails(x) error('bad ' .. tostring(x)) end");
    // Running the chunk once is what defines the global "fails"; loading alone would not.
    ASSERT_TRUE(lua::SafeCall(L, 0, 0));
    const int top = lua_gettop(L);
    for (int i = 0; i < 1000000; ++i) {
        lua_getglobal(L, "fails");
        lua_pushnumber(L, i);
        // Three results are requested, yet a failed call must not leave three nils or an error
        // value. FAIL returns at the first bad call instead of reporting up to a million times.
        if (lua::SafeCall(L, 1, 3)) {
            FAIL() << "call " << i << " succeeded";
        }
        if (lua_gettop(L) != top) {
            FAIL() << "call " << i << " left the top at " << lua_gettop(L);
        }
    }
    EXPECT_STREQ(lua_tostring(L, 1), "below");
    EXPECT_EQ(lua_tonumber(L, 2), 42);
}

TEST_F(LuaStateTest, ErrorsOfEveryKindFailAndTheStateStaysUsable) {
    const char* scripts[] = {
        "error({})",                                 // a non-string error value
        "error()",                                   // nil
        "local function f() return f() + 1 end f()", // stack overflow
        "local t = nil; t.x = 1",                    // run-time error in Lua code
        "string.rep()",                              // error raised in a C function
    };
    for (const char* code : scripts) {
        SCOPED_TRACE(code);
        Load(code);
        EXPECT_FALSE(lua::SafeCall(L, 0, 0));
        EXPECT_EQ(lua_gettop(L), 0);
    }
    Load("return 5");
    ASSERT_TRUE(lua::SafeCall(L, 0, 1));
    EXPECT_EQ(lua_tonumber(L, -1), 5);
    lua_pop(L, 1);
    // Without a function on the stack nothing is called.
    EXPECT_FALSE(lua::SafeCall(L, 0, 0));
    // The only value counts as the argument, so no slot is left for a function; the call is
    // refused and the number stays, giving a top of 1.
    lua_pushnumber(L, 1);
    EXPECT_FALSE(lua::SafeCall(L, 1, 0));
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaStateTest, TheErrorHookSeesTheMessage) {
    SetLuaErrorHook(RecordError);
    g_hookMessage.clear();
    Load("error('boom')");
    EXPECT_FALSE(lua::SafeCall(L, 0, 0));
    // Searched rather than compared, since error() puts the chunk name and line before the text.
    EXPECT_NE(g_hookMessage.find("boom"), std::string::npos);
}

TEST_F(LuaStateTest, ExecWithoutHooksReturnsNothing) {
    SetLuaLoaderHooks(nullptr, nullptr);
    // select('#', ...) counts values, so 0 means that nothing was returned; a returned nil would
    // count as 1. A missing or non-string file name must not raise an error either, or SafeCall
    // would fail.
    Load("return select('#', ExecString('return 1')), select('#', ExecFile()), select('#', ExecFile({}))");
    ASSERT_TRUE(lua::SafeCall(L, 0, 3));
    EXPECT_EQ(lua_tonumber(L, 1), 0);
    EXPECT_EQ(lua_tonumber(L, 2), 0);
    EXPECT_EQ(lua_tonumber(L, 3), 0);
}
