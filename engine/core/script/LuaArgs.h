#pragma once
// Reading script arguments in native methods. Each getter returns 1 when it
// stored a value and 0 (out untouched) when the argument is missing or of
// another kind: a caller adds them up and acts only when all it needs came.
struct lua_State;

namespace TolvEngine::lua {

int GetBool(lua_State* L, bool& out, int index);         // booleans only
int GetInt(lua_State* L, int& out, int index);           // numbers, numeric strings
int GetFloat(lua_State* L, float& out, int index);       // numbers, numeric strings
int GetString(lua_State* L, const char*& out, int index); // strings, numbers (converted in place)
int PushBool(lua_State* L, bool value);

} // namespace TolvEngine::lua
