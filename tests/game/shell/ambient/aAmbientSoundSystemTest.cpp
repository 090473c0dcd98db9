/*
 * Checks the ambient sound system from the parsing of its ini text to the sounds it plays. Build
 * puts the text in the audio fixture's file table and constructs a system from it; Frame then runs
 * the mixer before the system's own update, so a sound that ends within a step is already over
 * when the system looks at it. Random choices are foreseen by seeding the thread's generator and a
 * private twister alike and drawing from both in the same order. An extra or missing draw on
 * either side would shift the later expectations.
 */
#include "game/shell/ambient/aAmbientSoundSystem.h"

#include "engine/core/random/Random.h"
#include "tests/engine/render/audio/AudioTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TolvEngine;

namespace {

constexpr uint32_t kSeed = 1234;

// A twister seeded as the thread's, to foresee its draws.
struct Foresight {
    Foresight() { Random::Seed(kSeed, twister); }
    uint32_t Next() { return Random::Next(twister); }
    // n itself is included: Int(5) takes the draw modulo 6 and gives 0 to 5, so callers pass a
    // count less one. A count of zero would make the modulus 0.
    int Int(int n) { return int(Next() % uint32_t(n + 1)); }
    float Range(float lo, float hi) {
        float u = float(double(Next()) * 0x1p-32);
        return lo + u * (hi - lo);
    }
    Random::Twister twister;
};

using Ranges = std::vector<std::pair<float, float>>;

class AmbientTest : public audiotest::AudioTest {
protected:
    void SetUp() override {
        audiotest::AudioTest::SetUp();
        ASSERT_TRUE(m_audio->LoadConfig());
        Random::Seed(kSeed, Random::GetThreadGenerator());
    }
    // Names with alternatives are drawn while the system is constructed, so a test that foresees
    // them must seed the thread's generator before this call.
    std::unique_ptr<aAmbientSoundSystem> Build(const std::string& ini) {
        m_files[u"Ambient\\test.ini"] = audiotest::Bytes(ini);
        return std::make_unique<aAmbientSoundSystem>("Ambient\\test.ini");
    }
    // The mixer runs for the step (in 1/60 s updates), then the ambient sounds.
    void Frame(aAmbientSoundSystem& system, float step = 0.25f, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // The step is rounded to whole mixer updates: 0.25 s gives 15, and 0.0625 s gives
            // int(3.75 + 0.5) = 4, slightly more than the time the system is told.
            Step(int(step * 60.0f + 0.5f));
            system.Update(step);
        }
    }
    static const AmbientSoundEntry& Entry(const aAmbientSoundSystem& system, size_t i = 0) {
        return system.GetEntries().at(i);
    }
};

