#pragma once
// The message queue of the main thread, as the Windows message pump has it:
// peek, get, translate, dispatch, post and quit. Window backends feed it with
// the input they read (SetMessageSource) and register a handler per window.
#include <cstdint>
#include <functional>

namespace platform {

using WindowHandle = uintptr_t; // 0: no window

// Message numbers as Windows has them.
constexpr uint32_t WM_NULL = 0x0000;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;

struct Message {
    WindowHandle window = 0;
    uint32_t message = WM_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Looks at the next message; with remove it is taken from the queue.
bool PeekMessage(Message& out, bool remove);
// Waits for the next message; false when it is WM_QUIT.
bool GetMessage(Message& out);
void TranslateMessage(const Message& message);
intptr_t DispatchMessage(const Message& message);
void PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
void PostQuitMessage(int exitCode);
int QuitExitCode();

using MessageHandler = std::function<intptr_t(const Message&)>;
void SetMessageHandler(WindowHandle window, MessageHandler handler);
void RemoveMessageHandler(WindowHandle window);

// Called before the queue is read so a backend can turn its events into messages.
void SetMessageSource(std::function<void()> source);
// Called by TranslateMessage so a backend can add character messages.
void SetMessageTranslator(std::function<void(const Message&)> translator);

// The window the frame limit closes.
void SetMainWindow(WindowHandle window);
WindowHandle GetMainWindow();
// Counts a presented frame; at the frame limit the main window is asked to
// close (WM_CLOSE), or the loop to quit when there is no window.
void FramePresented();
unsigned FramesPresented();

// Empties the queue and forgets handlers and counts (tests).
void ResetMessages();

} // namespace platform
