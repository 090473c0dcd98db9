/*
 * Wraps a window in a callable that forwards each frame's size, pitch and pixel pointer to the
 * window system.
 */
#include "platform/device/WindowPresenter.h"

#include "platform/window/WindowSystem.h"

namespace platform {

Presenter MakeWindowPresenter(IWindowSystem& windows, WindowHandle window) {
    return [&windows, window](const PresentFrame& frame) {
        windows.Present(window, FrameView{int(frame.width), int(frame.height), frame.pitch, frame.pixels});
    };
}

} // namespace platform
