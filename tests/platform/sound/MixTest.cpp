// What the mixer produces: gains, pan, groups, resampling, streams, and the
// same samples on every run.
#include "tests/platform/sound/SoundTestSupport.h"

#include <cmath>
#include <cstdlib>

namespace {

using platform::SoundChannel;
using platform::SoundResult;
using soundtest::SoundTest;

class MixTest : public SoundTest {
protected:
    // Interleaved stereo output of `steps` updates.
    std::vector<int16_t> Capture(int steps) {
        m_system.SetCaptureOutput(true);
        // Drops what earlier steps recorded, so the result holds exactly steps x 735 frames of two
        // samples. Capturing stays on afterwards.
        m_system.TakeCapturedOutput();
        Step(steps);
        return m_system.TakeCapturedOutput();
    }
};

TEST_F(MixTest, ChannelTimesGroupVolumeAndPan) {
    const soundgen::Pcm sine = soundgen::Sine(44100, 1, 1.0, 441.0, 1.0);
    platform::Sound* sound = Make(soundgen::EncodeWav(sine));
    platform::ChannelGroup* group = nullptr;
    ASSERT_EQ(m_system.CreateChannelGroup("Effects", group), SoundResult::Ok);
    EXPECT_EQ(group->Name(), "Effects");
    ASSERT_EQ(group->SetVolume(0.5f), SoundResult::Ok);
    SoundChannel channel = Play(sound);
    ASSERT_EQ(channel.SetVolume(0.5f), SoundResult::Ok);
    ASSERT_EQ(channel.SetChannelGroup(group), SoundResult::Ok);

    struct Stage {
        const char* name;
        double left;
        double right;
    };
    // Counts on across the stages because the sound is never restarted. The five stages use 25 x
    // 735 = 18375 of its 44100 frames, so the index never has to wrap.
    size_t frame = 0;
    auto expectGain = [&](const std::vector<int16_t>& out, Stage stage) {
        for (size_t i = 0; i < out.size() / 2; ++i, ++frame) {
            const double s = sine.samples[frame];
            // The mixed sample may differ from the exact product by one step of rounding.
            ASSERT_LE(std::abs(out[2 * i] - s * stage.left), 1.0) << stage.name << " frame " << frame;
            ASSERT_LE(std::abs(out[2 * i + 1] - s * stage.right), 1.0) << stage.name << " frame " << frame;
        }
    };
    // The first step's output starts at frame 0 of the sound.
    expectGain(Capture(5), {"channel x group", 0.25, 0.25});
    ASSERT_EQ(channel.SetPan(-1.0f), SoundResult::Ok);
    expectGain(Capture(5), {"pan left", 0.25, 0.0});
    // Panning to the right lowers the left side by the pan value: 0.25 x (1 - 0.5) = 0.125. The
    // right side stays at 0.25.
    ASSERT_EQ(channel.SetPan(0.5f), SoundResult::Ok);
    expectGain(Capture(5), {"half right", 0.125, 0.25});
    ASSERT_EQ(channel.SetPan(0.0f), SoundResult::Ok);
    // The channel outlives its group and loses the group's factor, so the gain goes from 0.5 x 0.5
    // to 0.5 alone.
    group->Release();
    expectGain(Capture(5), {"group released", 0.5, 0.5});
    ASSERT_EQ(channel.SetVolume(7.0f), SoundResult::Ok); // held to 1
    expectGain(Capture(5), {"full", 1.0, 1.0});
}

TEST_F(MixTest, StereoSourcesKeepTheirSides) {
    soundgen::Pcm stereo = soundgen::Sine(44100, 2, 0.5, 441.0, 0.5);
    // Odd indices are the right side. With its sign turned round, swapped sides or a mono sum
    // would show up at once.
    for (size_t i = 1; i < stereo.samples.size(); i += 2) stereo.samples[i] = int16_t(-stereo.samples[i]);
    Play(Make(soundgen::EncodeWav(stereo)));
    const std::vector<int16_t> out = Capture(2);
    // At full volume, centred and at the output rate, samples must pass through unchanged, so no
    // tolerance is given.
    for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], stereo.samples[i]) << i;
}

