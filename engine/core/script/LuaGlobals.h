#pragma once
// The engine's script globals "IncludeScript", "IncludeScriptFolder", "log",
// "frand", "rand2" and "frand2", and the random arithmetic behind them.
#include <cstdint>

struct lua_State;

namespace TolvEngine {

void RegisterEngineLuaGlobals(lua_State* L);

// Draws of the engine's random table: x * 2^-32 in [0, 1]; a + x * (b - a) *
// 2^-32 rounded to float at the end; the latter truncated toward zero.
float RandomUnitFloat();
float RandomFloatRange(float a, float b);
int RandomIntRange(int a, int b);
// The same for a given draw.
float RandomUnitFloatOfDraw(uint32_t x);
int RandomIntRangeOfDraw(uint32_t x, int a, int b);

} // namespace TolvEngine
