/*
 * Holds the process's one window system in Current(), choosing a backend on first use, and
 * supplies the default message handling and the rectangle that a frame is drawn to.
 * SetWindowSystem destroys the old object, so a reference from GetWindowSystem must not be kept
 * across it.
 */
#include "platform/window/WindowSystem.h"

#include "platform/Environment.h"
#include "platform/window/headless/HeadlessWindowSystem.h"
#include "platform/window/sdl/SdlWindowSystem.h"

#include <cstdio>

namespace platform {

namespace {
std::unique_ptr<IWindowSystem>& Current() {
    static std::unique_ptr<IWindowSystem> system;
    return system;
}
} // namespace

IWindowSystem& GetWindowSystem() {
    std::unique_ptr<IWindowSystem>& current = Current();
    if (!current) {
        if (!IsHeadless()) {
            current = SdlWindowSystem::Create();
            if (!current) std::fprintf(stderr, "window: no display could be opened; running without a window\n");
        }
        if (!current) current = HeadlessWindowSystem::FromSettings();
    }
    return *current;
}

void SetWindowSystem(std::unique_ptr<IWindowSystem> system) {
    // The old one removes its message source and handlers before the new one installs its own.
    Current().reset();
    Current() = std::move(system);
}

intptr_t DefWindowProc(const Message& message) {
    switch (message.message) {
    case WM_CLOSE:
        GetWindowSystem().DestroyWindow(message.window);
        return 0;
    case WM_SYSCHAR:
        if (message.wParam == 13) return SendMessage(message.window, WM_SYSCOMMAND, SC_KEYMENU, 13);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are not part of it: 0xF063 still counts as
        // SC_CLOSE, 0xF060. Posting WM_CLOSE gives the window's own handler a chance to take it.
        if ((message.wParam & 0xFFF0) == SC_CLOSE) PostMessage(message.window, WM_CLOSE);
        return 0;
    default:
        return 0;
    }
}

Rect PresentRect(int frameWidth, int frameHeight, int outputWidth, int outputHeight, bool fullScreen) {
    // An output without a size falls back to the frame's own size.
    if (fullScreen && outputWidth > 0 && outputHeight > 0) return {0, 0, outputWidth, outputHeight};
    return {0, 0, frameWidth, frameHeight};
}

} // namespace platform
