#include "platform/CrashSignals.h"

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <exception>

namespace platform {

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
constexpr int kFatalSignalCount = int(sizeof(kFatalSignals) / sizeof(kFatalSignals[0]));
// Room to run the callback after a stack overflow; the sanitizers' frames are large.
constexpr size_t kAltStackSize = 256 * 1024;

std::atomic<CrashCallback> g_callback{nullptr};
std::atomic<bool> g_crashing{false};
std::atomic<bool> g_installed{false};
struct sigaction g_previous[kFatalSignalCount];
std::terminate_handler g_previousTerminate = nullptr;
alignas(16) char g_altStack[kAltStackSize];

// Only the first crash of the process runs the callback; a second one (another
// thread, or a fault inside the callback) goes straight on to the old handling.
void RunCallbackOnce() {
    bool expected = false;
    if (!g_crashing.compare_exchange_strong(expected, true)) return;
    if (CrashCallback callback = g_callback.load()) callback();
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
    RunCallbackOnce();
    for (int i = 0; i < kFatalSignalCount; ++i)
        if (kFatalSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
    // A fault happens again when the instruction re-runs, now reaching the old
    // action with its own fault record; a sent signal has to be sent again.
    // Either way it is delivered once this handler returns (it is blocked here).
    if (!info || info->si_code <= 0) raise(sig);
}

void OnTerminate() {
    RunCallbackOnce();
    if (g_previousTerminate) g_previousTerminate();
    std::abort();
}

} // namespace

void InstallCrashHandler(CrashCallback callback) {
    g_callback.store(callback);
    if (g_installed.exchange(true)) return;

    // The thread that installs is the main thread; give it a stack to crash on
    // unless it has one already (the sanitizers set their own).
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
        stack_t alt{};
        alt.ss_sp = g_altStack;
        alt.ss_size = sizeof g_altStack;
        sigaltstack(&alt, nullptr);
    }

    struct sigaction action{};
    action.sa_sigaction = OnFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A fault inside the handler is then fatal at once instead of re-entering it.
    sigemptyset(&action.sa_mask);
    for (int sig : kFatalSignals) sigaddset(&action.sa_mask, sig);
    for (int i = 0; i < kFatalSignalCount; ++i) sigaction(kFatalSignals[i], &action, &g_previous[i]);

    g_previousTerminate = std::set_terminate(OnTerminate);
}

} // namespace platform
