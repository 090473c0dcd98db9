// Render manager: construction, the adapter choice and device creation, the
// letterbox, device loss and recovery, and the frame.
#include "engine/render/RenderManager.h"

#include "engine/core/EngineManager.h"
#include "engine/core/FrameTimer.h"
#include "engine/core/Log.h"
#include "engine/core/ResourceStrings.h"
#include "engine/core/StringUtil.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderEventSubscriber.h"
#include "engine/render/RenderManagerContext.h"
#include "engine/render/textures/ResourceTextureD3D.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/device/SoftwareDevice.h"
#include "platform/device/WindowPresenter.h"
#include "platform/window/WindowSystem.h"

#include <algorithm>
#include <cstring>

namespace TolvEngine {

using platform::DeviceResult;
using platform::kDeviceOk;
using platform::PixelFormat;

namespace {

// The smallest texture side a usable adapter must allow.
constexpr uint32_t kRequiredTextureSize = 1024;
// Full screen letterboxes only from this width to height ratio on.
constexpr float kWidescreenAspect = 1.5f;
// Pauses between recovery attempts, so that waiting for the device does not keep the processor
// busy.
constexpr uint32_t kLostSleepMs = 100;
constexpr uint32_t kRecreateSleepMs = 1000;
// Out of video memory: recovery is tried this often before the player is
// told and the game ends, counted afresh once this many frames went well.
constexpr uint32_t kOutOfVideoMemoryTries = 10;
// Counted in presented frames: at 60 frames a second this is ten seconds.
constexpr uint32_t kOutOfVideoMemoryCalmFrames = 600;

// Recognises an adapter that failed earlier. The factory is made anew for each choice, so the
// whole identifier record is compared and not the adapter's number.
bool SameAdapter(const platform::AdapterIdentifier& a, const platform::AdapterIdentifier& b) {
    return std::memcmp(a.deviceIdentifier, b.deviceIdentifier, sizeof a.deviceIdentifier) == 0 &&
           std::memcmp(&a, &b, sizeof a) == 0;
}

// A lower rank is tried earlier; a type not named here ranks with the reference device.
int TypeRank(platform::DeviceType type) {
    switch (type) {
    case platform::DeviceType::Hal: return 0;
    case platform::DeviceType::Software: return 1;
    default: return 2;
    }
}

// HAL first, then the software type, then reference; within one type the
// caps with hardware transform and lighting first.
bool CompareAdapterCaps(const platform::DeviceCaps& a, const platform::DeviceCaps& b) {
    if (a.deviceType != b.deviceType) return TypeRank(a.deviceType) < TypeRank(b.deviceType);
    const bool ha = (a.devCaps & platform::kDevCapsHwTransformAndLight) != 0;
    const bool hb = (b.devCaps & platform::kDevCapsHwTransformAndLight) != 0;
    return ha && !hb;
}

// The software adapter draws on whichever monitor the window is on: it
// reports that one, so a window moved to another monitor gets a new device
// there instead of no adapter at all.
class SoftwareAdapterOnMonitor final : public platform::DeviceFactory {
public:
    SoftwareAdapterOnMonitor(platform::SoftwareAdapterConfig config, uintptr_t monitor)
        : m_software(config), m_monitor(monitor) {}
    platform::SoftwareDeviceFactory& Software() { return m_software; }

