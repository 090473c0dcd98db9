/*
 * Runs Lua through LuaMgr2 from files, strings and console commands, and checks results by reading
 * Lua globals back. Script files come from a map in memory or from folders on disk, both
 * registered with the fixture's FileManager. SetUp must initialise the manager before it fetches
 * the Lua state, and TearDown requires an empty Lua stack, so a test has to pop whatever it
 * pushes. Failures are recognised by a false result together with the text captured from stderr.
 */
#include "engine/core/lua/LuaMgr2.h"

#include "engine/core/PathUtil.h"
#include "engine/core/files/FSLooseFiles.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/lua/LuaState.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <map>
#include <memory>

using namespace TolvEngine;

namespace {

// Game files in memory; remembers every name asked for.
class MemorySource : public FileManager::IFSSource {
public:
    // The pointers are borrowed, so tests can add files after the source has been handed over. The
    // map and the list must outlive the source.
    explicit MemorySource(std::map<WString, std::string>* files, std::vector<WString>* asked)
        : m_files(files), m_asked(asked) {}
    bool Open() override { return true; }
    bool Close() override { return true; }
    bool IsOpen() override { return true; }
    bool ReadFile(const WString& name, std::vector<uint8_t>& data) override {
        // Recorded before the lookup, so names of missing files appear as well.
        m_asked->push_back(name);
        const auto it = m_files->find(name);
        if (it == m_files->end()) return false;
        data.assign(it->second.begin(), it->second.end());
        return true;
    }
    bool FileExists(const WString& name) override { return m_files->count(name) != 0; }
    const WString& GetGroupName() const override { return m_group; }
    // Lists nothing, so the folder tests have to add a source that reads from disk.
    uint32_t EnumerateFiles(const WString&, std::vector<WString>*, std::vector<WString>*) override { return 0; }

private:
    std::map<WString, std::string>* m_files;
    std::vector<WString>* m_asked;
    WString m_group = u"System";
};

WString FolderRoot(const std::string& path) { return FromSystemPath(path) + u"\\"; }

// Lua may deliver a chunk in several pieces, so each is appended. Returning 0 tells lua_dump to go
// on.
int Dump(lua_State*, const void* p, size_t size, void* out) {
    static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
    return 0;
}

// A precompiled chunk of this machine's format.
std::string Compile(lua_State* L, const char* code) {
    // Compiles without running and leaves the function on the stack. lua_dump does not remove it,
    // hence the pop afterwards.
    EXPECT_EQ(luaL_loadstring(L, code), 0);
    std::string bytes;
    lua_dump(L, Dump, &bytes);
    lua_pop(L, 1);
    return bytes;
}

class LuaMgr2Test : public ::testing::Test {
protected:
    void SetUp() override {
        files_.AddSource(std::make_unique<MemorySource>(&memory_, &asked_));
        ASSERT_TRUE(lua_.Init());
        // The state is created by Init, so it can be fetched only now.
        L = lua_.GetState();
    }
    void TearDown() override { EXPECT_EQ(lua_gettop(L), 0) << "the stack is balanced after every operation"; }

    std::string GlobalString(const char* name) {
        lua_getglobal(L, name);
        // lua_isstring also accepts numbers, so numeric globals come back as text. Other types
        // give their name in brackets, such as "<nil>". The text is copied before the pop, since
        // Lua guarantees the pointer only while the value is on the stack.
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<" + std::string(luaL_typename(L, -1)) + ">";
        lua_pop(L, 1);
        return value;
    }

    // Declared before files_, so the map and the list are destroyed after the manager whose source
    // points to them.
    std::map<WString, std::string> memory_;
    std::vector<WString> asked_;
    FileManager files_;
    LuaMgr2 lua_;
    lua_State* L = nullptr;
};

} // namespace

TEST_F(LuaMgr2Test, RunScriptReadsTheLucFileUnderItsChunkName) {
    memory_[u"script\\main.luc"] = "chunk = debug.getinfo(1, 'S').source";
    EXPECT_TRUE(lua_.RunScript(u"main.lua"));
    EXPECT_EQ(GlobalString("chunk"), "script\\main.luc");
    EXPECT_EQ(LuaMgr2::GetInstance(), &lua_);
}

TEST_F(LuaMgr2Test, NamesAreMappedToStoredScripts) {
    const struct {
        const char16_t* name;
        const char16_t* path;
    } cases[] = {
        {u"ui/menu.lua", u"script\\ui\\menu.luc"},
        {u"plain", u"script\\plain"},
        {u"a.lua/b.lua", u"script\\a.luc\\b.luc"},
        {u"levels\\x.luc", u"script\\levels\\x.luc"},
    };
    for (const auto& c : cases) {
        // Cleared so that the comparison sees this case's request alone. Loading fails, but the
        // single name asked for is what matters.
        asked_.clear();
        EXPECT_FALSE(lua_.LoadScript(c.name)) << "no such file";
        EXPECT_EQ(asked_, std::vector<WString>{c.path});
    }
}

