/*
 * Builds and queries script classes kept as tables in the Lua registry, from native descriptors or
 * from a script's description table. Both builders fetch or create the class table, copy each
 * parent's methods and ancestors into it, then lay the class's own entries on top, so own names
 * win over inherited ones. Inheritance is a copy made at build time: what a parent gains later
 * does not reach its children, which is why native registration climbs to the parent records
 * first.
 */
#include "engine/core/script/LuaClassTable.h"

#include "engine/core/Log.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/lua/LuaState.h"
#include "engine/core/script/LuaObject.h"

#include <lua.hpp>

#include <string>

namespace TolvEngine {

namespace {

// Class tables are read and written raw throughout: scripts may give them
// metatables, and these functions also run outside any protected call.
bool PushRawField(lua_State* L, int table, const char* field) {
    // The value stays pushed even when it is no table, so the caller pops it on either result. A
    // relative table index would be shifted by the key pushed here; callers pass absolute ones.
    lua_pushstring(L, field);
    lua_rawget(L, table);
    return lua_type(L, -1) == LUA_TTABLE;
}

// Copies the table field `field` of the table at from into the table at to.
void CopyField(lua_State* L, int to, int from, const char* field) {
    if (PushRawField(L, from, field)) lua::CopyTableFields(L, to, lua_gettop(L));
    lua_pop(L, 1);
}

// Pushes the registered class table of name; false (nothing pushed) when
// that name has none.
bool PushRegisteredClass(lua_State* L, const char* name) {
    lua_pushstring(L, name);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TTABLE) return true;
    lua_pop(L, 1);
    return false;
}

} // namespace

void BuildLuaClassTable(const char* name, const LuaClassDescriptor& d) {
    lua_State* L = d.state;
    if (!L || !name) return;
    const int base = lua_gettop(L);
    lua::PushClassTable(L, name);
    const int c = lua_gettop(L);
    const bool hasMethods = PushRawField(L, c, "__index");
    const int methods = lua_gettop(L);
    if (!hasMethods || !PushRawField(L, c, "__parents")) {
        Log(kLogLua, "Lua: the class table of %s was replaced by scripts", name);
        lua_settop(L, base);
        return;
    }
    const int parents = lua_gettop(L);
    // Where parents share a name, the later one wins. If C names B and B names A, C takes A from
    // B's "__parents" and then gains B itself, so finding an ancestor is one lookup.
    for (const std::string& parent : d.parents) {
        if (!PushRegisteredClass(L, parent.c_str())) {
            Log(kLogLua, "Lua: class %s names parent %s, which is not registered", name, parent.c_str());
            continue;
        }
        const int pc = lua_gettop(L);
        CopyField(L, methods, pc, "__index");
        CopyField(L, parents, pc, "__parents");
        lua_pushstring(L, parent.c_str());
        lua_pushvalue(L, pc);
        lua_rawset(L, parents);
        lua_pop(L, 1);
    }
    for (const LuaMethod& m : d.methods) {
        lua_pushstring(L, m.name);
        lua_pushcclosure(L, m.function, 0);
        lua_rawset(L, methods);
    }
    // Kept in the class table itself, outside "__index", so method lookup on an instance does not
    // find it.
    if (d.constructor) {
        lua_pushstring(L, "__constructor");
        lua_pushcclosure(L, d.constructor, 0);
        lua_rawset(L, c);
    }
    lua_settop(L, base);
}

namespace LuaClassRecord {

// The recursion climbs until it meets a null or already flagged record, then callbacks run from
// the top down. A record without a callback is flagged all the same.
void Register(RInstanceClass* record) {
    if (!record || record->GetScriptRegistered()) return;
    Register(RInstanceClass::Cast(record->GetParent()));
    if (RInstanceClass::ScriptRegistration callback = record->GetScriptRegistration()) callback();
    record->SetScriptRegistered(1);
}

void RegisterAll() {
    // The flags say "done in this state": a new state starts with no tables.
    for (RClass* c : RClass::GetClassList())
        if (RInstanceClass* record = RInstanceClass::Cast(c)) record->SetScriptRegistered(0);
    // Needs all flags cleared beforehand: in a single pass a child could register its parent, and
    // the later visit to that parent would clear its flag and run its callback again.
    for (RClass* c : RClass::GetClassList()) Register(RInstanceClass::Cast(c));
}

} // namespace LuaClassRecord

