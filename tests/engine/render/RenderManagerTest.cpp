/*
 * Drives a whole render manager over fake adapters and a software device: choosing an adapter,
 * sizing the letterboxed back buffer, drawing and presenting frames, switching full screen and
 * recovering from device loss. Tests shape the adapter list or inject a fault through the shared
 * host, then step the manager with Init, RenderFrame or Present. Results are read back from the
 * device state, the frame counters, the recorded calls, the message boxes and the sleeps of the
 * manual clock. Recovery by hand runs in the order release, reset, restore.
 */
#include "RenderTestSupport.h"

#include "engine/core/ResourceStrings.h"
#include "engine/core/WString.h"
#include "engine/core/console/Console.h"
#include "engine/scene/instances/Instance_Base.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderEventSubscriber.h"

namespace rendertest {
namespace {

using platform::PixelFormat;

// --- letterbox ---

struct LetterboxCase {
    // The first four fields are the input, the others what Init should work out from it. The
    // vertical offset has no field because it is expected to be 0 in all cases.
    uint32_t desktopWidth, desktopHeight;
    bool fullscreen, widescreen;
    uint32_t backWidth, backHeight;
    float scale;
    int32_t offsetX;
    uint32_t scaledWidth, scaledHeight;
};

class LetterboxTest : public RenderFixture, public ::testing::WithParamInterface<LetterboxCase> {};

TEST_P(LetterboxTest, BackBufferAndTransform) {
    const LetterboxCase& c = GetParam();
    RenderManager& m = Make({c.desktopWidth, c.desktopHeight, 60, PixelFormat::X8R8G8B8});
    // Set before Init, because Init picks the back buffer size and the letterbox from it.
    m.SetWidescreen(c.widescreen);
    ASSERT_TRUE(m.Init(0, c.fullscreen));
    EXPECT_EQ(m.GetPresentParameters().backBufferWidth, c.backWidth);
    EXPECT_EQ(m.GetPresentParameters().backBufferHeight, c.backHeight);
    EXPECT_FLOAT_EQ(m.GetLetterboxScale(), c.scale);
    EXPECT_EQ(m.GetLetterboxOffsetX(), c.offsetX);
    EXPECT_EQ(m.GetLetterboxOffsetY(), 0);
    EXPECT_EQ(m.GetScaledWidth(), c.scaledWidth);
    EXPECT_EQ(m.GetScaledHeight(), c.scaledHeight);
    // The device made its back buffer at that size.
    m.RenderFrame();
    EXPECT_EQ(host->software.Frames().Width(), c.backWidth);
    EXPECT_EQ(host->software.Frames().Height(), c.backHeight);
}

// The picture is 1024x768 scaled to the desktop height. For 1920x1080 the scale is 1080 / 768 =
// 1.40625, the width 1024 * 1.40625 = 1440, and the offset (1920 - 1440) / 2 = 240. For 1440x960
// it is 1.25, 1280 and 80. 1280x1024 is narrower than 4:3, since the same scaling would need about
// 1365 columns, so it falls back to plain 1024x768, as do windowed mode and widescreen switched
// off.
INSTANTIATE_TEST_SUITE_P(
    Desktops, LetterboxTest,
    ::testing::Values(LetterboxCase{1920, 1080, true, true, 1920, 1080, 1.40625f, 240, 1440, 1080},
                      LetterboxCase{1280, 1024, true, true, 1024, 768, 1.0f, 0, 1024, 768},
                      LetterboxCase{1440, 960, true, true, 1440, 960, 1.25f, 80, 1280, 960},
                      LetterboxCase{1920, 1080, false, true, 1024, 768, 1.0f, 0, 1024, 768},
                      LetterboxCase{1920, 1080, true, false, 1024, 768, 1.0f, 0, 1024, 768}));

// Shares the parameterised fixture but has no parameter, so GetParam must not be called here.
// Widescreen is on without being set, which gives the 240 of a 1920x1080 desktop; the cleared
// switch then takes effect through the reset.
TEST_F(LetterboxTest, WidescreenOffResetDropsTheLetterbox) {
    RenderManager& m = Make({1920, 1080, 60, PixelFormat::X8R8G8B8});
    ASSERT_TRUE(m.Init(0, true));
    ASSERT_EQ(m.GetLetterboxOffsetX(), 240);
    m.SetWidescreen(false);
    m.ReleaseResources();
    ASSERT_TRUE(m.ResetDevice());
    ASSERT_TRUE(m.RestoreResources());
    EXPECT_EQ(m.GetLetterboxOffsetX(), 0);
    EXPECT_EQ(m.GetPresentParameters().backBufferWidth, 1024u);
}

// --- adapter choice ---

using AdapterChoiceTest = RenderFixture;

TEST_F(AdapterChoiceTest, HardwareTransformWinsAmongHalAdapters) {
    // Make comes before the adapter list is written because it creates the host. Init reads the
    // list later, so replacing it in between is in time.
    Make();
    FakeAdapter plain;
    plain.guid = 1;
    FakeAdapter tnl;
    tnl.guid = 2;
    tnl.devCaps = platform::kDevCapsHwTransformAndLight;
    host->adapters = {plain, tnl};
    ASSERT_TRUE(manager->Init(0, false));
    // The list holds adapter indices, not guids: 1 is the second entry, the one with hardware
    // transform.
    EXPECT_EQ(host->created, (std::vector<uint32_t>{1}));
    EXPECT_EQ(manager->GetCaps().adapterOrdinal, 1u);
}

TEST_F(AdapterChoiceTest, HalBeforeReferenceAndSmallTexturesRefused) {
    Make();
    FakeAdapter reference;
    reference.guid = 1;
    reference.hal = false;
    reference.reference = true;
    FakeAdapter small;
    small.guid = 2;
    small.maxTexture = 512;
    FakeAdapter hal;
    hal.guid = 3;
    FakeAdapter otherMonitor;
    otherMonitor.guid = 4;
    otherMonitor.monitor = 2;
    otherMonitor.devCaps = platform::kDevCapsHwTransformAndLight;
    // One candidate is left: the first has no HAL device, the second stops at 512 texels, and the
    // third sits on another monitor, where even its hardware transform does not help. That leaves
    // index 3.
    host->adapters = {reference, small, otherMonitor, hal};
    ASSERT_TRUE(manager->Init(0, false));
    EXPECT_EQ(host->created, (std::vector<uint32_t>{3}));
    EXPECT_FALSE(manager->GetSoftwareMode());
}

TEST_F(AdapterChoiceTest, FailedAdapterIsRememberedAndTheNextTried) {
    Make();
    FakeAdapter broken;
    broken.guid = 1;
    broken.failCreate = true;
    // Hardware transform makes this adapter the preferred one, so it is tried first and its
    // failure is really met.
    broken.devCaps = platform::kDevCapsHwTransformAndLight;
    FakeAdapter good;
    good.guid = 2;
    host->adapters = {broken, good};
    ASSERT_TRUE(manager->Init(0, false));
    EXPECT_EQ(host->created, (std::vector<uint32_t>{1}));
    ASSERT_EQ(manager->GetFailedAdapters().size(), 1u);
    // The failed adapter is remembered by its identifier, whose first byte carries the guid 1
    // given above. As the second adapter then works, no message is shown.
    EXPECT_EQ(manager->GetFailedAdapters()[0].deviceIdentifier[0], 1);
    EXPECT_TRUE(platform::RecordedMessageBoxes().empty());
}

TEST_F(AdapterChoiceTest, NoUsableAdapterShowsTheMessageAndFails) {
    Make();
    FakeAdapter broken;
    broken.failCreate = true;
    host->adapters = {broken};
    EXPECT_FALSE(manager->Init(0, false));
    // Recorded boxes hold UTF-8 while the resource strings are wide, hence the conversion before
    // comparing.
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, WideToUtf8(LoadResourceString(IDS_NO_DISPLAY)));
    EXPECT_EQ(boxes[0].caption, WideToUtf8(LoadResourceString(IDS_CAPTION_CRITICAL)));
    EXPECT_EQ(manager->GetDeviceState(), kDeviceStateNone);
}

TEST_F(AdapterChoiceTest, NoFactoryForcesSoftwareAndFails) {
    Make();
    // The provider now returns null, so Init has no adapters to look at. It still reports the
    // failure with one message box and leaves software mode forced.
    host->noFactory = true;
    EXPECT_FALSE(manager->Init(0, false));
    EXPECT_TRUE(manager->GetForcedSoftware());
    EXPECT_EQ(platform::RecordedMessageBoxes().size(), 1u);
}

TEST_F(AdapterChoiceTest, TexturesUnder1024ForceSoftware) {
    Make();
    FakeAdapter small;
    small.maxTexture = 256;
    // The adapter offers both a HAL and a software device with the same limit of 256, and neither
    // gets created.
    small.software = true;
    host->adapters = {small};
    EXPECT_FALSE(manager->Init(0, false));
    EXPECT_TRUE(manager->GetForcedSoftware());
    EXPECT_TRUE(host->created.empty());
}

TEST_F(AdapterChoiceTest, SecondPassTakesASoftwareDeviceOnAnyMonitor) {
    Make();
    FakeAdapter elsewhere;
    elsewhere.monitor = 2;
    elsewhere.hal = false;
    elsewhere.software = true;
    host->adapters = {elsewhere};
    // The adapter has no HAL device and is on monitor 2, so a search for HAL on the window's
    // monitor finds nothing. The switch set here is off again once Init has succeeded with the
    // software device.
    manager->SetSoftwareMode(true);
    ASSERT_TRUE(manager->Init(0, false));
    EXPECT_EQ(manager->GetCaps().deviceType, platform::DeviceType::Software);
    EXPECT_FALSE(manager->GetSoftwareMode());
    // The provider is asked for a fresh factory for the second pass, so a host must be able to
    // serve more than one.
    EXPECT_EQ(host->factoriesMade, 2);
}

// The skip list in "engine.xml" through the document cache.
class SkipListTest : public RenderFixture {
protected:
    // Has to run before Init, which is when the list is read. The cache is not handed to the
    // manager; it is enough that it exists by then.
    void SetUpCache(const std::string& xml) {
        // The text is captured by value because the loader lives on in the cache after the
        // parameter is gone. Names other than engine.xml are reported as not found.
        cache = std::make_unique<XmlDocumentCache>([xml](const WString& name, std::vector<uint8_t>& content) {
            if (name != u"engine.xml") return false;
            content.assign(xml.begin(), xml.end());
            return true;
        });
    }
    // The base class destroys the manager first, so the cache outlives it.
    void TearDown() override {
        RenderFixture::TearDown();
        cache.reset();
    }
    std::unique_ptr<XmlDocumentCache> cache;
};

TEST_F(SkipListTest, VendorWithDeviceZeroSkipsEveryDeviceOfIt) {
    SetUpCache("<Engine><SoftwareDeviceAutoDetectList>"
               "<Device vendorid=\"0x10DE\" deviceid=\"0\"/>"
               "<Device vendorid=\"4098\" deviceid=\"0x7\"/>"
               "</SoftwareDeviceAutoDetectList></Engine>");
    Make();
    FakeAdapter a{0x10DE, 5, 1};
    a.devCaps = platform::kDevCapsHwTransformAndLight;
    FakeAdapter b{0x1002, 7, 2};
    b.devCaps = platform::kDevCapsHwTransformAndLight;
    FakeAdapter c{0x1002, 8, 3};
    // Ids may be written in hex or decimal. 0x10DE with device 0 covers a, whose device is 5. 4098
    // is 0x1002, so the second entry covers b with device 7 but not c with device 8. Index 2 is
    // left, although a and b have hardware transform and would otherwise be preferred.
    host->adapters = {a, b, c};
    manager->SetAutoDetectSoftware(true);
    ASSERT_TRUE(manager->Init(0, false));
    EXPECT_EQ(host->created, (std::vector<uint32_t>{2}));
    // Read once: the first device clears the switch.
    EXPECT_FALSE(manager->GetAutoDetectSoftware());
}

TEST_F(SkipListTest, ListIgnoredWithoutAutoDetect) {
    // 0x1000 is the vendor of the default fake adapter, so the entry names the one adapter there
    // is. With auto-detection left off it is chosen all the same.
    SetUpCache("<Engine><SoftwareDeviceAutoDetectList><Device vendorid=\"0x1000\"/>"
               "</SoftwareDeviceAutoDetectList></Engine>");
    Make();
    ASSERT_TRUE(manager->Init(0, false));
    EXPECT_EQ(host->created, (std::vector<uint32_t>{0}));
}

// --- the frame, loss and recovery ---

class Subscriber final : public RenderEventSubscriber {
public:
    // No test registers the subscriber by hand: constructing one is enough to receive the events.
    // It keeps a reference, so the log has to outlive it.
    explicit Subscriber(std::vector<std::string>& log) : m_log(log) {}
    void OnDeviceLost() override { m_log.push_back("lost"); }
    void OnDeviceRestore() override { m_log.push_back("restore"); }

private:
    std::vector<std::string>& m_log;
};

using RenderFrameTest = RenderFixture;

TEST_F(RenderFrameTest, FrameClearsToTheBackgroundAndCountsPresents) {
    RenderManager& m = Make();
    m.SetBackgroundColor(0xFF123456);
    ASSERT_TRUE(m.Init(0, false));
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateReady);
    int scenes = 0, afterPresent = 0;
    m.Hooks().renderScene = [&](RenderManager& r) {
        ++scenes;
        // The hook runs between the start and end of the scene; after RenderFrame the flag is off
        // again, as checked at the end.
        EXPECT_TRUE(r.IsInScene());
    };
    m.Hooks().afterPresent = [&] { ++afterPresent; };
    m.RenderFrame();
    m.RenderFrame();
    EXPECT_EQ(scenes, 2);
    EXPECT_EQ(afterPresent, 2);
    EXPECT_EQ(m.GetFrameCounter(), 2u);
    EXPECT_EQ(m.GetRenderedFrameCount(), 2u);
    // The resource manager's frame number moves along with the two counters of the render manager,
    // one step per frame.
    EXPECT_EQ(resources->GetCurrentFrame(), 2u);
    // Pixel drops the alpha byte, so 0xFF123456 is compared as 0x123456.
    EXPECT_EQ(Pixel(10, 10), 0x123456u);
    EXPECT_FALSE(m.IsInScene());
}

