/*
 * Owns or borrows one platform window and turns its messages into calls on the engine, the input
 * handler and the renderer. Messages enter through WindowProc, go to ProcessWindowMessage under
 * the frame lock, and fall through to the default processing when that returns false. Whether the
 * window was created here or taken over decides how it is let go: destroyed, or just unhooked. The
 * window's position makes a round trip through a small XML file, written by HandleClose and read
 * on WM_CREATE. Mouse capture is counted over all buttons, so that a drag keeps reporting until
 * the last button is up.
 */
#include "engine/core/window/RenderWindow.h"

#include "engine/core/EngineManager.h"
#include "engine/core/ITolvGame.h"
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/window/IWindowInputHandler.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/RenderManager.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace TolvEngine {

namespace {
// Written by SaveWindowPosition and read by PlaceNewWindow, both under the engine's storage root.
const WString kWindowPrefsFile = u"Window.prefs";
// The window-mode style bits (WS_OVERLAPPEDWINDOW); a full-screen window has none.
constexpr uint32_t kWindowModeBits = platform::WS_OVERLAPPEDWINDOW;
// Monitors smaller than this are not used to centre the window.
constexpr int kMinMonitorWidth = 800;
constexpr int kMinMonitorHeight = 600;

platform::IWindowSystem& Windows() { return platform::GetWindowSystem(); }
} // namespace

RenderWindow::RenderWindow(EngineManager& engine) : m_engine(engine) {}

// Destroying the window can send WM_DESTROY back into this object. The virtual call then reaches
// RenderWindow's own ProcessWindowMessage, because any derived part is already gone.
RenderWindow::~RenderWindow() {
    if (m_window && platform::HasMessageHandler(m_window)) {
        if (m_subclassed)
            platform::RemoveMessageHandler(m_window);
        else
            Windows().DestroyWindow(m_window);
    }
}

bool RenderWindow::RegisterWindowClass(const WString& className) {
    // The class may be registered already (a second engine in one process).
    return Windows().RegisterWindowClass(WideToUtf8(className));
}

bool RenderWindow::Create(const WString& className, const WString& title, uint32_t style, int clientWidth,
                          int clientHeight) {
    // The handler captures this, so the object must stay at its address for as long as the window
    // can send messages; copying is deleted in the class for that reason too.
    const platform::WindowHandle window =
        Windows().CreateWindow(WideToUtf8(className), WideToUtf8(title), style, clientWidth, clientHeight,
                               [this](const platform::Message& message) { return WindowProc(message); });
    if (!window) return false;
    m_window = window;
    m_subclassed = false;
    return true;
}

// Refuses an invalid handle and leaves the state as it was. A window made elsewhere has already
// had its WM_CREATE, so PlaceNewWindow does not run and the window stays where it is.
bool RenderWindow::SubclassWindow(platform::WindowHandle window) {
    if (!Windows().IsWindow(window)) return false;
    m_window = window;
    m_subclassed = true;
    platform::SetMessageHandler(window, [this](const platform::Message& message) { return WindowProc(message); });
    return true;
}

// Does nothing for a window created here. The handler goes before the handle is cleared, because
// WindowProc would store the handle again on the next message.
void RenderWindow::UnsubclassWindow() {
    if (!m_window || !m_subclassed) return;
    platform::RemoveMessageHandler(m_window);
    m_window = 0;
}

// The handle is cleared only after the call: WM_DESTROY arrives during it and still needs
// m_window, and WindowProc would refill an already cleared one. A taken-over window is left to its
// maker.
void RenderWindow::DestroyWindow() {
    if (!m_window || m_subclassed) return;
    Windows().DestroyWindow(m_window);
    m_window = 0;
}

intptr_t RenderWindow::WindowProc(const platform::Message& message) {
    // WM_CREATE arrives before Create has the handle.
    if (!m_window) m_window = message.window;
    intptr_t result = 0;
    if (ProcessWindowMessage(message.message, message.wParam, message.lParam, result, 0)) return result;
    return platform::DefWindowProc(message);
}

// One of the overlapped-window bits is enough to count as window mode.
bool RenderWindow::IsWindowModeStyle() const { return (Windows().GetWindowStyle(m_window) & kWindowModeBits) != 0; }

bool RenderWindow::ProcessWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result,
                                        uint32_t mapId) {
    if (mapId != 0) return false;
    // Held for the whole message, so handlers do not run alongside a frame. On Windows, calls such
    // as ShowWindow send further messages here before they return, so the same thread must be able
    // to take this lock again.
    std::lock_guard frame(m_engine.FrameLock());
    platform::IWindowSystem& windows = Windows();
    IWindowInputHandler* input = m_engine.GetInputHandler();
    RenderManager* render = m_engine.GetRenderManager();
    // True only with a render manager present, its device ready and no switch in progress. The
    // cases that test it may therefore use render without a null check.
    const bool deviceIdle = render && (render->GetDeviceState() & kDeviceStateReady) && !render->IsSwitching();
    result = 0;

    switch (message) {
    case platform::WM_CREATE:
        PlaceNewWindow();
        return true;

    // Returning false lets the default processing finish the destruction after the quit message
    // has been posted.
    case platform::WM_DESTROY:
        windows.UnregisterSessionNotification(m_window);
        platform::PostQuitMessage(0);
        return false;

    case platform::WM_SIZE:
        // A maximised window is put straight back to its normal size. The SIZE_RESTORED message
        // that follows takes the activation branch below.
        if (wParam == platform::SIZE_MAXIMIZED) {
            windows.ShowWindow(m_window, platform::SW_RESTORE);
        } else if (wParam == platform::SIZE_MINIMIZED) {
            // Button releases may go elsewhere while the window is minimised, so the count is
            // dropped here instead of waiting for them.
            ResetCapture();
            m_engine.OnDeactivate();
            m_applicationActive = false;
        } else if (wParam == platform::SIZE_RESTORED) {
            m_applicationActive = true;
            m_engine.OnActivate();
        }
        return false;

    case platform::WM_ACTIVATE:
        return false;

    case platform::WM_ACTIVATEAPP:
        if (wParam == 1) {
            m_applicationActive = true;
            m_engine.OnActivate();
        } else {
            ResetCapture();
            m_engine.OnDeactivate();
            m_applicationActive = false;
        }
        return false;

    // Presents again only when the device is usable, no splash is running and the window is not
    // minimised.
    case platform::WM_PAINT: {
        platform::WindowPlacement placement;
        const bool minimised = windows.GetWindowPlacement(m_window, placement) &&
                               placement.showCommand == platform::SW_SHOWMINIMIZED;
        if (deviceIdle && !m_engine.IsInSplash() && !minimised) render->Present();
        return true;
    }

    case platform::WM_CLOSE:
        return HandleClose();

    case platform::WM_SETCURSOR:
        if (deviceIdle && render->GetCurrentCursor() != 0) {
            // The system's arrow is hidden: the device's own cursor shows instead.
            render->ShowDeviceCursor();
            result = 1;
            return true;
        }
        return false;

    // In window mode, a click in the client area that activates the window is swallowed, so it
    // does not also act in the game. A click on the frame, or in full screen, activates the window
    // and is passed on.
    case platform::WM_MOUSEACTIVATE:
        result = (IsWindowModeStyle() && platform::LParamX(lParam) == platform::HTCLIENT)
                     ? platform::MA_ACTIVATEANDEAT
                     : platform::MA_ACTIVATE;
        return true;

    case platform::WM_DISPLAYCHANGE:
        // wParam is the new colour depth in bits. With an R5G6B5 back buffer, a change to 32 gives
        // true != false and asks for a new device; a change to 16 gives true != true and keeps it.
        if (deviceIdle) {
            // A windowed back buffer has the desktop's depth: a depth change needs a new device.
            const bool desktop16 = wParam == 16;
            if (render->IsWindowed() && (render->GetPresentParameters().backBufferFormat == platform::PixelFormat::R5G6B5) != desktop16)
                render->SetDeviceState(kDeviceStateRecreate);
            render->CheckMonitorChange();
        }
        return true;

    case platform::WM_KEYDOWN:
        if (input) input->OnKeyDown(int(wParam));
        return true;
    case platform::WM_KEYUP:
        if (input) input->OnKeyUp(int(wParam));
        return true;
    case platform::WM_CHAR:
        if (input) input->OnChar(char16_t(wParam));
        return true;

    case platform::WM_SYSCOMMAND:
        // Windows uses the low four bits of wParam itself, so they are masked off before
        // comparing. SC_KEYMENU with Return is Alt+Enter, which toggles full screen; returning
        // true keeps the default menu handling from seeing it.
        if ((wParam & 0xFFF0) == platform::SC_KEYMENU && lParam == platform::VK_RETURN) {
            m_engine.SetFullScreen(!m_engine.IsFullScreen());
            return true;
        }
        return false;

    case platform::WM_MOUSEMOVE:
        // Leave tracking is good for one WM_MOUSELEAVE, which clears the flag so that the next
        // move asks again. A failed request leaves the flag false and is retried on the following
        // move.
        if (!m_mouseTracked) m_mouseTracked = windows.TrackMouseLeave(m_window);
        // While another application is active, a window-mode window ignores moves over it; a
        // full-screen one still passes them on.
        if (input && (m_applicationActive || !IsWindowModeStyle()))
            input->OnMouseMove(platform::LParamX(lParam), platform::LParamY(lParam));
        return true;

    case platform::WM_LBUTTONDOWN: OnButtonDown(0, wParam); return true;
    case platform::WM_RBUTTONDOWN: OnButtonDown(1, wParam); return true;
    case platform::WM_MBUTTONDOWN: OnButtonDown(2, wParam); return true;
    case platform::WM_LBUTTONUP: OnButtonUp(0, wParam); return true;
    case platform::WM_RBUTTONUP: OnButtonUp(1, wParam); return true;
    case platform::WM_MBUTTONUP: OnButtonUp(2, wParam); return true;

    // Menus and window dragging run their own message loop, so the engine is paused meanwhile.
    // m_applicationActive keeps its value, since the application has not lost the focus.
    case platform::WM_ENTERMENULOOP:
    case platform::WM_ENTERSIZEMOVE:
        m_engine.OnDeactivate();
        return true;
    case platform::WM_EXITMENULOOP:
        m_engine.OnActivate();
        return true;
    case platform::WM_EXITSIZEMOVE:
        // The drag may have ended on another monitor, so this is checked before the engine
        // resumes.
        if (render) render->CheckMonitorChange();
        m_engine.OnActivate();
        return true;

    case platform::WM_MOUSELEAVE:
        m_mouseTracked = false;
        if (input) {
            input->UpdateHover();
            input->OnMouseLeftWindow();
        }
        return true;

    case platform::WM_WTSSESSION_CHANGE:
        // Connecting or unlocking also invalidates the window, so that a WM_PAINT follows and the
        // picture is shown again.
        if (wParam == platform::WTS_CONSOLE_CONNECT || wParam == platform::WTS_SESSION_UNLOCK) {
            m_engine.SetSessionLocked(false);
            windows.InvalidateRect(m_window);
        } else if (wParam == platform::WTS_CONSOLE_DISCONNECT || wParam == platform::WTS_SESSION_LOCK) {
            m_engine.SetSessionLocked(true);
        }
        return false;

    default:
        return false;
    }
}

