// The engine starts the sound service, updates it once per update, keeps its
// enabled flag in the settings and releases it at shutdown.
#include "engine/core/EngineManager.h"
#include "engine/core/ITolvGame.h"
#include "engine/core/files/FileManager.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "tests/engine/render/audio/AudioTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using namespace TolvEngine;

// Runs the engine twice over one temporary data folder. The first run plays a short sound through
// ten updates, switches audio off and saves; the second start has to read that flag back. The
// game's callbacks do nothing, so what the test sees comes from the engine alone. The clock, the
// messages, the environment variables and the working directory belong to the whole process, so
// the fixture sets them up before each test and puts them back afterwards.
class QuietGame final : public ITolvGame {
public:
    bool StartGame() override { return true; }
    bool QuitGame() override { return true; }
    void Resume() override {}
    void Pause() override {}
    void OnEvent(const std::vector<WString>&, const std::vector<WString>&) override {}
    void Shutdown() override {}
    void Update() override {}
};

class EngineAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        workingDir = platform::GetWorkingDirectory();
        platform::SetClock(&clock);
        platform::ResetMessages();
        config.applicationName = u"Vowmere - Audio";
        config.workingFolder = Utf8ToWide(workingDir);
        // By the XDG convention user data lives under this folder. It has to be set before Init
        // and stay the same for both engines.
        setenv("XDG_DATA_HOME", dataHome.Path().c_str(), 1);
        files[u"short.wav"] = audiotest::SineWav(0.1);
    }
    void TearDown() override {
        // The platform was given the address of a fixture member, so it must let go before the
        // fixture is destroyed.
        platform::SetClock(nullptr);
        platform::ResetMessages();
        unsetenv("TOLV_FRAME_LIMIT");
        unsetenv("XDG_DATA_HOME");
        platform::SetWorkingDirectory(workingDir);
    }

    std::string workingDir;
    tolvtest::TempDir dataHome;
    platform::ManualClock clock{1'000'000};
    StartupConfig config;
    QuietGame game;
    std::map<WString, std::vector<uint8_t>> files;
    audiotest::RecordingHandler handler;
};

TEST_F(EngineAudioTest, StartedUpdatedSavedAndReleased) {
    {
        // Run returns after ten updates because of this limit; nothing in the game asks to quit.
        setenv("TOLV_FRAME_LIMIT", "10", 1);
        EngineManager engine;
        ASSERT_TRUE(engine.Init(config, &game));
        Audio* audio = engine.GetAudio();
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(Audio::GetInstance(), audio);
        EXPECT_TRUE(audio->IsEnabled());
        EXPECT_EQ(audio->GetChannelCount(), 16);
        // The source gets the map's address, and the map is a fixture member, so it outlives the
        // engine.
        FileManager::GetInstance()->AddSource(std::make_unique<audiotest::MemorySource>(&files));
        audio->SetCallbackHandler(&handler);
        const SoundHandle h = audio->PlaySoundFile(u"short.wav");
        ASSERT_TRUE(h.IsValid());
        engine.Run(); // ten updates, each updating the sound service
        EXPECT_TRUE(handler.Heard(h));
        // Changed before SaveAndShutdown, so that the saved settings carry false.
        audio->SetEnabled(false);
        engine.SaveAndShutdown();
        EXPECT_EQ(engine.GetAudio(), nullptr);
        EXPECT_EQ(Audio::GetInstance(), nullptr);
    }
    // The next start takes the flag from the saved settings.
    EngineManager engine;
    ASSERT_TRUE(engine.Init(config, &game));
    EXPECT_FALSE(engine.GetSetting(EngineManager::kAudioEnabled));
    ASSERT_NE(engine.GetAudio(), nullptr);
    EXPECT_FALSE(engine.GetAudio()->IsEnabled());
    EXPECT_NE(engine.GetAudio()->GetSystem(), nullptr); // silent, but running
    engine.Shutdown();
}

} // namespace
