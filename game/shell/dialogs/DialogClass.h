#pragma once
// The run-time and script class of a dialog: named after the class, parent
// class Screen, made by its factory and constructible from scripts.
#include "engine/core/script/LuaClass.h"
#include "engine/ui/screens/Screen.h"

#define TOLV_IMPLEMENT_DIALOG_CLASS(Class)                                                                  \
    TOLV_IMPLEMENT_LUA_RCLASS(Class, #Class, ::TolvEngine::Screen, &::TolvEngine::CreateNew<Class>, u## #Class) \
    const ::TolvEngine::LuaClassSpec& Class::GetLuaClassSpec() {                                            \
        static const ::TolvEngine::LuaClassSpec desc{                                                       \
            #Class, {&::TolvEngine::Screen::GetLuaClassName}, {}, &::TolvEngine::LuaClass<Class>::ConstructFromLua}; \
        return desc;                                                                                        \
    }
