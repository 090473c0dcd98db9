#pragma once
// The one script-class registration every Lua-bound class uses, engine and
// game alike. A class X puts TOLV_DECLARE_LUA_CLASS(X) in its body and, in its
// .cpp, defines X::GetLuaClassSpec (its Lua name, Lua parents and methods) and
// registers its run-time class with TOLV_IMPLEMENT_LUA_RCLASS.
#include "engine/core/lua/LuaState.h"
#include "engine/core/script/LuaClassTable.h"
#include "engine/core/script/LuaObject.h"

#include <lua.hpp>

#include <type_traits>
#include <vector>

struct lua_State;

namespace TolvEngine {

struct LuaClassSpec {
    const char* name;
    // Each parent's GetLuaClassName, read when the class registers.
    std::vector<const char* (*)()> parents;
    std::vector<LuaMethod> methods;
    // LuaClass<X>::ConstructFromLua for classes scripts may create.
    lua_CFunction constructor = nullptr;
};

template <class X>
class LuaClass {
public:
    static const char* GetLuaClassName() { return s_name; }

    // The run-time record's script registration callback.
    static void RegisterLuaClass() { RegisterIn(GetEngineLuaState()); }
    static void RegisterIn(lua_State* L) {
        const LuaClassSpec& desc = X::GetLuaClassSpec();
        s_name = desc.name;
        if (!L) return;
        LuaClassDescriptor d;
        d.state = L;
        for (auto parentName : desc.parents) d.parents.emplace_back(parentName());
        d.methods = desc.methods;
        d.constructor = desc.constructor;
        BuildLuaClassTable(s_name, d);
    }

    // "__constructor": a new X whose table has the class in upvalue 1 (set
    // for classes built by BuildType) or X's own.
    static int ConstructFromLua(lua_State* L) {
        static_assert(std::is_default_constructible_v<X>, "a script constructor needs a default constructor");
        const char* name = lua_isstring(L, lua_upvalueindex(1)) ? lua_tostring(L, lua_upvalueindex(1)) : nullptr;
        return CreateLuaObjectAndCallOnCreate(L, new X(), name);
    }

    // The new table (left on the stack) gets "OnCreate" with the constructor's arguments.
    static int CreateLuaObjectAndCallOnCreate(lua_State* L, X* object, const char* name) {
        const int n = lua_gettop(L);
        CreateLuaObject(L, object, name);
        const int table = lua_gettop(L);
        lua::SafeGetField(L, table, "OnCreate");
        if (lua_type(L, -1) == LUA_TFUNCTION) {
            lua_pushvalue(L, table);
            for (int i = 1; i <= n; ++i) lua_pushvalue(L, i);
            lua::SafeCall(L, n + 1, 0);
        } else {
            lua_pop(L, 1);
        }
        return 1;
    }

    static int CreateLuaObject(lua_State* L, X* object, const char* name) {
        lua::CreateObjectTable(L, object, object, name ? name : s_name);
        return 1;
    }

    static void PushToLua(X* object, const char* name) {
        lua_State* L = GetEngineLuaState();
        if (!L || object->IsConnected()) return;
        CreateLuaObject(L, object, name);
        lua_pop(L, 1);
    }

private:
    static inline const char* s_name = "name_empty";
};

} // namespace TolvEngine

// In the class body (leaves the body public).
#define TOLV_DECLARE_LUA_CLASS(Class)                                                              \
public:                                                                                            \
    static const ::TolvEngine::LuaClassSpec& GetLuaClassSpec();                                    \
    static const char* GetLuaClassName() { return ::TolvEngine::LuaClass<Class>::GetLuaClassName(); } \
    void PushToLua(const char* luaClass = nullptr) override {                                      \
        ::TolvEngine::LuaClass<Class>::PushToLua(this, luaClass);                                  \
    }

// The run-time class with the script registration as its callback.
#define TOLV_IMPLEMENT_LUA_RCLASS(Class, Name, Parent, Factory, Tag) \
    TOLV_IMPLEMENT_RINSTANCECLASS(Class, Name, Parent, Factory, Tag, &::TolvEngine::LuaClass<Class>::RegisterLuaClass)
