#pragma once
// What both backends keep alike: the window records, key and button state,
// capture, the cursor counter and clip, and turning input into messages in
// the order Windows delivers them. The headless backend is this record alone;
// the SDL backend mirrors a real window into it.
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"

#include <array>
#include <map>
#include <optional>
#include <set>

namespace platform {

class WindowSystemBase : public IWindowSystem {
public:
    WindowSystemBase();
    ~WindowSystemBase() override;

    bool RegisterWindowClass(const std::string& className) override;
    WindowHandle CreateWindow(const std::string& className, const std::string& title, uint32_t style,
                              int clientWidth, int clientHeight, MessageHandler handler) override;
    bool DestroyWindow(WindowHandle window) override;
    bool IsWindow(WindowHandle window) const override;
    WindowHandle FindWindow(const std::string& className) const override;
    bool SetWindowTitle(WindowHandle window, const std::string& title) override;
    uint32_t GetWindowStyle(WindowHandle window) const override;
    bool SetWindowStyle(WindowHandle window, uint32_t style) override;
    bool ShowWindow(WindowHandle window, int command) override;
    bool IsWindowVisible(WindowHandle window) const override;
    bool IsIconic(WindowHandle window) const override;
    bool MoveWindow(WindowHandle window, int x, int y) override;
    bool SetClientSize(WindowHandle window, int width, int height) override;
    bool GetClientRect(WindowHandle window, Rect& out) const override;
    bool GetWindowRect(WindowHandle window, Rect& out) const override;
    bool GetWindowPlacement(WindowHandle window, WindowPlacement& out) const override;
    bool SetWindowPlacement(WindowHandle window, const WindowPlacement& placement) override;
    bool AdjustWindowRect(Rect& rect, uint32_t style) const override;
    bool BringWindowToTop(WindowHandle window) override;
    bool SetForegroundWindow(WindowHandle window) override;
    WindowHandle GetActiveWindow() const override;
    bool InvalidateRect(WindowHandle window) override;
    std::vector<MonitorInfo> EnumMonitors() const override;
    bool GetMonitorFromWindow(WindowHandle window, MonitorInfo& out) const override;
    int16_t GetAsyncKeyState(int vk) const override;
    int16_t GetKeyState(int vk) const override;
    WindowHandle SetCapture(WindowHandle window) override;
    bool ReleaseCapture() override;
    WindowHandle GetCapture() const override;
    bool TrackMouseLeave(WindowHandle window) override;
    int ShowCursor(bool show) override;
    bool ClipCursor(const Rect* rect) override;
    bool GetClipCursor(Rect& out) const override;
    bool GetCursorPos(Point& out) const override;
    bool SetCursorPos(int x, int y) override;
    bool ScreenToClient(WindowHandle window, Point& point) const override;
    bool ClientToScreen(WindowHandle window, Point& point) const override;
    bool SetCursorImage(const CursorImage* image) override;
    bool RegisterSessionNotification(WindowHandle window) override;
    bool UnregisterSessionNotification(WindowHandle window) override;
    bool Present(WindowHandle window, const FrameView& frame) override;
    bool ReadPresentedFrame(WindowHandle window, std::vector<uint32_t>& pixels, int& width, int& height) override;

    // Input, as a backend reads it; each posts the messages Windows would.
    // Mouse positions are client coordinates of the window.
    void InputMouseMove(WindowHandle window, int x, int y);
    void InputMouseButton(WindowHandle window, int button, bool down, int x, int y); // 0 left, 1 right, 2 middle
    void InputMouseWheel(WindowHandle window, int delta, int x, int y);
    void InputMouseLeave(WindowHandle window);
    void InputKey(int vk, bool down);
    void InputCharacter(WindowHandle window, char16_t ch);
    void InputActivate(WindowHandle window, bool active);
    void InputMinimize(WindowHandle window, bool minimized);
    void InputClose(WindowHandle window);
    void InputSessionLock(bool locked);

    // Key state as the system has it (held keys at start, Caps Lock).
    void SetKeyDown(int vk, bool down);
    void SetKeyToggled(int vk, bool toggled);
    // The physical state only, as a backend reads key events.
    void SetAsyncKeyDown(int vk, bool down);
    void SetMonitors(std::vector<MonitorInfo> monitors);

    const CursorImage* CurrentCursorImage() const { return m_cursorImage ? &*m_cursorImage : nullptr; }
    int CursorCount() const { return m_cursorCount; }

protected:
    struct WindowRecord {
        std::string className, title;
        uint32_t style = 0;
        Rect outer;                 // screen coordinates
        int clientWidth = 0, clientHeight = 0;
        Rect normal;                // outer rectangle before minimising or covering the monitor
        bool visible = false, minimized = false;
        bool trackLeave = false, sessionNotify = false;
        std::vector<uint32_t> shown; // the last frame as it appears in the client area
        int shownWidth = 0, shownHeight = 0;
    };

    // Reads the backend's input into messages; called before the queue is read.
    virtual void PumpInput() {}
    // What a base operation changed, for a backend that mirrors a real window.
    enum class Change { Geometry, Style, Visibility, Title, Front };
    virtual bool CreateNative(WindowHandle, const WindowRecord&) { return true; }
    virtual void DestroyNative(WindowHandle) {}
    virtual void NativeChanged(WindowHandle, Change) {}

    WindowRecord* Find(WindowHandle window);
    const WindowRecord* Find(WindowHandle window) const;
    // Frame thickness of a style: the client rectangle grows by these.
    virtual Rect FrameInsets(uint32_t style) const;
    // The target of mouse input: the capturing window, else the one given.
    WindowHandle MouseTarget(WindowHandle window) const;
    uintptr_t MouseKeyFlags() const;
    bool KeyDown(int vk) const { return vk >= 0 && vk < kKeyCount && m_keyDown[vk]; }
    void PlaceClient(WindowRecord& record, int width, int height);
    MonitorInfo NearestMonitor(const Rect& rect) const;
    void Translate(const Message& message);
    void OnMessageRead(const Message& message);
    bool SyncKeyDown(int vk) const { return vk >= 0 && vk < kKeyCount && m_syncDown[vk]; }
    // Headless turns every key into its character; the SDL backend takes
    // printable text from the keyboard layout and only the control keys here.
    bool m_translatePrintable = true;

    std::map<WindowHandle, WindowRecord> m_windows;
    std::set<std::string> m_classes;
    // Handles are unique across systems, so one going away never touches another's handlers.
    static inline WindowHandle s_nextHandle = 1;
    WindowHandle m_active = 0;
    WindowHandle m_capture = 0;
    std::array<bool, kKeyCount> m_keyDown{};
    std::array<bool, kKeyCount> m_keyToggled{};
    // The key state as of the key messages read so far: GetKeyState and
    // TranslateMessage use it, so a character follows the modifiers of its key.
    std::array<bool, kKeyCount> m_syncDown{};
    std::array<bool, kKeyCount> m_syncToggled{};
    std::array<bool, 3> m_buttonDown{};
    int m_cursorCount = 0;
    std::optional<Rect> m_clip;
    Point m_cursor;
    std::optional<CursorImage> m_cursorImage;
    std::vector<MonitorInfo> m_monitors;
};

} // namespace platform