    uint32_t GetAdapterCount() override { return m_software.GetAdapterCount(); }
    DeviceResult GetAdapterIdentifier(uint32_t adapter, platform::AdapterIdentifier* id) override {
        return m_software.GetAdapterIdentifier(adapter, id);
    }
    DeviceResult GetAdapterDisplayMode(uint32_t adapter, platform::DisplayMode* mode) override {
        return m_software.GetAdapterDisplayMode(adapter, mode);
    }
    // Zero from the software factory is passed on, so an adapter it does not know is not given the
    // window's monitor.
    uintptr_t GetAdapterMonitor(uint32_t adapter) override {
        return m_software.GetAdapterMonitor(adapter) ? m_monitor : 0;
    }
    DeviceResult GetDeviceCaps(uint32_t adapter, platform::DeviceType type, platform::DeviceCaps* caps) override {
        return m_software.GetDeviceCaps(adapter, type, caps);
    }
    DeviceResult CheckDeviceFormat(uint32_t adapter, platform::DeviceType type, PixelFormat adapterFormat,
                                   uint32_t usage, PixelFormat check) override {
        return m_software.CheckDeviceFormat(adapter, type, adapterFormat, usage, check);
    }
    DeviceResult CreateDevice(uint32_t adapter, platform::DeviceType type, void* window, uint32_t behaviour,
                              platform::PresentParameters* parameters, platform::Device** device) override {
        return m_software.CreateDevice(adapter, type, window, behaviour, parameters, device);
    }

private:
    platform::SoftwareDeviceFactory m_software;
    uintptr_t m_monitor;
};

} // namespace

// Registers this object as the frame source of the resource manager and as the texture host; the
// destructor withdraws both.
RenderManager::RenderManager(EngineManager* owner) : m_owner(owner) {
    if (ResourceManager* resources = ResourceManager::GetInstance()) resources->SetFrameSource(this);
    SetTextureHost(this);
}

// Only records the failure, because it can arrive in the middle of drawing the scene. DrawFrame
// sees the aborted flag and skips the remaining drawing, and the next RenderFrame starts the
// recovery from the state set here. Other errors change nothing.
void RenderManager::TextureCreationFailed(platform::DeviceResult result) {
    if (result == platform::kErrOutOfVideoMemory) {
        m_deviceState = kDeviceStateOutOfVideoMemory;
        m_frameAborted = true;
    } else if (result == platform::kErrDeviceLost) {
        m_deviceState = kDeviceStateLost;
        m_frameAborted = true;
    }
}

// Everything that uses the device goes before the device, and the device before its factory.
// Subscribers may outlive the manager, so their back pointers are cleared; otherwise their
// destructors would erase from a list that no longer exists.
RenderManager::~RenderManager() {
    // Another manager may have become the host since, and it must stay registered.
    if (GetTextureHost() == this) SetTextureHost(nullptr);
    m_canvasManager.reset();
    m_batcher.reset();
    m_context.reset();
    m_deviceState = kDeviceStateNone;
    if (m_device) m_device->Release();
    m_device = nullptr;
    m_factory.reset();
    m_cursors.clear();
    for (RenderEventSubscriber* s : m_subscribers) s->m_manager = nullptr;
    m_subscribers.clear();
    if (ResourceManager* resources = ResourceManager::GetInstance()) resources->SetFrameSource(nullptr);
}

platform::IWindowSystem& RenderManager::Windows() {
    return m_windows ? *m_windows : platform::GetWindowSystem();
}

// Only stores the size. It takes effect at the next UpdatePresentParameters, which runs when a
// device is made or reset.
void RenderManager::SetLogicalSize(uint32_t width, uint32_t height) {
    m_logicalWidth = width;
    m_logicalHeight = height;
}

// Monitors are named by their place in the window system's list, from 1.
uintptr_t RenderManager::WindowMonitor() const {
    platform::IWindowSystem& windows = m_windows ? *m_windows : platform::GetWindowSystem();
    platform::MonitorInfo info;
    // Without a window or a match the first monitor is assumed, so the result is at least 1 and
    // CheckMonitorChange can subtract one from it.
    if (!m_window || !windows.GetMonitorFromWindow(m_window, info)) return 1;
    const std::vector<platform::MonitorInfo> monitors = windows.EnumMonitors();
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].full == info.full) return i + 1;
    return 1;
}

// ---------------------------------------------------------------- start-up

bool RenderManager::Init(platform::WindowHandle window, bool fullscreen) {
    if (m_device) return false; // once per render manager
    m_window = window;
    platform::PresentParameters& pp = m_presentParameters;
    pp = {};
    pp.deviceWindow = reinterpret_cast<void*>(window);
    pp.enableAutoDepthStencil = true;
    pp.autoDepthStencilFormat = PixelFormat::D16;
    pp.backBufferCount = 1;
    pp.multiSampleType = 0;
    pp.swapEffect = platform::SwapEffect::Discard;
    pp.flags = 0;
    pp.fullScreenRefreshRate = 0;
    pp.windowed = !fullscreen;
    // No device has been chosen yet at this point; CreateDevice calls this again once it has read
    // the desktop's size and format.
    UpdatePresentParameters();
    // A failure leaves the state as it was, so RenderFrame is not told that the device is ready.
    if (!CreateDevice()) return false;
    m_context->Clear(0, nullptr, platform::kClearTarget, m_backgroundColor, 0.0f, 0);
    m_deviceState = kDeviceStateReady;
    return true;
}

std::unique_ptr<platform::DeviceFactory> RenderManager::MakeDefaultFactory() {
    platform::SoftwareAdapterConfig config;
    platform::MonitorInfo info;
    // An unknown or empty monitor rectangle keeps the default desktop size of the configuration.
    if (m_window && Windows().GetMonitorFromWindow(m_window, info) && info.full.Width() > 0 &&
        info.full.Height() > 0) {
        config.desktop.width = uint32_t(info.full.Width());
        config.desktop.height = uint32_t(info.full.Height());
    }
    auto factory = std::make_unique<SoftwareAdapterOnMonitor>(config, WindowMonitor());
    if (m_window) factory->Software().SetPresenter(platform::MakeWindowPresenter(Windows(), m_window));
    return factory;
}

