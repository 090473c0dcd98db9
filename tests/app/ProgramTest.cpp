// Whole-program runs: the real binary, headless, on the sample data.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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

TEST(Program, ABrokenEngineConfigKeepsTheDefaults) {
    tolvtest::ProgramOptions options;
    options.prepare = [](const std::filesystem::path& tree) {
        tolvtest::WriteFileBytes(tree / "game/input/engine.xml", "<Engine><AudioChannelCount>16</Engine>");
    };
    const auto result = tolvtest::RunProgram(options);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("engine.xml"), std::string::npos) << result.err;
}

TEST(Program, ASecondStartExitsOneWhileTheFirstRuns) {
    tolvtest::TempDir runtime;
    tolvtest::ProgramOptions first;
    first.frameLimit = 0; // runs until killed
    first.env["XDG_RUNTIME_DIR"] = runtime.Path().string();
    first.env["TOLV_CLOCK"] = "real";
    tolvtest::RunningProgram running(first);
    // Wait until the first holds its lock.
    for (int i = 0; i < 200 && std::filesystem::is_empty(runtime.Path()); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    ASSERT_FALSE(std::filesystem::is_empty(runtime.Path()));

    tolvtest::ProgramOptions second;
    second.env["XDG_RUNTIME_DIR"] = runtime.Path().string();
    const auto result = tolvtest::RunProgram(second);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_EQ(running.Partial().exitCode, -1); // still running: killed with the object
}

} // namespace