// A key before the first section makes no entry, a section that does not loop drops its playtime
// and fade, and loop takes a nonzero number but not a word. An unreadable fade becomes 0, while an
// absent one stays at 0.1.
TEST_F(AmbientTest, EntriesTakeTheirKeysOrTheDefaults) {
    auto system = Build(R"(before = ignored
[plain]
[full]
volume = 0.5/0.7, 0.2
pan = -1
pause = 2/3
delay = 4
loop = 1
playtime = 5/6
fade = 0.5
[single]
loop = 0
playtime = 5
fade = 2
[word]
loop = yes
[two]
loop = 2
[badfade]
loop = 1
fade = soft
[empty]
volume =
pause = x, 1/y, 3/1
[plain]
volume = 0.3
loop = 1
fade = 2
)");
    const auto& entries = system->GetEntries();
    ASSERT_EQ(entries.size(), 8u);
    struct Expect {
        const char16_t* name;
        bool loop;
        Ranges volume, pan, pause, delay, playtime;
        float playtimeFallback, fade;
    };
    const Expect expected[] = {
        {u"plain", false, {}, {}, {}, {}, {}, -1.0f, 0.1f},
        {u"full", true, {{0.5f, 0.7f}, {0.2f, 0.2f}}, {{-1.0f, -1.0f}}, {{2.0f, 3.0f}}, {{4.0f, 4.0f}},
         {{5.0f, 6.0f}}, -1.0f, 0.5f},
        {u"single", false, {}, {}, {}, {}, {}, -1.0f, 0.1f},
        {u"word", false, {}, {}, {}, {}, {}, -1.0f, 0.1f},
        {u"two", true, {}, {}, {}, {}, {}, -1.0f, 0.1f},
        {u"badfade", true, {}, {}, {}, {}, {}, -1.0f, 0.0f},
        {u"empty", false, {}, {}, {{1.0f, 1.0f}, {3.0f, 1.0f}}, {}, {}, -1.0f, 0.1f},
        // A repeated name: the ranges come from the first section of that
        // name, the loop and the fade from this one.
        {u"plain", true, {}, {}, {}, {}, {}, -1.0f, 2.0f},
    };
    for (size_t i = 0; i < entries.size(); ++i) {
        const AmbientSoundEntry& e = entries[i];
        const Expect& x = expected[i];
        SCOPED_TRACE(WideToUtf8(x.name));
        EXPECT_EQ(e.soundName, x.name);
        EXPECT_EQ(e.loop, x.loop);
        EXPECT_EQ(e.volume.ranges, x.volume);
        EXPECT_EQ(e.pan.ranges, x.pan);
        EXPECT_EQ(e.pause.ranges, x.pause);
        EXPECT_EQ(e.delay.ranges, x.delay);
        EXPECT_EQ(e.playtime.ranges, x.playtime);
        EXPECT_FLOAT_EQ(e.volume.fallback, 1.0f);
        EXPECT_FLOAT_EQ(e.pan.fallback, 0.0f);
        EXPECT_FLOAT_EQ(e.pause.fallback, 0.0f);
        EXPECT_FLOAT_EQ(e.delay.fallback, 0.0f);
        EXPECT_FLOAT_EQ(e.playtime.fallback, x.playtimeFallback);
        EXPECT_FLOAT_EQ(e.fade, x.fade);
        EXPECT_FALSE(e.playing);
    }
    EXPECT_FALSE(system->IsRunning());
}

// Text without a leading number is dropped, and so is nan. A bad upper end falls back on the
// lower, so 1/x gives 1 to 1; 3/1 keeps its reversed ends, and 0x10 reads as 16.
TEST_F(AmbientTest, ARandomValuePicksARangeThenAValueInIt) {
    AmbientRandomValue value;
    value.Parse({"0.5/1", "2", "3/1", "-0.5/-0.25", "1/x", "x", "nan", "0x10"}, 7.0f);
    EXPECT_EQ(value.ranges, (Ranges{{0.5f, 1.0f}, {2.0f, 2.0f}, {3.0f, 1.0f}, {-0.5f, -0.25f}, {1.0f, 1.0f}, {16.0f, 16.0f}}));

    Foresight foresight;
    // A pick takes two draws, first the range and then the place in it, even for the range 2 to 2
    // whose result is fixed. The foresight must spend both to stay level with the thread's
    // generator.
    for (int i = 0; i < 20; ++i) {
        const auto& [lo, hi] = value.ranges[size_t(foresight.Int(int(value.ranges.size()) - 1))];
        EXPECT_FLOAT_EQ(value.Pick(), foresight.Range(lo, hi));
    }

    // No ranges: the fallback, without a draw.
    value.Parse({}, 7.0f);
    const uint32_t next = foresight.Next();
    EXPECT_FLOAT_EQ(value.Pick(), 7.0f);
    EXPECT_EQ(Random::Next(Random::GetThreadGenerator()), next);
}

// The ranges lie far enough apart for a value to tell its own: below 5 the first, below 15 the
// second, else the third, whose reversed ends still give 20 to 21. Of 3000 picks about 1000 fall
// to each, and the fixed seed keeps the counts the same from run to run.
TEST_F(AmbientTest, EachOfThreeRangesIsPickedAThirdOfTheTime) {
    AmbientRandomValue value;
    value.Parse({"0/1", "10/11", "21/20"}, 0.0f);
    const float low[] = {0.0f, 10.0f, 20.0f};
    int counts[3] = {};
    for (int i = 0; i < 3000; ++i) {
        const float v = value.Pick();
        const int range = v < 5.0f ? 0 : v < 15.0f ? 1 : 2;
        EXPECT_GE(v, low[range]) << v;
        EXPECT_LE(v, low[range] + 1.0f) << v;
        ++counts[range];
    }
    for (int c : counts) {
        EXPECT_GT(c, 900);
        EXPECT_LT(c, 1100);
    }
}