TEST_F(RenderFrameTest, ARequestedRedrawMakesTheNextRepaintDrawAFreshFrame) {
    RenderManager& m = MakeReady();
    int scenes = 0;
    m.Hooks().renderScene = [&](RenderManager&) { ++scenes; };
    m.RenderFrame();
    m.Present();
    EXPECT_EQ(scenes, 1) << "a repaint shows the last frame again";
    // Changes of appearance and console lines ask for the redraw.
    const std::function<void()> changes[] = {
        [] { Instance_Base().SetOpacity(0.5f); },
        [] { Instance_Base().SetVisible(false); },
        [] { Console(nullptr).Execute(u"echo hi"); },
    };
    for (const auto& change : changes) {
        // Taken before the change, so the count also shows that the change itself draws nothing;
        // the drawing happens in the Present that follows.
        const int before = scenes;
        change();
        EXPECT_TRUE(m.IsRedrawRequested());
        m.Present();
        EXPECT_EQ(scenes, before + 1);
        // The first Present uses up the request. The second one shows the same picture again
        // without running the scene hook.
        EXPECT_FALSE(m.IsRedrawRequested());
        m.Present();
        EXPECT_EQ(scenes, before + 1);
    }
    // The hook refers to the local counter, which is gone when this body returns, while the
    // manager lives on until TearDown.
    m.Hooks().renderScene = nullptr;
}

