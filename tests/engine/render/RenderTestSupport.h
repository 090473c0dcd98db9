/*
 * The host is the hub: a test edits it, and the provider, the factories and the fixture share it
 * through one pointer, so changes made after Make still reach the next search for an adapter.
 * Identifiers, caps and monitors come from the host's list, while formats, devices and pictures
 * come from a single software factory behind it. The device made last is wrapped for recording and
 * noted in the host. Make has to run before the host is used, and Init before Calls.
 */
#pragma once
// Test adapters over the software device: a factory with any number of
// adapters whose identifiers, caps and monitors a test sets, every device
// recorded; a texture resource; and a fixture that brings up a render
// manager on them with a manual clock.
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/render/IDeviceTexture.h"
#include "engine/render/RenderManager.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/device/RecordingDevice.h"
#include "platform/device/SoftwareDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace rendertest {

using namespace TolvEngine;

// The defaults describe an adapter that Init accepts: a HAL device on the window's monitor with
// large enough textures. Tests also fill it by position as vendor, device, guid, so the order of
// the first fields matters.
struct FakeAdapter {
    uint32_t vendorId = 0x1000, deviceId = 1;
    uint8_t guid = 1;
    uintptr_t monitor = 1;
    bool hal = true, reference = false, software = false;
    uint32_t devCaps = 0;
    uint32_t maxTexture = 4096;
    bool failCreate = false;
    uint32_t cursorCaps = 0;
};

struct FakeHost {
    explicit FakeHost(platform::DisplayMode desktop = {1024, 768, 60, platform::PixelFormat::X8R8G8B8})
        : software(platform::SoftwareAdapterConfig{desktop}) {
        software.SetThreads(1);
    }
    std::vector<FakeAdapter> adapters{FakeAdapter{}};
    platform::SoftwareDeviceFactory software;
    std::vector<uint32_t> created;     // adapters devices were made on
    // Holds no reference of its own, so it must not be used once the manager has let that device
    // go. Null until a device is made.
    platform::RecordingDevice* device = nullptr; // the last device made
    int factoriesMade = 0;
    bool noFactory = false;
};

class FakeFactory final : public platform::DeviceFactory {
public:
    explicit FakeFactory(std::shared_ptr<FakeHost> host) : m_host(std::move(host)) {}
    uint32_t GetAdapterCount() override { return uint32_t(m_host->adapters.size()); }
    platform::DeviceResult GetAdapterIdentifier(uint32_t adapter, platform::AdapterIdentifier* id) override {
        if (adapter >= m_host->adapters.size()) return platform::kErrInvalidCall;
        const FakeAdapter& a = m_host->adapters[adapter];
        *id = {};
        id->vendorId = a.vendorId;
        id->deviceId = a.deviceId;
        // The rest of the identifier stays zero, so adapters are told apart by this byte; a test
        // with several should give them different guids.
        id->deviceIdentifier[0] = a.guid;
        return platform::kDeviceOk;
    }
    platform::DeviceResult GetAdapterDisplayMode(uint32_t, platform::DisplayMode* mode) override {
        // The software factory is asked for its adapter 0 whatever the index, so all fake adapters
        // share one desktop mode.
        return m_host->software.GetAdapterDisplayMode(0, mode);
    }
    uintptr_t GetAdapterMonitor(uint32_t adapter) override {
        return adapter < m_host->adapters.size() ? m_host->adapters[adapter].monitor : 0;
    }
    platform::DeviceResult GetDeviceCaps(uint32_t adapter, platform::DeviceType type,
                                         platform::DeviceCaps* caps) override {
        if (adapter >= m_host->adapters.size()) return platform::kErrInvalidCall;
        const FakeAdapter& a = m_host->adapters[adapter];
        // An adapter can offer several device types at once. An index past the list is an invalid
        // call, a type not offered is merely not available.
        const bool has = (type == platform::DeviceType::Hal && a.hal) ||
                         (type == platform::DeviceType::Reference && a.reference) ||
                         (type == platform::DeviceType::Software && a.software);
        if (!has) return platform::kErrNotAvailable;
        *caps = {};
        caps->deviceType = type;
        caps->adapterOrdinal = adapter;
        caps->devCaps = a.devCaps;
        caps->maxTextureWidth = caps->maxTextureHeight = a.maxTexture;
        caps->cursorCaps = a.cursorCaps;
        return platform::kDeviceOk;
    }
    platform::DeviceResult CheckDeviceFormat(uint32_t, platform::DeviceType, platform::PixelFormat adapterFormat,
                                             uint32_t usage, platform::PixelFormat check) override {
        // The device type asked for is ignored: reference and software devices get the same answer
        // as HAL.
        return m_host->software.CheckDeviceFormat(0, platform::DeviceType::Hal, adapterFormat, usage, check);
    }
    platform::DeviceResult CreateDevice(uint32_t adapter, platform::DeviceType, void* window, uint32_t behaviour,
                                        platform::PresentParameters* parameters, platform::Device** out) override {
        *out = nullptr;
        // A refused creation returns before anything is noted, so the host's list of created
        // devices holds successes alone.
        if (adapter >= m_host->adapters.size() || m_host->adapters[adapter].failCreate)
            return platform::kErrNotAvailable;
        platform::Device* inner = nullptr;
        const auto r = m_host->software.CreateDevice(0, platform::DeviceType::Hal, window, behaviour, parameters, &inner);
        if (r != platform::kDeviceOk) return r;
        auto* recording = new platform::RecordingDevice(inner);
        // The recording wrapper keeps its own reference to the inner device; the one returned by
        // CreateDevice is given back here, so releasing the wrapper frees both.
        inner->Release();
        m_host->created.push_back(adapter);
        m_host->device = recording;
        *out = recording;
        return platform::kDeviceOk;
    }

private:
    std::shared_ptr<FakeHost> m_host;
};

