#pragma once
// Script classes as Lua tables: one registry entry per class name holding
// "__parents" (every ancestor's class table), "__index" (the methods, the
// inherited ones copied in first) and "__constructor".
#include <string>
#include <vector>

struct lua_State;
using lua_CFunction = int (*)(lua_State*);

namespace TolvEngine {

class RInstanceClass;

struct LuaMethod {
    const char* name;
    lua_CFunction function;
};

// What one class registration hands to the table builder.
struct LuaClassDescriptor {
    lua_State* state = nullptr;
    std::vector<std::string> parents;
    std::vector<LuaMethod> methods;
    lua_CFunction constructor = nullptr;
};

void BuildLuaClassTable(const char* name, const LuaClassDescriptor& descriptor);

namespace LuaClassRecord {
// Registers the record's script class once, its native parents first.
void Register(RInstanceClass* record);
// Every RInstanceClass of the class list, in list order, into a fresh state.
void RegisterAll();
} // namespace LuaClassRecord

namespace lua {
// Leaves the new class table on the stack.
void CreateClassTable(lua_State* L, const char* name);
// Pushes the class table of name, creating an empty one when there is none;
// true when it created one.
bool PushClassTable(lua_State* L, const char* name);
void CopyTableFields(lua_State* L, int destination, int source);
// "a.b.f" walks or creates the tables a and a.b; false when a segment is
// something other than a table.
bool RegisterGlobalFunction(lua_State* L, const char* name, lua_CFunction function);

int ClassGetField(lua_State* L);
int ClassCallMethod(lua_State* L);
int Make(lua_State* L);
int BuildType(lua_State* L);
} // namespace lua

} // namespace TolvEngine
