// EngineManager's part in the game window: choosing window or full screen,
// creating and showing the window, activation, deactivation and the switch
// between the two display modes.
#include "engine/core/EngineManager.h"
#include "engine/core/crash/ClientLibrary.h"

#include "engine/render/canvas/RenderCanvasManager.h"
#include "engine/render/text/TextRenderer.h"
#include "engine/core/CommandLine.h"
#include "engine/core/FrameTimer.h"
#include "engine/core/ITolvGame.h"
#include "engine/core/ResourceStrings.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/strings/StringTable.h"
#include "engine/core/window/IWindowInputHandler.h"
#include "engine/core/window/RenderWindow.h"
#include "engine/render/RenderManager.h"
#include "engine/ui/input/UserInterface.h"
#include "platform/Process.h"
#include "platform/window/Keys.h"
#include "platform/window/WindowSystem.h"

namespace TolvEngine {

namespace {
// Caption, system menu and minimise box: no sizing border, no maximise box.
constexpr uint32_t kWindowModeStyle = platform::WS_CAPTION | platform::WS_SYSMENU | platform::WS_MINIMIZEBOX;
static_assert(kWindowModeStyle == 0xCA0000);

platform::IWindowSystem& Windows() { return platform::GetWindowSystem(); }

bool KeyHeld(int vk) { return (Windows().GetAsyncKeyState(vk) & 0x8000) != 0; }

// The configuration's 0x00BBGGRR as an opaque 0xFFRRGGBB.
uint32_t ArgbFromConfigColour(uint32_t bgr) {
    return 0xFF000000u | ((bgr & 0xFFu) << 16) | (bgr & 0xFF00u) | ((bgr >> 16) & 0xFFu);
}
} // namespace

platform::WindowHandle EngineManager::GetWindowHandle() const { return m_window ? m_window->Handle() : 0; }

bool EngineManager::IsDeviceWindowed() const {
    return m_renderManager ? m_renderManager->IsWindowed() : !m_fullScreen;
}

void EngineManager::ChooseDisplayMode() {
    const bool ctrl = KeyHeld(platform::VK_CONTROL);
    const bool shift = KeyHeld(platform::VK_SHIFT);
    // The switches beat the keys; Shift alone asks for a window, Shift with Ctrl for full screen.
    if (HasSwitch(u"-windowed") || HasSwitch(u"-window") || (shift && !ctrl))
        m_settings[kFullscreen] = false;
    else if (HasSwitch(u"-fullscreen") || (shift && ctrl))
        m_settings[kFullscreen] = true;
    m_fullScreen = m_settings[kFullscreen];
    m_widescreen = m_settings[kWidescreen];
}

bool EngineManager::CreateGameWindow() {
    platform::IWindowSystem& windows = Windows();
    const WString className = m_applicationName + u"_Render";
    RenderWindow::RegisterWindowClass(className);

    const int width = m_config.clientWidth, height = m_config.clientHeight;
    m_window = std::make_unique<RenderWindow>(*this);
    if (m_config.existingWindow) {
        m_window->SubclassWindow(m_config.existingWindow);
    } else if (!m_window->Create(className, ResolveTextReference(m_config.windowTitle), kWindowModeStyle, width,
                                 height)) {
        return false;
    }
    const platform::WindowHandle window = m_window->Handle();
    // The frame limit of headless runs closes this window.
    platform::SetMainWindow(window);

    windows.RegisterSessionNotification(window);
    windows.SetClientSize(window, width, height);
    windows.ShowWindow(window, platform::SW_SHOW);

    // A window that does not fit its monitor can only run full screen.
    platform::Rect outer{0, 0, width, height};
    windows.AdjustWindowRect(outer, windows.GetWindowStyle(window));
    platform::MonitorInfo monitor;
    if (windows.GetMonitorFromWindow(window, monitor) &&
        (monitor.full.Width() <= outer.Width() || monitor.full.Height() <= outer.Height())) {
        m_fullScreenForced = true;
        m_settings[kFullscreen] = true;
        m_fullScreen = true;
        windows.SetClientSize(window, width, height);
    }

    platform::Rect placed;
    if (windows.GetWindowRect(window, placed)) {
        m_windowLeft = placed.left;
        m_windowTop = placed.top;
    }
    // The window system has no icons: the configuration's icon id is not used.
    return true;
}

bool EngineManager::CreateRenderManager() {
    m_renderManager = std::make_unique<RenderManager>(this);
    m_renderManager->SetBackgroundColor(ArgbFromConfigColour(m_config.backgroundColour));
    m_renderManager->SetClearFlag(true);
    m_renderManager->SetSoftwareMode(m_settings[kSoftwareDevice]);
    m_renderManager->SetAutoDetectSoftware(m_settings[kAutoDetectSoftware]);
    // The saved choice, so that the next save does not turn it back on.
    m_renderManager->SetWidescreen(m_widescreen);
    // A configuration without a client size keeps the device's own logical size.
    if (m_config.clientWidth > 0 && m_config.clientHeight > 0)
        m_renderManager->SetLogicalSize(uint32_t(m_config.clientWidth), uint32_t(m_config.clientHeight));
    m_renderManager->Hooks().workstationLocked = [this] { return m_sessionLocked; };
    // A recreated device starts without the old one's textures: they load again on use.
    m_renderManager->Hooks().releaseDeviceResources = [this] {
        if (m_resourceManager) m_resourceManager->ReleaseDeviceObjects();
    };
    // The scene: the user interface draws the tree with the letterbox transform.
    m_renderManager->Hooks().renderScene = [this](RenderManager&) {
        if (m_userInterface) m_userInterface->Render();
    };
    // The client library hears of every present, failed or not, while the game is there.
    m_renderManager->Hooks().afterPresent = [] { ReportFramePresentedToClient(); };
    // The canvases are made with the first device; the fonts' rendered texts
    // go before every reset.
    CRenderCanvasManager::Install(*m_renderManager);
    m_textRenderer = std::make_unique<TextRenderer>();
    m_renderManager->SetGlyphCacheOwner(m_textRenderer.get());
    return m_renderManager->Init(GetWindowHandle(), m_fullScreen);
}

void EngineManager::ShowGameWindow() {
    platform::IWindowSystem& windows = Windows();
    const platform::WindowHandle window = GetWindowHandle();
    windows.ShowWindow(window, platform::SW_SHOW);
    m_windowActive = true;
    if (!m_fullScreen) return;
    windows.SetWindowStyle(window, (windows.GetWindowStyle(window) & ~kWindowModeStyle) | platform::WS_POPUP);
    if (!m_renderManager->GetWidescreen())
        windows.SetClientSize(window, m_config.clientWidth, m_config.clientHeight);
}

void EngineManager::RestoreClientSize() {
    // A window the user resized goes back to the logical size after each frame.
    if (!m_renderManager || !m_renderManager->IsWindowed()) return;
    platform::IWindowSystem& windows = Windows();
    const platform::WindowHandle window = m_renderManager->GetWindow();
    platform::Rect client;
    if (!windows.GetClientRect(window, client)) return;
    if (client.Width() != GetLogicalScreenWidth() || client.Height() != GetLogicalScreenHeight())
        windows.SetClientSize(window, GetLogicalScreenWidth(), GetLogicalScreenHeight());
}

void EngineManager::HideGameWindow() {
    if (!m_window) return;
    const platform::WindowHandle window = m_window->Handle();
    if (window && Windows().IsWindow(window)) Windows().ShowWindow(window, platform::SW_HIDE);
}

void EngineManager::ReleaseGameWindow() {
    if (!m_window) return;
    platform::IWindowSystem& windows = Windows();
    const platform::WindowHandle window = m_window->Handle();
    if (window && windows.IsWindow(window)) windows.ShowWindow(window, platform::SW_HIDE);
    // A window of our own is closed for good; a taken-over one is handed back.
    m_window->UnsubclassWindow();
    m_window->DestroyWindow();
    if (platform::GetMainWindow() == window) platform::SetMainWindow(0);
    m_window.reset();
}

void EngineManager::OnActivate() {
    std::lock_guard frame(m_frameLock);
    m_sessionLocked = false;
    // The session may have been taken over remotely while the game ran.
    if (platform::IsRefusedRemoteSession()) {
        ShowResourceMessage(IDS_TERMINAL_SESSION, IDS_CAPTION_CRITICAL);
        platform::ExitProcess(0);
    }
    if (!m_windowActive && m_renderManager && m_renderManager->GetDeviceState() != kDeviceStateNone && !m_inSplash) {
        if (m_inputHandler) {
            platform::Point cursor;
            if (Windows().GetCursorPos(cursor) && Windows().ScreenToClient(GetWindowHandle(), cursor))
                m_inputHandler->OnMouseMove(cursor.x, cursor.y);
        }
        // Bring the device back before the game goes on.
        m_renderManager->RenderFrame();
        if (!m_renderManager->IsReady()) m_renderManager->RenderFrame();
        if (m_frameTimer) m_frameTimer->ResetBase();
        if (m_game) m_game->Resume();
    }
    m_windowActive = true;
}

void EngineManager::OnDeactivate() {
    std::lock_guard frame(m_frameLock);
    if (m_windowActive) {
        Windows().ClipCursor(nullptr);
        if (m_renderManager && m_renderManager->GetDeviceState() != kDeviceStateNone) {
            // A wide full-screen back buffer does not survive losing the screen.
            if (m_renderManager->GetWidescreen()) m_renderManager->SetDeviceState(kDeviceStateLost);
            if (m_game) m_game->Pause();
        }
        // Buttons still held would never see their release.
        if (m_inputHandler)
            for (int button = 0; button < 3; ++button)
                if (m_inputHandler->IsButtonHeld(button)) m_inputHandler->OnMouseUp(button, 0);
    }
    m_windowActive = false;
}

void EngineManager::SetFullScreen(bool full) {
    std::lock_guard frame(m_frameLock);
    if (m_fullScreenForced || full == m_fullScreen) return;
    platform::IWindowSystem& windows = Windows();
    const platform::WindowHandle window = GetWindowHandle();
    const int width = GetLogicalScreenWidth(), height = GetLogicalScreenHeight();
    m_fullScreen = full;

    if (!full) {
        if (m_clientLibraryActive) ReportFullScreenToClient(u"off");
        if (m_renderManager && !m_renderManager->IsWindowed()) {
            m_renderManager->SetWindowed(true);
            m_renderManager->SetSwitching(true);
            m_renderManager->ReleaseResources();
            if (!m_renderManager->ResetDevice() || !m_renderManager->RestoreResources())
                m_renderManager->SetDeviceState(kDeviceStateLost);
            m_renderManager->SetSwitching(false);
        }
        windows.SetWindowStyle(window, (windows.GetWindowStyle(window) & ~platform::WS_POPUP) | kWindowModeStyle);
        windows.MoveWindow(window, m_windowLeft, m_windowTop);
        windows.SetClientSize(window, width, height);
        windows.ClipCursor(nullptr);
    } else {
        platform::Rect placed;
        if (windows.GetWindowRect(window, placed)) {
            m_windowLeft = placed.left;
            m_windowTop = placed.top;
        }
        windows.SetWindowStyle(window, (windows.GetWindowStyle(window) & ~kWindowModeStyle) | platform::WS_POPUP);
        if (m_clientLibraryActive) ReportFullScreenToClient(u"on");
        if (m_renderManager) m_renderManager->SetFullscreen(true);
        if (!m_renderManager || !m_renderManager->GetWidescreen()) windows.SetClientSize(window, width, height);
        UpdateWidescreenBars();
    }
    if (m_frameTimer) m_frameTimer->ResetBase();
}

} // namespace TolvEngine
