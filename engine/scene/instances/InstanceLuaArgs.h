#pragma once
// Argument and result helpers shared by the instance classes' script methods.
#include "engine/core/WString.h"
#include "engine/core/script/LuaArgs.h"
#include "engine/core/script/LuaObject.h"
#include "engine/scene/InstanceHandle.h"

#include <lua.hpp>

namespace TolvEngine {

class Instance_Base;

namespace lua {

// A string argument as wide text.
inline int GetWString(lua_State* L, WString& out, int index) {
    const char* s = nullptr;
    if (!GetString(L, s, index)) return 0;
    out = Utf8ToWide(s);
    return 1;
}
int GetUInt(lua_State* L, uint32_t& out, int index);
// A bound instance table.
int GetInstance(lua_State* L, Instance_Base*& out, int index);
// Pushes the instance's table (made with its default class, or luaClass,
// when it has none); nothing for null. Returns the number of results.
int PushInstance(lua_State* L, Instance_Base* instance, const char* luaClass = nullptr);
int PushInstance(lua_State* L, const InstanceHandle& handle, const char* luaClass = nullptr);

// Script methods made from a captureless lambda whose first parameter is the
// instance class: self is checked and every argument must have its type.
template <typename F>
struct MethodTarget;
template <typename R, typename Lambda, typename C, typename... A>
struct MethodTarget<R (Lambda::*)(C&, A...) const> {
    using type = C;
};
template <auto Apply>
using MethodTargetOf = typename MethodTarget<decltype(&decltype(Apply)::operator())>::type;

// No argument.
template <auto Apply>
int Action(lua_State* L) {
    Self<MethodTargetOf<Apply>> self(L);
    if (self) Apply(*self.Get());
    return 0;
}

// One bool argument.
template <auto Apply>
int BoolSetter(lua_State* L) {
    Self<MethodTargetOf<Apply>> self(L);
    bool v = false;
    if (self && GetBool(L, v, 2)) Apply(*self.Get(), v);
    return 0;
}

// One float argument.
template <auto Apply>
int FloatSetter(lua_State* L) {
    Self<MethodTargetOf<Apply>> self(L);
    float v = 0;
    if (self && GetFloat(L, v, 2)) Apply(*self.Get(), v);
    return 0;
}

// Two float arguments.
template <auto Apply>
int PairSetter(lua_State* L) {
    Self<MethodTargetOf<Apply>> self(L);
    float x = 0, y = 0;
    if (self && GetFloat(L, x, 2) + GetFloat(L, y, 3) == 2) Apply(*self.Get(), x, y);
    return 0;
}

// A float result.
template <auto Read>
int FloatGetter(lua_State* L) {
    Self<MethodTargetOf<Read>> self(L);
    if (!self) return 0;
    lua_pushnumber(L, Read(*self.Get()));
    return 1;
}

// A bool result.
template <auto Read>
int BoolGetter(lua_State* L) {
    Self<MethodTargetOf<Read>> self(L);
    return self ? PushBool(L, Read(*self.Get())) : 0;
}

} // namespace lua
} // namespace TolvEngine