// Appends vendor and device pairs from the engine's XML file; false means there is no such list. A
// missing attribute becomes 0, and a device id of 0 makes ChooseAdapter skip every adapter of that
// vendor.
bool RenderManager::ReadSkipList(std::vector<std::pair<uint32_t, uint32_t>>& list) const {
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    XmlNode* root = cache ? cache->Get(u"engine.xml") : nullptr;
    XmlNode* devices = root ? root->FindChild(u"SoftwareDeviceAutoDetectList") : nullptr;
    if (!devices) return false;
    for (XmlNode* device : devices->GetChildren()) {
        if (device->GetName() != u"Device") continue;
        WString text;
        const uint32_t vendor = device->GetAttribute(u"vendorid", text) ? ParseUInt(text) : 0;
        const uint32_t id = device->GetAttribute(u"deviceid", text) ? ParseUInt(text) : 0;
        list.emplace_back(vendor, id);
    }
    return true;
}

// The second pass runs when the first finds no usable adapter: it looks at
// every adapter not yet failed, on any monitor and whatever the skip list,
// for a software or reference device. It ends with an adapter or a failure.
bool RenderManager::ChooseAdapter(bool secondPass) {
    // Each pass makes its own factory, so the adapters are enumerated afresh. On success the
    // factory is kept, because CreateDevice goes on to use it.
    m_factory = m_factoryProvider ? m_factoryProvider() : MakeDefaultFactory();
    if (!m_factory) {
        if (secondPass) return false;
        m_forcedSoftware = true;
        return ChooseAdapter(true);
    }
    const uintptr_t monitor = WindowMonitor();
    std::vector<std::pair<uint32_t, uint32_t>> skipList;
    // The skip list counts only in the first pass and only until a first device has been made.
    if (!secondPass && m_autoDetectSoftware) ReadSkipList(skipList);

    std::vector<platform::DeviceCaps> candidates;
    const uint32_t count = m_factory->GetAdapterCount();
    for (uint32_t adapter = 0; adapter < count; ++adapter) {
        platform::AdapterIdentifier id;
        if (m_factory->GetAdapterIdentifier(adapter, &id) != kDeviceOk) continue;
        // Adapters that could not give a device are left out in both passes; this is what moves
        // CreateDevice on to the next one.
        if (std::any_of(m_failedAdapters.begin(), m_failedAdapters.end(),
                        [&](const platform::AdapterIdentifier& f) { return SameAdapter(f, id); })) {
            continue;
        }
        platform::DeviceCaps caps;
        if (!secondPass) {
            // The first pass accepts only adapters that drive the monitor the window is on.
            if (m_factory->GetAdapterMonitor(adapter) != monitor) continue;
            if (std::any_of(skipList.begin(), skipList.end(), [&](const auto& e) {
                    return e.first == id.vendorId && (e.second == 0 || e.second == id.deviceId);
                })) {
                continue;
            }
            // Hardware caps are preferred, and the reference type is asked for only when the
            // adapter reports none.
            if (m_factory->GetDeviceCaps(adapter, platform::DeviceType::Hal, &caps) != kDeviceOk &&
                m_factory->GetDeviceCaps(adapter, platform::DeviceType::Reference, &caps) != kDeviceOk) {
                continue;
            }
        } else if (m_factory->GetDeviceCaps(adapter, platform::DeviceType::Software, &caps) != kDeviceOk &&
                   m_factory->GetDeviceCaps(adapter, platform::DeviceType::Reference, &caps) != kDeviceOk) {
            continue;
        }
        candidates.push_back(caps);
    }
    // The stable sort keeps the enumeration order among equals, so the adapter listed first wins a
    // tie.
    std::stable_sort(candidates.begin(), candidates.end(), CompareAdapterCaps);
    for (const platform::DeviceCaps& caps : candidates) {
        // Both sides must reach 1024: an adapter allowing 2048 by 512 is passed over and the next
        // candidate is tried.
        if (caps.maxTextureWidth >= kRequiredTextureSize && caps.maxTextureHeight >= kRequiredTextureSize) {
            m_caps = caps;
            m_softwareMode = false;
            return true;
        }
    }
    m_factory.reset();
    if (secondPass) return false;
    // Adapters were found, but their textures are too small. The second pass follows in either
    // case, and it does not call itself again.
    if (!candidates.empty()) m_forcedSoftware = true;
    return ChooseAdapter(true);
}