TEST_F(RenderFrameTest, ClearFlagOffKeepsTheLastPicture) {
    RenderManager& m = MakeReady();
    m.SetBackgroundColor(0xFF00FF00);
    m.RenderFrame();
    m.SetBackgroundColor(0xFFFF0000);
    m.SetClearFlag(false);
    // With clearing off and no scene hook, nothing touches the back buffer, so the green of the
    // first frame stays and the new red is not seen.
    m.RenderFrame();
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
}

TEST_F(RenderFrameTest, LostDeviceIsTestedResetAndRestoredWithTheSubscribers) {
    RenderManager& m = MakeReady();
    std::vector<std::string> log;
    Subscriber subscriber(log);
    auto buffer = m.CreateVertexBuffer(16, 28, kQuadVertexFvf);
    ASSERT_NE(buffer->GetDeviceBuffer(), nullptr);

    host->software.Faults().losePresent = true;
    // One test of the device still reports it lost, the next one that it can be reset. The four
    // frames then go: loss at present, still lost, recovery, drawing.
    host->software.Faults().lostTests = 1;
    m.RenderFrame();
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateLost);
    // A frame whose present fails is not counted.
    EXPECT_EQ(m.GetFrameCounter(), 0u);

    // Still lost: sleeps and draws nothing.
    const uint32_t sleeps = clock.SleepCalls();
    m.RenderFrame();
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateLost);
    EXPECT_EQ(clock.SleepCalls(), sleeps + 1);
    EXPECT_TRUE(log.empty());

    // Not reset: release, reset, restore; the frame waits for the next update.
    int scenes = 0;
    m.Hooks().renderScene = [&](RenderManager&) { ++scenes; };
    m.RenderFrame();
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateReady);
    EXPECT_EQ(log, (std::vector<std::string>{"lost", "restore"}));
    EXPECT_EQ(scenes, 0);
    EXPECT_NE(buffer->GetDeviceBuffer(), nullptr);
    // The device buffer is back but its contents are not: the count is 0 and the owner has to fill
    // it again.
    EXPECT_EQ(buffer->GetCount(), 0u);
    m.RenderFrame();
    EXPECT_EQ(scenes, 1);
    EXPECT_EQ(m.GetFrameCounter(), 1u);
}

