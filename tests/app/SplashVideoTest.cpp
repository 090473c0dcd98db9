// A video splash screen in the engine itself: the picture is an image
// instance whose video plays from the sample intro until it ends.
#include "engine/core/CommandLine.h"
#include "engine/core/EngineManager.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "tests/support/NullGame.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace TolvEngine;

namespace {

class FramesAtStart : public tolvtest::NullGame {
public:
    bool StartGame() override {
        frames = platform::FramesPresented();
        return true;
    }
    unsigned frames = 0;
};

class SplashVideo : public ::testing::Test {
protected:
    void SetUp() override {
        previousFolder = platform::GetWorkingDirectory();
        platform::SetClock(&clock);
        platform::ResetMessages();
        setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_DATA_HOME");
        platform::SetClock(nullptr);
        platform::ResetMessages();
        platform::SetWorkingDirectory(previousFolder);
        // Start-up read the (empty) command line: later tests set their own.
        ResetCommandLineArgs();
    }
    std::string previousFolder;
    tolvtest::TempDir folder, dataHome;
    platform::ManualClock clock{1'000'000};
};

TEST_F(SplashVideo, TheScreenLastsAsLongAsTheVideoPlays) {
    namespace fs = std::filesystem;
    const fs::path sample = tolvtest::RunTreeDir() / "game";
    fs::create_directories(folder.Path() / "input");
    fs::copy(sample / "input/StringTable.xml", folder.Path() / "input/StringTable.xml");
    for (const char* file : {"for_video.png", "for_fading.png", "intro.ogv"}) fs::copy(sample / file, folder.Path() / file);
    tolvtest::WriteFileBytes(folder.Path() / "SplashScreens.xml",
                             R"(<SplashScreens><Splash src="..\intro.ogv" isVideo="true" fadetime="0"/></SplashScreens>)");

    StartupConfig config;
    config.applicationName = u"Vowmere - Orvenna";
    // A small screen keeps the software frames quick.
    config.clientWidth = 128;
    config.clientHeight = 88;
    config.fullScreenAllowed = false;
    config.workingFolder = Utf8ToWide(folder.Path().string());
    FramesAtStart game;
    {
        EngineManager engine;
        ASSERT_TRUE(engine.Init(config, &game));
        engine.SaveAndShutdown();
    }
    // 50 pictures at 25 a second: two seconds of 60 updates each; a video
    // that never played would end the screen within a few frames.
    EXPECT_GE(game.frames, 110u);
    EXPECT_LE(game.frames, 140u);
}

} // namespace
