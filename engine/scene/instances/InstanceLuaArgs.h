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

} // namespace lua
} // namespace TolvEngine
