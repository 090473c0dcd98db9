#include "engine/core/lua/LuaState.h"

#include "engine/core/Log.h"
#include "engine/core/script/LuaClassTable.h"
#include "engine/core/script/LuaObject.h"

#include <lua.hpp>

namespace TolvEngine {

namespace detail {
const void* g_objectMetatable = nullptr;
}
using detail::g_objectMetatable;

namespace {

int g_errorHandlerRef = LUA_NOREF;
int g_weakTableRef = LUA_NOREF;
int g_objectMetatableRef = LUA_NOREF;
lua_State* g_objectMetatableOwner = nullptr;
LuaLoaderHook g_fileHook = nullptr;
LuaLoaderHook g_textHook = nullptr;
LuaErrorHook g_errorHook = nullptr;

// ExecFile / ExecString: load through the hook, run protected, hand back
// every result; nothing on any failure.
int ExecThrough(lua_State* L, LuaLoaderHook hook) {
    if (lua_gettop(L) < 1 || !lua_isstring(L, 1) || !hook) return 0;
    const int base = lua_gettop(L);
    if (!hook(L, lua_tostring(L, 1))) return 0;
    if (!lua::SafeCall(L, 0, LUA_MULTRET)) return 0;
    return lua_gettop(L) - base;
}

int ExecFile(lua_State* L) { return ExecThrough(L, g_fileHook); }
int ExecString(lua_State* L) { return ExecThrough(L, g_textHook); }

} // namespace

int GetLuaErrorHandlerRef() { return g_errorHandlerRef; }
int GetLuaWeakTableRef() { return g_weakTableRef; }
int GetLuaObjectMetatableRef() { return g_objectMetatableRef; }

void CloseLuaState(lua_State* L) {
    if (!L) return;
    // The metatable's address dies with the state: a later table there is not ours.
    if (L == g_objectMetatableOwner) {
        g_objectMetatable = nullptr;
        g_objectMetatableOwner = nullptr;
    }
    lua_close(L);
}

void SetLuaLoaderHooks(LuaLoaderHook file, LuaLoaderHook text) {
    g_fileHook = file;
    g_textHook = text;
}

void SetLuaErrorHook(LuaErrorHook hook) { g_errorHook = hook; }

lua_State* CreateLuaState() {
    lua_State* L = luaL_newstate();
    if (!L) return nullptr;

    static const luaL_Reg kLibraries[] = {
        {"", luaopen_base},
        {LUA_LOADLIBNAME, luaopen_package},
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_IOLIBNAME, luaopen_io},
        {LUA_OSLIBNAME, luaopen_os},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
        {LUA_DBLIBNAME, luaopen_debug},
    };
    for (const luaL_Reg& lib : kLibraries) {
        lua_pushcfunction(L, lib.func);
        lua_pushstring(L, lib.name);
        lua_call(L, 1, 0);
    }
    lua_atpanic(L, LuaPanic);

    lua_pushcfunction(L, LuaErrorHandler);
    g_errorHandlerRef = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushcfunction(L, ExecFile);
    lua_setfield(L, LUA_GLOBALSINDEX, "ExecFile");
    lua_pushcfunction(L, ExecString);
    lua_setfield(L, LUA_GLOBALSINDEX, "ExecString");

    lua_createtable(L, 0, 0);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    g_weakTableRef = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, lua::ObjectGC);
    lua_setfield(L, -2, "__gc");
    g_objectMetatable = lua_topointer(L, -1);
    g_objectMetatableOwner = L;
    g_objectMetatableRef = luaL_ref(L, LUA_REGISTRYINDEX);

    lua_pushcfunction(L, lua::BuildType);
    lua_setfield(L, LUA_GLOBALSINDEX, "BuildType");
    lua_pushcfunction(L, lua::Make);
    lua_setfield(L, LUA_GLOBALSINDEX, "Make");
    return L;
}

int LuaErrorHandler(lua_State* L) {
    // The message is read from a copy: the error value goes back unchanged
    // (tostring would turn a number into a string in place).
    lua_pushvalue(L, -1);
    const char* message = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
    lua_Debug ar;
    for (int level = 1; lua_getstack(L, level, &ar); ++level) lua_getinfo(L, "lnS", &ar);
    if (g_errorHook) g_errorHook(L, message);
    lua_pop(L, 1);
    return 1;
}

int LuaPanic(lua_State* L) {
    // Lua ends the process after this returns; leave its reason behind.
    const int top = lua_gettop(L);
    for (int i = 1; i <= top; ++i) lua_type(L, i);
    const char* message = top > 0 && lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : "";
    Log(kLogLua, "Lua: unprotected error: %s", message);
    return 0;
}

namespace lua {

bool SafeCall(lua_State* L, int nargs, int nresults) {
    if (!L || nargs < 0) return false;
    const int f = lua_gettop(L) - nargs;
    if (f < 1) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, g_errorHandlerRef);
    lua_insert(L, f);
    const int rc = lua_pcall(L, nargs, nresults, f);
    if (rc != 0 || nresults == 0) {
        // The handler is on top (with the error message above it): both go at once.
        lua_settop(L, f - 1);
        return rc == 0;
    }
    lua_remove(L, f);
    return true;
}

} // namespace lua

} // namespace TolvEngine
