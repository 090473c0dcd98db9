/*
 * Keeps Lua values reachable from native code and looks up and calls functions on them without
 * letting script errors escape. A table handle shares a counted holder, whose address is the key
 * under which the policy stores the value; the last release removes the entry. Raising an event
 * goes from PushMethod, which leaves function and table on the stack, straight to a protected call
 * that consumes them.
 */
#include "engine/core/script/LuaTable.h"

#include "engine/core/lua/LuaState.h"

#include <lua.hpp>

#include <string>

namespace TolvEngine::lua {

lua_State* LongLivedThread(lua_State* L) {
    lua_State* main = GetEngineLuaState();
    if (!main || main == L) return L;
    // Threads of one state share its registry.
    lua_pushvalue(L, LUA_REGISTRYINDEX);
    const void* registry = lua_topointer(L, -1);
    lua_pop(L, 1);
    lua_pushvalue(main, LUA_REGISTRYINDEX);
    const bool same = lua_topointer(main, -1) == registry;
    lua_pop(main, 1);
    return same ? main : L;
}

int AbsIndex(lua_State* L, int index) {
    // With five values on the stack, -1 becomes 5 + (-1) + 1 = 5.
    return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

void _LuaStrongRef::Push(lua_State* L, const void* key) {
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, LUA_REGISTRYINDEX);
}

void _LuaStrongRef::Ref(lua_State* L, int index, const void* key) {
    index = AbsIndex(L, index);
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_pushvalue(L, index);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void _LuaStrongRef::Unref(lua_State* L, const void* key) {
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_pushnil(L);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// Pushes one value in any case: nil once the table has been collected, since the entry does not
// keep it alive.
void _LuaWeakRef::Push(lua_State* L, const void* key) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaWeakTableRef());
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_rawget(L, -2);
    lua_remove(L, -2);
}

void _LuaWeakRef::Ref(lua_State* L, int index, const void* key) {
    index = AbsIndex(L, index);
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaWeakTableRef());
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_pushvalue(L, index);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

// Storing nil removes the entry, so a later holder allocated at the same address cannot find the
// old value.
void _LuaWeakRef::Unref(lua_State* L, const void* key) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaWeakTableRef());
    lua_pushlightuserdata(L, const_cast<void*>(key));
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

namespace {

// Lua follows at most this many "__index" links.
constexpr int kMaxIndexChain = 100;

int GetTableUnprotected(lua_State* L) {
    lua_gettable(L, 1);
    return 1;
}

} // namespace

void SafeGetTable(lua_State* L, int index) {
    index = AbsIndex(L, index);
    const int key = lua_gettop(L);
    const int current = key + 1;
    lua_pushvalue(L, index);
    // Each turn tries a raw read on the value in slot current, then puts its metatable's "__index"
    // in that slot. Each break leaves a result above the slot, nil included.
    for (int depth = 0; depth < kMaxIndexChain && lua_type(L, current) == LUA_TTABLE; ++depth) {
        lua_pushvalue(L, key);
        lua_rawget(L, current);
        if (!lua_isnil(L, -1)) break; // found: the value is on top
        lua_pop(L, 1);
        if (!lua_getmetatable(L, current)) {
            lua_pushnil(L);
            break;
        }
        lua_pushstring(L, "__index");
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) break;
        if (lua_type(L, -1) == LUA_TFUNCTION) {
            // handler(current, key), as Lua calls it, under protection.
            lua_pushvalue(L, current);
            lua_pushvalue(L, key);
            if (!SafeCall(L, 2, 1)) lua_pushnil(L);
            break;
        }
        lua_replace(L, current);
        lua_settop(L, current);
    }
    // Nothing above current means that the loop ended without a result.
    if (lua_gettop(L) == current) {
        // A userdata or string in the chain, or a chain too long: Lua's own
        // lookup, protected.
        lua_pushcfunction(L, GetTableUnprotected);
        lua_pushvalue(L, current);
        lua_pushvalue(L, key);
        if (!SafeCall(L, 2, 1)) lua_pushnil(L);
    }
    // The result takes the key's slot and the rest is dropped, so the stack ends at its original
    // height.
    lua_replace(L, key);
    lua_settop(L, key);
}

void SafeGetField(lua_State* L, int index, const char* key) {
    index = AbsIndex(L, index);
    lua_pushstring(L, key);
    SafeGetTable(L, index);
}

template <class Policy>
LuaTableBase<Policy>::LuaTableBase(lua_State* L, const char* text) {
    if (!L || !text) return;
    const std::string chunk = std::string("return {") + text + "}";
    if (luaL_loadstring(L, chunk.c_str()) != 0) {
        lua_pop(L, 1);
        return;
    }
    if (!SafeCall(L, 0, 1)) return;
    SetRef(L, -1);
    lua_pop(L, 1);
}

template <class Policy>
void LuaTableBase<Policy>::SetRef(lua_State* L, int index) {
    // The new holder is complete before the old one is released. Copies of this handle made
    // earlier share the old holder and go on referring to the old table.
    auto* holder = new ReferenceHolder<Policy>(L, index);
    holder->AddRef();
    Reset();
    m_holder = holder;
}

template <class Policy>
bool LuaTableBase<Policy>::Push() const {
    lua_State* L = GetState();
    if (!L) return false;
    m_holder->Push();
    if (lua_type(L, -1) == LUA_TTABLE) return true;
    lua_pop(L, 1);
    return false;
}

template <class Policy>
bool LuaTableBase<Policy>::PushMethod(const char* name) const {
    if (!Push()) return false;
    lua_State* L = GetState();
    SafeGetField(L, -1, name); // the class's "__index" takes part
    // Turns table, value into value, table: the order a call needs, with the table as first
    // argument.
    lua_insert(L, -2);
    if (lua_type(L, -2) == LUA_TFUNCTION) return true;
    lua_pop(L, 2);
    return false;
}

template <class Policy>
bool LuaTableBase<Policy>::CallMethod() const {
    // Relies on a successful PushMethod just before it, with nothing pushed since.
    return SafeCall(GetState(), 1, 0);
}

template <class Policy>
bool LuaTableBase<Policy>::CallOnLuaNuggetApply(LuaTableBase<_LuaStrongRef> params) const {
    if (!PushMethod("OnLuaNuggetApply")) return false;
    lua_State* L = GetState();
    int nargs = 1;
    // Parameters held through a different lua_State are left out, as they would be pushed on that
    // state's stack; the function then gets the table alone.
    if (params.GetState() == L && params.Push()) ++nargs;
    return SafeCall(L, nargs, 0);
}

template class LuaTableBase<_LuaStrongRef>;
template class LuaTableBase<_LuaWeakRef>;

} // namespace TolvEngine::lua
