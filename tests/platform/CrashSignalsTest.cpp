/*
 * Runs the crash handler inside death-test children and judges it from outside, by each child's
 * exit status and its standard error. The shared callback counts its runs and writes a line to
 * descriptor 2, which the parent matches against a regular expression.
 */
#include "platform/CrashSignals.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <exception>

namespace {

int g_crashes = 0;

void CountingCallback() {
    ++g_crashes;
    // Uses write() because a signal handler may call only async-signal-safe functions; stdio is
    // not among them.
    const char text[] = "crash callback\n";
    const ssize_t ignored = write(2, text, sizeof text - 1);
    (void)ignored;
}

class CrashSignalsDeathTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The anchored pattern allows exactly one callback line, so a callback that ran twice would fail.
TEST_F(CrashSignalsDeathTest, TheCallbackRunsOnceThenTheDefaultActionEndsTheProcess) {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        EXPECT_EXIT(
            {
                signal(sig, SIG_DFL);
                platform::InstallCrashHandler(CountingCallback);
                platform::InstallCrashHandler(CountingCallback); // a second install changes nothing
                raise(sig);
            },
            ::testing::KilledBySignal(sig), "^crash callback\n$")
            << "signal " << sig;
    }
}

TEST_F(CrashSignalsDeathTest, TerminateRunsTheCallbackThenThePreviousHandler) {
    EXPECT_EXIT(
        {
            std::set_terminate([] {
                const char text[] = "previous terminate\n";
                const ssize_t ignored = write(2, text, sizeof text - 1);
                (void)ignored;
                // Exit code 4 requires exactly one earlier callback; zero or two give 5.
                _exit(g_crashes == 1 ? 4 : 5);
            });
            platform::InstallCrashHandler(CountingCallback);
            std::terminate();
        },
        ::testing::ExitedWithCode(4), "crash callback\nprevious terminate\n");
}

} // namespace