TEST_F(LuaMgr2Test, SourceAndPrecompiledChunksBothLoad) {
    memory_[u"script\\source.luc"] = "kind = 'source'";
    // Same extension as the source script above, so the loader has to tell the two kinds apart by
    // their content.
    memory_[u"script\\binary.luc"] = Compile(L, "kind = 'binary'");
    EXPECT_TRUE(lua_.RunScript(u"source.lua"));
    EXPECT_EQ(GlobalString("kind"), "source");
    EXPECT_TRUE(lua_.RunScript(u"binary.lua"));
    EXPECT_EQ(GlobalString("kind"), "binary");
}

TEST_F(LuaMgr2Test, BadChunksFailWithALogLine) {
    std::string otherWordSize = Compile(L, "kind = 'foreign'");
    // The Lua 5.1 header is 12 bytes long, so a longer chunk is sure to have the byte changed
    // next.
    ASSERT_GT(otherWordSize.size(), 12u);
    otherWordSize[8] = char(otherWordSize[8] == 8 ? 4 : 8); // sizeof(size_t) in the header
    memory_[u"script\\foreign.luc"] = otherWordSize;
    // Twenty bytes keep the 12-byte header whole, so the chunk passes as precompiled and breaks
    // off in its body.
    memory_[u"script\\cut.luc"] = Compile(L, "kind = 'cut'").substr(0, 20);
    memory_[u"script\\syntax.luc"] = "kind = = 1";
    for (const char16_t* name : {u"foreign.lua", u"cut.lua", u"syntax.lua"}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(lua_.RunScript(name));
        const std::string log = testing::internal::GetCapturedStderr();
        // Swaps the final a for c: for foreign.lua the log must name script\foreign.luc, the
        // stored file and not the name asked for.
        EXPECT_NE(log.find("script\\" + WideToUtf8(name).substr(0, WideToUtf8(name).size() - 1) + "c"),
                  std::string::npos)
            << log;
    }
    EXPECT_EQ(GlobalString("kind"), "<nil>");
    EXPECT_FALSE(lua_.RunScript(u"missing.lua"));
}