struct ResetFailure {
    platform::DeviceResult error;
    uint32_t state;
};

class ResetFailureTest : public RenderFixture, public ::testing::WithParamInterface<ResetFailure> {};

TEST_P(ResetFailureTest, StateByTheError) {
    RenderManager& m = MakeReady();
    // Nothing is released before the reset, which by itself would end in the reset-failed state.
    // The injected error has to win over that for the other states to appear.
    host->software.Faults().resetResult = GetParam().error;
    EXPECT_FALSE(m.ResetDevice());
    EXPECT_EQ(m.GetDeviceState(), GetParam().state);
}

// A lost and an unavailable device both end as lost, so later frames go on testing it. An invalid
// call ends as reset failed, a state the next frame answers with a new device.
INSTANTIATE_TEST_SUITE_P(Errors, ResetFailureTest,
                         ::testing::Values(ResetFailure{platform::kErrOutOfVideoMemory, kDeviceStateOutOfVideoMemory},
                                           ResetFailure{platform::kErrDriverInternalError, kDeviceStateDriverError},
                                           ResetFailure{platform::kErrDeviceLost, kDeviceStateLost},
                                           ResetFailure{platform::kErrNotAvailable, kDeviceStateLost},
                                           ResetFailure{platform::kErrInvalidCall, kDeviceStateResetFailed}));

