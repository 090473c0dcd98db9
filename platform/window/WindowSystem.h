#pragma once
// The window system as the engine uses it: windows of a registered class,
// their placement on the monitors, keyboard and mouse state, the cursor and
// presenting a finished frame. Input arrives as Windows messages through the
// message queue (platform/Messages.h). Two backends: SDL2 on a display, and a
// headless one that tests and CI drive with scripted input.
#include "platform/Messages.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// Window styles as Windows has them; only caption and popup mean something here.
constexpr uint32_t WS_POPUP = 0x80000000u;
constexpr uint32_t WS_CAPTION = 0x00C00000u;
constexpr uint32_t WS_SYSMENU = 0x00080000u;
constexpr uint32_t WS_THICKFRAME = 0x00040000u;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000u;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000u;
constexpr uint32_t WS_OVERLAPPEDWINDOW = 0x00CF0000u;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;
constexpr int SW_SHOWDEFAULT = 10;

struct Point {
    int x = 0, y = 0;
};

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct MonitorInfo {
    Rect full;  // the whole monitor, screen coordinates
    Rect work;  // without task bars
    bool primary = false;
};

struct WindowPlacement {
    int showCommand = SW_SHOWNORMAL; // SW_SHOWMINIMIZED while minimised
    Rect normal;                     // the restored outer rectangle
};

// A 32-bit A8R8G8B8 picture (bytes blue, green, red, alpha); pitch in bytes.
struct FrameView {
    int width = 0, height = 0, pitch = 0;
    const void* pixels = nullptr;
};

// A colour cursor: A8R8G8B8 pixels, width * height of them, and its hot spot.
struct CursorImage {
    int width = 0, height = 0, hotX = 0, hotY = 0;
    std::vector<uint32_t> pixels;
};

class IWindowSystem {
public:
    virtual ~IWindowSystem() = default;

    // Windows.
    virtual bool RegisterWindowClass(const std::string& className) = 0;
    // Creates a hidden window with that client size. The handler is installed
    // before WM_CREATE, which it receives at once. 0 on failure.
    virtual WindowHandle CreateWindow(const std::string& className, const std::string& title, uint32_t style,
                                      int clientWidth, int clientHeight, MessageHandler handler) = 0;
    // Sends WM_DESTROY, then removes the window and its handler.
    virtual bool DestroyWindow(WindowHandle window) = 0;
    virtual bool IsWindow(WindowHandle window) const = 0;
    // A window of this process with that class name; 0 when none.
    virtual WindowHandle FindWindow(const std::string& className) const = 0;
    virtual bool SetWindowTitle(WindowHandle window, const std::string& title) = 0;
    virtual uint32_t GetWindowStyle(WindowHandle window) const = 0;
    // WS_POPUP makes the window cover its monitor; a caption style makes it framed again.
    virtual bool SetWindowStyle(WindowHandle window, uint32_t style) = 0;
    virtual bool ShowWindow(WindowHandle window, int command) = 0;
    virtual bool IsWindowVisible(WindowHandle window) const = 0;
    virtual bool IsIconic(WindowHandle window) const = 0;
    // Moves the outer top-left corner to (x, y), screen coordinates.
    virtual bool MoveWindow(WindowHandle window, int x, int y) = 0;
    virtual bool SetClientSize(WindowHandle window, int width, int height) = 0;
    virtual bool GetClientRect(WindowHandle window, Rect& out) const = 0;
    virtual bool GetWindowRect(WindowHandle window, Rect& out) const = 0;
    virtual bool GetWindowPlacement(WindowHandle window, WindowPlacement& out) const = 0;
    virtual bool SetWindowPlacement(WindowHandle window, const WindowPlacement& placement) = 0;
    // Grows a client rectangle to the outer rectangle that the style gives it.
    virtual bool AdjustWindowRect(Rect& rect, uint32_t style) const = 0;
    virtual bool BringWindowToTop(WindowHandle window) = 0;
    virtual bool SetForegroundWindow(WindowHandle window) = 0;
    virtual WindowHandle GetActiveWindow() const = 0;
    // Asks for a WM_PAINT.
    virtual bool InvalidateRect(WindowHandle window) = 0;

    // Monitors.
    virtual std::vector<MonitorInfo> EnumMonitors() const = 0;
    virtual bool GetMonitorFromWindow(WindowHandle window, MonitorInfo& out) const = 0; // nearest

    // Keyboard: bit 0x8000 while held; GetKeyState also has bit 1 for a toggled key (Caps Lock).
    virtual int16_t GetAsyncKeyState(int vk) const = 0;
    virtual int16_t GetKeyState(int vk) const = 0;

    // Mouse.
    virtual WindowHandle SetCapture(WindowHandle window) = 0; // returns the previous holder
    virtual bool ReleaseCapture() = 0;
    virtual WindowHandle GetCapture() const = 0;
    // One WM_MOUSELEAVE when the pointer leaves the client area next.
    virtual bool TrackMouseLeave(WindowHandle window) = 0;
    // The show counter: the cursor is shown while it is 0 or more. Returns the new count.
    virtual int ShowCursor(bool show) = 0;
    // Keeps the pointer inside a screen rectangle; null releases it.
    virtual bool ClipCursor(const Rect* rect) = 0;
    virtual bool GetClipCursor(Rect& out) const = 0; // false when not clipped
    virtual bool GetCursorPos(Point& out) const = 0; // screen coordinates
    virtual bool SetCursorPos(int x, int y) = 0;
    virtual bool ScreenToClient(WindowHandle window, Point& point) const = 0;
    virtual bool ClientToScreen(WindowHandle window, Point& point) const = 0;
    // A colour cursor for every window; null returns to the arrow.
    virtual bool SetCursorImage(const CursorImage* image) = 0;

    // Session lock and unlock as WM_WTSSESSION_CHANGE; false where the platform cannot tell.
    virtual bool RegisterSessionNotification(WindowHandle window) = 0;
    virtual bool UnregisterSessionNotification(WindowHandle window) = 0;

    // Shows a finished frame in the window's client area: 1:1 in a window,
    // stretched over the monitor in full screen (WS_POPUP).
    virtual bool Present(WindowHandle window, const FrameView& frame) = 0;
    // What the window shows now, as A8R8G8B8 rows (tests compare it with the frame).
    virtual bool ReadPresentedFrame(WindowHandle window, std::vector<uint32_t>& pixels, int& width,
                                    int& height) = 0;
};

// The process's window system, made on first use: headless when IsHeadless()
// says so or no display can be opened, SDL2 otherwise.
IWindowSystem& GetWindowSystem();
// Replaces it (tests); null goes back to choosing on next use.
void SetWindowSystem(std::unique_ptr<IWindowSystem> system);

// The default processing of a message no handler took: WM_CLOSE destroys the
// window; WM_SYSCHAR of Enter becomes WM_SYSCOMMAND SC_KEYMENU with lParam 13.
intptr_t DefWindowProc(const Message& message);

// Where a frame of that size lands in an output of that size: at the top
// left 1:1 in a window; over the whole output in full screen (a picture that
// the device letterboxed already has the output's size, so it stays 1:1).
Rect PresentRect(int frameWidth, int frameHeight, int outputWidth, int outputHeight, bool fullScreen);

} // namespace platform
