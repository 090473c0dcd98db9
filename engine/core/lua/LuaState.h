#pragma once
// The engine's one Lua 5.1 state: its creation, the state-wide registry
// references, the loader hooks behind "ExecFile" / "ExecString", and the
// protected call through which every native-to-script call goes.
struct lua_State;

namespace TolvEngine {

// Builds a state with every standard library open and the engine's natives
// installed; null only when Lua cannot allocate it.
lua_State* CreateLuaState();

// Registry references made by CreateLuaState (LUA_NOREF before).
int GetLuaErrorHandlerRef();
int GetLuaWeakTableRef();       // empty table, values weak
int GetLuaObjectMetatableRef(); // metatable of every object userdata
// Its address in the newest state (null once that state is closed); read on
// the hot path of every script method.
namespace detail {
extern const void* g_objectMetatable;
}
inline const void* GetLuaObjectMetatable() { return detail::g_objectMetatable; }
// Closes a state made by CreateLuaState.
void CloseLuaState(lua_State* L);

// Load a chunk onto the stack of L (the calling thread, which may be a
// coroutine of the engine's state); true when one was left there. Null until
// the script manager sets them.
using LuaLoaderHook = bool (*)(lua_State* L, const char* text);
void SetLuaLoaderHooks(LuaLoaderHook file, LuaLoaderHook text);

// Called by the error handler with every run-time error message; null: the
// error is reported nowhere but in the failing call's result.
using LuaErrorHook = void (*)(lua_State* L, const char* message);
void SetLuaErrorHook(LuaErrorHook hook);

int LuaErrorHandler(lua_State* L);
int LuaPanic(lua_State* L);

namespace lua {
// Calls the function lying below the nargs arguments on top of the stack.
// Success leaves nresults results (all for LUA_MULTRET); failure leaves
// nothing. Either way the stack below the function is untouched.
bool SafeCall(lua_State* L, int nargs, int nresults);
} // namespace lua

} // namespace TolvEngine
