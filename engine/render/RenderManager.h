#pragma once
// The engine's one 2D device service: chooses the adapter, creates the device,
// owns the render-state cache, the dynamic buffers and the quad batcher, runs
// each frame and presents it, and carries the device through loss, reset,
// recreation, full-screen switches and monitor changes. It also computes the
// letterbox that maps the logical picture into a wide full-screen back buffer.
#include "engine/render/textures/TextureHost.h"
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/core/resources/IRenderedFrames.h"
#include "engine/render/DynamicBuffers.h"
#include "engine/render/RenderHooks.h"
#include "engine/render/TListItem.h"
#include "platform/Messages.h"
#include "platform/device/Device.h"
#include "platform/window/WindowSystem.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {
class IWindowSystem;
}

namespace TolvEngine {

class EngineManager;
class CRenderManagerContext;
class QuadBatcher;
class RenderEventSubscriber;
class IGlyphCacheOwner;

// DeviceState values.
constexpr uint32_t kDeviceStateNone = 0;
constexpr uint32_t kDeviceStateReady = 0x1000;
constexpr uint32_t kDeviceStateOutOfVideoMemory = 257;
constexpr uint32_t kDeviceStateRecreate = 258; // other monitor, or colour depth changed
constexpr uint32_t kDeviceStateLost = 260;
constexpr uint32_t kDeviceStateDriverError = 272;
constexpr uint32_t kDeviceStateResetFailed = 288;

// The logical picture every frame is drawn at.
constexpr uint32_t kLogicalWidth = 1024;
constexpr uint32_t kLogicalHeight = 768;

// A device that has failed this start-up: not chosen again.
using FailedAdapterList = std::vector<platform::AdapterIdentifier>;

class RenderManager final : public Singleton<RenderManager>, public IRenderedFrames, public ITextureHost {
public:
    // Gives the adapters; null when no device system can be had.
    using FactoryProvider = std::function<std::unique_ptr<platform::DeviceFactory>()>;

    explicit RenderManager(EngineManager* owner = nullptr);
    ~RenderManager();
    RenderManager(const RenderManager&) = delete;
    RenderManager& operator=(const RenderManager&) = delete;

    // Before Init. Default: the software adapter, its frames shown in the window.
    void SetFactoryProvider(FactoryProvider provider) { m_factoryProvider = std::move(provider); }
    // Default: platform::GetWindowSystem().
    void SetWindowSystem(platform::IWindowSystem* windows) { m_windows = windows; }
    RenderHooks& Hooks() { return m_hooks; }
    void SetGlyphCacheOwner(IGlyphCacheOwner* owner) { m_glyphCaches = owner; }
    // The user interface's logical size (1024 by 768 unless set).
    void SetLogicalSize(uint32_t width, uint32_t height);
    uint32_t GetLogicalWidth() const { return m_logicalWidth; }
    uint32_t GetLogicalHeight() const { return m_logicalHeight; }

    // Creates the device for the window; false after the 902 message (start-up fails).
    bool Init(platform::WindowHandle window, bool fullscreen);
    // Once per update: recovers the device by its state, or draws and presents a frame.
    void RenderFrame();
    // Re-presents the last frame (WM_PAINT).
    void Present();
    bool ResetDevice();
    void SetFullscreen(bool fullscreen);
    void CheckMonitorChange();
    void ReleaseResources();
    bool RestoreResources();
    // Frees the device and everything made on it; CreateDevice makes a new one.
    void RecreateDevice();
    bool CreateDevice();
    void UpdatePresentParameters();
    void SetDefaultRenderStates();

    // Dynamic buffers owned by the caller, recreated by the manager after every reset.
    std::unique_ptr<CDynamicVertexBuffer> CreateVertexBuffer(uint32_t capacity, uint32_t stride, uint32_t fvf);
    std::unique_ptr<CDynamicIndexBuffer> CreateIndexBuffer(uint32_t capacity);

