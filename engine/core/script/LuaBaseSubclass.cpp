/*
 * Registers the strong and the weak base class with the run-time class system and gives both the
 * same two timer methods for scripts. A script's SetTimer or RemoveTimer call finds the object
 * behind self, gets its LuaTimer through GetLuaTimer and passes the arguments on. When a timer
 * fires, OnTimer carries its id back into the object's script method.
 */
#include "engine/core/script/LuaBaseSubclass.h"

#include "engine/core/script/LuaArgs.h"

#include <lua.hpp>

namespace TolvEngine {

void LuaTimer::OnTimer(int id) {
    if (!m_owner->PushMethod("OnTimer")) return;
    lua_State* L = m_owner->GetLuaState();
    lua_pushnumber(L, id);
    // The two arguments are the object itself, which PushMethod has put after the function, and
    // the id.
    lua::SafeCall(L, 2, 0);
}

template <>
RClass* LuaSubclass::GetStaticClass() {
    return RegisterStaticInstanceClass(s_class, "LuaBaseSubclass<LuaObjectType>", &RObject::GetStaticClass, nullptr,
                                       u"LuaBaseSubclass", &typeid(LuaSubclass),
                                       &LuaClass<LuaSubclass>::RegisterLuaClass);
}

// Shares its names with the strong class; the typeid, the script callback and the separate s_class
// of each instantiation keep the two apart.
template <>
RClass* LuaBaseClass::GetStaticClass() {
    return RegisterStaticInstanceClass(s_class, "LuaBaseSubclass<LuaObjectType>", &RObject::GetStaticClass, nullptr,
                                       u"LuaBaseSubclass", &typeid(LuaBaseClass),
                                       &LuaClass<LuaBaseClass>::RegisterLuaClass);
}

namespace {
// Initialising these pointers performs the registration during static initialisation, without
// anyone having to call it.
RClass* const s_registerLuaSubclass = LuaSubclass::GetStaticClass();
RClass* const s_registerLuaBaseClass = LuaBaseClass::GetStaticClass();
} // namespace

template <>
const LuaClassSpec& LuaSubclass::GetLuaClassSpec() {
    // Built on the first call, so it is ready even when asked for during static initialisation.
    static const LuaClassSpec desc{"LuaSubclass",
                                   {},
                                   {{"RemoveTimer", lua::RemoveTimer}, {"SetTimer", lua::SetTimer}},
                                   &LuaClass<LuaSubclass>::ConstructFromLua};
    return desc;
}

template <>
const LuaClassSpec& LuaBaseClass::GetLuaClassSpec() {
    static const LuaClassSpec desc{"LuaBaseClass",
                                   {},
                                   {{"RemoveTimer", lua::RemoveTimer}, {"SetTimer", lua::SetTimer}},
                                   &LuaClass<LuaBaseClass>::ConstructFromLua};
    return desc;
}

// Emits the remaining members of both templates here; the specialisations above must come first.
template class LuaBaseSubclass<lua::LuaObjectBase>;
template class LuaBaseSubclass<lua::LuaWeakObjectBase>;

namespace lua {

// The two bases are unrelated types, so each needs its own cast. A null object fails both and
// gives null. The result points into the object and must not outlive it.
LuaTimer* GetLuaTimer(Referenced* object) {
    if (auto* strong = dynamic_cast<LuaSubclass*>(object)) return &strong->GetLuaTimer();
    if (auto* weak = dynamic_cast<LuaBaseClass*>(object)) return &weak->GetLuaTimer();
    return nullptr;
}

int SetTimer(lua_State* L) {
    WeakRef self = GetSelfObject(L);
    LuaTimer* timer = GetLuaTimer(self.Get());
    if (!timer) return 0;
    int id = 0, clock = 0;
    float seconds = 0;
    bool repeat = false;
    // Index 1 is self. Each getter adds 1, so SetTimer(1, 0.5, true) reaches only 3 without its
    // clock and sets nothing; a number given for repeat does not count either.
    const int given = GetInt(L, id, 2) + GetFloat(L, seconds, 3) + GetBool(L, repeat, 4) + GetInt(L, clock, 5);
    if (given == 4) timer->SetTimer(id, seconds, repeat, clock);
    return 0;
}

int RemoveTimer(lua_State* L) {
    WeakRef self = GetSelfObject(L);
    LuaTimer* timer = GetLuaTimer(self.Get());
    int id = 0;
    // Without a readable id nothing is removed, so the initial 0 is never taken for a timer's id.
    if (timer && GetInt(L, id, 2)) timer->RemoveTimer(id);
    return 0;
}

} // namespace lua

} // namespace TolvEngine
