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

} // namespace
