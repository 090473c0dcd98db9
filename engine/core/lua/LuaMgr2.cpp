#include "engine/core/lua/LuaMgr2.h"

#include "engine/core/Log.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/lua/LuaState.h"
#include "engine/core/lua/ScriptPreprocessor.h"
#include "engine/core/script/LuaGlobals.h"

#include <lua.hpp>

namespace TolvEngine {

const char* const LuaMgr2::kClassPreamble =
    "#define _clType(x) local __type = {}; __type._type = #x; __type._parents = {}; __type._fields = {}\n"
    "                                #define _clParent(x) table.insert(__type._parents, #x)\n"
    "                                #define _clMember(#x) __type._fields\n"
    "                                #define _clEnd(#x) BuildType(__type); __type = nil\n";

namespace {

// The whole content of a game file; false when no source has it.
bool ReadGameFile(const WString& name, std::string& content) {
    FileManager* files = FileManager::GetInstance();
    if (!files) return false;
    StreamRef source = files->OpenSource(name);
    if (!source) return false;
    const uint32_t size = source->GetSize();
    if (const uint8_t* data = source->GetData()) {
        content.assign(reinterpret_cast<const char*>(data), size);
        return true;
    }
    content.resize(size);
    uint32_t read = 0;
    return source->Read(0, content.data(), size, &read) && read == size;
}

bool ReadInclude(const std::string& path, std::string& content) { return ReadGameFile(Utf8ToWide(path), content); }

void ReplaceAll(WString& text, WStringView from, WStringView to) {
    for (size_t at = text.find(from); at != WString::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

bool LoadFileHook(const char* name) {
    LuaMgr2* mgr = LuaMgr2::GetInstance();
    return mgr && mgr->LoadScript(Utf8ToWide(name));
}

bool LoadTextHook(const char* text) {
    LuaMgr2* mgr = LuaMgr2::GetInstance();
    return mgr && mgr->LoadString(Utf8ToWide(text));
}

void LogScriptError(lua_State*, const char* message) { Log(kLogLua, "Lua: %s", message); }

} // namespace

LuaMgr2::~LuaMgr2() {
    if (m_state) {
        lua_close(m_state);
        m_state = nullptr;
        SetLuaLoaderHooks(nullptr, nullptr);
        SetLuaErrorHook(nullptr);
    }
}

bool LuaMgr2::Init() {
    if (m_state) return true;
    ScriptPreprocessor::DefineGlobalMacros(kClassPreamble);
    m_state = CreateLuaState();
    if (!m_state) {
        Log(kLogLua, "Lua: the script state could not be created (out of memory)");
        return false;
    }
    LuaClassRecord::RegisterAll();
    LuaClass<LuaMgr2Object>::RegisterIn(m_state);
    SetLuaLoaderHooks(LoadFileHook, LoadTextHook);
    SetLuaErrorHook(LogScriptError);
    RegisterEngineLuaGlobals(m_state);
    m_object.PushToLua();
    if (m_object.PushTable()) lua_setfield(m_state, LUA_GLOBALSINDEX, "LuaMgr");
    return true;
}

bool LuaMgr2::LoadScript(const WString& name) {
    if (!m_state) return false;
    WString path = name;
    ReplaceAll(path, u".lua", u".luc");
    for (char16_t& c : path)
        if (c == u'/') c = u'\\';
    path = u"script\\" + path;

    std::string content;
    if (!ReadGameFile(path, content)) return false;
    const std::string chunkName = WideToUtf8(path);
    if (luaL_loadbuffer(m_state, content.data(), content.size(), chunkName.c_str()) != 0) {
        Log(kLogLua, "%s: %s", chunkName.c_str(), lua_tostring(m_state, -1));
        lua_pop(m_state, 1);
        return false;
    }
    return true;
}

bool LuaMgr2::RunScript(const WString& name) { return LoadScript(name) && lua::SafeCall(m_state, 0, 0); }

bool LuaMgr2::LoadString(const WString& text) {
    if (!m_state) return false;
    ScriptPreprocessor preprocessor(ReadInclude);
    std::string output;
    if (!preprocessor.Run(WideToUtf8(text), output)) {
        Log(kLogLua, "[string]: %s", preprocessor.GetError().c_str());
        return false;
    }
    if (luaL_loadstring(m_state, output.c_str()) != 0) {
        Log(kLogLua, "%s", lua_tostring(m_state, -1));
        lua_pop(m_state, 1);
        return false;
    }
    return true;
}

bool LuaMgr2::RunString(const WString& text) { return LoadString(text) && lua::SafeCall(m_state, 0, 0); }

bool LuaMgr2::RunScriptFolder(const WString& folder) {
    FileManager* files = FileManager::GetInstance();
    if (!files) return true;
    // Scripts are stored under ".luc" names, so those are the ones listed.
    std::vector<WString> names;
    files->EnumerateFiles(u"script\\" + folder + u"\\*.luc", names);
    bool all = true;
    for (const WString& n : names) all = RunScript(folder + u"/" + n) && all;
    return all;
}

void LuaMgr2::OnConsoleCommand(const std::vector<WString>& tokens) {
    if (tokens.size() < 2) return;
    if (tokens[0] == u"lua.dofile") RunScript(tokens[1]);
    else if (tokens[0] == u"lua.dostring") RunString(tokens[1]);
}

} // namespace TolvEngine
