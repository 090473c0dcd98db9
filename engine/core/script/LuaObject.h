#pragma once
// Native objects bound to script tables. The object table holds only a weak
// reference to its object (a one-pointer userdata under the light userdata
// NULL key); the object holds its table strongly (engine objects) or weakly
// (script-owned objects, deleted when Lua collects their table).
#include "engine/core/Referenced.h"
#include "engine/core/script/LuaTable.h"

#include <typeinfo>

struct lua_State;

namespace TolvEngine::lua {

class ILuaObject {
public:
    virtual void ConnectTable(lua_State* L, int index) = 0;
    virtual void DisconnectTable() = 0;
    virtual bool IsConnected() const = 0;
    virtual bool PushTable() = 0;
    // Script asked to let go: true when the object was deleted.
    virtual bool OnLuaRelease() = 0;
    // Raising a script event: pushes the function and the table (see LuaTableBase).
    virtual bool PushMethod(const char* name) = 0;
    virtual lua_State* GetLuaState() const = 0;

protected:
    ~ILuaObject() = default;
};

template <class Policy>
class LuaObjectBaseImpl : public ILuaObject, public Referenced {
public:
    void ConnectTable(lua_State* L, int index) override;
    void DisconnectTable() override;
    bool IsConnected() const override { return m_table.HasRef(); }
    bool PushTable() override { return m_table.Push(); }
    bool OnLuaRelease() override;
    bool PushMethod(const char* name) override { return m_table.PushMethod(name); }
    lua_State* GetLuaState() const override { return m_table.GetState(); }

    const LuaTableBase<Policy>& GetTable() const { return m_table; }
    // Calls the event function with the table alone; false when the table
    // has no such function or the call failed.
    bool RaiseEvent(const char* name) { return m_table.PushMethod(name) && m_table.CallMethod(); }

private:
    LuaTableBase<Policy> m_table;
};

using LuaObjectBase = LuaObjectBaseImpl<_LuaStrongRef>;
using LuaWeakObjectBase = LuaObjectBaseImpl<_LuaWeakRef>;

extern template class LuaObjectBaseImpl<_LuaStrongRef>;
extern template class LuaObjectBaseImpl<_LuaWeakRef>;

// The object table (left on the stack) of class className, connected to object.
void CreateObjectTable(lua_State* L, Referenced* object, ILuaObject* binding, const char* className);

// The object bound to the table at index; null when index holds no object
// table or the object is deleted. Valid while the object lives: the hot path
// of every script method, so nothing is counted.
Referenced* ObjectAt(lua_State* L, int index);
// The same, held as a weak reference.
WeakRef GetObjectRef(lua_State* L, int index);
inline WeakRef GetSelfObject(lua_State* L) { return GetObjectRef(L, 1); }
bool GetObjectArg(lua_State* L, WeakRef& out);
inline bool HasBoundObject(const WeakRef& ref) { return ref.Get() != nullptr; }
// The object behind an object userdata, null when deleted or not one.
Referenced* UserdataToObject(lua_State* L, int index);

// The object as a T, or null. An object of exactly that class needs no walk
// of the class hierarchy.
template <class T>
T* CastObject(Referenced* object) {
    if (!object) return nullptr;
    if constexpr (requires { static_cast<T*>(object); }) {
        if (typeid(*object) == typeid(T)) return static_cast<T*>(object);
    }
    return dynamic_cast<T*>(object);
}

// The self of a script method, when it is still alive and a T.
template <class T>
class Self {
public:
    explicit Self(lua_State* L) : m_object(CastObject<T>(ObjectAt(L, 1))) {}
    T* operator->() const { return m_object; }
    T* Get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    T* m_object;
};

int ObjectGC(lua_State* L);
int ObjectIsValid(lua_State* L);
int ObjectRelease(lua_State* L);

} // namespace TolvEngine::lua
