// Whole-program runs: the real binary, headless, on the sample data.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

namespace {

TEST(Program, RunsItsFrameLoopAndExitsZeroWhenTold) {
    tolvtest::ProgramOptions options;
    options.frameLimit = 30;
    const auto result = tolvtest::RunProgram(options);
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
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

} // namespace