bool RenderManager::CreateDevice() {
    // Each turn chooses an adapter and tries to make a device on it. An adapter that fails is
    // remembered and the next turn chooses among the rest, until a device exists or ChooseAdapter
    // finds nothing.
    for (;;) {
        if (!ChooseAdapter(false)) {
            ShowResourceMessage(IDS_NO_DISPLAY, IDS_CAPTION_CRITICAL);
            return false;
        }
        const uint32_t adapter = m_caps.adapterOrdinal;
        const platform::DeviceType type = m_caps.deviceType;
        // Vertices are processed in hardware only when the adapter offers it and the device is of
        // the hardware type; a reference or software device gets software processing.
        const uint32_t behaviour =
            ((m_caps.devCaps & platform::kDevCapsHwTransformAndLight) && type == platform::DeviceType::Hal)
                ? platform::kHardwareVertexProcessing
                : platform::kSoftwareVertexProcessing;

        bool made = false;
        platform::DisplayMode mode;
        if (m_factory->GetAdapterDisplayMode(adapter, &mode) == kDeviceOk) {
            m_desktopWidth = mode.width;
            m_desktopHeight = mode.height;
            m_desktopFormat = mode.format;
            bool formatOk = true;
            // 32-bit full screen is preferred, provided the adapter supports textures with alpha
            // in that mode. Otherwise 16-bit is tried, and an adapter with neither counts as
            // failed even for a windowed device.
            if (m_factory->CheckDeviceFormat(adapter, type, PixelFormat::X8R8G8B8, 0, PixelFormat::A8R8G8B8) ==
                kDeviceOk) {
                m_fullscreenFormat = PixelFormat::X8R8G8B8;
            } else if (m_factory->CheckDeviceFormat(adapter, type, PixelFormat::R5G6B5, 0, PixelFormat::R5G6B5) ==
                       kDeviceOk) {
                m_fullscreenFormat = PixelFormat::R5G6B5;
            } else {
                formatOk = false;
            }
            if (formatOk) {
                // A window must use the desktop's format, while full screen may choose its own and
                // presents with an interval of 1.
                if (m_presentParameters.windowed) {
                    m_presentParameters.backBufferFormat = m_desktopFormat;
                    m_presentParameters.presentationInterval = 0;
                } else {
                    m_presentParameters.backBufferFormat = m_fullscreenFormat;
                    m_presentParameters.presentationInterval = 1;
                }
                // Must follow the format choice and the reading of the desktop size: the letterbox
                // is computed from that size and replaces the back buffer format with the
                // desktop's.
                UpdatePresentParameters();
                platform::Device* device = nullptr;
                if (m_factory->CreateDevice(adapter, type, m_presentParameters.deviceWindow, behaviour,
                                            &m_presentParameters, &device) == kDeviceOk &&
                    device) {
                    m_device = device;
                    // Remembered so that CheckMonitorChange can tell when the window has left this
                    // monitor.
                    m_monitor = m_factory->GetAdapterMonitor(adapter);
                    made = true;
                }
            }
        }
        if (made) break;
        platform::AdapterIdentifier id;
        // The entry stays in the list after this call, so a later recreation passes over the
        // adapter as well.
        if (m_factory->GetAdapterIdentifier(adapter, &id) == kDeviceOk) m_failedAdapters.push_back(id);
        Log(kLogRendering, "adapter %u (type %u): no device; trying the next", adapter, uint32_t(type));
        m_factory.reset();
    }

    m_autoDetectSoftware = false;
    // The context must exist before the batcher is initialised, because the batcher sets its
    // default states through it.
    m_context = std::make_unique<CRenderManagerContext>(m_device);
    SetDefaultRenderStates();
    m_batcher = std::make_unique<QuadBatcher>(*this);
    if (!m_batcher->Init()) return false;
    // The canvas manager is made once and survives a recreated device. On later calls only its
    // restore step in RestoreResources runs.
    if (!m_canvasManager && m_hooks.makeCanvasManager) {
        m_canvasManager = m_hooks.makeCanvasManager(*this);
        if (m_canvasManager && !m_canvasManager->Init()) return false;
    }
    if (ResourceManager* resources = ResourceManager::GetInstance()) resources->RestoreDeviceResources();
    // Making a device can take long, and the timer base is set anew so that this time does not
    // count as one huge frame.
    if (FrameTimer* timer = FrameTimer::GetInstance()) timer->ResetBase();
    return RestoreResources();
}

