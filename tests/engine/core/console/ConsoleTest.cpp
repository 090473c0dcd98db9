/*
 * Drives the console from typed line to handler. Functions are registered under dotted names,
 * which form a tree of namespaces; Execute finds the function, splits the line by its parameter
 * count and calls the handler, or adds an error line to the output. Most tests use a bare console
 * with a recording handler and compare calls and printed lines. One adds the Lua manager, and the
 * last runs a whole engine to cover queued lines, closing the window and log output.
 */
#include "engine/core/console/Console.h"

#include "engine/core/EngineManager.h"
#include "engine/core/Log.h"
#include "engine/core/lua/LuaMgr2.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "tests/support/TempDir.h"
#include "tests/support/NullGame.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <cstdlib>

using namespace TolvEngine;

namespace {

using Tokens = std::vector<WString>;

// Remembers every call it gets.
class RecordingHandler : public IConsoleHandler {
public:
    // Records the call before running the hook, so the call is counted whatever the hook does. The
    // hook is optional, and calling an empty std::function would throw, hence the test.
    void OnConsoleCommand(const Tokens& tokens, const InstanceHandle& instance) override {
        calls.push_back(tokens);
        EXPECT_TRUE(instance.IsEmpty());
        if (onCall) onCall();
    }
    std::vector<Tokens> calls;
    // Lets a test act while Execute is still in the middle of the call.
    std::function<void()> onCall;
};

// A new console already holds this line, which is why Printed leaves out the first one.
const WString kGreeting = u"Use \"?\" to print a list of registered functions";

// Each test gets a fresh console and handler, so registrations and output do not carry over.
class ConsoleTest : public ::testing::Test {
protected:
    // The lines printed since the greeting.
    std::vector<WString> Printed() const { return {console.GetOutput().begin() + 1, console.GetOutput().end()}; }
    Console console{nullptr};
    RecordingHandler handler;
};

TEST_F(ConsoleTest, StartsWithTheBuiltInsAndTheGreeting) {
    EXPECT_EQ(console.GetOutput(), std::vector<WString>{kGreeting});
    const auto& root = console.GetRootNamespace();
    EXPECT_TRUE(root.children.empty());
    ASSERT_EQ(root.functions.size(), 3u);
    EXPECT_EQ(root.functions.at(u"exit").parameterCount, 0);
    EXPECT_EQ(root.functions.at(u"echo").parameterCount, 1);
    EXPECT_EQ(root.functions.at(u"?").parameterCount, 0);
    // The console is the handler of its own built-ins, which go through the same table as
    // registered functions.
    EXPECT_EQ(root.functions.at(u"echo").handler, &console);
    EXPECT_FALSE(console.IsVisible());
}

TEST_F(ConsoleTest, RegistrationRules) {
    RecordingHandler other;
    struct Case {
        WString name;
        int count;
        IConsoleHandler* handler;
        bool result;
    };
    // The rows share one console and run in order: the second lua.dofile is refused only because
    // the first was accepted. An empty name, an empty part between or after dots, and a null
    // handler are refused as well.
    const Case cases[] = {
        {u"lua.dofile", 1, &handler, true},
        {u"lua.dofile", 2, &other, false}, // the first registration stays
        {u"", 0, &handler, false},
        {u"lua.x", 0, nullptr, false},
        {u"a..b", 0, &handler, false},
        {u"a.", 0, &handler, false},
        {u"neg.count", -3, &handler, true},
        {u"map.sub.deep", 2, &handler, true},
        {u" pad . name ", 1, &handler, true},
        {u"exit", 0, &handler, false}, // a built-in's name is taken
    };
    for (const Case& c : cases)
        EXPECT_EQ(console.RegisterFunction(c.name, c.count, c.handler), c.result) << WideToUtf8(c.name);

    const auto& root = console.GetRootNamespace();
    const Console::Function& dofile = root.children.at(u"lua")->functions.at(u"dofile");
    EXPECT_EQ(dofile.handler, &handler);
    EXPECT_EQ(dofile.parameterCount, 1);
    // A negative parameter count is stored as 0.
    EXPECT_EQ(root.children.at(u"neg")->functions.at(u"count").parameterCount, 0);
    EXPECT_EQ(root.children.at(u"map")->children.at(u"sub")->functions.at(u"deep").parameterCount, 2);
    // Blanks around each part of the name are trimmed, so " pad . name " is found as pad, then
    // name.
    EXPECT_TRUE(root.children.at(u"pad")->functions.count(u"name"));
    EXPECT_EQ(root.functions.at(u"exit").handler, &console);
}

TEST_F(ConsoleTest, UnregisterKeepsNamespacesAndFreesTheName) {
    ASSERT_TRUE(console.RegisterFunction(u"board.winscene", 0, &handler));
    console.UnregisterFunction(u"board.winscene");
    console.UnregisterFunction(u"board.winscene"); // already gone: nothing
    console.UnregisterFunction(u"");
    console.UnregisterFunction(u"board..x");
    const auto& root = console.GetRootNamespace();
    // The emptied namespace stays in the tree. That is why the next call reports a missing
    // function and not a missing namespace.
    ASSERT_TRUE(root.children.count(u"board"));
    EXPECT_TRUE(root.children.at(u"board")->functions.empty());
    console.Execute(u"board.winscene");
    EXPECT_EQ(Printed().back(), u"Function \"board.winscene\" wasn't found");
    EXPECT_TRUE(console.RegisterFunction(u"board.winscene", 1, &handler));
}

TEST_F(ConsoleTest, FindNamespace) {
    ASSERT_TRUE(console.RegisterFunction(u"map.sub.deep", 0, &handler));
    WString function;
    EXPECT_EQ(console.FindNamespace(u"nope.x", function), nullptr);
    EXPECT_EQ(console.FindNamespace(u"", function), nullptr);
    // The parts before the last dot lead through the tree and the last part comes back as the
    // function name: map, then sub, with "deep" left over. A name without a dot belongs to the
    // root.
    Console::Namespace* ns = console.FindNamespace(u"map.sub.deep", function);
    ASSERT_NE(ns, nullptr);
    EXPECT_EQ(ns->name, u"sub");
    EXPECT_EQ(function, u"deep");
    EXPECT_EQ(console.FindNamespace(u"echo", function), &console.GetRootNamespace());
    EXPECT_EQ(function, u"echo");
}

TEST_F(ConsoleTest, LinesReachHandlersSplitByParameterCount) {
    ASSERT_TRUE(console.RegisterFunction(u"test.zero", 0, &handler));
    ASSERT_TRUE(console.RegisterFunction(u"test.one", 1, &handler));
    ASSERT_TRUE(console.RegisterFunction(u"test.two", 2, &handler));
    ASSERT_TRUE(console.RegisterFunction(u"test.sub.deep", 1, &handler));
    struct Case {
        WString line;
        Tokens call; // empty: no call
        WString printed; // empty: nothing printed
    };
    // A function with n parameters gets its name and n further tokens, the last taking the rest of
    // the line with its inner blanks: "test.two a  b c" gives "a" and "b c". Too few tokens print
    // an error and make no call. With no parameters the whole line, trimmed at its ends, is the
    // single token, so the handler can still see extra words.
    const Case cases[] = {
        {u"test.one two  words ", {u"test.one", u"two  words"}, u""},
        {u"  test.one \t x", {u"test.one", u"x"}, u""},
        // Only blanks separate: a tab inside the command is part of its name.
        {u"test.one\tx", {}, u"Function \"test.one\tx\" wasn't found"},
        {u"test.two a  b c", {u"test.two", u"a", u"b c"}, u""},
        {u"test.two a", {}, u"Invalid Param Count - Function \"test.two\" uses 2 parameters"},
        {u"test.zero  extra words ", {u"test.zero  extra words"}, u""},
        {u"test.sub.deep x", {u"test.sub.deep", u"x"}, u""},
        {u"test.missing x", {}, u"Function \"test.missing\" wasn't found"},
        {u"nope.cmd x", {}, u"Couldn't find namespace for function nope.cmd"},
        {u"test.sub.nope.cmd", {}, u"Couldn't find namespace for function test.sub.nope.cmd"},
        {u"", {}, u""},
        {u"  \t ", {}, u""},
    };
    for (const Case& c : cases) {
        handler.calls.clear();
        // Output piles up over the cases, so the size before the call marks where this line's own
        // output begins.
        const size_t before = console.GetOutput().size();
        console.Execute(c.line);
        if (c.call.empty()) EXPECT_TRUE(handler.calls.empty()) << WideToUtf8(c.line);
        else EXPECT_EQ(handler.calls, std::vector<Tokens>{c.call}) << WideToUtf8(c.line);
        const std::vector<WString> added(console.GetOutput().begin() + before, console.GetOutput().end());
        if (c.printed.empty()) EXPECT_TRUE(added.empty()) << WideToUtf8(c.line);
        else EXPECT_EQ(added, std::vector<WString>{c.printed}) << WideToUtf8(c.line);
    }
}

TEST_F(ConsoleTest, EchoPrintsTheRestOfTheLineAsItIs) {
    console.Execute(u"echo two words");
    // Percent signs must come out as typed; passing the text on as a format string would go wrong
    // at %s.
    console.Execute(u"echo 100% %s sure");
    console.Execute(u"echo");
    const std::vector<WString> expected = {u"two words", u"100% %s sure",
                                           u"Invalid Param Count - Function \"echo\" uses 1 parameters"};
    EXPECT_EQ(Printed(), expected);
    // Text with a line break is kept as one output entry and is not split.
    console.Print(u"one\nline");
    EXPECT_EQ(console.GetOutput().back(), u"one\nline");
}

TEST_F(ConsoleTest, HelpListsFirstLevelNamespacesInNameOrder) {
    // Registered in reverse on purpose: the list below has dofile before dostring, and audio ahead
    // of lua.
    ASSERT_TRUE(console.RegisterFunction(u"lua.dostring", 1, &handler));
    ASSERT_TRUE(console.RegisterFunction(u"lua.dofile", 1, &handler));
    ASSERT_TRUE(console.RegisterFunction(u"audio.mute", 0, &handler));
    ASSERT_TRUE(console.RegisterFunction(u"a.b.c", 3, &handler)); // deeper: not listed
    ASSERT_TRUE(console.RegisterFunction(u"rootfunc", 0, &handler)); // no namespace: not listed
    console.Execute(u"?");
    // A heading, a rule of 35 dashes, one line per function, then an empty line to close. The
    // built-ins live in the root, so they are missing too.
    const std::vector<WString> expected = {
        u"Console functions:",
        WString(35, u'-'),
        u"audio.mute ( 0 arg(s) )",
        u"lua.dofile ( 1 arg(s) )",
        u"lua.dostring ( 1 arg(s) )",
        u"",
    };
    EXPECT_EQ(Printed(), expected);
    EXPECT_TRUE(handler.calls.empty());
}

TEST_F(ConsoleTest, AHandlerMayUnregisterItselfWhileCalled) {
    ASSERT_TRUE(console.RegisterFunction(u"board.close", 0, &handler));
    // This removes the very entry that Execute is working from, so Execute must not depend on it
    // once the handler has been called.
    handler.onCall = [&] { console.UnregisterFunction(u"board.close"); };
    console.Execute(u"board.close");
    EXPECT_EQ(handler.calls.size(), 1u);
    console.Execute(u"board.close");
    // Still one call: the second line no longer finds the function.
    EXPECT_EQ(handler.calls.size(), 1u);
}

TEST_F(ConsoleTest, SlashLinesRunAsScriptText) {
    LuaMgr2 lua;
    ASSERT_TRUE(lua.Init());
    // Adds the lua commands to the console, which is what makes lua.dostring below known.
    lua.RegisterConsoleCommands(console);
    // A slash as the very first character sends the rest of the line to Lua as source text, with
    // no lookup of a function name.
    console.Execute(u"/answer = 6 * 7");
    console.Execute(u"lua.dostring text = 'two words'");
    console.Execute(u" /ignored = 1"); // not the first character: a command name
    lua_State* L = lua.GetState();
    lua_getglobal(L, "answer");
    lua_getglobal(L, "text");
    lua_getglobal(L, "ignored");
    // The three globals were pushed in order, so the first lies deepest at -3 and the last at -1.
    // Popping all three leaves the Lua stack as it was.
    EXPECT_EQ(lua_tointeger(L, -3), 42);
    EXPECT_STREQ(lua_tostring(L, -2), "two words");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 3);
    EXPECT_EQ(Printed(), std::vector<WString>{u"Function \"/ignored\" wasn't found"});
    // The script manager already holds this name, and a later registration does not replace it.
    EXPECT_FALSE(console.RegisterFunction(u"lua.dofile", 1, &handler));
}