    // Hardware cursor stack: the top entry's picture is the device's cursor,
    // which the window system shows in place of its arrow. The engine itself
    // pushes nothing; an empty stack leaves the system cursor.
    void PushCursor(uint32_t cursorId, const WString& fileName, int32_t hotX, int32_t hotY);
    void PopCursor();
    uint32_t GetCurrentCursor() const;
    bool ApplyHardwareCursor();
    // The cursor message: the system arrow gives way to the device's cursor.
    bool ShowDeviceCursor();

    // Something drawn changed: the scene and the overlays are drawn anew at
    // the next frame, and a repaint of the window draws instead of showing
    // the last frame again.
    void RequestRedraw() { m_sceneChanged = m_overlayChanged = true; }
    bool IsRedrawRequested() const { return m_sceneChanged || m_overlayChanged; }

    uint32_t GetRenderedFrameCount() const override { return m_frameCounter; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }

    uint32_t GetDeviceState() const { return m_deviceState; }
    void SetDeviceState(uint32_t state) { m_deviceState = state; }
    bool IsReady() const { return (m_deviceState & kDeviceStateReady) != 0; }

    // Image textures are made on this manager's device.
    platform::Device* GetTextureDevice() override { return m_device; }
    void AddTextureMemory(int64_t bytes) override { TextureMemoryBytes = int32_t(TextureMemoryBytes + bytes); }
    void TextureCreationFailed(platform::DeviceResult result) override;

    uint32_t GetBackgroundColor() const { return m_backgroundColor; }
    void SetBackgroundColor(uint32_t argb) { m_backgroundColor = argb; }
    bool GetClearFlag() const { return m_clear; }
    void SetClearFlag(bool on) { m_clear = on; }

    bool GetSoftwareMode() const { return m_softwareMode; }
    void SetSoftwareMode(bool on) { m_softwareMode = on; }
    bool GetAutoDetectSoftware() const { return m_autoDetectSoftware; }
    void SetAutoDetectSoftware(bool on) { m_autoDetectSoftware = on; }
    bool GetForcedSoftware() const { return m_forcedSoftware; }

    bool IsInScene() const { return m_inScene; }
    bool IsFrameAborted() const { return m_frameAborted; }
    void SetFrameAborted(bool on) { m_frameAborted = on; }
    bool IsSwitching() const { return m_switching; }
    void SetSwitching(bool on) { m_switching = on; }

    // Texture byte counts (image-file textures and dynamic textures).
    int32_t TextureMemoryBytes = 0;
    int32_t DynamicTextureBytes = 0;

    bool GetWidescreen() const { return m_widescreen; }
    void SetWidescreen(bool on) { m_widescreen = on; }
    float GetLetterboxScale() const { return m_letterboxScale; }
    int32_t GetLetterboxOffsetX() const { return m_letterboxOffsetX; }
    int32_t GetLetterboxOffsetY() const { return m_letterboxOffsetY; }
    uint32_t GetScaledWidth() const { return m_scaledWidth; }
    uint32_t GetScaledHeight() const { return m_scaledHeight; }

    uint32_t GetDesktopWidth() const { return m_desktopWidth; }
    uint32_t GetDesktopHeight() const { return m_desktopHeight; }
    platform::PixelFormat GetDesktopFormat() const { return m_desktopFormat; }
    platform::PixelFormat GetFullscreenFormat() const { return m_fullscreenFormat; }
    const platform::DeviceCaps& GetCaps() const { return m_caps; }
    uintptr_t GetMonitor() const { return m_monitor; }
    platform::PresentParameters& GetPresentParameters() { return m_presentParameters; }
    const platform::PresentParameters& GetPresentParameters() const { return m_presentParameters; }
    bool IsWindowed() const { return m_presentParameters.windowed; }
    void SetWindowed(bool windowed) { m_presentParameters.windowed = windowed; }
    platform::WindowHandle GetWindow() const { return m_window; }