void RenderManager::SetDefaultRenderStates() {
    if (!m_context) return;
    using platform::RenderState;
    // The cache is bypassed because a new or reset device has lost these states, whatever the
    // cache remembers.
    m_context->SetBypassCache(true);
    m_context->SetRenderState(RenderState::CullMode, platform::kCullNone);
    m_context->SetRenderState(RenderState::Lighting, 0);
    m_context->SetRenderState(RenderState::ZEnable, 0);
    m_context->SetRenderState(RenderState::AlphaTestEnable, 1);
    // With the greater-or-equal test below, a reference of 1 rejects only pixels whose alpha is 0.
    m_context->SetRenderState(RenderState::AlphaRef, 1);
    m_context->SetRenderState(RenderState::AlphaFunc, platform::kCmpGreaterEqual);
    m_context->SetRenderState(RenderState::ZFunc, platform::kCmpGreater);
    m_context->SetBypassCache(false);
}

// Derives the back buffer size and the letterbox from the logical and desktop sizes, then resizes
// the window to match. It must run before every device creation or reset, since both read these
// parameters.
void RenderManager::UpdatePresentParameters() {
    platform::PresentParameters& pp = m_presentParameters;
    pp.backBufferWidth = m_logicalWidth;
    pp.backBufferHeight = m_logicalHeight;
    // The letterbox needs full screen, a desktop at least as large as the logical picture, and a
    // wide ratio: 1920 by 1080 is 1.78 and qualifies, 1280 by 1024 is 1.25 and does not.
    const bool wide = m_widescreen && !pp.windowed && m_desktopWidth >= m_logicalWidth &&
                      m_desktopHeight >= m_logicalHeight && m_desktopHeight > 0 &&
                      float(m_desktopWidth) / float(m_desktopHeight) >= kWidescreenAspect;
    if (wide) {
        // An 800 by 600 picture on 1920 by 1080 becomes 800 * 1080 / 600 = 1440 wide, with scale
        // 1.8 and bars of (1920 - 1440) / 2 = 240. The product is taken in 64 bits so that it
        // cannot overflow.
        const int64_t scaledWidth = int64_t(m_logicalWidth) * m_desktopHeight / m_logicalHeight;
        pp.backBufferFormat = m_desktopFormat;
        pp.backBufferWidth = m_desktopWidth;
        pp.backBufferHeight = m_desktopHeight;
        m_letterboxScale = float(m_desktopHeight) / float(m_logicalHeight);
        m_letterboxOffsetX = int32_t((int64_t(m_desktopWidth) - scaledWidth) / 2);
        m_letterboxOffsetY = 0;
        m_scaledWidth = uint32_t(scaledWidth);
        m_scaledHeight = m_desktopHeight;
    } else {
        // A picture narrower than 1.5:1 is stretched by the device over the screen.
        m_letterboxScale = 1.0f;
        m_letterboxOffsetX = 0;
        m_letterboxOffsetY = 0;
        m_scaledWidth = m_logicalWidth;
        m_scaledHeight = m_logicalHeight;
    }
    if (m_window) Windows().SetClientSize(m_window, int(pp.backBufferWidth), int(pp.backBufferHeight));
}

// ---------------------------------------------------------------- buffers

std::unique_ptr<CDynamicVertexBuffer> RenderManager::CreateVertexBuffer(uint32_t capacity, uint32_t stride,
                                                                        uint32_t fvf) {
    auto buffer = std::make_unique<CDynamicVertexBuffer>(capacity, stride, fvf);
    // Linking the buffer into the manager's list is what lets ReleaseResources and
    // RestoreResources reach it. The caller owns the buffer and must check for a device buffer,
    // since a failure to make one is not reported here.
    buffer->LinkBefore(&m_vertexBuffers);
    buffer->CreateDeviceBuffer(m_device);
    return buffer;
}

std::unique_ptr<CDynamicIndexBuffer> RenderManager::CreateIndexBuffer(uint32_t capacity) {
    auto buffer = std::make_unique<CDynamicIndexBuffer>(capacity);
    buffer->LinkBefore(&m_indexBuffers);
    buffer->CreateDeviceBuffer(m_device);
    return buffer;
}

// ---------------------------------------------------------------- loss and recovery

void RenderManager::ReleaseResources() {
    // Everything released here lives in memory that a device reset does not preserve, and a reset
    // fails while such objects exist. Each path to ResetDevice therefore calls this first.
    if (m_glyphCaches) m_glyphCaches->ClearGlyphCaches();
    if (m_canvasManager) m_canvasManager->OnDeviceLost();
    m_vertexBuffers.ForEach([](CDynamicVertexBuffer& b) { b.ReleaseDeviceBuffer(); });
    m_indexBuffers.ForEach([](CDynamicIndexBuffer& b) { b.ReleaseDeviceBuffer(); });
    // The loop goes by index because a callback may construct another subscriber, which can
    // reallocate the list.
    for (size_t i = 0; i < m_subscribers.size(); ++i) m_subscribers[i]->OnDeviceLost();
}

