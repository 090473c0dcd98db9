// Whole-program runs: the real binary, headless, on the sample data.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(Program, RunsItsFrameLoopAndExitsZeroWhenTold) {
    tolvtest::ProgramOptions options;
    options.frameLimit = 30;
    // The root movie's script counts the updates the loop ran.
    options.prepare = [](const std::filesystem::path& tree) {
        tolvtest::WriteFileBytes(tree / "game/input/script/main.luc",
                                 "local n = 0\n"
                                 "root:SetOnUpdateEnabled(true)\n"
                                 "function root:OnUpdate(dt)\n"
                                 "  n = n + 1\n"
                                 "  local f = io.open('updates.txt', 'w') f:write(tostring(n)) f:close()\n"
                                 "end\n");
    };
    const auto result = tolvtest::RunProgram(options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // One update for each presented frame: the last one may be cut by the close.
    const std::string updates = tolvtest::ReadFileBytes(result.runTree->Path() / "game/updates.txt");
    ASSERT_FALSE(updates.empty()) << result.err;
    EXPECT_NEAR(std::stoi(updates), 30, 1);
}

TEST(Program, FailedStartUpExitsOne) {
    tolvtest::ProgramOptions options;
    options.env["TOLV_REMOTE_SESSION"] = "1";
    const auto result = tolvtest::RunProgram(options);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("terminal services session"), std::string::npos) << result.err;
}

TEST(Program, RunsTheMainScriptAndAFailingOneDoesNotStopTheStart) {
    tolvtest::ProgramOptions options;
    options.prepare = [](const std::filesystem::path& tree) {
        tolvtest::WriteFileBytes(tree / "game/input/script/main.luc",
                                 "local f = io.open('main_ran.txt', 'w') f:write('yes') f:close()\n");
    };
    auto result = tolvtest::RunProgram(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(tolvtest::ReadFileBytes(result.runTree->Path() / "game/main_ran.txt"), "yes");

    options.prepare = [](const std::filesystem::path& tree) {
        tolvtest::WriteFileBytes(tree / "game/input/script/main.luc", "error('broken on purpose')\n");
    };
    result = tolvtest::RunProgram(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("broken on purpose"), std::string::npos) << result.err;
}

// Counts the updates the loop runs, while the window is active or not.
const char* kUpdateCountScript = "local n = 0\n"
                                 "root:SetOnUpdateEnabled(true)\n"
                                 "function root:OnUpdate(dt)\n"
                                 "  n = n + 1\n"
                                 "  local f = io.open('updates.txt', 'w') f:write(tostring(n)) f:close()\n"
                                 "end\n";

// Runs with the given engine.xml; the window loses the focus early and is
// closed a second later. Returns the updates the loop ran.
int UpdatesWithTheFocusLost(const std::string& engineXml, std::string& err) {
    tolvtest::TempDir scripts;
    tolvtest::WriteFileBytes(scripts.Path() / "input.txt", "100 deactivate\n1100 close\n");
    tolvtest::ProgramOptions options;
    options.frameLimit = 0; // the scripted close ends the run
    options.env["TOLV_INPUT_SCRIPT"] = (scripts.Path() / "input.txt").string();
    options.prepare = [&](const std::filesystem::path& tree) {
        tolvtest::WriteFileBytes(tree / "game/input/engine.xml", engineXml);
        tolvtest::WriteFileBytes(tree / "game/input/script/main.luc", kUpdateCountScript);
    };
    const auto result = tolvtest::RunProgram(options);
    err = result.err;
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string updates = tolvtest::ReadFileBytes(result.runTree->Path() / "game/updates.txt");
    return updates.empty() ? -1 : std::stoi(updates);
}

TEST(Program, ABrokenEngineConfigKeepsTheDefaults) {
    // Read, the element would pause the game while the window has no focus;
    // the default keeps it running.
    std::string err;
    const int paused = UpdatesWithTheFocusLost("<Engine><PauseOnLostFocus/></Engine>", err);
    EXPECT_GE(paused, 0) << err;
    EXPECT_LT(paused, 30) << "the pause works when the file is read";
    const int updates = UpdatesWithTheFocusLost("<Engine><PauseOnLostFocus/><AudioChannelCount>16</Engine>", err);
    EXPECT_GT(updates, 55) << "a second at 60 updates a second, the focus lost or not\n" << err;
    EXPECT_NE(err.find("engine.xml"), std::string::npos) << err;
}

TEST(Program, ASecondStartExitsOneWhileTheFirstRuns) {
    tolvtest::TempDir runtime;
    tolvtest::ProgramOptions first;
    first.frameLimit = 0; // runs until killed
    first.env["XDG_RUNTIME_DIR"] = runtime.Path().string();
    first.env["TOLV_CLOCK"] = "real";
    // The main script runs after the start-up has taken the lock: it tells
    // the test so through a named pipe, which the test opened first.
    tolvtest::TempDir pipeDir;
    const std::filesystem::path pipe = pipeDir.Path() / "started";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    first.prepare = [&](const std::filesystem::path& tree) {
        tolvtest::WriteFileBytes(tree / "game/input/script/main.luc",
                                 "local f = io.open('" + pipe.string() + "', 'w') f:write('started') f:close()\n");
    };
    tolvtest::RunningProgram running(first);
    pollfd started{reader, POLLIN, 0};
    const int kStartTimeoutMs = 60000; // only against a hang: the pipe answers as soon as the script runs
    ASSERT_EQ(poll(&started, 1, kStartTimeoutMs), 1) << "the first start never reached its main script";
    char text[16] = {};
    EXPECT_EQ(read(reader, text, sizeof text - 1), 7);
    close(reader);
    EXPECT_STREQ(text, "started");
    ASSERT_FALSE(std::filesystem::is_empty(runtime.Path())) << "the lock lives in the runtime folder";

    tolvtest::ProgramOptions second;
    second.env["XDG_RUNTIME_DIR"] = runtime.Path().string();
    const auto result = tolvtest::RunProgram(second);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(running.Partial().exitCode, -1); // still running: killed with the object
}

} // namespace
