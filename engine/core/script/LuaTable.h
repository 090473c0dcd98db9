#pragma once
// References from native code to Lua values, keyed by the holder's address:
// strong ones in the registry, weak ones in the state's weak-value table.
// LuaTableBase is the handle native objects keep to their script table.
#include "engine/core/Referenced.h"

struct lua_State;

namespace TolvEngine {
// The engine's Lua state, null before LuaMgr2::Init and after shutdown.
lua_State* GetEngineLuaState();
} // namespace TolvEngine

namespace TolvEngine::lua {

// The thread references are kept through: a coroutine may be collected
// before the reference goes, so the engine's main thread stands in for any
// thread of the engine's state.
lua_State* LongLivedThread(lua_State* L);

struct _LuaStrongRef {
    static constexpr int kRefType = 1;
    static void Push(lua_State* L, const void* key);
    static void Ref(lua_State* L, int index, const void* key);
    static void Unref(lua_State* L, const void* key);
};

struct _LuaWeakRef {
    static constexpr int kRefType = 2;
    static void Push(lua_State* L, const void* key);
    static void Ref(lua_State* L, int index, const void* key);
    static void Unref(lua_State* L, const void* key);
};

// A counted keeper of one Lua value.
template <class Policy>
class ReferenceHolder : public Referenced {
public:
    ReferenceHolder(lua_State* L, int index) : m_state(L ? LongLivedThread(L) : nullptr) {
        if (L) Policy::Ref(L, index, this);
    }
    ~ReferenceHolder() override {
        if (m_state) Policy::Unref(m_state, this);
    }
    void Push() const { Policy::Push(m_state, this); }
    lua_State* GetState() const { return m_state; }

private:
    lua_State* m_state;
};

// A reference to a Lua table; copies share the holder.
template <class Policy>
class LuaTableBase {
public:
    LuaTableBase() = default;
    // Runs "return {" + text + "}"; an empty reference when that fails.
    LuaTableBase(lua_State* L, const char* text);
    LuaTableBase(const LuaTableBase& other) : m_holder(other.m_holder) {
        if (m_holder) m_holder->AddRef();
    }
    LuaTableBase& operator=(const LuaTableBase& other) {
        ReferenceHolder<Policy>* holder = other.m_holder;
        if (holder) holder->AddRef();
        Reset();
        m_holder = holder;
        return *this;
    }
    virtual ~LuaTableBase() { Reset(); }

    // Refers to the value at index instead of the previous one.
    virtual void SetRef(lua_State* L, int index);
    virtual int GetRefType() const { return Policy::kRefType; }
    void Reset() {
        if (m_holder) std::exchange(m_holder, nullptr)->Release();
    }
    bool HasRef() const { return m_holder != nullptr; }
    lua_State* GetState() const { return m_holder ? m_holder->GetState() : nullptr; }

    // Pushes the table; false (nothing pushed) when there is none.
    bool Push() const;
    // Pushes function name and the table above it; false leaves nothing.
    bool PushMethod(const char* name) const;
    // The method pushed by PushMethod, called with the table alone.
    bool CallMethod() const;
    // "OnLuaNuggetApply"(table[, params]); false when there is no such function.
    bool CallOnLuaNuggetApply(LuaTableBase<_LuaStrongRef> params) const;

private:
    ReferenceHolder<Policy>* m_holder = nullptr;
};

using LuaTable = LuaTableBase<_LuaStrongRef>;
using LuaWeakTable = LuaTableBase<_LuaWeakRef>;

extern template class LuaTableBase<_LuaStrongRef>;
extern template class LuaTableBase<_LuaWeakRef>;

// A relative stack index made absolute (pseudo-indices kept).
int AbsIndex(lua_State* L, int index);

// Replaces the key on top with value[key] as lua_gettable finds it ("__index"
// tables followed), but runs an "__index" function protected: nil when it
// fails, so native callers outside any Lua call never meet an error.
void SafeGetTable(lua_State* L, int index);
// The same with a string key.
void SafeGetField(lua_State* L, int index, const char* key);

} // namespace TolvEngine::lua
