/*
 * Keeps one process-wide message queue with its window handlers and backend hooks. Reading first
 * lets the source add messages, then takes the front one; the caller passes it to TranslateMessage
 * and DispatchMessage, which finds the handler by window. SendMessage skips the queue and goes
 * straight to the handler. Nothing here locks, so all calls belong on one thread.
 */
#include "platform/Messages.h"

#include "platform/Clock.h"
#include "platform/Environment.h"

#include <deque>
#include <map>

namespace platform {

namespace {
struct Queue {
    std::deque<Message> messages;
    std::map<WindowHandle, MessageHandler> handlers;
    std::function<void()> source;
    std::function<void(const Message&)> translator;
    std::function<void(const Message&)> readHook;
    WindowHandle mainWindow = 0;
    unsigned frames = 0;
    bool limitReached = false;
    int quitCode = 0;
};

Queue& Q() {
    static Queue q;
    return q;
}

void Pull() {
    if (Q().source) Q().source();
}
} // namespace

bool PeekMessage(Message& out, bool remove) {
    Pull();
    Queue& q = Q();
    if (q.messages.empty()) return false;
    out = q.messages.front();
    if (remove) {
        // The message is removed before the hook runs, so a hook that posts to the front does not
        // get its own message popped. A mere peek skips the hook, which thus sees each message
        // once.
        q.messages.pop_front();
        if (q.readHook) q.readHook(out);
    }
    return true;
}

// An empty queue is polled with 1 ms sleeps; on the virtual clock those sleeps are what moves time
// forward.
bool GetMessage(Message& out) {
    while (!PeekMessage(out, true)) Clock().Sleep(1);
    return out.message != WM_QUIT;
}

void TranslateMessage(const Message& message) {
    if (Q().translator) Q().translator(message);
}

intptr_t DispatchMessage(const Message& message) {
    auto it = Q().handlers.find(message.window);
    if (it == Q().handlers.end()) return 0;
    MessageHandler handler = it->second; // the handler may replace itself
    return handler(message);
}

void PostMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Q().messages.push_back(Message{window, message, wParam, lParam});
}

void PostMessageFirst(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    // Two messages posted this way in turn are read in reverse order.
    Q().messages.push_front(Message{window, message, wParam, lParam});
}

intptr_t SendMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    return DispatchMessage(Message{window, message, wParam, lParam});
}

void PostQuitMessage(int exitCode) {
    Q().quitCode = exitCode;
    // The quit message joins the end of the queue, so messages already waiting are read before it.
    PostMessage(0, WM_QUIT, uintptr_t(exitCode), 0);
}

int QuitExitCode() { return Q().quitCode; }

void SetMessageHandler(WindowHandle window, MessageHandler handler) {
    Q().handlers[window] = std::move(handler);
}

bool HasMessageHandler(WindowHandle window) { return Q().handlers.count(window) != 0; }

void RemoveMessageHandler(WindowHandle window) { Q().handlers.erase(window); }

void SetMessageSource(std::function<void()> source) { Q().source = std::move(source); }

void SetMessageTranslator(std::function<void(const Message&)> translator) {
    Q().translator = std::move(translator);
}

void SetMessageReadHook(std::function<void(const Message&)> hook) { Q().readHook = std::move(hook); }

void SetMainWindow(WindowHandle window) { Q().mainWindow = window; }
WindowHandle GetMainWindow() { return Q().mainWindow; }

void FramePresented() {
    Queue& q = Q();
    ++q.frames;
    const unsigned limit = FrameLimit();
    // The flag makes the request go out once: with a limit of 60, frame 60 posts it and frame 61
    // does not.
    if (limit == 0 || q.frames < limit || q.limitReached) return;
    q.limitReached = true;
    if (q.mainWindow)
        PostMessage(q.mainWindow, WM_CLOSE);
    else
        PostQuitMessage(0);
}

unsigned FramesPresented() { return Q().frames; }

// Replacing the whole queue also drops the source, translator, read hook, main window and quit
// code, so a backend has to register again.
void ResetMessages() { Q() = Queue{}; }

} // namespace platform