namespace lua {

void CreateClassTable(lua_State* L, const char* name) {
    // As luaL_newmetatable, but a non-table a script left under the name is
    // replaced rather than handed back.
    lua_createtable(L, 0, 3);
    const int c = lua_gettop(L);
    lua_pushstring(L, name);
    lua_pushvalue(L, c);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_pushstring(L, "__parents");
    lua_createtable(L, 0, 0);
    lua_rawset(L, c);
    lua_pushstring(L, "__index");
    lua_createtable(L, 0, 8);
    const int methods = lua_gettop(L);
    const LuaMethod natives[] = {
        {"_Release", ObjectRelease},
        {"_IsValid", ObjectIsValid},
        {"_GetField", ClassGetField},
        {"_CallMethod", ClassCallMethod},
    };
    for (const LuaMethod& m : natives) {
        lua_pushstring(L, m.name);
        lua_pushcclosure(L, m.function, 0);
        lua_rawset(L, methods);
    }
    lua_pushstring(L, "__type");
    lua_pushstring(L, name);
    lua_rawset(L, methods);
    lua_rawset(L, c);
}

bool PushClassTable(lua_State* L, const char* name) {
    if (PushRegisteredClass(L, name)) return false;
    CreateClassTable(L, name);
    return true;
}

void CopyTableFields(lua_State* L, int destination, int source) {
    // Made absolute before the pushes below, which would shift a relative index such as the -1
    // BuildType passes.
    destination = AbsIndex(L, destination);
    source = AbsIndex(L, source);
    lua_pushnil(L);
    while (lua_next(L, source)) {
        // lua_rawset consumes a key and a value, but lua_next needs the key to continue: key,
        // value becomes key, key, value, and one key is left over.
        lua_pushvalue(L, -2);
        lua_insert(L, -2);
        lua_rawset(L, destination);
    }
}

// For "a.b.f" the table on top moves from the globals to a, then to a.b, where f replaces any
// earlier value. A blocked path changes nothing: freshly created tables are empty, so a non-table
// can only turn up before the first one is created.
bool RegisterGlobalFunction(lua_State* L, const char* name, lua_CFunction function) {
    const int base = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    std::string path = name;
    size_t start = 0;
    for (size_t dot = path.find('.'); dot != std::string::npos; dot = path.find('.', start)) {
        const std::string segment = path.substr(start, dot - start);
        start = dot + 1;
        lua_pushstring(L, segment.c_str());
        lua_rawget(L, -2);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_createtable(L, 0, 0);
            lua_pushstring(L, segment.c_str());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        } else if (lua_type(L, -1) != LUA_TTABLE) {
            lua_settop(L, base);
            return false;
        }
        lua_remove(L, -2);
    }
    lua_pushstring(L, path.c_str() + start);
    lua_pushcclosure(L, function, 0);
    lua_rawset(L, -3);
    lua_settop(L, base);
    return true;
}

// Reads key from the named ancestor's methods, bypassing an override in the object's own class.
// Missing arguments are padded with nil, and a name not among the ancestors yields nil.
int ClassGetField(lua_State* L) {
    // obj, parentName, key
    lua_settop(L, 3);
    if (!lua_getmetatable(L, 1)) return 0;
    lua_pushstring(L, "__parents");
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TTABLE) return 0;
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TTABLE) return 1;
    lua_pushstring(L, "__index");
    lua_rawget(L, -2);
    if (lua_type(L, -1) != LUA_TTABLE) return 0;
    lua_pushvalue(L, 3);
    lua_rawget(L, -2);
    return 1;
}

