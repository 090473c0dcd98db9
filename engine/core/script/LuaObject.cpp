#include "engine/core/script/LuaObject.h"

#include "engine/core/lua/LuaState.h"
#include "engine/core/script/LuaClassTable.h"

#include <lua.hpp>

namespace TolvEngine::lua {

namespace {

// Whether the userdata at index is an object userdata: a script can store
// any userdata under the NULL key, so the metatable and the size are checked.
// Leaves the metatable pushed when it answers true (one pop for both later).
bool IsObjectUserdataKeepingMetatable(lua_State* L, int index) {
    if (!lua_getmetatable(L, index)) return false;
    bool ours = lua_topointer(L, -1) == GetLuaObjectMetatable();
    if (!ours) {
        // Another state than the newest: compare with its own registry entry.
        lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaObjectMetatableRef());
        ours = lua_rawequal(L, -1, -2);
        lua_pop(L, 1);
    }
    const int below = index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index; // under the metatable
    if (ours && lua_objlen(L, below) == sizeof(WeakRefBlock*)) return true;
    lua_pop(L, 1);
    return false;
}

bool IsObjectUserdata(lua_State* L, int index) {
    if (!IsObjectUserdataKeepingMetatable(L, index)) return false;
    lua_pop(L, 1);
    return true;
}

// The weak block of an object userdata; null for any other value (a light
// userdata has no metatable of ours).
WeakRefBlock** ObjectBlockAt(lua_State* L, int index) {
    void* data = lua_touserdata(L, index);
    return data && IsObjectUserdata(L, index) ? static_cast<WeakRefBlock**>(data) : nullptr;
}

ILuaObject* BindingOf(Referenced* object) { return dynamic_cast<ILuaObject*>(object); }

} // namespace

template <class Policy>
void LuaObjectBaseImpl<Policy>::ConnectTable(lua_State* L, int index) {
    m_table.SetRef(L, index);
    if (m_table.PushMethod("OnTableConnect")) m_table.CallMethod();
}

template <class Policy>
void LuaObjectBaseImpl<Policy>::DisconnectTable() {
    if (m_table.PushMethod("OnTableDisconnect")) m_table.CallMethod();
    m_table.Reset();
}

template <class Policy>
bool LuaObjectBaseImpl<Policy>::OnLuaRelease() {
    if constexpr (Policy::kRefType == _LuaStrongRef::kRefType) return false;
    else return DeleteIfUnreferenced();
}

template class LuaObjectBaseImpl<_LuaStrongRef>;
template class LuaObjectBaseImpl<_LuaWeakRef>;

void CreateObjectTable(lua_State* L, Referenced* object, ILuaObject* binding, const char* className) {
    lua_createtable(L, 0, 1);
    const int table = lua_gettop(L);

    lua_pushlightuserdata(L, nullptr);
    auto** block = static_cast<WeakRefBlock**>(lua_newuserdata(L, sizeof(WeakRefBlock*)));
    *block = nullptr;
    lua_rawgeti(L, LUA_REGISTRYINDEX, GetLuaObjectMetatableRef());
    lua_setmetatable(L, -2);
    Referenced::GetWeakRef(object, block);
    lua_rawset(L, table);

    PushClassTable(L, className);
    lua_setmetatable(L, table);

    binding->ConnectTable(L, table);
}

Referenced* ObjectAt(lua_State* L, int index) {
    if (index < 0) index = AbsIndex(L, index);
    if (lua_type(L, index) != LUA_TTABLE) return nullptr;
    lua_pushlightuserdata(L, nullptr);
    // The userdata lives in the object table itself: one raw read finds it;
    // otherwise the key is looked up the way Lua would.
    lua_rawget(L, index);
    void* data = lua_touserdata(L, -1);
    if (!data) {
        lua_pop(L, 1);
        lua_pushlightuserdata(L, nullptr);
        SafeGetTable(L, index);
        data = lua_touserdata(L, -1);
    }
    if (!data || !IsObjectUserdataKeepingMetatable(L, -1)) {
        lua_pop(L, 1);
        return nullptr;
    }
    const WeakRefBlock* block = *static_cast<WeakRefBlock**>(data);
    lua_pop(L, 2); // the metatable and the userdata
    return block ? block->object : nullptr;
}

WeakRef GetObjectRef(lua_State* L, int index) { return WeakRef(ObjectAt(L, index)); }

bool GetObjectArg(lua_State* L, WeakRef& out) {
    out = GetObjectRef(L, 2);
    return HasBoundObject(out);
}

Referenced* UserdataToObject(lua_State* L, int index) {
    WeakRefBlock** block = ObjectBlockAt(L, index);
    return block && *block ? (*block)->object : nullptr;
}

int ObjectGC(lua_State* L) {
    WeakRefBlock** block = ObjectBlockAt(L, 1);
    if (!block) return 0;
    WeakRef ref = WeakRef::Adopt(*block);
    *block = nullptr;
    if (ILuaObject* binding = BindingOf(ref.Get())) {
        binding->DisconnectTable();
        binding->OnLuaRelease();
    }
    return 0;
}

int ObjectIsValid(lua_State* L) {
    lua_pushboolean(L, HasBoundObject(GetSelfObject(L)));
    return 1;
}

int ObjectRelease(lua_State* L) {
    WeakRef self = GetSelfObject(L);
    ILuaObject* binding = BindingOf(self.Get());
    lua_pushboolean(L, binding ? binding->OnLuaRelease() : true);
    return 1;
}

} // namespace TolvEngine::lua
