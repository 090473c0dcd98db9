#pragma once
// Small script-visible classes standing in for the engine's, and a fixture
// with the script manager, the clocks, the scheduler and game files in memory.
#include "engine/core/files/FileManager.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/script/LuaBaseSubclass.h"
#include "engine/core/time/EventScheduler.h"
#include "engine/core/time/TimeManager.h"
#include "platform/Clock.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <map>
#include <memory>
#include <set>
#include <string>

namespace TolvTest {

// "ScriptBase": value, SetValue(int), GetValue(); scripts may construct it.
class ScriptBase : public TolvEngine::LuaSubclass {
    TOLV_DECLARE_RCLASS(ScriptBase)
    TOLV_DECLARE_LUA_CLASS(ScriptBase)

public:
    ScriptBase() { Live().insert(this); }
    ~ScriptBase() override { Live().erase(this); }
    static std::set<ScriptBase*>& Live();

    int value = 0;
};

// "ScriptWidget" (Lua parent "ScriptBase"): SetEnable(bool), like a widget.
class ScriptWidget : public ScriptBase {
    TOLV_DECLARE_RCLASS(ScriptWidget)
    TOLV_DECLARE_LUA_CLASS(ScriptWidget)

public:
    bool enabled = true;
};

// "ScriptPanel" (Lua parents "ScriptWidget"): no methods, no constructor.
class ScriptPanel : public ScriptWidget {
    TOLV_DECLARE_RCLASS(ScriptPanel)
    TOLV_DECLARE_LUA_CLASS(ScriptPanel)
};

// Game files in memory.
class MemorySource : public TolvEngine::FileManager::IFSSource {
public:
    explicit MemorySource(std::map<TolvEngine::WString, std::string>* files) : m_files(files) {}
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool IsOpen() override { return true; }
    bool ReadFile(const TolvEngine::WString& name, std::vector<uint8_t>& data) override;
    bool FileExists(const TolvEngine::WString& name) override { return m_files->count(name) != 0; }
    const TolvEngine::WString& GetGroupName() const override { return m_group; }
    uint32_t EnumerateFiles(const TolvEngine::WString& pattern, std::vector<TolvEngine::WString>* files,
                            std::vector<TolvEngine::WString>* folders) override;

private:
    std::map<TolvEngine::WString, std::string>* m_files;
    TolvEngine::WString m_group = u"System";
};

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest();
    ~ScriptTest() override;

    // Runs code; fails the test with the error when it does not run.
    void Run(const std::string& code);
    // The value of a Lua expression as text ("nil", "true", numbers as %.14g).
    std::string Eval(const std::string& expression);
    // The number of values an expression list gives.
    int Count(const std::string& expressions);
    // Moves both clocks by ms.
    void Update(uint32_t ms);
    // Stores the object's table as a global.
    void SetGlobalTable(TolvEngine::lua::ILuaObject& object, const char* name);

    platform::ManualClock clock{1'000'000};
    std::map<TolvEngine::WString, std::string> files;
    std::unique_ptr<TolvEngine::TimeManager> time;
    std::unique_ptr<TolvEngine::EventScheduler> scheduler;
    std::unique_ptr<TolvEngine::FileManager> fileManager;
    std::unique_ptr<TolvEngine::LuaMgr2> lua;
    lua_State* L = nullptr;
};

} // namespace TolvTest