TEST_F(MixTest, ResamplesToTheOutputRate) {
    // A 1 s clip at 22050 Hz lasts 1 s of output, and a 441 Hz tone stays 441 Hz.
    const soundgen::Pcm low = soundgen::Sine(22050, 1, 1.0, 441.0, 0.5);
    SoundChannel channel = Play(Make(soundgen::EncodeWav(low), platform::kSoundDefault));
    // 30 steps give 22050 output frames, made from 11025 source frames.
    const std::vector<int16_t> out = Capture(30);
    const soundgen::Pcm reference = soundgen::Sine(44100, 1, 0.5, 441.0, 0.5);
    int worst = 0;
    for (size_t i = 0; i < out.size() / 2; ++i) worst = std::max(worst, std::abs(out[2 * i] - reference.samples[i]));
    // Midway between two samples at a peak, the straight line falls short by about 16384 x (1 -
    // cos(pi / 50)), near 32. The limit leaves room above that, while a wrong pitch goes far
    // beyond it.
    EXPECT_LT(worst, 200); // linear interpolation of a 50-sample period
    // 59 steps have now passed, and two more cross the end at 60. Without resampling the clip
    // would have ended after 30.
    Step(29);
    EXPECT_TRUE(IsPlaying(channel));
    Step(2);
    EXPECT_FALSE(IsPlaying(channel));
}

TEST_F(MixTest, StreamMixesLikeTheDecodedSample) {
    // Across loop wraps, seeks and window refills a stream gives the same frames.
    const auto ogg = soundgen::EncodeOggVorbis(soundgen::NoiseBurst(44100, 2, 0.3, 0.8, 3.0, 11), 0.2f);
    platform::Sound* sample = Make(ogg);
    platform::Sound* stream = Make(ogg, platform::kSoundLoop | platform::kSoundStream);
    // The clip has 13230 frames. 40 steps take 29400 and wrap twice; after the seek to frame 5292,
    // 20 steps reach 19992 and wrap once more. The stop at the end keeps the first run out of the
    // second one's mix.
    auto run = [&](platform::Sound* sound) {
        SoundChannel channel = Play(sound);
        std::vector<int16_t> out = Capture(40);
        EXPECT_EQ(channel.SetPosition(120), SoundResult::Ok);
        const std::vector<int16_t> more = Capture(20);
        out.insert(out.end(), more.begin(), more.end());
        EXPECT_EQ(channel.Stop(), SoundResult::Ok);
        return out;
    };
    const std::vector<int16_t> fromSample = run(sample);
    const std::vector<int16_t> fromStream = run(stream);
    ASSERT_EQ(fromSample.size(), fromStream.size());
    EXPECT_TRUE(fromSample == fromStream);
    // Two silent runs would also be equal, so this makes sure that something was heard.
    EXPECT_TRUE(std::any_of(fromSample.begin(), fromSample.end(), [](int16_t s) { return std::abs(s) > 1000; }));
}

TEST_F(MixTest, LoudMixesClipInsteadOfWrapping) {
    platform::Sound* sound = Make(soundtest::SineWav(1.0, 1.0));
    // Four equal plays in the same phase add up to about four times full scale, far outside the
    // 16-bit range.
    for (int i = 0; i < 4; ++i) Play(sound);
    const std::vector<int16_t> out = Capture(2);
    EXPECT_EQ(*std::max_element(out.begin(), out.end()), 32767);
    EXPECT_EQ(*std::min_element(out.begin(), out.end()), -32768);
    // Compares neighbouring left samples. Even unclipped, the sum moves by at most about 131068 x
    // 2 pi / 100 = 8235 per frame, whereas a wrapped value would jump by more than 57000.
    for (size_t i = 0; i + 2 < out.size(); i += 2)
        ASSERT_LT(std::abs(int(out[i + 2]) - int(out[i])), 40000) << i; // no jump across the range
}

