/*
 * Drives a SplashHandler by hand, one Step at a time, from fading in through showing to fading
 * out, until it raises the done flag it was given. The fixture builds a registry, a scene root and
 * a container with the screen and overlay instances. Tests read the outcome from the handler's
 * state and timer and from the overlay's opacity. Fading in follows the step passed in, while
 * showing and fading out advance by a fixed step per update. A video reaches the handler through a
 * static hook.
 */
#include "engine/core/splash/SplashHandler.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/splash/ImageVideoHooks.h"
#include "engine/render/video/IImageSource.h"
#include "engine/scene/InstanceEvents.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TolvEngine;

namespace {

// A video that stays open for a given number of questions.
class CountdownVideo : public IImageSource {
public:
    bool Open(bool) override { return true; }
    void Close() override { openFor = 0; }
    // Each call uses up one open answer: with openFor at 5, five calls say true and the sixth says
    // false. The count is mutable because the interface makes this question const.
    bool IsOpen() const override { return openFor-- > 0; }
    bool Update() override { return false; }
    uint32_t GetWidth() const override { return 640; }
    uint32_t GetHeight() const override { return 488; }
    mutable int openFor = 0;
};

// The screen's objects as the routine makes them, with empty movies standing
// in for the two images.
class SplashHandlerTest : public ::testing::Test {
protected:
    SplashHandlerTest() {
        registry.SetDefaultInstanceClass(RInstanceClass::Cast(Instance_Movie::GetStaticClass()));
        root.Init(u"scene");
        registry.RegisterInstance(&root);
        container = root.CreateEmptyInstance(SplashHandler::kContainer);
        auto* box = container.GetMovie();
        box->CreateEmptyInstance(SplashHandler::kScreen);
        overlay = box->CreateEmptyInstance(SplashHandler::kOverlay).GetMovie();
    }
    // The hook is static and one test stores a lambda that refers to its local video. Left in
    // place, it would reach into a destroyed object during a later test.
    ~SplashHandlerTest() override { ImageVideoHooks::getVideoSource = nullptr; }

    // The handler gets the address of the fixture's done flag, which is how a test learns that the
    // screen has ended.
    std::unique_ptr<SplashHandler> Make(float fade, float wait, bool video = false, bool skippable = true) {
        return std::make_unique<SplashHandler>(fade, wait, video, skippable, SoundHandle(), &done);
    }
    // Updates until the state changes; returns how many it took.
    int UpdatesInState(SplashHandler& h, float step) {
        const int32_t state = h.GetState();
        int n = 0;
        // The last fade ends by setting done, so that also stops the loop. The upper bound keeps a
        // handler that never moves on from hanging the test. The update that causes the change is
        // counted.
        while (h.GetState() == state && !done && n < 100000) {
            h.Step(container, step);
            ++n;
        }
        return n;
    }
    void Press(SplashHandler& h, int32_t type) {
        Event_Key key(type, 32);
        Event_Mouse mouse(type);
        if (type == kEventKeyDown || type == kEventKeyUp)
            h.OnEvent(key);
        else
            h.OnEvent(mouse);
    }