using NoGame = tolvtest::NullGame;

TEST(ConsoleQueue, TheFrameStepRunsQueuedLinesThroughTheConsole) {
    // Kept so that the directory can be put back at the end, since later tests run in the same
    // process.
    const std::string workingDir = platform::GetWorkingDirectory();
    tolvtest::TempDir dataHome;
    // Moves the XDG base folder for user data into the temporary directory, so that files placed
    // under it do not land in the real home. The 1 replaces a value already set.
    setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    platform::ManualClock clock{1'000'000};
    // Only the address is handed over, so the clock has to outlive its use; it is taken out again
    // below, after the engine's block has ended.
    platform::SetClock(&clock);
    platform::ResetMessages();
    {
        StartupConfig config;
        config.applicationName = u"Vowmere - Orvenna";
        config.workingFolder = Utf8ToWide(workingDir);
        // Declared ahead of the engine, which is given its address, so the game is destroyed after
        // the engine.
        NoGame game;
        EngineManager engine;
        ASSERT_TRUE(engine.Init(config, &game));
        Console* console = engine.GetConsole();
        ASSERT_NE(console, nullptr);
        // Start-up registered the script manager's and the logger's commands.
        WString function;
        EXPECT_NE(console->FindNamespace(u"lua.dofile", function), nullptr);
        EXPECT_EQ(console->GetRootNamespace().children.at(u"log")->functions.size(), 6u);

        const size_t before = console->GetOutput().size();
        // Queued lines wait for the next Step, which runs them in the order they were added. The
        // slash line sets a Lua global and prints nothing, so only the two echoes show up.
        engine.QueueConsoleCommand(u"echo first");
        engine.QueueConsoleCommand(u"/queued = 5");
        engine.QueueConsoleCommand(u"echo second");
        engine.Step(true);
        const std::vector<WString> added(console->GetOutput().begin() + before, console->GetOutput().end());
        EXPECT_EQ(added, (std::vector<WString>{u"first", u"second"}));
        lua_State* L = LuaMgr2::GetInstance()->GetState();
        lua_getglobal(L, "queued");
        EXPECT_EQ(lua_tointeger(L, -1), 5);
        lua_pop(L, 1);
        engine.Step(true); // the queue was emptied
        EXPECT_EQ(console->GetOutput().size(), before + 2);

        // "exit" alone asks the game window to close; with a word after it, nothing.
        auto closeRequests = [&] {
            // Counts the close messages meant for the engine's window. Passing true removes each
            // message as it is read, which ends the loop and also discards everything else in the
            // queue.
            int count = 0;
            platform::Message msg;
            while (platform::PeekMessage(msg, true))
                if (msg.message == platform::WM_CLOSE && msg.window == engine.GetWindowHandle()) ++count;
            return count;
        };
        ASSERT_NE(engine.GetWindowHandle(), 0u);
        // The result is ignored: this call only empties the queue, so that the counts below start
        // from nothing.
        closeRequests();
        // The function exit takes no parameters, so its handler gets the whole trimmed line as one
        // token. "exit now" is therefore not the bare command, while " exit " is.
        console->Execute(u"exit now");
        EXPECT_EQ(closeRequests(), 0);
        console->Execute(u" exit ");
        EXPECT_EQ(closeRequests(), 1);

        // Log lines that pass the logger become output lines too.
        Log(kLogFs, "FS: a line for the console");
        EXPECT_EQ(console->GetOutput().back(), u"FS: a line for the console");
        engine.Shutdown();
        // The engine gives up its console on shutdown, so the local pointer is not used past this
        // point.
        EXPECT_EQ(engine.GetConsole(), nullptr);
    }
    // Clock, messages, environment and working directory are shared by the process, so each is
    // reset for the tests that follow.
    platform::SetClock(nullptr);
    platform::ResetMessages();
    unsetenv("XDG_DATA_HOME");
    platform::SetWorkingDirectory(workingDir);
}

} // namespace