bool RenderManager::RestoreResources() {
    // A buffer that cannot be made stays without one; the others go on.
    m_vertexBuffers.ForEach([this](CDynamicVertexBuffer& b) { b.CreateDeviceBuffer(m_device); });
    m_indexBuffers.ForEach([this](CDynamicIndexBuffer& b) { b.CreateDeviceBuffer(m_device); });
    // The batcher has to follow the buffers, as it binds them and writes the index pattern again.
    // A false return here skips the remaining steps, and the caller does not mark the device
    // ready.
    if (m_batcher && !m_batcher->Reset()) return false;
    if (m_canvasManager && !m_canvasManager->OnDeviceRestore()) return false;
    // The result is ignored, since a cursor that cannot be shown is no reason to fail the
    // recovery.
    ApplyHardwareCursor();
    if (m_context) m_context->Clear(0, nullptr, platform::kClearTarget, m_backgroundColor, 0.0f, 0);
    for (size_t i = 0; i < m_subscribers.size(); ++i) m_subscribers[i]->OnDeviceRestore();
    return true;
}

bool RenderManager::ResetDevice() {
    if (!m_device) return false;
    // A reset may be asked for while the scene is being drawn. The scene is closed for the reset
    // and opened again afterwards, so that the EndScene in DrawFrame still has its partner.
    if (m_inScene) m_device->EndScene();
    UpdatePresentParameters();
    const DeviceResult result = m_device->Reset(&m_presentParameters);
    if (result != kDeviceOk) {
        // The state decides how RenderFrame goes on: lost and out of memory try this device again,
        // while a driver error or an unexpected result leads to a new device.
        if (result == platform::kErrOutOfVideoMemory)
            m_deviceState = kDeviceStateOutOfVideoMemory;
        else if (result == platform::kErrDriverInternalError)
            m_deviceState = kDeviceStateDriverError;
        else if (result == platform::kErrDeviceLost || result == platform::kErrNotAvailable)
            m_deviceState = kDeviceStateLost;
        else
            m_deviceState = kDeviceStateResetFailed;
        return false;
    }
    SetDefaultRenderStates();
    if (m_inScene) m_device->BeginScene();
    // Quads collected before the reset belong to the old device state, so a frame in progress must
    // not go on to draw them.
    m_frameAborted = true;
    return true;
}

void RenderManager::RecreateDevice() {
    // The order matters: device objects first, then the batcher and context that use the device,
    // and the device last. Subscribers and the canvas manager stay and are restored by
    // CreateDevice.
    ReleaseResources();
    if (m_hooks.releaseDeviceResources) m_hooks.releaseDeviceResources();
    m_batcher.reset();
    m_context.reset();
    if (m_device) m_device->Release();
    m_device = nullptr;
}

void RenderManager::SetFullscreen(bool fullscreen) {
    // Only a request for a window while already in a window is ignored. Asking for full screen
    // again still resets the device, which also applies a changed logical size.
    if (m_presentParameters.windowed && !fullscreen) return;
    m_switching = true;
    m_presentParameters.windowed = !fullscreen;
    ReleaseResources();
    // Buffers made on a device that failed to reset would block the next reset.
    const bool ok = ResetDevice() && RestoreResources();
    // This replaces the more exact state ResetDevice may have set, so RenderFrame begins by
    // testing the device and does not recreate it at once.
    if (!ok) m_deviceState = kDeviceStateLost;
    m_switching = false;
}

void RenderManager::CheckMonitorChange() {
    if (!m_window || !m_device) return;
    // The cheap test comes first: while the window is still assigned to the device's monitor,
    // nothing needs measuring.
    if (WindowMonitor() == m_monitor) return;
    const std::vector<platform::MonitorInfo> monitors = Windows().EnumMonitors();
    platform::Rect window;
    // The monitor list may have become shorter since the device was made, so the stored position
    // is checked before it is used.
    if (m_monitor == 0 || m_monitor > monitors.size() || !Windows().GetWindowRect(m_window, window)) return;
    const platform::Rect& screen = monitors[m_monitor - 1].full;
    // The device is replaced only when the window has left the old screen completely. On a screen
    // from 0 to 1920 a window starting at 1900 still overlaps by 20 pixels, while one starting at
    // 1920 counts as apart.
    const bool apart = std::max(window.left, screen.left) >= std::min(window.right, screen.right) ||
                       std::max(window.top, screen.top) >= std::min(window.bottom, screen.bottom);
    // Only the state changes here; the next RenderFrame does the work.
    if (apart) m_deviceState = kDeviceStateRecreate;
}

// ---------------------------------------------------------------- cursor

uint32_t RenderManager::GetCurrentCursor() const { return m_cursors.empty() ? 0 : m_cursors.back().cursorId; }