uint64_t Fnv(const std::vector<int16_t>& samples) {
    uint64_t h = 1469598103934665603ull;
    // Each sample enters as 16 bits. Without the cast a negative one would be widened and flip the
    // upper 48 bits as well. Multiplying after each XOR makes the order of the samples count.
    for (int16_t s : samples) h = (h ^ uint16_t(s)) * 1099511628211ull;
    return h;
}

// A fixed fixture: a stream, samples at two rates, pan, groups, a steal.
uint64_t FixtureHash() {
    // The clock and the system are made anew on each call, so no play or position carries over
    // from one run to the next.
    platform::ManualClock clock(soundtest::kTicksPerSecond);
    platform::SetClock(&clock);
    platform::SoundSystem system;
    EXPECT_EQ(system.Init(4), SoundResult::Ok);
    system.SetCaptureOutput(true);
    const auto music = soundgen::EncodeOggVorbis(soundgen::Sine(44100, 2, 0.7, 330.0, 0.6));
    const auto click = soundgen::EncodeOggVorbis(soundgen::NoiseBurst(22050, 1, 0.1, 0.9, 40.0, 3));
    const auto tone = soundtest::SineWav(0.25, 0.7, 32000, 1, 500.0);
    platform::Sound* sounds[3] = {};
    EXPECT_EQ(system.CreateSound(music.data(), music.size(), platform::kSoundLoop | platform::kSoundStream, sounds[0]),
              SoundResult::Ok);
    EXPECT_EQ(system.CreateSound(click.data(), click.size(), 0, sounds[1]), SoundResult::Ok);
    EXPECT_EQ(system.CreateSound(tone.data(), tone.size(), platform::kSoundLoop, sounds[2]), SoundResult::Ok);
    platform::ChannelGroup* group = nullptr;
    system.CreateChannelGroup("Music", group);
    group->SetVolume(0.7f);
    SoundChannel channel;
    system.PlaySound(*sounds[0], false, channel);
    channel.SetChannelGroup(group);
    for (int frame = 0; frame < 120; ++frame) {
        // A new play starts every ninth update. Even frames take the tone and odd ones the click:
        // 0 tone, 9 click, 18 tone.
        if (frame % 9 == 0) {
            system.PlaySound(*sounds[frame % 2 ? 1 : 2], false, channel);
            // The remainder 0 to 4 becomes a pan of -1 to 1 in halves: frame 9 leaves 4 and pans
            // to 1, frame 18 leaves 3 and pans to 0.5.
            channel.SetPan(float(frame % 5) / 2.0f - 1.0f);
            channel.SetLoopCount(1);
        }
        clock.Advance(soundtest::kTicksPerSecond / 60);
        system.Update();
    }
    const uint64_t hash = Fnv(system.TakeCapturedOutput());
    system.Close();
    // The clock is a local variable, so the global pointer to it has to be taken back before this
    // function returns.
    platform::SetClock(nullptr);
    return hash;
}

TEST(MixDeterminism, FixedFixtureMixesTheSameEveryRun) {
    // The runs are compared with each other and not with a stored number, so a wanted change to
    // the mixer needs no new constant here.
    const uint64_t first = FixtureHash();
    EXPECT_EQ(FixtureHash(), first);
    EXPECT_EQ(FixtureHash(), first);
}