inline RenderManager::FactoryProvider MakeProvider(std::shared_ptr<FakeHost> host) {
    // The captured pointer keeps the host alive as long as the provider. The count goes up before
    // the check for a missing factory, so refused attempts are counted too.
    return [host]() -> std::unique_ptr<platform::DeviceFactory> {
        ++host->factoriesMade;
        if (host->noFactory) return nullptr;
        return std::make_unique<FakeFactory>(host);
    };
}

// A managed-pool texture filled with one colour.
class TestTexture final : public ResourceBase, public IDeviceTexture {
public:
    // If creation fails the pointer stays null, and both the fill and the destructor skip it.
    TestTexture(platform::Device* device, uint32_t width, uint32_t height, uint32_t color) {
        device->CreateTexture(width, height, 1, 0, platform::PixelFormat::A8R8G8B8, platform::MemoryPool::Managed,
                              &m_texture);
        platform::LockedRect locked;
        if (m_texture && m_texture->LockRect(0, &locked, nullptr, 0) == platform::kDeviceOk) {
            for (uint32_t y = 0; y < height; ++y) {
                // The pitch is in bytes and may exceed the width times 4, so rows are stepped in
                // bytes before the cast.
                auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch);
                std::fill(row, row + width, color);
            }
            m_texture->UnlockRect(0);
        }
    }
    ~TestTexture() override {
        if (m_texture) m_texture->Release();
    }
    uint64_t GetMemorySize() const override { return 0; }
    // The constructor has already made and filled the texture, so there is nothing left to load.
    bool Load() override { return true; }
    platform::Texture* GetDeviceTexture() override { return m_texture; }

private:
    platform::Texture* m_texture = nullptr;
};

inline size_t CountCalls(const std::vector<std::string>& calls, const std::string& prefix) {
    // Searching backwards from position 0 can match just at the start. Closing the bracket in a
    // prefix matters: "(19, 2" would also match a value of 20.
    return size_t(std::count_if(calls.begin(), calls.end(),
                                [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // Installed before a manager exists, so its sleeps are counted from the first one on.
        platform::SetClock(&clock);
        platform::ClearRecordedMessageBoxes();
    }
    void TearDown() override {
        // The manager goes first, while the resource manager and the manual clock are still there
        // for it. The clock is uninstalled last because it is a member of this fixture.
        manager.reset();
        resources.reset();
        platform::SetClock(nullptr);
    }
    // A manager on the fake adapters, not yet initialised.
    RenderManager& Make(platform::DisplayMode desktop = {1024, 768, 60, platform::PixelFormat::X8R8G8B8}) {
        // An existing host is kept along with its adapters, so the desktop mode counts just in the
        // first call of a test.
        if (!host) host = std::make_shared<FakeHost>(desktop);
        if (!resources) resources = std::make_unique<ResourceManager>();
        manager = std::make_unique<RenderManager>();
        manager->SetFactoryProvider(MakeProvider(host));
        return *manager;
    }
    RenderManager& MakeReady(bool fullscreen = false) {
        RenderManager& m = Make();
        // An EXPECT, because ASSERT cannot be used in a function that returns a value. The test
        // therefore runs on after a failed Init.
        EXPECT_TRUE(m.Init(0, fullscreen));
        return m;
    }
    const std::vector<std::string>& Calls() const { return host->device->Calls(); }
    // Drops the alpha byte, so expected colours are written as plain RGB.
    uint32_t Pixel(uint32_t x, uint32_t y) const { return host->software.Frames().Pixel(x, y) & 0xFFFFFF; }

    platform::ManualClock clock;
    std::shared_ptr<FakeHost> host;
    std::unique_ptr<ResourceManager> resources;
    std::unique_ptr<RenderManager> manager;
};

} // namespace rendertest
