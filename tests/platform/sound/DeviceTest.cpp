// The SDL audio device path, on SDL's dummy driver, and the fallback when no
// device opens.
#include "tests/platform/sound/SoundTestSupport.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// SDL's audio start connects to D-Bus, whose library keeps its allocations
// to the end of the process; that is not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

using platform::SoundResult;

// Makes the run look like one with a display, with the chosen audio driver.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Save("TOLV_HEADLESS");
        Save("DISPLAY");
        Save("SDL_AUDIODRIVER");
        setenv("TOLV_HEADLESS", "0", 1);
        setenv("DISPLAY", ":tolv-test", 1);
    }
    void TearDown() override {
        for (const auto& [name, value, had] : m_saved) {
            if (had) setenv(name.c_str(), value.c_str(), 1);
            else unsetenv(name.c_str());
        }
    }

private:
    struct Saved {
        std::string name;
        std::string value;
        bool had;
    };
    void Save(const char* name) {
        const char* v = std::getenv(name);
        m_saved.push_back({name, v ? v : "", v != nullptr});
    }
    std::vector<Saved> m_saved;
};

TEST_F(DeviceTest, DeviceMixesInItsOwnThread) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SoundSystem system;
    ASSERT_EQ(system.Init(8), SoundResult::Ok);
    EXPECT_FALSE(system.IsNullOutput());
    EXPECT_GT(system.OutputRate(), 0);
    const auto wav = soundtest::SineWav(0.5);
    platform::Sound* sound = nullptr;
    ASSERT_EQ(system.CreateSound(wav.data(), wav.size(), platform::kSoundLoop, sound), SoundResult::Ok);
    platform::SoundChannel channel;
    ASSERT_EQ(system.PlaySound(*sound, false, channel), SoundResult::Ok);
    // Calls race the device thread; the lock keeps them safe (ASan watches).
    for (int i = 0; i < 200; ++i) {
        channel.SetVolume(float(i % 10) / 10.0f);
        channel.SetPosition(uint32_t(i % 400));
        EXPECT_EQ(system.Update(), SoundResult::Ok);
    }
    // Update leaves the mixing to the device: a short sound played once
    // ends only because the device's thread mixed it to its end.
    const auto blip = soundtest::SineWav(0.05);
    platform::Sound* once = nullptr;
    ASSERT_EQ(system.CreateSound(blip.data(), blip.size(), platform::kSoundDefault, once), SoundResult::Ok);
    platform::SoundChannel shortChannel;
    ASSERT_EQ(system.PlaySound(*once, false, shortChannel), SoundResult::Ok);
    bool playing = true;
    // A bound against a device that never mixes, not a measured time.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (playing && std::chrono::steady_clock::now() < giveUp) {
        EXPECT_EQ(system.Update(), SoundResult::Ok);
        if (shortChannel.IsPlaying(playing) != SoundResult::Ok) playing = false; // ended and reused
        std::this_thread::yield();
    }
    EXPECT_FALSE(playing) << "the device thread never reached the end of the sound";
    once->Release();
    sound->Release();
    system.Close();
    // Init again after Close.
    ASSERT_EQ(system.Init(8), SoundResult::Ok);
}

TEST_F(DeviceTest, NoDeviceFailsAndTheNoSoundOutputStillInitialises) {
    setenv("SDL_AUDIODRIVER", "tolv-no-such-driver", 1);
    platform::SoundSystem system;
    EXPECT_EQ(system.Init(8), SoundResult::OutputFailed);
    EXPECT_FALSE(system.IsInitialised());
    ASSERT_EQ(system.SetOutput(platform::SoundOutput::NoSound), SoundResult::Ok);
    ASSERT_EQ(system.Init(8), SoundResult::Ok);
    EXPECT_TRUE(system.IsNullOutput());
}

} // namespace