TEST_F(AmbientTest, ASectionNameWithAlternativesPlaysOneOfThemForGood) {
    struct Case {
        const char* section;
        std::vector<const char16_t*> parts; // empty: the whole name
    };
    // Leading bars are skipped and trailing ones leave empty alternatives, so ||a|| offers a and
    // two empty names. A bar in front of a single name gives no choice, and the entry keeps the
    // whole text, bar included.
    const Case cases[] = {
        {"short|long", {u"short", u"long"}},
        {"|short|long", {u"short", u"long"}},
        {"||a||", {u"a", u"", u""}},
        {"|short", {}},
        {"short|", {u"short", u""}},
        {"short", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // Both generators start afresh for each case, and the choice is the first draw after that:
        // for short|long an even draw gives short and an odd one long.
        Random::Seed(kSeed, Random::GetThreadGenerator());
        Foresight foresight;
        auto system = Build(std::string("[") + c.section + "]\n");
        const WString expected = c.parts.empty() ? Utf8ToWide(c.section)
                                                 : WString(c.parts[size_t(foresight.Int(int(c.parts.size()) - 1))]);
        EXPECT_EQ(Entry(*system).soundName, expected);
    }

    // Over many builds both alternatives occur; each build keeps its choice for every play.
    bool seen[2] = {};
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        Random::Seed(seed, Random::GetThreadGenerator());
        auto system = Build("[short|long]\npause = 0.25\n");
        const WString name = Entry(*system).soundName;
        seen[name == u"long"] = true;
        system->Start();
        // The short sound starts on updates 1, 3 and 5, since it ends within a quarter second and
        // then rests for 0.25 s. The name is thus compared over several plays.
        for (int i = 0; i < 6; ++i) {
            Frame(*system);
            if (Entry(*system).playing) {
                EXPECT_EQ(Entry(*system).sound.GetName(), name);
            }
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]);
}

TEST_F(AmbientTest, SinglePlaysFollowOneAnotherWithoutAPause) {
    auto system = Build("[short]\n");
    Frame(*system);
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 0u) << "not started";

    system->Start();
    EXPECT_TRUE(system->IsRunning());
    Frame(*system);
    ASSERT_TRUE(Entry(*system).playing);
    const SoundHandle first = Entry(*system).sound;
    EXPECT_TRUE(first.IsPlaying());
    EXPECT_FLOAT_EQ(first.GetVolume(), 1.0f);

    // The 0.1 s sound has ended by the next update, which only notes it.
    Frame(*system);
    EXPECT_FALSE(Entry(*system).playing);
    EXPECT_FALSE(first.IsPlaying());
    Frame(*system);
    ASSERT_TRUE(Entry(*system).playing);
    EXPECT_FALSE(Entry(*system).sound == first);
    EXPECT_TRUE(Entry(*system).sound.IsPlaying());
}

TEST_F(AmbientTest, EachPlayTakesItsPan) {
    for (const char* pan : {"-1", "1"}) {
        SCOPED_TRACE(pan);
        auto system = Build(std::string("[long]\npan = ") + pan + "\n");
        system->Start();
        Frame(*system);
        platform::SoundSystem* mixer = m_audio->GetSystem();
        mixer->SetCaptureOutput(true);
        // Discards what was captured so far, so that only the two updates that follow are
        // measured. Their samples alternate left and right, which i % 2 sorts into side[0] and
        // side[1].
        mixer->TakeCapturedOutput();
        Step(2);
        const std::vector<int16_t> samples = mixer->TakeCapturedOutput();
        mixer->SetCaptureOutput(false);
        double side[2] = {};
        for (size_t i = 0; i < samples.size(); ++i) side[i % 2] += std::abs(int(samples[i]));
        // Silence would leave both sums at 0 and let the pan of -1 pass, because 0 > 0 is false as
        // expected there.
        ASSERT_GT(side[0] + side[1], 0.0);
        EXPECT_EQ(side[1] > side[0], pan[0] == '1') << side[0] << " left, right " << side[1];
    }
}