// Every output sample of a fixed fixture is the sum of its sources' samples
// times their own gains: channel volume, group volume and the pan law (the
// far side falls linearly, the near side stays whole). A source stopped
// between two updates is gone from the next update's first frame on.
TEST_F(MixTest, FixtureMixesToTheSumOfItsSourcesTimesTheirGains) {
    // The amplitudes are small enough that the sum cannot clip: on the right at most 0.3 x 0.15 +
    // 0.25 + 0.2 x 0.75 = 0.445 of full scale. Clipping would break the plain sum checked below.
    const soundgen::Pcm low = soundgen::Sine(44100, 1, 1.0, 441.0, 0.3);
    const soundgen::Pcm pair = soundgen::Sine(44100, 2, 1.0, 330.0, 0.25);
    const soundgen::Pcm noise = soundgen::NoiseBurst(44100, 1, 1.0, 0.2, 2.0, 5);
    platform::ChannelGroup* group = nullptr;
    ASSERT_EQ(m_system.CreateChannelGroup("Music", group), SoundResult::Ok);
    ASSERT_EQ(group->SetVolume(0.6f), SoundResult::Ok);
    SoundChannel a = Play(Make(soundgen::EncodeWav(low)));
    ASSERT_EQ(a.SetVolume(0.5f), SoundResult::Ok);
    ASSERT_EQ(a.SetChannelGroup(group), SoundResult::Ok);
    ASSERT_EQ(a.SetPan(-0.5f), SoundResult::Ok);
    // The stereo source plays at full volume, centred, outside any group.
    const SoundChannel b = Play(Make(soundgen::EncodeWav(pair)));
    bool playing = false;
    ASSERT_EQ(b.IsPlaying(playing), SoundResult::Ok);
    ASSERT_TRUE(playing);
    SoundChannel c = Play(Make(soundgen::EncodeWav(noise)));
    ASSERT_EQ(c.SetVolume(0.75f), SoundResult::Ok);
    ASSERT_EQ(c.SetPan(0.5f), SoundResult::Ok);

    const int kStepsWithNoise = 3;
    std::vector<int16_t> out = Capture(kStepsWithNoise);
    // Stopping between the two captures puts the change exactly on a step border, at frame 3 x 735
    // = 2205.
    ASSERT_EQ(c.Stop(), SoundResult::Ok);
    const std::vector<int16_t> more = Capture(2);
    out.insert(out.end(), more.begin(), more.end());
    ASSERT_EQ(out.size(), 5 * soundtest::kFramesPerStep * 2);

    // Pan -0.5 leaves the left gain at 0.5 x 0.6 = 0.3 and halves the right one to 0.15.
    const double aLeft = 0.5 * 0.6, aRight = 0.5 * 0.6 * 0.5;
    // Pan 0.5 does the opposite for the noise: 0.375 on the left and 0.75 on the right.
    const double cLeft = 0.75 * 0.5, cRight = 0.75;
    for (size_t f = 0; f < out.size() / 2; ++f) {
        // Frames 0 to 2204 contain the noise. From 2205 on, even one leftover frame of it would
        // exceed the tolerance wherever the noise is not close to zero.
        const bool noiseOn = f < kStepsWithNoise * soundtest::kFramesPerStep;
        const double left = low.samples[f] * aLeft + pair.samples[2 * f] + (noiseOn ? noise.samples[f] * cLeft : 0.0);
        const double right =
            low.samples[f] * aRight + pair.samples[2 * f + 1] + (noiseOn ? noise.samples[f] * cRight : 0.0);
        ASSERT_LE(std::abs(out[2 * f] - left), 2.0) << "left, frame " << f;
        ASSERT_LE(std::abs(out[2 * f + 1] - right), 2.0) << "right, frame " << f;
    }
}

TEST_F(MixTest, TimeComesFromTheClockNotFromCalls) {
    Play(Make(soundtest::SineWav(1.0)));
    m_system.SetCaptureOutput(true);
    // The clock has not moved since SetUp, so the update succeeds and produces no output.
    ASSERT_EQ(m_system.Update(), SoundResult::Ok); // no time passed: nothing mixed
    EXPECT_TRUE(m_system.TakeCapturedOutput().empty());
    m_clock.Advance(soundtest::kTicksPerSecond / 100); // 10 ms = 441 frames
    ASSERT_EQ(m_system.Update(), SoundResult::Ok);
    EXPECT_EQ(m_system.TakeCapturedOutput().size(), 441u * 2);
    m_clock.Advance(soundtest::kTicksPerSecond * 30); // a long stall mixes at most a second
    // The 30 s jump would be 1323000 frames. Mixing stops at 44100 of them, so one update after a
    // stall stays short.
    ASSERT_EQ(m_system.Update(), SoundResult::Ok);
    EXPECT_EQ(m_system.TakeCapturedOutput().size(), 44100u * 2);
}

} // namespace