TEST_F(RenderFrameTest, RecreateStatesMakeANewDeviceAndDrawAtOnce) {
    RenderManager& m = MakeReady();
    std::vector<std::string> log;
    Subscriber subscriber(log);
    auto buffer = m.CreateVertexBuffer(8, 28, kQuadVertexFvf);
    platform::Device* first = m.GetDevice();
    int scenes = 0;
    m.Hooks().renderScene = [&](RenderManager&) { ++scenes; };
    // Unlike recovery by reset, where the frame waits for the next update, this path makes a
    // second device and draws within the same RenderFrame. Existing buffers are carried over to
    // the new device, and subscribers get the same pair of events.
    m.SetDeviceState(kDeviceStateRecreate);
    m.RenderFrame();
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateReady);
    EXPECT_EQ(host->created.size(), 2u);
    EXPECT_EQ(scenes, 1);
    EXPECT_NE(m.GetBatcher(), nullptr);
    EXPECT_NE(buffer->GetDeviceBuffer(), nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"lost", "restore"}));
    (void)first;
}

TEST_F(RenderFrameTest, FailedRecreationSleepsASecond) {
    RenderManager& m = MakeReady();
    // The first device was made on this adapter; from here on it refuses, and there is no second
    // one to fall back on.
    host->adapters[0].failCreate = true;
    m.SetDeviceState(kDeviceStateDriverError);
    platform::ClearRecordedMessageBoxes();
    m.RenderFrame();
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateDriverError);
    // The old device has been given up before the new one is tried, so after the failure there is
    // none, and the state stays at driver error.
    EXPECT_EQ(m.GetDevice(), nullptr);
    EXPECT_EQ(platform::RecordedMessageBoxes().size(), 1u);
    EXPECT_GE(clock.SleepCalls(), 1u);
}