void RenderWindow::ResetCapture() {
    Windows().ReleaseCapture();
    m_captureCount = 0;
}

// The first button down takes the capture and later ones only raise the count. Left down, right
// down, left up, right up counts 1, 2, 1, 0, and the capture ends only at 0.
void RenderWindow::OnButtonDown(int button, uintptr_t flags) {
    if (m_captureCount == 0) Windows().SetCapture(m_window);
    ++m_captureCount;
    // Ctrl with the left button is the right button for one-button mice.
    if (button == 0 && (flags & platform::MK_CONTROL)) {
        m_rightFromCtrl = true;
        button = 1;
        flags &= ~platform::MK_CONTROL;
    }
    if (IWindowInputHandler* input = m_engine.GetInputHandler()) input->OnMouseDown(button, flags);
}

void RenderWindow::OnButtonUp(int button, uintptr_t flags) {
    // ResetCapture may have zeroed the count while a button was held, so a late release must not
    // take it below 0.
    if (m_captureCount > 0) --m_captureCount;
    if (m_captureCount == 0) Windows().ReleaseCapture();
    // The release of a Ctrl-press is a right release even when Ctrl went first.
    if (m_rightFromCtrl && button == 0) {
        m_rightFromCtrl = false;
        button = 1;
        flags &= ~platform::MK_CONTROL;
    }
    if (IWindowInputHandler* input = m_engine.GetInputHandler()) input->OnMouseUp(button, flags);
}