int ClassCallMethod(lua_State* L) {
    // obj, parentName, methodName, arguments...
    const int top = lua_gettop(L);
    if (top < 3) return 0;
    lua_pushcfunction(L, ClassGetField);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 3);
    lua_call(L, 3, 1); // raises nothing: only raw lookups
    if (lua_type(L, -1) != LUA_TFUNCTION) return 0;
    lua_pushvalue(L, 1);
    for (int i = 4; i <= top; ++i) lua_pushvalue(L, i);
    const int base = top;
    // Self plus the arguments from slot 4 on: with top = 5 that is self, 4 and 5, so top - 2 = 3.
    // The results take the function's place just above base, which makes the difference below
    // their count.
    if (!SafeCall(L, top - 2, LUA_MULTRET)) return 0;
    return lua_gettop(L) - base;
}

// Returns the constructor for the script to call and builds no object itself. An unknown name gets
// a class table registered on the way, but has no constructor and so returns nothing.
int Make(lua_State* L) {
    if (lua_gettop(L) < 1 || !lua_isstring(L, 1)) return 0;
    PushClassTable(L, lua_tostring(L, 1));
    lua_pushstring(L, "__constructor");
    lua_rawget(L, -2);
    return lua_iscfunction(L, -1) ? 1 : 0;
}

// Returns true or false to the script. A class that already exists is extended, not cleared:
// entries of an earlier build stay until something overwrites them.
int BuildType(lua_State* L) {
    if (lua_gettop(L) < 1 || lua_type(L, 1) != LUA_TTABLE) {
        lua_pushboolean(L, 0);
        return 1;
    }
    // The description is read raw: script code must not run with this
    // function's locals on the stack.
    lua_pushstring(L, "_type");
    lua_rawget(L, 1);
    if (lua_type(L, -1) != LUA_TSTRING) {
        Log(kLogLua, "Lua: BuildType needs a class name in _type");
        lua_pushboolean(L, 0);
        return 1;
    }
    const std::string name = lua_tostring(L, -1);
    PushClassTable(L, name.c_str());
    const int c = lua_gettop(L);
    const bool hasMethods = PushRawField(L, c, "__index");
    const int methods = lua_gettop(L);
    if (!hasMethods || !PushRawField(L, c, "__parents")) {
        Log(kLogLua, "Lua: the class table of %s was replaced by scripts", name.c_str());
        lua_pushboolean(L, 0);
        return 1;
    }
    const int parents = lua_gettop(L);

    lua_pushstring(L, "_parents");
    lua_rawget(L, 1);
    const int list = lua_gettop(L);
    const int count = lua_type(L, list) == LUA_TTABLE ? int(lua_objlen(L, list)) : 0;
    for (int i = 1; i <= count; ++i) {
        lua_rawgeti(L, list, i);
        const std::string parent = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        if (parent.empty() || !PushRegisteredClass(L, parent.c_str())) {
            Log(kLogLua, "Lua: class %s names parent %s, which is not registered", name.c_str(), parent.c_str());
            continue;
        }
        const int pc = lua_gettop(L);
        CopyField(L, methods, pc, "__index");
        CopyField(L, parents, pc, "__parents");
        lua_pushstring(L, "__constructor");
        lua_rawget(L, pc);
        // Only the parent's bare C function is inherited, in a new closure whose first upvalue is
        // this class's name; upvalues of the parent's closure are left behind. With several
        // parents, the last one that has a constructor wins.
        if (lua_iscfunction(L, -1)) {
            lua_CFunction f = lua_tocfunction(L, -1);
            lua_pushstring(L, "__constructor");
            lua_pushstring(L, name.c_str());
            lua_pushcclosure(L, f, 1);
            lua_rawset(L, c);
        }
        lua_pop(L, 1);
        lua_pushstring(L, parent.c_str());
        lua_pushvalue(L, pc);
        lua_rawset(L, parents);
        lua_pop(L, 1);
    }
    lua_pushstring(L, "_fields");
    lua_rawget(L, 1);
    if (lua_type(L, -1) == LUA_TTABLE) CopyTableFields(L, methods, -1);
    lua_pushboolean(L, 1);
    return 1;
}

} // namespace lua

} // namespace TolvEngine
