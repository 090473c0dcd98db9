#pragma once
// The game's one top-level window. Its message map turns window messages
// into calls of the input handler (mouse, keys), of EngineManager
// (activation, full screen, closing, session lock) and of the render manager
// (repaint, display and monitor changes). Every handler runs under the
// engine's frame lock.
#include "engine/core/WString.h"
#include "platform/Messages.h"

#include <cstdint>

namespace TolvEngine {

class EngineManager;

class RenderWindow {
public:
    explicit RenderWindow(EngineManager& engine);
    virtual ~RenderWindow();
    RenderWindow(const RenderWindow&) = delete;
    RenderWindow& operator=(const RenderWindow&) = delete;

    // The window class every game window is made of (application name + "_Render").
    static bool RegisterWindowClass(const WString& className);
    // Creates the window; WM_CREATE places it from "Window.prefs".
    bool Create(const WString& className, const WString& title, uint32_t style, int clientWidth,
                int clientHeight);
    // Takes over a window made elsewhere: its messages come here from now on.
    bool SubclassWindow(platform::WindowHandle window);
    // Hands a taken-over window back (its messages get the default processing).
    void UnsubclassWindow();
    // Closes a window of our own for good.
    void DestroyWindow();
    platform::WindowHandle Handle() const { return m_window; }

    // True when the message was handled (result holds its answer); otherwise
    // the default processing follows. A message-map id other than 0 is never handled.
    virtual bool ProcessWindowMessage(uint32_t message, uintptr_t wParam, intptr_t lParam, intptr_t& result,
                                      uint32_t mapId = 0);

    // The centred position of this window on the primary monitor (or the
    // first monitor of at least 800 by 600); false when there is none.
    bool CenterOnPrimaryMonitor(int& x, int& y) const;

    int CaptureCount() const { return m_captureCount; }
    bool IsApplicationActive() const { return m_applicationActive; }

private:
    intptr_t WindowProc(const platform::Message& message);
    void PlaceNewWindow();
    bool HandleClose();
    void SaveWindowPosition();
    void OnButtonDown(int button, uintptr_t flags);
    void OnButtonUp(int button, uintptr_t flags);
    void ResetCapture();
    bool IsWindowModeStyle() const;

    bool m_rightFromCtrl = false;
    int32_t m_captureCount = 0;
    bool m_mouseTracked = false;
    bool m_applicationActive = false;
    EngineManager& m_engine;
    platform::WindowHandle m_window = 0;
    bool m_subclassed = false;
};

} // namespace TolvEngine