// False leaves the closing to the default processing, which destroys the window. True means it was
// dealt with here, whether the game refused or a quit message was posted.
bool RenderWindow::HandleClose() {
    // Before start-up ends (and outside the splash screens) the window simply closes.
    if (!m_engine.IsInitialised() && !m_engine.IsInSplash()) return false;
    ITolvGame* game = m_engine.GetGame();
    if (game && !game->QuitGame()) return true; // the game refuses: the window stays
    // The position is saved only from a windowed device, and before the quit message, while the
    // window still exists.
    if (m_engine.IsDeviceWindowed()) SaveWindowPosition();
    platform::PostQuitMessage(0);
    return true;
}

void RenderWindow::SaveWindowPosition() {
    platform::WindowPlacement placement;
    if (!Windows().GetWindowPlacement(m_window, placement)) return;
    XmlNode root(u"Root");
    // The normal rectangle is the restored one, so a minimised window still saves its usual place.
    XmlNode::CreateChild(u"WindowX", &root)->SetText(FormatW(u"%d", placement.normal.left));
    XmlNode::CreateChild(u"WindowY", &root)->SetText(FormatW(u"%d", placement.normal.top));
    if (!XmlFileStore::SaveToFile(&root, m_engine.GetStorageRoot(), kWindowPrefsFile, true, true))
        Log(kLogFs, "%ls: the window position could not be written", kWindowPrefsFile.c_str());
}