void RenderManager::PushCursor(uint32_t cursorId, const WString& fileName, int32_t hotX, int32_t hotY) {
    // The texture id starts at 0, meaning not loaded yet. ApplyHardwareCursor fills it in when the
    // entry is first shown, and an entry whose picture fails to load stays on the stack.
    m_cursors.push_back({cursorId, fileName, hotX, hotY, 0});
    ApplyHardwareCursor();
}

void RenderManager::PopCursor() {
    if (m_cursors.empty()) return;
    m_cursors.pop_back();
    // Shows the entry that is now on top; an empty stack or a picture that cannot be shown ends in
    // the branch below.
    if (!ApplyHardwareCursor()) {
        // Back to the system's arrow.
        m_cursorImage = {};
        Windows().SetCursorImage(nullptr);
    }
}

bool RenderManager::ApplyHardwareCursor() {
    if (m_cursors.empty() || !m_device) return false;
    // Without hardware cursor support the whole stack is emptied, so GetCurrentCursor returns 0
    // from then on.
    if (!(m_caps.cursorCaps & (platform::kCursorCapsColor | platform::kCursorCapsLowRes))) {
        m_cursors.clear();
        return false;
    }
    ResourceManager* resources = m_owner ? m_owner->GetResourceManager() : ResourceManager::GetInstance();
    if (!resources) return false;
    CursorEntry& top = m_cursors.back();
    // The id is kept in the entry, so showing the cursor again after a reset or a pop does not
    // acquire the texture a second time.
    if (!top.textureId) top.textureId = ResourceTextureD3D::Acquire(top.fileName, *resources, false);
    ResourceTextureD3D* texture = ResourceTextureD3D::Get(*resources, top.textureId);
    if (!texture || !texture->GetTexture()) {
        Log(kLogRendering, "%ls: the cursor picture cannot be loaded", top.fileName.c_str());
        return false;
    }
    const TextureSize image = texture->GetImageSize();
    const TextureLock lock(texture->GetTexture());
    // The texture may be larger than its picture but not smaller, or the copy below would read
    // past the locked rows.
    if (!lock.IsLocked() || image.width > lock.Width() || image.height > lock.Height()) return false;
    platform::CursorImage cursor;
    cursor.width = int(image.width);
    cursor.height = int(image.height);
    cursor.hotX = top.hotX;
    cursor.hotY = top.hotY;
    cursor.pixels.resize(size_t(image.width) * image.height);
    // Copied row by row because a locked row can be longer than the picture, while the cursor's
    // pixels are packed without gaps.
    for (uint32_t y = 0; y < image.height; ++y)
        std::memcpy(&cursor.pixels[size_t(y) * image.width], lock.Row(y), size_t(image.width) * sizeof(uint32_t));
    if (!Windows().SetCursorImage(&cursor)) return false;
    // Stored only after the window system has accepted it, so ShowDeviceCursor repeats a picture
    // that is known to work.
    m_cursorImage = std::move(cursor);
    Windows().ShowCursor(true);
    return true;
}

bool RenderManager::ShowDeviceCursor() {
    // No stored picture means the system's arrow is in use, and the caller learns that nothing was
    // set.
    if (m_cursorImage.pixels.empty()) return false;
    return Windows().SetCursorImage(&m_cursorImage);
}

// ---------------------------------------------------------------- frame

void RenderManager::RenderFrame() {
    platform::IClock& clock = platform::Clock();
    // The state left by the previous frame, a reset or a failed texture decides what this call
    // does. Drawing happens only with a ready or newly recreated device; a recovered one waits for
    // the next call.
    switch (m_deviceState) {
    case kDeviceStateNone:
        return;
    case kDeviceStateOutOfVideoMemory:
        // The frame counter grows only with successful presents. Failures at frames 1000 and 1500
        // are 500 apart and add up, while the next at 2200 comes 700 frames later and starts the
        // count again.
        if (m_frameCounter - m_outOfMemoryFrame > kOutOfVideoMemoryCalmFrames) m_outOfMemoryTries = 0;
        m_outOfMemoryFrame = m_frameCounter;
        // Ten tries are made, and the eleventh entry without a calm stretch gives up.
        if (m_outOfMemoryTries >= kOutOfVideoMemoryTries) {
            GiveUpOutOfVideoMemory();
            return;
        }
        ++m_outOfMemoryTries;
        Log(kLogRendering, "out of video memory: recovery try %u of %u", m_outOfMemoryTries, kOutOfVideoMemoryTries);
        [[fallthrough]]; // tried as a lost device
    case kDeviceStateLost: {
        if (!m_device) return;
        const DeviceResult level = m_device->TestCooperativeLevel();
        // The device can be reset now. If the reset fails, ResetDevice has already set the state
        // for the next call.
        if (level == platform::kErrDeviceNotReset) {
            ReleaseResources();
            if (ResetDevice() && RestoreResources()) m_deviceState = kDeviceStateReady;
        } else if (level != kDeviceOk) {
            clock.Sleep(kLostSleepMs);
        } else {
            // The device itself works, as after a failed texture, so its objects are released and
            // made again without a reset.
            ReleaseResources();
            if (RestoreResources()) m_deviceState = kDeviceStateReady;
        }
        return; // the frame waits for the next update
    }
    case kDeviceStateRecreate:
    case kDeviceStateDriverError:
    case kDeviceStateResetFailed:
        // CreateDevice expects the old device to be gone, since it overwrites the pointer without
        // releasing it.
        RecreateDevice();
        if (CreateDevice()) {
            m_deviceState = kDeviceStateReady;
            DrawFrame();
        } else {
            // Nothing here changes the state after a failure, so the next call normally tears down
            // what was half built and tries again after this pause.
            clock.Sleep(kRecreateSleepMs);
        }
        return;
    case kDeviceStateReady:
        DrawFrame();
        return;
    default:
        return;
    }
}

