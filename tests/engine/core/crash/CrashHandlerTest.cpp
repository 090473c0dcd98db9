#include "engine/core/crash/CrashHandler.h"

#include "engine/core/EngineManager.h"
#include "engine/core/ResourceStrings.h"
#include "platform/MessageBox.h"
#include "platform/window/WindowSystem.h"
#include "tests/engine/core/crash/CrashTestSupport.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <semaphore>
#include <stdexcept>
#include <thread>

using namespace TolvEngine;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

const char kCrashMessage[] =
    "message box: Critical Error: We're sorry, but Vowmere - Orvenna has encountered a critical error and must be "
    "shut down.";

// A real fault: a store to a page that may not be touched, which no sanitizer
// stops before the hardware does.
void FaultOnProtectedPage() {
    void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

void WriteStderr(const char* text) {
    const ssize_t ignored = write(2, text, strlen(text));
    (void)ignored;
}

// In the child: what a plain program has before the engine installs its
// handler (the sanitizers put their own in place of the defaults).
void DefaultFatalActions() {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) signal(sig, SIG_DFL);
}

// Starts an engine in the child with no client library to be found.
void StartEngineWithoutClient(crashtest::EngineEnvironment& env, EngineManager& engine, tolvtest::TempDir& empty) {
    platform::SetLibraryFolder(empty.Path().string());
    if (!engine.Init(env.config, &env.game)) _exit(90);
}

// A main window with the cursor kept inside it.
void ClipTheCursorToAWindow() {
    platform::IWindowSystem& windows = platform::GetWindowSystem();
    windows.RegisterWindowClass("crash_test");
    const platform::WindowHandle window =
        windows.CreateWindow("crash_test", "crash", 0, 64, 64, [](const platform::Message&) { return intptr_t(0); });
    platform::SetMainWindow(window);
    const platform::Rect clip{0, 0, 10, 10};
    windows.ClipCursor(&clip);
}

class CrashHandlerDeathTest : public ::testing::Test {
protected:
    // The children run threads; each starts afresh from the test program.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST(CrashMessageFormat, FillsTheNameAndCutsToTheBuffer) {
    struct Case {
        const char16_t* format;
        const char16_t* name;
        size_t capacity;
        WString expected;
    };
    const Case cases[] = {
        {u"We're sorry, but %s has failed.", u"Vowmere", 64, u"We're sorry, but Vowmere has failed."},
        {u"%s and %s", u"a", 64, u"a and a"},
        {u"100%% of %s", u"it", 64, u"100% of it"},
        {u"no name: %s.", nullptr, 64, u"no name: ."},
        {u"abcdef %s", u"xyz", 6, u"abcde"}, // room for five and the terminator
        {u"%", u"x", 8, u"%"},
    };
    for (const Case& c : cases) {
        char16_t out[64];
        const size_t n = FormatCrashMessage(c.format, c.name, out, c.capacity);
        EXPECT_EQ(WString(out), c.expected);
        EXPECT_EQ(n, c.expected.size());
    }
}

TEST(ShowMessageBoxOnThread, ShowsTheBoxOnAnotherThreadAndReturnsItsResult) {
    platform::ClearRecordedMessageBoxes();
    std::thread::id boxThread;
    platform::SetMessageBoxPresenter([&](const platform::MessageBoxRecord&) {
        boxThread = std::this_thread::get_id();
        return 7;
    });
    EXPECT_EQ(ShowMessageBoxOnThread(0, u"text", u"caption", platform::MB_OK), 7);
    platform::SetMessageBoxPresenter(nullptr);
    EXPECT_NE(boxThread, std::thread::id());
    EXPECT_NE(boxThread, std::this_thread::get_id());
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "text");
    EXPECT_EQ(boxes[0].caption, "caption");
    platform::ClearRecordedMessageBoxes();
}

TEST(ShowMessageBoxOnThread, ABoxThatNeverEndsDoesNotHoldTheCallerForever) {
    auto entered = std::make_shared<std::binary_semaphore>(0);
    auto release = std::make_shared<std::binary_semaphore>(0);
    auto finished = std::make_shared<std::binary_semaphore>(0);
    platform::SetMessageBoxPresenter([entered, release, finished](const platform::MessageBoxRecord&) {
        entered->release();
        release->acquire();
        finished->release();
        return platform::IDOK;
    });
    EXPECT_EQ(ShowMessageBoxOnThread(0, u"stuck", u"caption", platform::MB_OK, 10), 0);
    // The box thread may start only after the caller gave up: the presenter
    // stays until it is in use, or the thread would take the plain one and
    // never report.
    entered->acquire();
    platform::SetMessageBoxPresenter(nullptr);
    release->release();
    finished->acquire(); // the box thread is done before the test ends
    platform::ClearRecordedMessageBoxes();
}

