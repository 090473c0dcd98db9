/*
 * Gives the sound tests an open 16-channel system whose time moves only when a test moves it.
 * SetUp installs the manual clock before Init, and TearDown closes the system before the clock is
 * taken away. A test makes a sound from bytes, plays it, steps the clock and then checks handles
 * or captured output. The helpers report a failed call themselves.
 */
#pragma once
// A headless sound system on a manual clock that moves 1/60 s per Step.
#include "platform/Clock.h"
#include "platform/sound/SoundSystem.h"
#include "tools/soundgen/SoundGen.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace soundtest {

// 60 x 44100 ticks a second: one step is exactly 735 output frames.
constexpr int64_t kTicksPerSecond = 60 * 44100;
// 44100 / 60 = 735, with no remainder to drift.
constexpr size_t kFramesPerStep = 735;

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&m_clock);
        ASSERT_EQ(m_system.Init(16), platform::SoundResult::Ok);
        ASSERT_TRUE(m_system.IsNullOutput());
    }
    void TearDown() override {
        m_system.Close();
        platform::SetClock(nullptr);
    }

    void Step(int updates = 1) {
        for (int i = 0; i < updates; ++i) {
            m_clock.Advance(kTicksPerSecond / 60);
            ASSERT_EQ(m_system.Update(), platform::SoundResult::Ok);
        }
    }

    // Sounds loop unless a test passes other flags.
    platform::Sound* Make(const std::vector<uint8_t>& bytes, uint32_t flags = platform::kSoundLoop) {
        platform::Sound* sound = nullptr;
        EXPECT_EQ(m_system.CreateSound(bytes.data(), bytes.size(), flags, sound), platform::SoundResult::Ok);
        return sound;
    }

    platform::SoundChannel Play(platform::Sound* sound, int priority = platform::kDefaultSoundPriority) {
        platform::SoundChannel channel;
        EXPECT_EQ(m_system.PlaySound(*sound, false, channel, priority), platform::SoundResult::Ok);
        return channel;
    }

    static bool IsPlaying(const platform::SoundChannel& channel) {
        bool playing = false;
        return channel.IsPlaying(playing) == platform::SoundResult::Ok && playing;
    }

    // Declared before the system, so it is destroyed after it.
    platform::ManualClock m_clock{kTicksPerSecond};
    platform::SoundSystem m_system;
};

inline std::vector<uint8_t> SineWav(double seconds, double amplitude = 0.5, int rate = 44100, int channels = 1,
                                    double frequency = 441.0) {
    return soundgen::EncodeWav(soundgen::Sine(rate, channels, seconds, frequency, amplitude));
}

} // namespace soundtest