// The playtime counts only the part at full volume: 1 s of fade-in, 5 s held and 1 s of fade-out
// end the play at 7 s. A quarter second of fade changes the volume by 0.8 * 0.25 = 0.2.
TEST_F(AmbientTest, ALoopedPlayFadesInHoldsFadesOutAndRests) {
    auto system = Build("[long]\nloop = 1\nfade = 1\nplaytime = 5\npause = 2\nvolume = 0.8\npan = 0.5\n");
    system->Start();
    Frame(*system);
    const SoundHandle sound = Entry(*system).sound;
    ASSERT_TRUE(sound.IsPlaying());
    EXPECT_FLOAT_EQ(sound.GetVolume(), 0.0f);

    // Volume after each quarter second of play.
    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f,
                              0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f,
                              0.6f, 0.4f, 0.2f};
    for (size_t i = 0; i < std::size(expected); ++i) {
        Frame(*system);
        EXPECT_NEAR(sound.GetVolume(), expected[i], 1e-5f) << "at " << (i + 1) * 0.25f << " s";
        EXPECT_TRUE(Entry(*system).playing);
    }
    Frame(*system); // 7 s: stopped, resting
    EXPECT_FALSE(sound.IsValid());
    EXPECT_FALSE(Entry(*system).playing);
    EXPECT_FLOAT_EQ(Entry(*system).target, 2.0f);
    // Seven steps make 1.75 s of rest, short of the target of 2; the eighth reaches it and starts
    // the next play, again from silence. Quarter seconds add up exactly in floats, so no rounding
    // delays it by a step.
    Frame(*system, 0.25f, 7);
    EXPECT_FALSE(Entry(*system).playing);
    Frame(*system);
    ASSERT_TRUE(Entry(*system).playing);
    EXPECT_FLOAT_EQ(Entry(*system).sound.GetVolume(), 0.0f);
}

TEST_F(AmbientTest, ALoopWithoutPlaytimeRunsUntilStopped) {
    auto system = Build("[long]\nloop = 1\nvolume = 0.5\n");
    system->Start();
    Frame(*system, 0.0625f);
    const SoundHandle sound = Entry(*system).sound;
    // The default fade of 0.1 s applies: after 0.0625 s the volume is 0.0625 / 0.1 = 0.625 of 0.5,
    // and after 0.125 s the fade is over.
    Frame(*system, 0.0625f);
    EXPECT_NEAR(sound.GetVolume(), 0.5f * 0.625f, 1e-5f);
    Frame(*system, 0.0625f);
    EXPECT_FLOAT_EQ(sound.GetVolume(), 0.5f);
    Frame(*system, 0.25f, 80); // 20 s, past the 10 s sound's own end
    EXPECT_TRUE(sound.IsPlaying());
    EXPECT_FLOAT_EQ(sound.GetVolume(), 0.5f);
    system->Stop();
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_FALSE(Entry(*system).playing);
    Step(); // the service drops stopped channels on its update
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 0u);
}

// The starting update still leaves the volume at 0, and the next one goes straight to full.
// Updates at 0.25, 0.5 and 0.75 s hold it, and the one at 1 s ends the play without a fade-out.
TEST_F(AmbientTest, ALoopWithoutFadeIsFullAtOnceAndStopsAtItsPlaytime) {
    auto system = Build("[long]\nloop = 1\nfade = 0\nplaytime = 1\npause = 10\n");
    system->Start();
    Frame(*system);
    const SoundHandle sound = Entry(*system).sound;
    EXPECT_FLOAT_EQ(sound.GetVolume(), 0.0f);
    for (int i = 0; i < 3; ++i) {
        Frame(*system);
        EXPECT_FLOAT_EQ(sound.GetVolume(), 1.0f);
    }
    Frame(*system);
    EXPECT_FALSE(sound.IsValid());
    EXPECT_FALSE(Entry(*system).playing);
}