TEST_F(RenderFrameTest, NoFrameWithoutDeviceAndOutOfVideoMemoryRecoversLikeALostDevice) {
    RenderManager& m = Make();
    int scenes = 0;
    // Hooks can be set before Init and stay in place when the device is made.
    m.Hooks().renderScene = [&](RenderManager&) { ++scenes; };
    m.RenderFrame(); // state 0
    ASSERT_TRUE(m.Init(0, false));
    m.SetDeviceState(kDeviceStateOutOfVideoMemory);
    // Running out of video memory is reported on stderr; the text is caught and dropped here, as
    // the next test checks it.
    testing::internal::CaptureStderr();
    m.RenderFrame();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(scenes, 0); // the frame waits for the next update
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateReady);
    m.RenderFrame();
    EXPECT_EQ(scenes, 1);
}

TEST_F(RenderFrameTest, OutOfVideoMemoryThatKeepsComingBackEndsTheRunWithMessage904) {
    RenderManager& m = MakeReady();
    platform::ClearRecordedMessageBoxes();
    testing::internal::CaptureStderr();
    // Every recovery is followed by the next failure before a frame is shown.
    int tries = 0;
    // The box is looked for before a pass starts, and the pass that raises it is counted too. So
    // 11 means ten recoveries went through in silence and the eleventh attempt gave up.
    for (; tries < 100 && platform::RecordedMessageBoxes().empty(); ++tries) {
        m.SetDeviceState(kDeviceStateOutOfVideoMemory);
        m.RenderFrame();
    }
    // More frames after giving up must not add a second box.
    for (int i = 0; i < 3; ++i) m.RenderFrame(); // once only
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(tries, 11);
    const auto boxes = platform::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf8ToWide(boxes[0].text), LoadResourceString(IDS_NO_VIDEO_MEMORY));
    EXPECT_EQ(Utf8ToWide(boxes[0].caption), LoadResourceString(IDS_CAPTION_CRITICAL));
    EXPECT_NE(err.find("out of video memory"), std::string::npos);
    platform::Message msg;
    // Peeking with false leaves the message in the queue, so GetMessage below still finds it.
    // GetMessage returns false for WM_QUIT and takes it out, which keeps it from the tests that
    // follow.
    ASSERT_TRUE(platform::PeekMessage(msg, false));
    EXPECT_EQ(msg.message, platform::WM_QUIT);
    EXPECT_FALSE(platform::GetMessage(msg));
    EXPECT_EQ(platform::QuitExitCode(), 0);
    platform::ClearRecordedMessageBoxes();
}

TEST_F(RenderFrameTest, ResetInsideTheFrameAbortsItsDrawing) {
    RenderManager& m = MakeReady();
    m.Hooks().renderScene = [&](RenderManager& r) {
        // The full release, reset and restore runs while the frame is open. The manager marks the
        // frame as aborted but keeps the scene flag set until the hook returns, and the frame
        // still counts as one.
        r.ReleaseResources();
        EXPECT_TRUE(r.ResetDevice());
        EXPECT_TRUE(r.RestoreResources());
        EXPECT_TRUE(r.IsFrameAborted());
        EXPECT_TRUE(r.IsInScene());
    };
    m.RenderFrame();
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateReady);
    EXPECT_EQ(m.GetFrameCounter(), 1u);
}

TEST_F(RenderFrameTest, PresentLostMarksTheDeviceLost) {
    RenderManager& m = MakeReady();
    m.RenderFrame();
    host->software.Faults().losePresent = true;
    m.Present();
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateLost);
    // A total since the start of the test, the earlier frame included. The next Present finds the
    // device not ready and adds no sleep.
    EXPECT_EQ(clock.SleepCalls(), 2u);
    m.Present(); // not ready: nothing
    EXPECT_EQ(clock.SleepCalls(), 2u);
}

