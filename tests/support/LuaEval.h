#pragma once
// Running script text in a test and reading results back as text.
#include <gtest/gtest.h>
#include <lua.hpp>

#include <cstdio>
#include <string>

namespace tolvtest {

// Runs the code; a failure fails the test with Lua's message.
inline void LuaRun(lua_State* L, const std::string& code) {
    if (luaL_dostring(L, code.c_str()) != 0) {
        ADD_FAILURE() << lua_tostring(L, -1) << "\nin: " << code;
        lua_settop(L, 0);
    }
}

// The value of the expression as text: numbers with the given printf format,
// strings as they are, booleans as "true"/"false", anything else by its type.
inline std::string LuaEval(lua_State* L, const std::string& expression, const char* numberFormat = "%.14g") {
    LuaRun(L, "__result = " + expression);
    lua_getglobal(L, "__result");
    std::string text;
    switch (lua_type(L, -1)) {
    case LUA_TNUMBER: {
        char buffer[64];
        snprintf(buffer, sizeof buffer, numberFormat, lua_tonumber(L, -1));
        text = buffer;
        break;
    }
    case LUA_TSTRING: text = lua_tostring(L, -1); break;
    case LUA_TBOOLEAN: text = lua_toboolean(L, -1) ? "true" : "false"; break;
    default: text = luaL_typename(L, -1);
    }
    lua_pop(L, 1);
    return text;
}

// How many values the expressions give.
inline int LuaCount(lua_State* L, const std::string& expressions) {
    LuaRun(L, "__count = select('#', " + expressions + ")");
    lua_getglobal(L, "__count");
    const int n = int(lua_tointeger(L, -1));
    lua_pop(L, 1);
    return n;
}

} // namespace tolvtest
