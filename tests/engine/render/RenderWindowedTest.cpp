// The render manager on its own software adapter, presenting into a window
// of the headless window system.
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/RenderManager.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

#include <gtest/gtest.h>

namespace TolvEngine {
namespace {

// The manager keeps a raw pointer to windows, so windows is declared before it and outlives it
// when members are destroyed in reverse order.
class WindowedRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        platform::ClearRecordedMessageBoxes();
        ASSERT_TRUE(windows.RegisterWindowClass("Test_Render"));
        window = windows.CreateWindow("Test_Render", "title", platform::WS_OVERLAPPEDWINDOW, 800, 600,
                                      [](const platform::Message& m) { return platform::DefWindowProc(m); });
        ASSERT_NE(window, 0u);
        windows.ShowWindow(window, platform::SW_SHOW);
        Remake();
    }
    void TearDown() override {
        // The manager goes while the manual clock is still installed, so its shutdown never runs
        // after the clock has been taken away.
        manager.reset();
        platform::SetClock(nullptr);
    }
    void Remake() {
        // The reset comes first because make_unique would otherwise build the new manager while
        // the old one was still alive.
        manager.reset();
        manager = std::make_unique<RenderManager>();
        manager->SetWindowSystem(&windows);
    }
    uint32_t WindowPixel(int x, int y) {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        // The failure value has a non-zero top byte, while real pixels are masked to 24 bits, so a
        // failed read can never match an expected colour. Negative coordinates are not checked.
        if (!windows.ReadPresentedFrame(window, pixels, w, h) || x >= w || y >= h) return 0xDEADBEEF;
        return pixels[size_t(y) * w + x] & 0xFFFFFF;
    }
    platform::Rect Client() {
        platform::Rect r;
        windows.GetClientRect(window, r);
        return r;
    }

    platform::ManualClock clock;
    platform::HeadlessWindowSystem windows;
    platform::WindowHandle window = 0;
    std::unique_ptr<RenderManager> manager;
};

TEST_F(WindowedRenderTest, WindowedFramesReachTheWindowAtTheLogicalSize) {
    manager->SetBackgroundColor(0xFF204060);
    ASSERT_TRUE(manager->Init(window, false));
    // SetUp made the window 800 by 600, so Init itself has resized it until the client area is
    // 1024 by 768.
    EXPECT_EQ(Client().Width(), 1024);
    EXPECT_EQ(Client().Height(), 768);
    manager->RenderFrame();
    EXPECT_EQ(windows.PresentCount(), 1u);
    EXPECT_EQ(WindowPixel(100, 100), 0x204060u);
    manager->Present(); // WM_PAINT shows the last frame again
    EXPECT_EQ(windows.PresentCount(), 2u);
}

TEST_F(WindowedRenderTest, FullscreenOnAWideMonitorLetterboxes) {
    windows.SetMonitorSize(1920, 1080);
    ASSERT_TRUE(manager->Init(window, true));
    EXPECT_EQ(manager->GetDesktopWidth(), 1920u);
    EXPECT_EQ(manager->GetPresentParameters().backBufferWidth, 1920u);
    // A 1024 by 768 picture scaled to 1080 lines is 1440 wide, which leaves (1920 - 1440) / 2 =
    // 240 pixels on each side.
    EXPECT_EQ(manager->GetLetterboxOffsetX(), 240);
    manager->RenderFrame();
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(windows.ReadPresentedFrame(window, pixels, w, h));
    // The presented frame covers the whole monitor, with the side bars included.
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(h, 1080);
}

TEST_F(WindowedRenderTest, MovingTheWindowWhollyToAnotherMonitorRecreatesTheDevice) {
    platform::MonitorInfo left{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true};
    platform::MonitorInfo right{{1920, 0, 3840, 1080}, {1920, 0, 3840, 1040}, false};
    windows.SetMonitors({left, right});
    windows.MoveWindow(window, 100, 100);
    ASSERT_TRUE(manager->Init(window, false));
    EXPECT_EQ(manager->GetMonitor(), 1u);

    windows.MoveWindow(window, 1800, 100); // mostly on the right, still touching the left
    manager->CheckMonitorChange();
    EXPECT_EQ(manager->GetDeviceState(), kDeviceStateReady);

    // The left monitor ends at x = 1920, so at 2000 no part of the window touches it; at 1800
    // there were still 120 columns on it.
    windows.MoveWindow(window, 2000, 100);
    manager->CheckMonitorChange();
    // CheckMonitorChange only marks the device. The next RenderFrame recreates it, and that same
    // call still counts as a frame.
    EXPECT_EQ(manager->GetDeviceState(), kDeviceStateRecreate);
    manager->RenderFrame();
    EXPECT_EQ(manager->GetDeviceState(), kDeviceStateReady);
    EXPECT_EQ(manager->GetMonitor(), 2u);
    EXPECT_EQ(manager->GetFrameCounter(), 1u);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST_F(WindowedRenderTest, ResourceKeepTimeCountsRenderedFrames) {
    // Start-up makes the resource manager before the render manager.
    manager.reset();
    ResourceManager resources;
    Remake();
    ASSERT_TRUE(manager->Init(window, false));
    manager->RenderFrame();
    manager->RenderFrame();
    EXPECT_EQ(resources.GetCurrentFrame(), 2u);
    // Gone first: the resource manager no longer reads it.
    manager.reset();
    // The count falls from 2 to 0 because it is read from the live render manager, not stored in
    // the resource manager.
    EXPECT_EQ(resources.GetCurrentFrame(), 0u);
}

} // namespace
} // namespace TolvEngine