TEST_F(RenderFrameTest, PresentWhileLockedSleepsOnce) {
    RenderManager& m = MakeReady();
    m.Hooks().workstationLocked = [] { return true; };
    // The loss is armed as well, yet with the workstation reported as locked the total is a single
    // sleep.
    host->software.Faults().losePresent = true;
    m.Present();
    EXPECT_EQ(clock.SleepCalls(), 1u);
}

// --- full screen ---

using FullscreenTest = RenderFixture;

TEST_F(FullscreenTest, WindowedRequestWhileWindowedDoesNothing) {
    RenderManager& m = MakeReady(false);
    // Without this the set-up calls would be in the log; after it, a Reset found there can come
    // just from SetFullscreen.
    host->device->ClearCalls();
    m.SetFullscreen(false);
    EXPECT_EQ(CountCalls(Calls(), "Reset"), 0u);
}

TEST_F(FullscreenTest, FullscreenRequestWhileFullscreenResets) {
    RenderManager& m = MakeReady(true);
    host->device->ClearCalls();
    // Asking for full screen again is not skipped, in contrast to a windowed request while
    // windowed: the device is reset once more.
    m.SetFullscreen(true);
    EXPECT_EQ(CountCalls(Calls(), "Reset"), 1u);
    EXPECT_FALSE(m.IsSwitching());
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateReady);
}

TEST_F(FullscreenTest, SwitchToWindowAndFailedSwitch) {
    RenderManager& m = MakeReady(true);
    m.SetFullscreen(false);
    EXPECT_TRUE(m.IsWindowed());
    host->software.Faults().resetResult = platform::kErrDriverInternalError;
    m.SetFullscreen(true);
    // The same driver error that gives the driver-error state after a direct ResetDevice ends here
    // as lost. The switching flag must be cleared on this path too.
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateLost);
    EXPECT_FALSE(m.IsSwitching());
}

// --- state and buffers ---

TEST_F(RenderFrameTest, DefaultStatesReachTheDeviceAfterAReset) {
    RenderManager& m = MakeReady();
    // From here the log holds what the release and the reset send. RestoreResources is not called,
    // so the states must come from ResetDevice itself.
    host->device->ClearCalls();
    m.ReleaseResources();
    ASSERT_TRUE(m.ResetDevice());
    const auto& calls = Calls();
    // CULLMODE NONE, LIGHTING 0, ZENABLE 0, ALPHATESTENABLE 1, ALPHAREF 1, ALPHAFUNC GREATEREQUAL, ZFUNC GREATER
    for (const char* line : {"SetRenderState(22, 1)", "SetRenderState(137, 0)", "SetRenderState(7, 0)",
                             "SetRenderState(15, 1)", "SetRenderState(24, 1)", "SetRenderState(25, 7)",
                             "SetRenderState(23, 5)"}) {
        // Compares whole log lines, unlike CountCalls, which matches beginnings.
        EXPECT_NE(std::find(calls.begin(), calls.end(), line), calls.end()) << line;
    }
}

TEST_F(RenderFrameTest, SubscriberLeavesTheListWhenDeleted) {
    RenderManager& m = MakeReady();
    std::vector<std::string> log;
    {
        // Destroyed at the closing brace, before the release and restore that would have written
        // to the log. Restoring also succeeds without a reset in between.
        Subscriber gone(log);
    }
    m.ReleaseResources();
    EXPECT_TRUE(m.RestoreResources());
    EXPECT_TRUE(log.empty());
}

TEST_F(RenderFrameTest, ResetWithBuffersStillHeldFailsAndTheDeviceIsRecreated) {
    RenderManager& m = MakeReady();
    // ReleaseResources was left out on purpose: the manager's own buffers are enough to make the
    // reset fail. The next frame makes a new device and is drawn and counted at once.
    EXPECT_FALSE(m.ResetDevice());
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateResetFailed);
    m.RenderFrame();
    EXPECT_EQ(m.GetDeviceState(), kDeviceStateReady);
    EXPECT_EQ(m.GetFrameCounter(), 1u);
}

TEST_F(RenderFrameTest, NoCursorWithoutEntries) {
    RenderManager& m = MakeReady();
    // 0 stands for no cursor, and applying one then reports false.
    EXPECT_EQ(m.GetCurrentCursor(), 0u);
    EXPECT_FALSE(m.ApplyHardwareCursor());
}

} // namespace
} // namespace rendertest
