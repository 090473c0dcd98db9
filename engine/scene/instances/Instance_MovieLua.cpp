// Script methods of the class "Instance_Movie" (it inherits those of
// "Instance_Base"). Same rules: self first, nothing when anything is missing.
#include "engine/scene/instances/InstanceLuaArgs.h"
#include "engine/scene/instances/Instance_Movie.h"

namespace TolvEngine {

namespace {

using Self = lua::Self<Instance_Movie>;

using lua::Action;
using lua::BoolGetter;
using lua::BoolSetter;

// Returns the count of pushed results, as Lua expects from a C function, so a caller can return
// this call directly. The integer reaches the script as an ordinary Lua number.
int PushInt(lua_State* L, int32_t v) {
    lua_pushnumber(L, v);
    return 1;
}

int CreateInstance(lua_State* L) {
    Self self(L);
    WString definition, name;
    // The readers are joined with + so that one sum tests them all: two strings give 1 + 1 = 2,
    // while one missing string gives 1 and ends the call with no result. The test of self comes
    // first and skips the readers when it fails.
    if (!self || lua::GetWString(L, definition, 2) + lua::GetWString(L, name, 3) != 2) return 0;
    return lua::PushInstance(L, self->CreateInstance(definition, name, nullptr));
}

int CreateInstanceCustom(lua_State* L) {
    Self self(L);
    WString definition, name;
    const char* className = nullptr;
    if (!self || lua::GetWString(L, definition, 2) + lua::GetWString(L, name, 3) + lua::GetString(L, className, 4) != 3)
        return 0;
    // The class name is passed on even when empty; only CreateInstanceCustomEx treats an empty one
    // as a request for plain creation.
    return lua::PushInstance(L, self->CreateInstanceOfClass(definition, name, className));
}

int CreateInstanceCustomEx(lua_State* L) {
    Self self(L);
    WString definition, name;
    const char* className = nullptr;
    const char* scriptClass = nullptr;
    if (!self || lua::GetWString(L, definition, 2) + lua::GetWString(L, name, 3) + lua::GetString(L, className, 4) +
                         lua::GetString(L, scriptClass, 5) != 4)
        return 0;
    // Copied: reading further arguments may not move it, but the stack is ours to keep tidy.
    const std::string luaClass = scriptClass;
    // Both pointers are read only after the sum has confirmed all four arguments, since a failed
    // read would leave them null. An empty class name is a valid argument and selects plain
    // creation: "" goes to CreateInstance, any other text to CreateInstanceOfClass. A missing one
    // has already ended the call.
    const InstanceHandle child = *className ? self->CreateInstanceOfClass(definition, name, className)
                                            : self->CreateInstance(definition, name, nullptr);
    return lua::PushInstance(L, child, luaClass.c_str());
}

int CreateCloneInstance(lua_State* L) {
    Self self(L);
    Instance_Base* source = nullptr;
    WString name;
    if (!self || lua::GetInstance(L, source, 2) + lua::GetWString(L, name, 3) != 2) return 0;
    // The source is handed over as a handle, and is dereferenced only once the sum has shown that
    // an instance was read.
    return lua::PushInstance(L, self->CreateCloneInstance(source->GetHandle(), name));
}

int CreateParticleEffect(lua_State* L) {
    Self self(L);
    WString effect, name;
    float x = 0, y = 0;
    // Both coordinates are required: with only x given the sum is 3, not 4, and nothing is
    // created. The zeros above are therefore initial values, not defaults for the script.
    if (!self || lua::GetWString(L, effect, 2) + lua::GetWString(L, name, 3) + lua::GetFloat(L, x, 4) +
                         lua::GetFloat(L, y, 5) != 4)
        return 0;
    return lua::PushInstance(L, self->CreateParticleEffect(effect, name, x, y));
}

// Removal goes through the parent because a movie owns its children. A movie without a parent is
// left alone, and the script gets no result in either case.
int DeleteSelf(lua_State* L) {
    Self self(L);
    Instance_Movie* parent = self ? self->GetParent() : nullptr;
    if (parent) parent->RemoveChild(self->GetName());
    return 0;
}

int SetFrame(lua_State* L) {
    Self self(L);
    int frame = 0;
    if (self && lua::GetInt(L, frame, 2)) self->SetFrame(frame);
    return 0;
}

int SetFrameFromLabel(lua_State* L) {
    Self self(L);
    WString label;
    if (!self || !lua::GetWString(L, label, 2)) return 0;
    // The script can tell two failures apart: false comes from the member itself, while bad
    // arguments yield no value at all.
    return lua::PushBool(L, self->SetFrameFromLabel(label));
}

int FindFrameFromLabel(lua_State* L) {
    Self self(L);
    WString label;
    if (!self || !lua::GetWString(L, label, 2)) return 0;
    return PushInt(L, self->FindFrameFromLabel(label));
}

int SetFrameMultiplier(lua_State* L) {
    Self self(L);
    float m = 0;
    if (self && lua::GetFloat(L, m, 2)) self->SetFrameMultiplier(m);
    return 0;
}

int GetFrame(lua_State* L) {
    Self self(L);
    // The 0 is a count of results, not a frame number: without self the script receives nothing,
    // whereas frame 0 arrives as the number 0.
    return self ? PushInt(L, self->GetCurrentFrame()) : 0;
}

int GetNumFrames(lua_State* L) {
    Self self(L);
    return self ? PushInt(L, self->GetNumFrames()) : 0;
}

int GetChildByName(lua_State* L) {
    Self self(L);
    WString path;
    if (!self || !lua::GetWString(L, path, 2)) return 0;
    return lua::PushInstance(L, self->GetChildByName(path));
}

int GetChildByPartialName(lua_State* L) {
    Self self(L);
    WString prefix;
    if (!self || !lua::GetWString(L, prefix, 2)) return 0;
    return lua::PushInstance(L, self->GetChildByPartialName(prefix));
}

int GetChildren(lua_State* L) {
    Self self(L);
    if (!self) return 0;
    // Handles first: making a child's table runs script code.
    std::vector<InstanceHandle> children;
    // Passing false asks for the children without draw ordering.
    self->GetChildren(children, false);
    // The size only reserves array slots; skipped children leave the table shorter than that.
    lua_createtable(L, int(children.size()), 0);
    int key = 0;
    for (const InstanceHandle& child : children) {
        // A handle that pushes nothing must skip the store, which would otherwise take the table
        // itself as the value. The key advances only on a store, so the array has no holes: if the
        // second of three children is skipped, the others get keys 1 and 2.
        if (!lua::PushInstance(L, child)) continue;
        lua_rawseti(L, -2, ++key);
    }
    // The table is on top again, as each store popped its value. A movie without children returns
    // an empty table rather than nil.
    return 1;
}

int GetFrameInfo(lua_State* L) {
    Self self(L);
    int frame = 0;
    if (!self || !lua::GetInt(L, frame, 2)) return 0;
    // The converted text is kept in a local so that its pointer stays valid until Lua has made its
    // own copy. A frame without a label gives an empty s_label, so the field is present either
    // way.
    const std::string label = WideToUtf8(self->GetFrameLabel(frame));
    lua_createtable(L, 0, 1);
    lua_pushstring(L, label.c_str());
    lua_setfield(L, -2, "s_label");
    return 1;
}

// Outside the class: unqualified names here are the script functions, not the members.
void AddMethods(std::vector<LuaMethod>& m) {
    using M = Instance_Movie;
    // Entries are appended, so those already in the vector stay. The quoted names are what scripts
    // call, and two of them, DeleteAllParticles and DeleteAllParticleEmitters, run the same
    // member. The lambdas are template arguments and must stay free of captures; methods with
    // other argument shapes need a function of their own above.
    m.insert(m.end(), {
        {"CreateInstance", CreateInstance},
        {"CreateInstanceCustom", CreateInstanceCustom},
        {"CreateInstanceCustomEx", CreateInstanceCustomEx},
        {"CreateCloneInstance", CreateCloneInstance},
        {"CreateParticleEffect", CreateParticleEffect},
        {"DeleteAllParticles", Action<[](M& i) { i.DeleteAllParticles(); }>},
        {"DeleteAllParticleEmitters", Action<[](M& i) { i.DeleteAllParticles(); }>},
        {"AddAsGlobalHandler", Action<[](M& i) { i.AddAsGlobalHandler(); }>},
        {"DeleteSelf", DeleteSelf},
        {"SetFrame", SetFrame},
        {"SetFrameFromLabel", SetFrameFromLabel},
        {"SetPlaying", BoolSetter<[](M& i, bool v) { i.SetPlaying(v); }>},
        {"GetPlaying", BoolGetter<[](const M& i) { return i.IsPlaying(); }>},
        {"SetPlayingRecursive", BoolSetter<[](M& i, bool v) { i.SetPlayingRecursive(v); }>},
        {"SetPaused", BoolSetter<[](M& i, bool v) { i.SetPaused(v); }>},
        {"SetPausedRecursive", BoolSetter<[](M& i, bool v) { i.SetPausedRecursive(v); }>},
        {"SetEatingMouse", BoolSetter<[](M& i, bool v) { i.SetEatingMouse(v); }>},
        {"SetReverse", BoolSetter<[](M& i, bool v) { i.SetReverse(v); }>},
        {"SetReverseRecursive", BoolSetter<[](M& i, bool v) { i.SetReverseRecursive(v); }>},
        {"SetFrozen", BoolSetter<[](M& i, bool v) { i.SetFrozen(v); }>},
        {"SetFrameMultiplier", SetFrameMultiplier},
        {"FindFrameFromLabel", FindFrameFromLabel},
        {"GetFrame", GetFrame},
        {"GetChildByName", GetChildByName},
        {"GetChildByPartialName", GetChildByPartialName},
        {"GetChildren", GetChildren},
        {"GetNumFrames", GetNumFrames},
        {"SetOnUpdateEnabled", BoolSetter<[](M& i, bool v) { i.SetScriptUpdateEnabled(v); }>},
        {"GetOnUpdateEnabled", BoolGetter<[](const M& i) { return i.GetScriptUpdateEnabled(); }>},
        {"GetFrameInfo", GetFrameInfo},
    });
}

} // namespace

// Gives code outside the unnamed namespace access to the table; new bindings belong in AddMethods.
void Instance_Movie::RegisterLuaMethods(std::vector<LuaMethod>& m) {
    AddMethods(m);
}


} // namespace TolvEngine
