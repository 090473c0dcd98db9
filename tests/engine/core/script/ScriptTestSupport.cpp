/*
 * Binds three small C++ classes to Lua, serves game files from a map and builds the engine parts
 * that a script test needs. Lua methods turn their first argument into an object and do nothing
 * when that fails. The fixture's constructor sets up clock, time, scheduler and files before the
 * script manager, and its destructor takes them down in reverse. Time moves only when a test calls
 * Update.
 */
#include "tests/engine/core/script/ScriptTestSupport.h"

#include "engine/core/PathUtil.h"
#include "engine/core/script/LuaArgs.h"
#include "tests/support/LuaEval.h"

using namespace TolvEngine;

namespace TolvTest {

namespace {

int SetValue(lua_State* L) {
    lua::Self<ScriptBase> self(L);
    int value = 0;
    // In w:SetValue(v) the object is argument 1, so the value is argument 2. A bad one is ignored
    // without a Lua error.
    if (self && lua::GetInt(L, value, 2)) self->value = value;
    return 0;
}

int GetValue(lua_State* L) {
    lua::Self<ScriptBase> self(L);
    // A self without a live object gives no value at all, not nil.
    if (!self) return 0;
    lua_pushnumber(L, self->value);
    return 1;
}

int SetEnable(lua_State* L) {
    lua::Self<ScriptWidget> self(L);
    bool enabled = false;
    if (self && lua::GetBool(L, enabled, 2)) self->enabled = enabled;
    return 0;
}

} // namespace

// Holds each living ScriptBase, derived ones included, because the base constructor and destructor
// do the bookkeeping.
std::set<ScriptBase*>& ScriptBase::Live() {
    static std::set<ScriptBase*> live;
    return live;
}

TOLV_IMPLEMENT_LUA_RCLASS(ScriptBase, "ScriptBase", LuaSubclass, &CreateNew<ScriptBase>, nullptr)
const LuaClassSpec& ScriptBase::GetLuaClassSpec() {
    static const LuaClassSpec desc{"ScriptBase",
                                   {&LuaSubclass::GetLuaClassName},
                                   {{"SetValue", SetValue}, {"GetValue", GetValue}},
                                   &LuaClass<ScriptBase>::ConstructFromLua};
    return desc;
}

TOLV_IMPLEMENT_LUA_RCLASS(ScriptWidget, "ScriptWidget", ScriptBase, &CreateNew<ScriptWidget>, nullptr)
const LuaClassSpec& ScriptWidget::GetLuaClassSpec() {
    static const LuaClassSpec desc{"ScriptWidget",
                                   {&ScriptBase::GetLuaClassName},
                                   {{"SetEnable", SetEnable}},
                                   &LuaClass<ScriptWidget>::ConstructFromLua};
    return desc;
}

TOLV_IMPLEMENT_LUA_RCLASS(ScriptPanel, "ScriptPanel", ScriptWidget, nullptr, nullptr)
const LuaClassSpec& ScriptPanel::GetLuaClassSpec() {
    // The null last entry means that scripts cannot construct a panel; only C++ can.
    static const LuaClassSpec desc{"ScriptPanel", {&ScriptWidget::GetLuaClassName}, {}, nullptr};
    return desc;
}

bool MemorySource::ReadFile(const WString& name, std::vector<uint8_t>& data) {
    const auto it = m_files->find(name);
    if (it == m_files->end()) return false;
    data.assign(it->second.begin(), it->second.end());
    return true;
}

uint32_t MemorySource::EnumerateFiles(const WString& pattern, std::vector<WString>* names, std::vector<WString>*) {
    uint32_t added = 0;
    for (const auto& [name, content] : *m_files) {
        // The pattern is matched against the full stored name, but the name handed out has its
        // folder part cut off.
        if (!WildcardMatch(name, pattern, false)) continue;
        names->push_back(name.substr(GetFolderPart(name).size()));
        ++added;
    }
    return added;
}

ScriptTest::ScriptTest() {
    platform::SetClock(&clock);
    time = std::make_unique<TimeManager>();
    scheduler = std::make_unique<EventScheduler>();
    fileManager = std::make_unique<FileManager>();
    fileManager->AddSource(std::make_unique<MemorySource>(&files));
    lua = std::make_unique<LuaMgr2>();
    EXPECT_TRUE(lua->Init());
    L = lua->GetState();
}

ScriptTest::~ScriptTest() {
    // The stack has to be read before the state is closed.
    EXPECT_EQ(lua_gettop(L), 0) << "the stack is balanced";
    // Closing the state disconnects live objects first; those still left are deleted next. Each
    // delete removes its object from Live, so that loop ends.
    lua.reset();
    // Objects made by script constructors belong to nobody.
    while (!ScriptBase::Live().empty()) delete *ScriptBase::Live().begin();
    fileManager.reset();
    scheduler.reset();
    time.reset();
    // The clock is a member of this fixture, so the platform must let go of it before it is
    // destroyed.
    platform::SetClock(nullptr);
}

void ScriptTest::Run(const std::string& code) { tolvtest::LuaRun(L, code); }

std::string ScriptTest::Eval(const std::string& expression) { return tolvtest::LuaEval(L, expression, "%.14g"); }

int ScriptTest::Count(const std::string& expressions) { return tolvtest::LuaCount(L, expressions); }

void ScriptTest::Update(uint32_t ms) {
    // The clock counts microseconds: 50 ms becomes 50000. The cast keeps large steps from
    // overflowing 32 bits.
    clock.Advance(int64_t(ms) * 1000);
    time->UpdateRealTime();
    // Each clock is advanced before its events run, so timers due within this step fire in this
    // call.
    for (int c = 0; c < EventScheduler::kClockCount; ++c) {
        time->AdvanceClock(c);
        scheduler->RunClock(c);
    }
}

void ScriptTest::SetGlobalTable(lua::ILuaObject& object, const char* name) {
    // Without a table nothing was pushed, and lua_setglobal would pop a value that is not there.
    ASSERT_TRUE(object.PushTable());
    lua_setglobal(L, name);
}

} // namespace TolvTest
