/*
 * Starts the engine with a splash list and checks what was shown, how it was scaled and what is
 * left once the game starts. SetUp writes the input files and installs two image hooks that hand
 * out a test video and note the screen's state while it is on show. The game's start callback
 * samples the frame count and the leftovers at that moment. Tests write the list first, call Start
 * and then read the noted fields.
 */
#include "engine/core/packages/UserInterfaceLink.h"
#include "engine/core/splash/ImageVideoHooks.h"
#include "engine/core/splash/SplashHandler.h"
#include "engine/render/video/IImageSource.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "platform/Messages.h"
#include "tests/engine/core/packages/EngineRun.h"

using namespace TolvEngine;

namespace {

class ShortVideo : public IImageSource {
public:
    bool Open(bool loop) override {
        opened = true;
        looping = loop;
        return true;
    }
    void Close() override {}
    // Answers true three times and false from the fourth call on, so the video ends by itself. The
    // counter is mutable because the method is const.
    bool IsOpen() const override { return ++asked < 4; }
    bool Update() override { return false; }
    uint32_t GetWidth() const override { return 640; }
    uint32_t GetHeight() const override { return 488; }
    // The field looping starts as true, so finding it false proves that Open was called with
    // false.
    bool opened = false, looping = true;
    mutable int asked = 0;
};

class RunSplashScreensTest : public enginerun::EngineRun {
protected:
    void SetUp() override {
        EngineRun::SetUp();
        Write("input/clip.ogv", "not really a video");
        Write("input/logo.png", "not really a picture");
        ImageVideoHooks::replaceMovieVideo = [this](Instance_Base& image, const WString& alpha,
                                                     const WString& colour) -> IImageSource* {
            videoFiles = alpha + u"|" + colour;
            // Remembers the image so that the other hook can tell the splash screen from other
            // images.
            screen = &image;
            return &video;
        };
        ImageVideoHooks::getVideoSource = [this](Instance_Base& image) -> IImageSource* {
            if (&image == screen) {
                scaleX = image.ScaleX();
                scaleY = image.ScaleY();
                // The overlay is looked up as a sibling of the screen. It has to be measured here,
                // because it is removed before the game starts.
                Instance_Movie* parent = image.GetParent();
                auto* overlay = parent ? parent->GetChildByName(SplashHandler::kOverlay).GetMovie<Instance_Base>()
                                       : nullptr;
                if (overlay) overlayX = overlay->GetLocalX();
            }
            return &video;
        };
        game.onStart = [this] {
            framesBeforeStart = platform::FramesPresented();
            IUserInterfaceLink* ui = engine->GetUserInterfaceLink();
            containerLeft = ui->GetRootMovie()->HasChild(SplashHandler::kContainer);
            definitionsLeft = ui->GetDefinitionLibrary()->GetDefinitionCount(SplashHandler::kScreen) +
                              ui->GetDefinitionLibrary()->GetDefinitionCount(SplashHandler::kOverlay);
            listenersLeft = InstanceRegistry::GetInstance()->GetEventListeners().size();
        };
    }
    // The hooks are static and capture this fixture, so they must be cleared before it is
    // destroyed. The engine is taken down first, while they are still valid.
    void TearDown() override {
        EngineRun::TearDown();
        ImageVideoHooks::replaceMovieVideo = nullptr;
        ImageVideoHooks::getVideoSource = nullptr;
    }

    ShortVideo video;
    Instance_Base* screen = nullptr;
    WString videoFiles;
    float scaleX = 0, scaleY = 0, overlayX = 0;
    unsigned framesBeforeStart = 0;
    // These start with values that the tests do not expect, so a start callback that never runs
    // cannot pass as a proper cleanup.
    bool containerLeft = true;
    size_t definitionsLeft = 99, listenersLeft = 99;
};

TEST_F(RunSplashScreensTest, ShowsTheFoundEntriesInOrderAndCleansUpAfterEach) {
    // Only two entries can show: the first has no src, the second names a file that does not exist
    // and the last has another tag. The empty fadetime falls back to 0.5 s, and the upper-case
    // TRUE leaves logo.png a timed picture.
    Write("SplashScreens.xml", R"(<SplashScreens>
        <Splash fadetime="0" waittime="0.1"/>
        <Splash src="missing.png"/>
        <Splash src="logo.png" fadetime="" waittime="0.1" color="0x00ff00" isVideo="TRUE" isSkipable="FALSE"
                sound="no_such_sound.ogg"/>
        <Splash src="clip.ogv" fadetime="0" isVideo="true"/>
        <NotASplash src="logo.png"/>
    </SplashScreens>)");
    ASSERT_TRUE(Start(100000));
    EXPECT_EQ(game.starts, 1);
    // The picture entry: 0.5 s in, 0.1 s shown, 0.5 s out; the video: its four answers.
    EXPECT_GT(framesBeforeStart, 60u);
    EXPECT_LT(framesBeforeStart, 90u);
    // The part before the bar is empty, because the clip comes without an alpha file.
    EXPECT_EQ(videoFiles, u"|clip.ogv");
    EXPECT_TRUE(video.opened);
    EXPECT_FALSE(video.looping);
    // 640 by 488: (1024 / 640, 768 / (488 - 8)).
    EXPECT_FLOAT_EQ(scaleX, 1.6f);
    EXPECT_FLOAT_EQ(scaleY, 1.6f);
    // The overlay is centred: (1024 - 99) / 2 = 462.5.
    EXPECT_FLOAT_EQ(overlayX, (1024.0f - 99.0f) * 0.5f);
    EXPECT_FALSE(containerLeft);
    EXPECT_EQ(definitionsLeft, 0u);
    EXPECT_EQ(listenersLeft, 0u);
}

TEST_F(RunSplashScreensTest, AWindowClosedDuringASplashEndsTheStart) {
    // The wait of 100 s keeps the splash on show until Start(10) cuts the run short, so the game
    // must never start.
    Write("SplashScreens.xml", R"(<SplashScreens><Splash src="logo.png" waittime="100"/></SplashScreens>)");
    EXPECT_FALSE(Start(10));
    EXPECT_EQ(game.starts, 0);
}

TEST_F(RunSplashScreensTest, NoListShowsNothing) {
    ASSERT_TRUE(Start(100000));
    EXPECT_EQ(game.starts, 1);
    // Without a list, not even one empty frame is presented before the game starts.
    EXPECT_EQ(framesBeforeStart, 0u);
}

} // namespace
