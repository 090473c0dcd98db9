/*
 * Checks an argument's Lua type before converting it, because Lua's own conversions would turn a
 * missing value into false or 0.
 */
#include "engine/core/script/LuaArgs.h"

#include <lua.hpp>

#include <cfloat>
#include <cmath>

namespace TolvEngine::lua {

int GetBool(lua_State* L, bool& out, int index) {
    if (lua_type(L, index) != LUA_TBOOLEAN) return 0;
    out = lua_toboolean(L, index) != 0;
    return 1;
}

int GetInt(lua_State* L, int& out, int index) {
    if (!lua_isnumber(L, index)) return 0;
    // lua_tointeger's own cast is undefined outside its range: clamp first.
    const lua_Number n = lua_tonumber(L, index);
    // NaN fails both range tests, so it needs its own case; 1e10 is clamped to 2147483647.
    if (std::isnan(n)) out = 0;
    else if (n >= 2147483647.0) out = 2147483647;
    else if (n <= -2147483648.0) out = -2147483647 - 1;
    else out = int(lua_tointeger(L, index));
    return 1;
}

int GetFloat(lua_State* L, float& out, int index) {
    if (!lua_isnumber(L, index)) return 0;
    const lua_Number n = lua_tonumber(L, index);
    // Casting a double beyond float's range is undefined, so it becomes an infinity; NaN fails
    // both tests and passes through the cast.
    out = n > FLT_MAX ? HUGE_VALF : n < -FLT_MAX ? -HUGE_VALF : float(n);
    return 1;
}

int GetString(lua_State* L, const char*& out, int index) {
    if (!lua_isstring(L, index)) return 0;
    // The text belongs to Lua and must not be used once the value is no longer reachable there.
    out = lua_tolstring(L, index, nullptr);
    return 1;
}

int PushBool(lua_State* L, bool value) {
    lua_pushboolean(L, value ? 1 : 0);
    return 1;
}

} // namespace TolvEngine::lua