// Uses the saved position if the file loads, otherwise the centre. If centring fails, x and y keep
// what they had: the saved values, or 0 and 0.
void RenderWindow::PlaceNewWindow() {
    platform::IWindowSystem& windows = Windows();
    int x = 0, y = 0;
    const std::unique_ptr<XmlNode> prefs{XmlFileStore::LoadFromFile(m_engine.GetStorageRoot(), kWindowPrefsFile, true)};
    if (prefs) {
        const XmlNode* nx = prefs->FindChild(u"WindowX");
        const XmlNode* ny = prefs->FindChild(u"WindowY");
        if (!nx || !ny) Log(kLogFs, "%ls: WindowX or WindowY missing, placed at 0", kWindowPrefsFile.c_str());
        x = nx ? ParseInt(nx->GetText()) : 0;
        y = ny ? ParseInt(ny->GetText()) : 0;
        // Shift held while the window opens brings a lost window back to the middle.
        if (windows.GetKeyState(platform::VK_SHIFT) & 0x8000) CenterOnPrimaryMonitor(x, y);
    } else {
        CenterOnPrimaryMonitor(x, y);
    }
    // The logical screen size is the client area, and the frame is added around it. If 800 by 600
    // grows to {-8, -31, 808, 608}, only the size 816 by 639 is used; at x 100, y 50 the window
    // spans {100, 50, 916, 689}.
    platform::Rect outer{0, 0, m_engine.GetLogicalScreenWidth(), m_engine.GetLogicalScreenHeight()};
    windows.AdjustWindowRect(outer, windows.GetWindowStyle(m_window));
    platform::WindowPlacement placement;
    placement.showCommand = platform::SW_SHOW;
    placement.normal = {x, y, x + outer.Width(), y + outer.Height()};
    windows.SetWindowPlacement(m_window, placement);
}

// On failure x and y are left untouched. A window of 816 by 639 on a 1920 by 1080 monitor gets x =
// 960 - 408 = 552 and y = 540 - 319 = 221.
bool RenderWindow::CenterOnPrimaryMonitor(int& x, int& y) const {
    std::vector<platform::MonitorInfo> monitors = Windows().EnumMonitors();
    std::erase_if(monitors, [](const platform::MonitorInfo& m) {
        return m.full.Width() < kMinMonitorWidth || m.full.Height() < kMinMonitorHeight;
    });
    if (monitors.empty()) return false;
    const auto primary = std::find_if(monitors.begin(), monitors.end(),
                                      [](const platform::MonitorInfo& m) { return m.primary; });
    // Moves the primary monitor to the front and keeps the order of the rest. If the primary was
    // filtered out as too small, the first remaining monitor is used.
    if (primary != monitors.end()) std::rotate(monitors.begin(), primary, primary + 1);
    platform::Rect window;
    if (!Windows().GetWindowRect(m_window, window)) return false;
    // Halves of the sizes, not offset by the monitor's own origin.
    x = monitors.front().full.Width() / 2 - window.Width() / 2;
    y = monitors.front().full.Height() / 2 - window.Height() / 2;
    return true;
}

} // namespace TolvEngine