    InstanceRegistry registry;
    Instance_Movie root;
    InstanceHandle container;
    Instance_Movie* overlay = nullptr;
    bool done = false;
};

TEST_F(SplashHandlerTest, FadesInByRealTimeShowsByFixedStepsAndFadesOut) {
    auto h = Make(0.5f, 0.5f);
    h->Step(container, 0.1f);
    // 0.1 s of a 0.5 s fade is one fifth, so the overlay has gone from 1.0 to 0.8.
    EXPECT_FLOAT_EQ(overlay->GetOpacityValue(), 0.8f);
    // This makes 0.5 s in total, the whole fade, and the state changes within the same step.
    h->Step(container, 0.4f);
    EXPECT_EQ(h->GetState(), SplashHandler::kShowing);
    EXPECT_EQ(overlay->GetOpacityValue(), 0.0f);
    // Showing counts sixtieths whatever the real step.
    EXPECT_EQ(UpdatesInState(*h, 1.0f), 30);
    EXPECT_EQ(h->GetState(), SplashHandler::kFadingOut);
    // The fade-out timer starts at the full fade time and runs down to zero.
    EXPECT_FLOAT_EQ(h->GetTimer(), 0.5f);
    h->Step(container, 1.0f);
    // Opacity is one minus the remaining share of the fade. After one update that is about 1 -
    // 0.483 / 0.5 = 0.033, although the step passed in was a whole second.
    EXPECT_NEAR(overlay->GetOpacityValue(), 1.0f - (0.5f - SplashHandler::kFixedStep) / 0.5f, 1e-6);
    EXPECT_FALSE(done);
    while (!done) h->Step(container, 1.0f);
    // The final update may leave the overlay up to one step short of opaque, about 0.033 here,
    // hence the tolerance.
    EXPECT_NEAR(overlay->GetOpacityValue(), 1.0f, 0.04f);
}

TEST_F(SplashHandlerTest, TwoSecondsOfShowingAreAboutOneHundredAndTwentyUpdates) {
    auto h = Make(0.0f, 2.0f);
    h->Step(container, 0.0f);
    ASSERT_EQ(h->GetState(), SplashHandler::kShowing);
    // 120 float additions of the sixtieth stay just below 2.0: one more update.
    EXPECT_EQ(UpdatesInState(*h, 0.1f), 121);
}

TEST_F(SplashHandlerTest, AZeroFadeShowsAtOnceAndEndsRightAfterTheWait) {
    auto h = Make(0.0f, 0.5f);
    h->Step(container, 0.016f);
    EXPECT_EQ(h->GetState(), SplashHandler::kShowing);
    EXPECT_EQ(overlay->GetOpacityValue(), 0.0f);
    EXPECT_EQ(UpdatesInState(*h, 0.016f), 30);
    h->Step(container, 0.016f);
    EXPECT_TRUE(done);
    EXPECT_EQ(overlay->GetOpacityValue(), 0.0f) << "no division by the zero fade";
}

TEST_F(SplashHandlerTest, InputSkipsOnlyWhereItMay) {
    struct Case {
        const char* what;
        float fadedIn;   // seconds of fade-in before the input; negative: the screen is shown
        int32_t type;
        bool skippable;
        int32_t stateAfter;
    };
    // A key is ignored 0.05 s into the fade-in but accepted at 0.2 s. Once the screen is shown, a
    // key release skips it, while of the mouse events only the press does.
    const Case cases[] = {
        {"key 0.05 s into the fade-in", 0.05f, kEventKeyDown, true, SplashHandler::kFadingIn},
        {"key 0.2 s into the fade-in", 0.2f, kEventKeyDown, true, SplashHandler::kFadingOut},
        {"key up while shown", -1, kEventKeyUp, true, SplashHandler::kFadingOut},
        {"press while shown", -1, kEventMouseDown, true, SplashHandler::kFadingOut},
        {"release while shown", -1, kEventMouseUp, true, SplashHandler::kShowing},
        {"press on a screen that cannot be skipped", -1, kEventMouseDown, false, SplashHandler::kShowing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto h = Make(0.5f, 2.0f, false, c.skippable);
        // A step of 0.6 s is longer than the 0.5 s fade, so it lands in the showing state.
        h->Step(container, c.fadedIn < 0 ? 0.6f : c.fadedIn);
        // Read before the input, because a skip during the fade-in must carry this value over into
        // the fade-out.
        const float timer = h->GetTimer();
        Press(*h, c.type);
        EXPECT_EQ(h->GetState(), c.stateAfter);
        if (c.stateAfter == SplashHandler::kFadingOut) {
            EXPECT_FLOAT_EQ(h->GetTimer(), c.fadedIn < 0 ? 0.5f : timer) << "the fade turns back from where it is";
        }
    }
}

TEST_F(SplashHandlerTest, APressDuringTheFadeOutChangesNothing) {
    auto h = Make(0.5f, 0.1f);
    h->Step(container, 0.6f);
    UpdatesInState(*h, 0.1f);
    // One fade-out update moves the timer off its starting value, so a press that restarted the
    // fade would be noticed.
    h->Step(container, 0.1f);
    const float timer = h->GetTimer();
    Press(*h, kEventMouseDown);
    EXPECT_EQ(h->GetState(), SplashHandler::kFadingOut);
    EXPECT_EQ(h->GetTimer(), timer);
}

TEST_F(SplashHandlerTest, AVideoIsShownUntilItCloses) {
    CountdownVideo video;
    video.openFor = 5;
    ImageVideoHooks::getVideoSource = [&](Instance_Base&) -> IImageSource* { return &video; };
    // The wait of 100 s is far longer than the test runs, so only the closing video can end the
    // showing state.
    auto h = Make(0.0f, 100.0f, true);
    h->Step(container, 0.0f);
    // Five updates find the video open, and the sixth, which finds it closed, is counted too.
    EXPECT_EQ(UpdatesInState(*h, 0.1f), 6);
    EXPECT_EQ(h->GetState(), SplashHandler::kFadingOut);
}

TEST_F(SplashHandlerTest, AVideoWithoutPictureEndsAtOnce) {
    // No hook is set here, so there is no image source to ask, and the first update must leave the
    // showing state instead of waiting 100 s.
    auto h = Make(0.0f, 100.0f, true);
    h->Step(container, 0.0f);
    EXPECT_EQ(UpdatesInState(*h, 0.1f), 1);
}

} // namespace
