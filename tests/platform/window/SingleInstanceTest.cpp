/*
 * Checks the lock that keeps a program to one running instance, and the request by which a later
 * start brings the first one's window forward. Lock and request meet through a name and a folder,
 * so each test works in a temporary folder of its own. The last test uses a real second process,
 * and the request it leaves is served when the first process peeks for messages.
 */
#include "platform/window/SingleInstance.h"
#include "platform/window/WindowSystem.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr const char* kName = "Tolvar_Vowmere - Orvenna_Singleton";
constexpr const char* kClass = "Vowmere - Orvenna_Render";

TEST(SingleInstance, SecondLockSeesTheFirstAndTheFirstCanBeTakenAgainAfterRelease) {
    tolvtest::TempDir dir;
    SingleInstanceLock first(dir.Path().string());
    ASSERT_EQ(first.Acquire(kName), SingleInstanceLock::Result::Acquired);
    EXPECT_TRUE(std::filesystem::exists(first.LockPath()));
    // Both locks live in one process and must still conflict, so ownership belongs to the lock
    // object and not to the process.
    SingleInstanceLock second(dir.Path().string());
    EXPECT_EQ(second.Acquire(kName), SingleInstanceLock::Result::AlreadyRunning);
    EXPECT_FALSE(second.IsHeld());
    first.Release();
    EXPECT_EQ(second.Acquire(kName), SingleInstanceLock::Result::Acquired);
}

TEST(SingleInstance, NamesWithSlashesStayInTheFolderAndAMissingFolderFails) {
    tolvtest::TempDir dir;
    SingleInstanceLock lock(dir.Path().string());
    ASSERT_EQ(lock.Acquire("a/../b"), SingleInstanceLock::Result::Acquired);
    EXPECT_EQ(std::filesystem::path(lock.LockPath()).parent_path(), dir.Path());
    SingleInstanceLock nowhere((dir.Path() / "missing").string());
    EXPECT_EQ(nowhere.Acquire(kName), SingleInstanceLock::Result::Failed);
    // Nobody holds a lock of this name, so there is no one to ask.
    EXPECT_FALSE(SingleInstanceLock::RequestFront("nobody", kClass, dir.Path().string()));
}

// A second process finds the lock held and asks the first to come forward;
// the first's message pump then brings its window to the front.
TEST(SingleInstance, SecondProcessAsksTheFirstToComeToTheFront) {
    tolvtest::TempDir dir;
    ResetMessages();
    auto owned = std::make_unique<HeadlessWindowSystem>();
    HeadlessWindowSystem* system = owned.get();
    SetWindowSystem(std::move(owned));
    ASSERT_TRUE(system->RegisterWindowClass(kClass));
    const WindowHandle window = system->CreateWindow(kClass, "t", 0xCA0000, 64, 48, nullptr);
    system->ShowWindow(window, SW_SHOW);
    // Minimized first, so that coming to the front is a visible change.
    system->ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(system->IsIconic(window));

    SingleInstanceLock lock(dir.Path().string());
    ASSERT_EQ(lock.Acquire(kName), SingleInstanceLock::Result::Acquired);

    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        SingleInstanceLock mine(dir.Path().string());
        if (mine.Acquire(kName) != SingleInstanceLock::Result::AlreadyRunning) _exit(2);
        // The exit code tells the parent what failed: 2 for the lock, 3 for the request. _exit
        // also keeps the child from destroying its inherited copies of the folder, lock and window
        // system.
        _exit(SingleInstanceLock::RequestFront(kName, kClass, dir.Path().string()) ? 0 : 3);
    }
    int status = 0;
    // The parent does not pump while it waits here, so RequestFront has to return without waiting
    // for the window to come forward.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);

    Message m;
    // Peeking alone serves the request; the messages are dropped without being dispatched.
    while (PeekMessage(m, true)) {
    }
    EXPECT_FALSE(system->IsIconic(window));
    EXPECT_EQ(system->GetActiveWindow(), window);
    EXPECT_EQ(lock.ServeRequests(*system), 0) << "each request is served once";
    SetWindowSystem(nullptr);
    ResetMessages();
}

} // namespace
} // namespace platform