TEST_F(CrashHandlerDeathTest, AFaultShowsTheCrashMessageAndEndsByTheSignal) {
    EXPECT_EXIT(
        {
            DefaultFatalActions();
            crashtest::EngineEnvironment env;
            tolvtest::TempDir empty;
            EngineManager engine;
            StartEngineWithoutClient(env, engine, empty);
            FaultOnProtectedPage();
        },
        ::testing::KilledBySignal(SIGSEGV), HasSubstr(kCrashMessage));
}

TEST_F(CrashHandlerDeathTest, AnUncaughtExceptionShowsTheMessageThenAborts) {
    EXPECT_EXIT(
        {
            crashtest::EngineEnvironment env;
            tolvtest::TempDir empty;
            EngineManager engine;
            StartEngineWithoutClient(env, engine, empty);
            // Leave the engine's abort handler out so the abort itself is seen.
            signal(SIGABRT, SIG_DFL);
            std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
        },
        ::testing::KilledBySignal(SIGABRT), HasSubstr(kCrashMessage));
}

TEST_F(CrashHandlerDeathTest, EverySignalRaisedEndsTheProcessByThatSignal) {
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
        EXPECT_EXIT(
            {
                DefaultFatalActions();
                SetCrashTexts(u"crash of %s", u"Caption");
                InstallUnhandledExceptionHandler();
                raise(sig);
            },
            ::testing::KilledBySignal(sig), HasSubstr("message box: Caption: crash of "))
            << "signal " << sig;
    }
}

TEST_F(CrashHandlerDeathTest, ThePreCrashHookRunsFirstAndAThrowingHookIsIgnored) {
    EXPECT_EXIT(
        {
            DefaultFatalActions();
            SetPreCrashHook([] {
                WriteStderr("hook ran\n");
                throw std::runtime_error("hook failed");
            });
            SetCrashTexts(u"crashed", u"Critical Error");
            InstallUnhandledExceptionHandler();
            FaultOnProtectedPage();
        },
        ::testing::KilledBySignal(SIGSEGV), ::testing::ContainsRegex("hook ran\n(.|\n)*Critical Error: crashed"));
}

// Whatever handled the signal before the engine still gets it afterwards.
TEST_F(CrashHandlerDeathTest, TheHandlerInPlaceBeforeRunsAfterTheMessage) {
    EXPECT_EXIT(
        {
            signal(SIGSEGV, [](int) {
                WriteStderr("earlier handler\n");
                _exit(3);
            });
            SetCrashTexts(u"crashed", u"Critical Error");
            InstallUnhandledExceptionHandler();
            FaultOnProtectedPage();
        },
        ::testing::ExitedWithCode(3), ::testing::ContainsRegex("Critical Error: crashed(.|\n)*earlier handler"));
}

// The engine's hook frees the cursor before the message asks for a click; the
// earlier handler, which runs after the message, reports what it finds.
TEST_F(CrashHandlerDeathTest, TheEngineReleasesTheCursorClipBeforeTheMessage) {
    EXPECT_EXIT(
        {
            crashtest::EngineEnvironment env;
            ClipTheCursorToAWindow();
            signal(SIGSEGV, [](int) {
                platform::Rect now;
                WriteStderr(platform::GetWindowSystem().GetClipCursor(now) ? "clip held\n" : "clip released\n");
                _exit(3);
            });
            tolvtest::TempDir empty;
            EngineManager engine;
            StartEngineWithoutClient(env, engine, empty);
            FaultOnProtectedPage();
        },
        ::testing::ExitedWithCode(3), ::testing::ContainsRegex("Critical Error: We're sorry(.|\n)*clip released"));
}

// With the client library active, crashes are its business: no engine message.
TEST_F(CrashHandlerDeathTest, AnActiveClientLibraryLeavesCrashesAlone) {
    EXPECT_EXIT(
        {
            DefaultFatalActions();
            crashtest::EngineEnvironment env;
            platform::SetLibraryFolder(crashtest::StubFolder("release"));
            EngineManager engine;
            if (!engine.Init(env.config, &env.game) || !engine.IsClientLibraryActive()) _exit(91);
            FaultOnProtectedPage();
        },
        ::testing::KilledBySignal(SIGSEGV), Not(HasSubstr("Critical Error")));
}

} // namespace
