#pragma once
// The software adapter: one adapter on one monitor, whose devices draw in
// processor memory and present to a frame store and, when connected, to
// the window. Tests inject device loss and failures through its faults.
#include "platform/device/Device.h"
#include "platform/device/FrameStore.h"

#include <memory>

namespace platform {

// Failures a test can ask for.
struct DeviceFaults {
    // The next Present loses the device.
    bool losePresent = false;
    // Cooperative-level tests that still answer "lost" before "not reset".
    uint32_t lostTests = 1;
    // The next Reset fails with this code (the device stays not reset).
    DeviceResult resetResult = kDeviceOk;
    // Texture creation fails with this code while it is set.
    DeviceResult textureResult = kDeviceOk;
};

struct SoftwareAdapterConfig {
    DisplayMode desktop{1024, 768, 60, PixelFormat::X8R8G8B8};
};

// TOLV_DEVICE_THREADS, else the processor count up to 4.
uint32_t DefaultDeviceThreads();

// Shared by the factory and the devices it makes.
struct SoftwareHost {
    SoftwareAdapterConfig config;
    FrameStore frames;
    Presenter presenter;
    DeviceFaults faults;
    // Off sends every pixel through the general path (tests compare the two).
    bool fastPaths = true;
    // Threads that share large draws by bands of rows (1: the caller's only).
    uint32_t threads = DefaultDeviceThreads();
};

class SoftwareDeviceFactory final : public DeviceFactory {
public:
    explicit SoftwareDeviceFactory(SoftwareAdapterConfig config = {});

    uint32_t GetAdapterCount() override { return 1; }
    DeviceResult GetAdapterIdentifier(uint32_t adapter, AdapterIdentifier* identifier) override;
    DeviceResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) override;
    uintptr_t GetAdapterMonitor(uint32_t adapter) override { return adapter == 0 ? 1 : 0; }
    DeviceResult GetDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps* caps) override;
    DeviceResult CheckDeviceFormat(uint32_t adapter, DeviceType type, PixelFormat adapterFormat, uint32_t usage,
                                   PixelFormat checkFormat) override;
    DeviceResult CreateDevice(uint32_t adapter, DeviceType type, void* window, uint32_t behaviour,
                              PresentParameters* parameters, Device** device) override;

    FrameStore& Frames() { return m_host->frames; }
    DeviceFaults& Faults() { return m_host->faults; }
    void SetPresenter(Presenter presenter) { m_host->presenter = std::move(presenter); }
    void SetFastPaths(bool on) { m_host->fastPaths = on; }
    void SetThreads(uint32_t threads) { m_host->threads = threads == 0 ? 1 : threads; }

private:
    std::shared_ptr<SoftwareHost> m_host;
};

} // namespace platform
