#pragma once
// The script manager: owns the engine's Lua state for the whole run, loads
// script files (stored under ".luc" names, source or precompiled) and script
// text (preprocessed first), and runs them protected.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/core/console/IConsoleHandler.h"
#include "engine/core/script/LuaMgr2Object.h"

#include <vector>

struct lua_State;

namespace TolvEngine {

class Console;

class LuaMgr2 : public Singleton<LuaMgr2>, public IConsoleHandler {
public:
    LuaMgr2() = default;
    ~LuaMgr2() override;

    // Creates the state and registers the engine's natives.
    bool Init();
    lua_State* GetState() const { return m_state; }

    // "ui/menu.lua" is read as "script\ui\menu.luc" and left on the stack as a
    // chunk of that name; false leaves nothing.
    bool LoadScript(const WString& name);
    bool RunScript(const WString& name);
    // Preprocesses and compiles text, leaving the chunk on the stack.
    bool LoadString(const WString& text);
    bool RunString(const WString& text);
    // Runs every script of "script\" + folder, each even when one before
    // failed; true only when all of them succeeded.
    bool RunScriptFolder(const WString& folder);

    // "lua.dofile" and "lua.dostring", one parameter each, handled by this object.
    void RegisterConsoleCommands(Console& console);
    // "lua.dofile" name / "lua.dostring" text; results are ignored.
    void OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle& instance) override;

    // The class-declaration macros handed to the preprocessor by Init.
    static const char* const kClassPreamble;

    // This service's script object, the global "LuaMgr".
    LuaMgr2Object& GetLuaObject() { return m_object; }

private:
    friend struct LuaMgr2Loaders;
    // The loaders on the stack of L: the state itself or one of its coroutines.
    bool LoadScriptOnto(lua_State* L, const WString& name);
    bool LoadStringOnto(lua_State* L, const WString& text);

    lua_State* m_state = nullptr;
    LuaMgr2Object m_object;
};

} // namespace TolvEngine
