#pragma once
// Base of every object scripts can see: a run-time class, its script table
// binding and its script timers ("OnTimer"). LuaSubclass (strong: the object
// keeps its table) is the base of engine and game classes; LuaBaseClass
// (weak: scripts own it) exists for the script class "LuaBaseClass".
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/classes/RObject.h"
#include "engine/core/script/LuaClass.h"
#include "engine/core/script/LuaObject.h"
#include "engine/core/time/Timer2.h"

namespace TolvEngine {

// Timers of one bound object; firing raises "OnTimer"(self, id).
class LuaTimer : public Timer2 {
public:
    explicit LuaTimer(lua::ILuaObject* owner) : m_owner(owner) {}
    void OnTimer(int id) override;

private:
    lua::ILuaObject* m_owner;
};

template <class Impl>
class LuaBaseSubclass : public RObject, public Impl {
public:
    LuaBaseSubclass() = default;
    LuaBaseSubclass(const LuaBaseSubclass&) = delete;
    LuaBaseSubclass& operator=(const LuaBaseSubclass&) = delete;

    static RClass* GetStaticClass();
    RClass* GetClass() const override { return GetStaticClass(); }

    // Creates the object's table (class luaClass, or the class's own) once.
    virtual void PushToLua(const char* luaClass = nullptr) { LuaClass<LuaBaseSubclass>::PushToLua(this, luaClass); }

    static const LuaClassSpec& GetLuaClassSpec();
    static const char* GetLuaClassName() { return LuaClass<LuaBaseSubclass>::GetLuaClassName(); }

    LuaTimer& GetLuaTimer() { return m_luaTimer; }

private:
    static inline RClass* s_class = nullptr;
    LuaTimer m_luaTimer{this};
};

using LuaSubclass = LuaBaseSubclass<lua::LuaObjectBase>;
using LuaBaseClass = LuaBaseSubclass<lua::LuaWeakObjectBase>;

template <>
RClass* LuaSubclass::GetStaticClass();
template <>
RClass* LuaBaseClass::GetStaticClass();
template <>
const LuaClassSpec& LuaSubclass::GetLuaClassSpec();
template <>
const LuaClassSpec& LuaBaseClass::GetLuaClassSpec();

namespace lua {
// The timers of a bound object of either kind; null for other objects.
LuaTimer* GetLuaTimer(Referenced* object);
// self:SetTimer(id, seconds, repeat, clock) and self:RemoveTimer(id).
int SetTimer(lua_State* L);
int RemoveTimer(lua_State* L);
} // namespace lua

} // namespace TolvEngine