// The failed attempt counts as playing for one update, with an invalid handle. The next update
// ends it and begins the pause; three steps give 0.75 s, and the fourth reaches 1 s and tries
// again.
TEST_F(AmbientTest, ASoundThatCannotPlayWaitsItsPauseAndTriesAgain) {
    auto system = Build("[no_such_sound]\npause = 1\nloop = 1\n");
    system->Start();
    Frame(*system);
    EXPECT_TRUE(Entry(*system).playing);
    EXPECT_FALSE(Entry(*system).sound.IsValid());
    Frame(*system);
    EXPECT_FALSE(Entry(*system).playing);
    Frame(*system, 0.25f, 3);
    EXPECT_FALSE(Entry(*system).playing);
    Frame(*system);
    EXPECT_TRUE(Entry(*system).playing);
}

TEST_F(AmbientTest, StartStopAndDeleteGovernTheSounds) {
    auto system = Build("[long]\nloop = 1\n[short]\ndelay = 1/2\n");
    system->Start();
    Frame(*system);
    const SoundHandle loop = Entry(*system, 0).sound;
    ASSERT_TRUE(loop.IsPlaying());
    const float delay = Entry(*system, 1).target;
    EXPECT_GE(delay, 1.0f);
    EXPECT_LT(delay, 2.0f);

    system->Start(); // already running: nothing changes
    EXPECT_TRUE(loop.IsPlaying());
    EXPECT_FLOAT_EQ(Entry(*system, 1).target, delay);
    EXPECT_FLOAT_EQ(Entry(*system, 1).elapsed, 0.25f);

    system->Stop();
    EXPECT_FALSE(system->IsRunning());
    EXPECT_FALSE(loop.IsValid());
    // Twelve steps make 3 s, more than the longest delay of 2 s, so a system still counting would
    // have started the short sound by now.
    Frame(*system, 0.25f, 12);
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 0u) << "stopped systems stay silent";
    EXPECT_FLOAT_EQ(Entry(*system, 1).elapsed, 0.25f);

    system->Start();
    EXPECT_FLOAT_EQ(Entry(*system, 1).elapsed, 0.0f);
    Frame(*system);
    const SoundHandle again = Entry(*system, 0).sound;
    EXPECT_TRUE(again.IsPlaying());
    system.reset();
    EXPECT_FALSE(again.IsValid());
    Step();
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 0u);
}

TEST_F(AmbientTest, WithoutItsFileTheSystemIsSilent) {
    aAmbientSoundSystem system("Ambient\\missing.ini");
    EXPECT_TRUE(system.GetEntries().empty());
    system.Start();
    system.Update(1.0f);
    system.Stop();
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 0u);
}

TEST_F(AmbientTest, TheSampleFilesNameListedSounds) {
    const std::string data = std::string(TOLV_SOURCE_DIR) + "/data/game/input/";
    // SetUp has already loaded the fixture's own configuration, so the sample one must be loaded
    // in its turn before HasSound is asked about its sounds.
    SetConfig(tolvtest::ReadFileBytes(data + "Audio/Audio.xml"));
    ASSERT_TRUE(m_audio->LoadConfig());
    for (const char* file : {"map.ini", "map_birds.ini", "hall.ini"})
        m_files[u"Ambient\\" + Utf8ToWide(file)] = audiotest::Bytes(tolvtest::ReadFileBytes(data + "Ambient/" + file));
    for (const char* file : {"Ambient\\map.ini", "Ambient\\hall.ini"}) {
        SCOPED_TRACE(file);
        aAmbientSoundSystem system(file);
        bool listed = false;
        for (const AmbientSoundEntry& entry : system.GetEntries()) listed |= m_audio->HasSound(entry.soundName);
        EXPECT_TRUE(listed);
    }
    aAmbientSoundSystem map("Ambient\\map.ini");
    ASSERT_EQ(map.GetEntries().size(), 3u);
    EXPECT_EQ(map.GetEntries()[2].soundName, u"ambient_wind");
    EXPECT_TRUE(map.GetEntries()[2].loop);
}

} // namespace