TEST_F(LuaMgr2Test, RunScriptFolderRunsEveryScriptAndReportsAFailure) {
    const std::string fixtures = std::string(TOLV_SOURCE_DIR) + "/tests/engine/core/lua/fixtures";
    files_.AddSource(std::make_unique<FSLooseFiles>(FolderRoot(fixtures), u"System"));
    testing::internal::CaptureStderr();
    // One failing script makes the result false, yet ran still ends up with three entries, so the
    // folder is not abandoned at the failure.
    EXPECT_FALSE(lua_.RunScriptFolder(u"levels"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("level b fails on purpose"), std::string::npos);
    lua_getglobal(L, "ran");
    ASSERT_TRUE(lua_istable(L, -1));
    EXPECT_EQ(lua_objlen(L, -1), 3u);
    lua_pop(L, 1);

    tolvtest::TempDir empty;
    std::filesystem::create_directories(empty.Path() / "script" / "none");
    files_.AddSource(std::make_unique<FSLooseFiles>(FolderRoot(empty.Path().string()), u"System"));
    // An empty folder and a missing one both count as success, since no script failed.
    EXPECT_TRUE(lua_.RunScriptFolder(u"none"));
    EXPECT_TRUE(lua_.RunScriptFolder(u"absent"));
}

TEST_F(LuaMgr2Test, TheSampleMainScriptRuns) {
    const std::string input = std::string(TOLV_SOURCE_DIR) + "/data/game/input";
    files_.AddSource(std::make_unique<FSLooseFiles>(FolderRoot(input), u"System"));
    EXPECT_TRUE(lua_.RunScript(u"main.lua"));
    lua_getglobal(L, "g_MainLoaded");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}

TEST_F(LuaMgr2Test, StringsArePreprocessedAndFilesAreNot) {
    // The constants are replaced by their numbers before Lua sees the text: GAME_TIME by 1 and
    // eMaterialMaskedIn by 65536.
    EXPECT_TRUE(lua_.RunString(u"t = GAME_TIME; m = eMaterialMaskedIn"));
    EXPECT_EQ(GlobalString("t"), "1");
    EXPECT_EQ(GlobalString("m"), "65536");
    EXPECT_TRUE(lua_.RunString(u""));

    // The class-declaration macros are installed by Init.
    EXPECT_TRUE(lua_.RunString(u"_clType(Chair)\n_clParent(Seat)\ndecl = __type._type .. ':' .. __type._parents[1]"));
    EXPECT_EQ(GlobalString("decl"), "Chair:Seat");

    memory_[u"script\\consts.luc"] = "return GAME_TIME";
    // In the file GAME_TIME is left alone and is thus an undefined global, so ExecFile returns nil
    // and the or picks the text 'nil'. The same code given to ExecString yields 1.
    EXPECT_TRUE(lua_.RunString(u"fromFile = ExecFile('consts.lua') or 'nil'; fromText = ExecString('return GAME_TIME')"));
    EXPECT_EQ(GlobalString("fromFile"), "nil");
    EXPECT_EQ(GlobalString("fromText"), "1");

    // The first call passes on both results. The failing one returns no values and does not raise
    // its error in the caller, so select counts 0 and the joined text is "120".
    EXPECT_TRUE(lua_.RunString(u"a, b, n = ExecString('return 1, 2'); n = select('#', ExecString('error(1)'))"));
    EXPECT_EQ(GlobalString("a") + GlobalString("b") + GlobalString("n"), "120");

    // Called from a coroutine, the chunk is loaded and run on the coroutine's own stack.
    memory_[u"script\\seven.luc"] = "return 7";
    EXPECT_TRUE(lua_.RunString(u"co = coroutine.wrap(function() return ExecString('return 6') + ExecFile('seven.lua') end)\n"
                               u"fromCoroutine = co()"));
    // 6 from the string plus 7 from the file.
    EXPECT_EQ(GlobalString("fromCoroutine"), "13");
}

TEST_F(LuaMgr2Test, FailedStringsRunNothingAndDefinesDoNotCarryOver) {
    testing::internal::CaptureStderr();
    // The three strings fail at different stages: preprocessing, compiling and running. In the
    // last one the error comes before the assignment, so ran stays nil in all of them.
    EXPECT_FALSE(lua_.RunString(u"ran = 1\n#ifdef X"));
    EXPECT_FALSE(lua_.RunString(u"ran = = 1"));
    EXPECT_FALSE(lua_.RunString(u"error('stop') ran = 1"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Unexpected end of file, expected #endif."), std::string::npos) << log;
    EXPECT_EQ(GlobalString("ran"), "<nil>");

    EXPECT_TRUE(lua_.RunString(u"#define MINE 4\nmine = MINE"));
    // The define ended with the previous string. MINE is now an undefined global, so this sets
    // mine back to nil.
    EXPECT_TRUE(lua_.RunString(u"mine = MINE"));
    EXPECT_EQ(GlobalString("mine"), "<nil>");
}

TEST_F(LuaMgr2Test, AFailingCallFromTheEngineLeavesTheStack) {
    EXPECT_TRUE(lua_.RunString(u"function bad(x) error('no ' .. x) end"));
    // A marker below the call. On failure SafeCall must remove the function and its argument and
    // push no result, leaving exactly this value.
    lua_pushstring(L, "kept");
    testing::internal::CaptureStderr();
    lua_getglobal(L, "bad");
    lua_pushstring(L, "way");
    EXPECT_FALSE(lua::SafeCall(L, 1, 1));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no way"), std::string::npos);
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_STREQ(lua_tostring(L, 1), "kept");
    lua_pop(L, 1);
}

TEST_F(LuaMgr2Test, ConsoleCommandsRunFilesAndText) {
    memory_[u"script\\tools\\dev.luc"] = "dev = 'loaded'";
    lua_.OnConsoleCommand({u"lua.dofile", u"tools/dev.lua"}, InstanceHandle());
    EXPECT_EQ(GlobalString("dev"), "loaded");
    // Console text is preprocessed as well: INSTANCE_EFFECT becomes 3, so the sum is 4.
    lua_.OnConsoleCommand({u"lua.dostring", u"sum = 1 + INSTANCE_EFFECT"}, InstanceHandle());
    EXPECT_EQ(GlobalString("sum"), "4");
    // An unknown command and a missing argument are both ignored, so sum keeps its value.
    lua_.OnConsoleCommand({u"lua.other", u"sum = 0"}, InstanceHandle());
    lua_.OnConsoleCommand({u"lua.dostring"}, InstanceHandle());
    EXPECT_EQ(GlobalString("sum"), "4");
}

TEST(LuaMgr2Lifetime, DestructionClosesTheStateAndWithdrawsTheService) {
    {
        // No fixture here, so there is no FileManager and the manager's life ends with this block.
        LuaMgr2 mgr;
        EXPECT_EQ(mgr.GetState(), nullptr);
        EXPECT_FALSE(mgr.RunString(u"x = 1")) << "nothing runs before Init";
        EXPECT_FALSE(mgr.RunScript(u"main.lua"));
        ASSERT_TRUE(mgr.Init());
        lua_State* state = mgr.GetState();
        EXPECT_TRUE(mgr.Init());
        EXPECT_EQ(mgr.GetState(), state) << "a second Init keeps the state";
        EXPECT_FALSE(mgr.RunScript(u"main.lua")) << "no file manager";
        // With no file manager there are no scripts to list, so nothing fails, whereas running a
        // named script does.
        EXPECT_TRUE(mgr.RunScriptFolder(u"levels"));
    }
    EXPECT_EQ(LuaMgr2::GetInstance(), nullptr);
}
