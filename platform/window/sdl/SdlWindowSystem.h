#pragma once
// The window system on SDL2: each window is an SDL window mirrored into the
// shared record, SDL's events become Windows messages, frames are copied to
// the window surface (no GPU needed, so it runs under Xvfb too).
#include "platform/window/WindowSystemBase.h"

#include <memory>

struct SDL_Window;
struct SDL_Cursor;
union SDL_Event;

namespace platform {

class SdlWindowSystem final : public WindowSystemBase {
public:
    // Null when SDL's video cannot start (no display).
    static std::unique_ptr<SdlWindowSystem> Create();
    ~SdlWindowSystem() override;

    WindowHandle SetCapture(WindowHandle window) override;
    bool ReleaseCapture() override;
    int ShowCursor(bool show) override;
    bool ClipCursor(const Rect* rect) override;
    bool GetCursorPos(Point& out) const override;
    bool SetCursorPos(int x, int y) override;
    bool SetCursorImage(const CursorImage* image) override;
    std::vector<MonitorInfo> EnumMonitors() const override;
    // SDL cannot tell a locked session.
    bool RegisterSessionNotification(WindowHandle) override { return false; }
    bool Present(WindowHandle window, const FrameView& frame) override;
    bool ReadPresentedFrame(WindowHandle window, std::vector<uint32_t>& pixels, int& width, int& height) override;

    SDL_Window* NativeWindow(WindowHandle window) const;
    // The handle of an SDL window id (tests inject SDL events with it).
    uint32_t NativeWindowId(WindowHandle window) const;

protected:
    bool CreateNative(WindowHandle handle, const WindowRecord& record) override;
    void DestroyNative(WindowHandle handle) override;
    void NativeChanged(WindowHandle handle, Change change) override;
    Rect FrameInsets(uint32_t style) const override;
    void PumpInput() override;

private:
    SdlWindowSystem();
    void Handle(const SDL_Event& event);
    WindowHandle FromId(uint32_t id) const;
    void ReadGeometry(WindowHandle handle); // the record follows the real window
    Point ToClient(WindowHandle handle, int x, int y) const;
    void ReadModifiers();

    std::map<WindowHandle, SDL_Window*> m_native;
    SDL_Cursor* m_cursorNative = nullptr;
    mutable Rect m_borders; // the window manager's frame, once a framed window showed it
    mutable bool m_bordersKnown = false;
};

} // namespace platform