    platform::Device* GetDevice() const { return m_device; }
    CRenderManagerContext* GetContext() const { return m_context.get(); }
    QuadBatcher* GetBatcher() const { return m_batcher.get(); }
    ICanvasManagerLink* GetCanvasManager() const { return m_canvasManager.get(); }
    EngineManager* GetOwner() const { return m_owner; }
    // The adapter list the device came from (null before Init or after a failed choice).
    platform::DeviceFactory* GetFactory() const { return m_factory.get(); }
    const FailedAdapterList& GetFailedAdapters() const { return m_failedAdapters; }

private:
    friend class RenderEventSubscriber;
    friend class CDynamicVertexBuffer;
    friend class CDynamicIndexBuffer;
    struct CursorEntry {
        uint32_t cursorId = 0;
        WString fileName;
        int32_t hotX = 0, hotY = 0;
        uint32_t textureId = 0;
    };

    bool ChooseAdapter(bool secondPass);
    std::unique_ptr<platform::DeviceFactory> MakeDefaultFactory();
    bool ReadSkipList(std::vector<std::pair<uint32_t, uint32_t>>& list) const;
    platform::IWindowSystem& Windows();
    uintptr_t WindowMonitor() const;
    void DrawFrame();
    // Tells the player (message 904) and ends the run through the normal shutdown.
    void GiveUpOutOfVideoMemory();

    std::vector<RenderEventSubscriber*> m_subscribers;
    EngineManager* m_owner;
    std::unique_ptr<CRenderManagerContext> m_context;
    IGlyphCacheOwner* m_glyphCaches = nullptr;
    std::unique_ptr<QuadBatcher> m_batcher;
    std::unique_ptr<ICanvasManagerLink> m_canvasManager;
    TListItem<CDynamicVertexBuffer> m_vertexBuffers;
    TListItem<CDynamicIndexBuffer> m_indexBuffers;
    uint32_t m_backgroundColor = 0;
    bool m_clear = true;
    platform::DeviceCaps m_caps{};
    platform::PixelFormat m_desktopFormat = platform::PixelFormat::X8R8G8B8;
    platform::PixelFormat m_fullscreenFormat = platform::PixelFormat::X8R8G8B8;
    uintptr_t m_monitor = 0;
    platform::Device* m_device = nullptr;
    platform::PresentParameters m_presentParameters{};
    bool m_softwareMode = false;
    bool m_autoDetectSoftware = false;
    bool m_forcedSoftware = false;
    bool m_inScene = false;
    uint32_t m_frameCounter = 0;
    bool m_frameAborted = false;
    bool m_switching = false;
    // The two change flags; a drawn frame clears them.
    bool m_sceneChanged = false, m_overlayChanged = false;
    uint32_t m_deviceState = kDeviceStateNone;
    // Recovery tries from state 257 and the frame count of the last one.
    uint32_t m_outOfMemoryTries = 0;
    uint32_t m_outOfMemoryFrame = 0;
    bool m_outOfMemoryQuit = false;
    std::vector<CursorEntry> m_cursors;
    // The picture of the top entry as last applied (empty: none).
    platform::CursorImage m_cursorImage;
    uint32_t m_desktopWidth = 0, m_desktopHeight = 0;
    float m_letterboxScale = 1.0f;
    bool m_widescreen = true;
    int32_t m_letterboxOffsetX = 0, m_letterboxOffsetY = 0;
    uint32_t m_scaledWidth = kLogicalWidth, m_scaledHeight = kLogicalHeight;

    uint32_t m_logicalWidth = kLogicalWidth, m_logicalHeight = kLogicalHeight;
    platform::WindowHandle m_window = 0;
    platform::IWindowSystem* m_windows = nullptr;
    FactoryProvider m_factoryProvider;
    // The adapter list of the chosen adapter while the device is made.
    std::unique_ptr<platform::DeviceFactory> m_factory;
    FailedAdapterList m_failedAdapters;
    RenderHooks m_hooks;
};

} // namespace TolvEngine
