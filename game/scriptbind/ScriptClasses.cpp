#include "game/scriptbind/ScriptClasses.h"

#include "engine/core/classes/RInstanceClass.h"

using namespace TolvEngine;

// Run-time parent is the C++ base; the Lua parent may sit higher up.
#define TOLV_IMPLEMENT_SCRIPT_CLASS(Class, Base, LuaParent)                                      \
    TOLV_IMPLEMENT_LUA_RCLASS(Class, #Class, Base, &CreateNew<Class>, u## #Class)               \
    const LuaClassSpec& Class::GetLuaClassSpec() {                                               \
        static const LuaClassSpec desc{#Class, {&LuaParent::GetLuaClassName}, {},                \
                                       &LuaClass<Class>::ConstructFromLua};                      \
        return desc;                                                                             \
    }

// One row per line: the registration's static takes its name from the line.
