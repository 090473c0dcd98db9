/*
 * Gives scripts global functions that run further scripts through the script manager, discard log
 * text or return random numbers. The random ones keep the draw apart from its arithmetic, so a
 * given draw can be converted without advancing the generator.
 */
#include "engine/core/script/LuaGlobals.h"

#include "engine/core/WString.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/random/Random.h"
#include "engine/core/script/LuaArgs.h"
#include "engine/core/script/LuaClassTable.h"

#include <lua.hpp>

namespace TolvEngine {

// Draw 2147483648 gives 0.5. The largest draw, 4294967295, rounds up to exactly 1 as a float, so 1
// can be returned.
float RandomUnitFloatOfDraw(uint32_t x) { return float(double(x) * (1.0 / 4294967296.0)); }

int RandomIntRangeOfDraw(uint32_t x, int a, int b) {
    const float f = RandomFloatOfDraw(x, float(a), float(b));
    // float(INT_MAX) is 2^31, one past the range: clamp before truncating.
    if (f >= 2147483647.0f) return 2147483647;
    if (f <= -2147483648.0f) return -2147483647 - 1;
    // With a = 1 and b = 6, draw 2147483648 gives 3.5 and so 3. In a range across zero, everything
    // between -1 and 1 becomes 0.
    return int(f);
}

float RandomUnitFloat() { return RandomUnitFloatOfDraw(RandomNext()); }
float RandomFloatRange(float a, float b) { return RandomFloat(a, b); }
int RandomIntRange(int a, int b) { return RandomIntRangeOfDraw(RandomNext(), a, b); }

namespace {

int IncludeScript(lua_State* L) {
    const char* name = nullptr;
    LuaMgr2* mgr = LuaMgr2::GetInstance();
    if (lua::GetString(L, name, 1) && mgr) mgr->RunScript(Utf8ToWide(name));
    return 0;
}

int IncludeScriptFolder(lua_State* L) {
    const char* folder = nullptr;
    LuaMgr2* mgr = LuaMgr2::GetInstance();
    if (lua::GetString(L, folder, 1) && mgr) mgr->RunScriptFolder(Utf8ToWide(folder));
    return 0;
}

// Scripts' log lines go nowhere.
int LogText(lua_State* L) {
    const char* text = nullptr;
    lua::GetString(L, text, 1);
    return 0;
}

int FRand(lua_State* L) {
    lua_pushnumber(L, RandomUnitFloat());
    return 1;
}

int Rand2(lua_State* L) {
    int a = 0, b = 0;
    // Both arguments must be read for the sum to reach 2; otherwise the script gets no value back.
    if (lua::GetInt(L, a, 1) + lua::GetInt(L, b, 2) != 2) return 0;
    lua_pushnumber(L, RandomIntRange(a, b));
    return 1;
}

int FRand2(lua_State* L) {
    float a = 0, b = 0;
    if (lua::GetFloat(L, a, 1) + lua::GetFloat(L, b, 2) != 2) return 0;
    lua_pushnumber(L, RandomFloatRange(a, b));
    return 1;
}

} // namespace

void RegisterEngineLuaGlobals(lua_State* L) {
    lua::RegisterGlobalFunction(L, "IncludeScript", IncludeScript);
    lua::RegisterGlobalFunction(L, "IncludeScriptFolder", IncludeScriptFolder);
    lua::RegisterGlobalFunction(L, "log", LogText);
    lua::RegisterGlobalFunction(L, "frand", FRand);
    lua::RegisterGlobalFunction(L, "rand2", Rand2);
    lua::RegisterGlobalFunction(L, "frand2", FRand2);
}

} // namespace TolvEngine
