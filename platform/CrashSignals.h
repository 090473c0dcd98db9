#pragma once
// The process's last-chance crash hook (SetUnhandledExceptionFilter): a fatal
// signal (SIGSEGV, SIGBUS, SIGFPE, SIGILL) or std::terminate calls the
// callback once, on the crashing thread; then the handling that was there
// before goes on (for a plain program: the default action, which ends the
// process by that signal; for std::terminate: the previous terminate handler).
namespace platform {

using CrashCallback = void (*)();

// Installs the hooks once per process; a later call only changes the callback.
void InstallCrashHandler(CrashCallback callback);

} // namespace platform
