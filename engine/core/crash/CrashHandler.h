#pragma once
// The engine's own crash handler, installed when no client library takes
// crashes over: it runs the pre-crash hook, shows the critical-error message
// from a second thread while the crashing thread waits, and then lets the
// process end the way it would have without it. No crash file is written.
#include "engine/core/WString.h"
#include "platform/Messages.h"

#include <cstddef>
#include <cstdint>

namespace TolvEngine {

using PreCrashHook = void (*)();

// The wide-character room the crash message is formatted into.
constexpr size_t kCrashMessageCapacity = 1024;
// How long the crashing thread waits for the message box before it lets the
// process end anyway; a crash must never leave a hung process behind.
constexpr unsigned kCrashMessageWaitMs = 60'000;

void SetPreCrashHook(PreCrashHook hook);
// The message format (its "%s" takes the application name) and the caption.
void SetCrashTexts(WStringView format, WStringView caption);
// Makes UnhandledExceptionHandler the process's last-chance handler.
void InstallUnhandledExceptionHandler();

// Runs on the crashing thread.
void UnhandledExceptionHandler();

// Shows a message box on a new thread and waits for it, at most waitMs; the
// box's result, or 0 when it did not end in time. Boxes have no owner window
// on this system, so the owner is not used.
int ShowMessageBoxOnThread(platform::WindowHandle owner, WStringView text, WStringView caption, uint32_t style,
                           unsigned waitMs = kCrashMessageWaitMs);

// Writes format into out with every "%s" replaced by name and "%%" by "%",
// cut to capacity - 1 characters and terminated; returns the length. Does not
// allocate, so it is safe on the crashing thread.
size_t FormatCrashMessage(const char16_t* format, const char16_t* name, char16_t* out, size_t capacity);

} // namespace TolvEngine