void RenderManager::GiveUpOutOfVideoMemory() {
    if (m_outOfMemoryQuit) return;
    // Set before the message is shown, so that a frame requested while the message is open does
    // not show a second one.
    m_outOfMemoryQuit = true;
    Log(kLogRendering, "out of video memory after %u recovery tries: the game ends", kOutOfVideoMemoryTries);
    ShowResourceMessage(IDS_NO_VIDEO_MEMORY, IDS_CAPTION_CRITICAL);
    // The normal shutdown follows: the profiles and settings are saved.
    platform::PostQuitMessage(0);
}

void RenderManager::DrawFrame() {
    if (!m_device || !m_context) return;
    m_device->BeginScene();
    m_context->SetRenderState(platform::RenderState::CullMode, platform::kCullNone);
    // Tells ResetDevice that a scene is open, in case the drawing below leads to a reset.
    m_inScene = true;
    // The depth buffer is cleared for each frame because masks are drawn into it; the colour is
    // cleared only when m_clear asks for it.
    const uint32_t flags = m_clear ? (platform::kClearTarget | platform::kClearZBuffer) : platform::kClearZBuffer;
    m_context->Clear(0, nullptr, flags, m_backgroundColor, 1.0f, 0);

    m_frameAborted = false;
    // Cleared before the scene is drawn, so that a change flagged during the drawing is still
    // there afterwards.
    m_sceneChanged = m_overlayChanged = false;
    if (m_hooks.renderScene) m_hooks.renderScene(*this);
    // After an abort the collected quads are not drawn, because their textures or buffers may be
    // gone. The scene is still closed and presented.
    if (!m_frameAborted) {
        // Draws the quads still waiting in the batcher; this has to happen before EndScene.
        if (m_batcher) m_batcher->SetBatch(nullptr);
        if (m_canvasManager) m_canvasManager->EndFrame();
    }
    m_device->EndScene();
    m_inScene = false;
    const DeviceResult presented = m_device->Present();
    // Only a lost device changes the state here. Other present errors leave it alone, but such a
    // frame is not counted below.
    if (presented == platform::kErrDeviceLost) m_deviceState = kDeviceStateLost;
    // A manager without an owner runs the hook as well; with an owner it waits until the game
    // interface exists.
    if ((!m_owner || m_owner->GetGame()) && m_hooks.afterPresent) m_hooks.afterPresent();
    if (presented == kDeviceOk) ++m_frameCounter;
}

void RenderManager::Present() {
    // While the device is being recovered nothing may be shown; RenderFrame handles those states.
    if (!IsReady() || !m_device) return;
    if (IsRedrawRequested()) {
        // The last frame is out of date: draw (and present) a new one.
        DrawFrame();
        return;
    }
    // Nothing has changed, so the finished picture is shown again without drawing. Only a lost
    // device needs the steps below.
    if (m_device->Present() != platform::kErrDeviceLost) return;
    platform::IClock& clock = platform::Clock();
    clock.Sleep(kLostSleepMs);
    m_deviceState = kDeviceStateLost;
    const bool locked = m_hooks.workstationLocked && m_hooks.workstationLocked();
    // On an unlocked workstation the window is invalidated after a second pause, so that a repaint
    // is requested. While it is locked there is nothing to show, and only the state is left for
    // RenderFrame.
    if (!locked) {
        clock.Sleep(kLostSleepMs);
        if (m_window) Windows().InvalidateRect(m_window);
    }
}

} // namespace TolvEngine
