/*
 * Owns the Lua state and compiles scripts into it from game files or from text. Init must succeed
 * first, since without a state the load and run functions return false. File scripts are compiled
 * as stored, while text goes through the preprocessor, whose includes are read from game files.
 * Loading leaves the compiled chunk on the Lua stack and running calls it. The static loader hooks
 * lead back to the same load functions through the singleton, compiling onto the state they are
 * given.
 */
#include "engine/core/lua/LuaMgr2.h"

#include "engine/core/Log.h"
#include "engine/core/console/Console.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/lua/LuaState.h"
#include "engine/core/lua/ScriptPreprocessor.h"
#include "engine/core/script/LuaGlobals.h"

#include <lua.hpp>

namespace TolvEngine {

// _clType(x) declares a local __type table and _clParent(x) appends to its _parents list, so a
// parent line must stand in the scope of its type line.
const char* const LuaMgr2::kClassPreamble =
    "#define _clType(x) local __type = {}; __type._type = #x; __type._parents = {}; __type._fields = {}\n"
    "                                #define _clParent(x) table.insert(__type._parents, #x)\n"
    "                                #define _clMember(#x) __type._fields\n"
    "                                #define _clEnd(#x) BuildType(__type); __type = nil\n";

namespace {

// A copy of a source's whole content.
bool ReadWhole(StreamSource& source, std::string& content) {
    const uint32_t size = source.GetSize();
    if (const uint8_t* data = source.GetData()) {
        content.assign(reinterpret_cast<const char*>(data), size);
        return true;
    }
    content.resize(size);
    uint32_t read = 0;
    // A short read counts as a failure, so a truncated script is never compiled.
    return source.Read(0, content.data(), size, &read) && read == size;
}

StreamRef OpenGameFile(const WString& name) {
    FileManager* files = FileManager::GetInstance();
    return files ? files->OpenSource(name) : StreamRef();
}

// The whole content of a game file; false when no source has it.
bool ReadGameFile(const WString& name, std::string& content) {
    StreamRef source = OpenGameFile(name);
    return source && ReadWhole(*source, content);
}

bool ReadInclude(const std::string& path, std::string& content) { return ReadGameFile(Utf8ToWide(path), content); }

void ReplaceAll(WString& text, WStringView from, WStringView to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text cannot loop forever.
    for (size_t at = text.find(from); at != WString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void LogScriptError(lua_State*, const char* message) { Log(kLogLua, "Lua: %s", message); }

} // namespace

// The hooks behind "ExecFile" and "ExecString".
struct LuaMgr2Loaders {
    static bool File(lua_State* L, const char* name) {
        // The hook is a plain function without an object, so it finds the manager through the
        // singleton and reports failure when there is none.
        LuaMgr2* mgr = LuaMgr2::GetInstance();
        return mgr && mgr->LoadScriptOnto(L, Utf8ToWide(name));
    }
    static bool Text(lua_State* L, const char* text) {
        LuaMgr2* mgr = LuaMgr2::GetInstance();
        return mgr && mgr->LoadStringOnto(L, Utf8ToWide(text));
    }
};

LuaMgr2::~LuaMgr2() {
    // Init installs the hooks only after it has a state, so without one there is nothing to take
    // back.
    if (m_state) {
        CloseLuaState(m_state);
        m_state = nullptr;
        SetLuaLoaderHooks(nullptr, nullptr);
        SetLuaErrorHook(nullptr);
    }
}

bool LuaMgr2::Init() {
    // A repeated call keeps the running state and registers nothing twice. After a failed creation
    // m_state is still null, so Init can be tried again.
    if (m_state) return true;
    ScriptPreprocessor::DefineGlobalMacros(kClassPreamble);
    m_state = CreateLuaState();
    if (!m_state) {
        Log(kLogLua, "Lua: the script state could not be created (out of memory)");
        return false;
    }
    LuaClassRecord::RegisterAll();
    LuaClass<LuaMgr2Object>::RegisterIn(m_state);
    SetLuaLoaderHooks(LuaMgr2Loaders::File, LuaMgr2Loaders::Text);
    SetLuaErrorHook(LogScriptError);
    RegisterEngineLuaGlobals(m_state);
    m_object.PushToLua();
    // lua_setfield pops the pushed table and stores it as the global LuaMgr; when no table was
    // pushed, there is nothing to store.
    if (m_object.PushTable()) lua_setfield(m_state, LUA_GLOBALSINDEX, "LuaMgr");
    return true;
}

bool LuaMgr2::LoadScript(const WString& name) { return LoadScriptOnto(m_state, name); }

bool LuaMgr2::LoadScriptOnto(lua_State* L, const WString& name) {
    if (!L) return false;
    WString path = name;
    // The stored names end in .luc, so ai/boss.lua becomes script\ai\boss.luc. The match is by
    // case and a name already ending in .luc passes unchanged, which RunScriptFolder relies on.
    ReplaceAll(path, u".lua", u".luc");
    for (char16_t& c : path)
        if (c == u'/') c = u'\\';
    path = u"script\\" + path;

    StreamRef source = OpenGameFile(path);
    if (!source) return false;
    // Game files are held in memory and compiled in place; other sources are copied.
    std::string copy;
    // This pointer leads into the source's own memory, so the reference must be held until the
    // chunk is compiled.
    const char* data = reinterpret_cast<const char*>(source->GetData());
    const size_t size = source->GetSize();
    if (!data) {
        if (!ReadWhole(*source, copy)) return false;
        data = copy.data();
    }
    const std::string chunkName = WideToUtf8(path);
    // On success the chunk stays on top of the stack for the caller. On failure Lua leaves a
    // message there instead, which is popped after logging so that the stack is as before.
    if (luaL_loadbuffer(L, data, size, chunkName.c_str()) != 0) {
        Log(kLogLua, "%s: %s", chunkName.c_str(), lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    return true;
}

// The call is made only after a successful load, since a failed one leaves no chunk on the stack.
bool LuaMgr2::RunScript(const WString& name) { return LoadScript(name) && lua::SafeCall(m_state, 0, 0); }

bool LuaMgr2::LoadString(const WString& text) { return LoadStringOnto(m_state, text); }

bool LuaMgr2::LoadStringOnto(lua_State* L, const WString& text) {
    if (!L) return false;
    ScriptPreprocessor preprocessor(ReadInclude);
    std::string output;
    // A preprocessing error returns before Lua is touched, so there is nothing to pop.
    if (!preprocessor.Run(WideToUtf8(text), output)) {
        Log(kLogLua, "[string]: %s", preprocessor.GetError().c_str());
        return false;
    }
    if (luaL_loadstring(L, output.c_str()) != 0) {
        Log(kLogLua, "%s", lua_tostring(L, -1));
        lua_pop(L, 1);
        return false;
    }
    return true;
}

bool LuaMgr2::RunString(const WString& text) { return LoadString(text) && lua::SafeCall(m_state, 0, 0); }

bool LuaMgr2::RunScriptFolder(const WString& folder) {
    FileManager* files = FileManager::GetInstance();
    // With no file manager no script can have failed, so the result is true, as it is for a folder
    // without scripts.
    if (!files) return true;
    // Scripts are stored under ".luc" names, so those are the ones listed.
    std::vector<WString> names;
    files->EnumerateFiles(u"script\\" + folder + u"\\*.luc", names);
    bool all = true;
    // RunScript stands before the &&, so one failing script does not keep the later ones from
    // running, yet still makes the result false.
    for (const WString& n : names) all = RunScript(folder + u"/" + n) && all;
    return all;
}

void LuaMgr2::RegisterConsoleCommands(Console& console) {
    console.RegisterFunction(u"lua.dofile", 1, this);
    console.RegisterFunction(u"lua.dostring", 1, this);
}

void LuaMgr2::OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle&) {
    // Both commands read tokens[1], so a command without an argument is ignored.
    if (tokens.size() < 2) return;
    if (tokens[0] == u"lua.dofile") RunScript(tokens[1]);
    else if (tokens[0] == u"lua.dostring") RunString(tokens[1]);
}

} // namespace TolvEngine
