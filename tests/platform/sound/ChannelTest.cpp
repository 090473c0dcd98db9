// Channel handles, stealing, lifetime, pause and mute.
#include "tests/platform/sound/SoundTestSupport.h"

#include <algorithm>
#include <ostream>

namespace {

using platform::SoundChannel;
using platform::SoundResult;
using soundtest::SoundTest;

class ChannelTest : public SoundTest {};

TEST_F(ChannelTest, SeventeenthPlayStealsTheOldestOfEqualPriority) {
    platform::Sound* sound = Make(soundtest::SineWav(2.0));
    std::vector<SoundChannel> channels;
    // SetUp opens 16 channels, so this loop fills them. Make loops its sounds by default, so no
    // play frees its slot by ending. The step after each play puts the starts at different clock
    // times.
    for (int i = 0; i < 16; ++i) {
        channels.push_back(Play(sound));
        Step();
    }
    SoundChannel newest = Play(sound);
    EXPECT_FALSE(newest.IsEmpty());
    EXPECT_NE(newest, channels[0]);
    bool playing = true;
    // A stolen play answers ChannelStolen, while a stopped or ended one answers InvalidHandle. The
    // flag starts as true, so the false below proves that the call writes it even when it fails.
    EXPECT_EQ(channels[0].IsPlaying(playing), SoundResult::ChannelStolen);
    EXPECT_FALSE(playing);
    float volume = 0;
    // The old handle points at a slot that now carries the newest play. If this 0.5 got through,
    // the newest volume below would no longer read 1.0.
    EXPECT_EQ(channels[0].SetVolume(0.5f), SoundResult::ChannelStolen);
    EXPECT_EQ(newest.GetVolume(volume), SoundResult::Ok);
    EXPECT_EQ(volume, 1.0f);
    for (int i = 1; i < 16; ++i) EXPECT_TRUE(IsPlaying(channels[size_t(i)])) << i;
    EXPECT_TRUE(IsPlaying(newest));
}

struct StealCase {
    int busy;
    int incoming;
    bool steals;
    // GoogleTest prints a parameter with this operator when a case fails, so the message names
    // both priorities instead of raw bytes.
    friend std::ostream& operator<<(std::ostream& os, const StealCase& c) {
        return os << "busy " << c.busy << ", incoming " << c.incoming;
    }
};

class StealTest : public SoundTest, public ::testing::WithParamInterface<StealCase> {};

TEST_P(StealTest, ALowerValueMattersMore) {
    const StealCase c = GetParam();
    platform::Sound* sound = Make(soundtest::SineWav(2.0));
    std::vector<SoundChannel> channels;
    for (int i = 0; i < 16; ++i) {
        channels.push_back(Play(sound));
        // The priority is set on the running channel, so stealing has to look at the current value
        // and not at the one the play started with.
        ASSERT_EQ(channels.back().SetPriority(c.busy), SoundResult::Ok);
    }
    SoundChannel incoming;
    // PlaySound is called directly because Play expects Ok, and in some cases a refusal is the
    // right answer.
    const SoundResult r = m_system.PlaySound(*sound, false, incoming, c.incoming);
    if (c.steals) {
        EXPECT_EQ(r, SoundResult::Ok);
        EXPECT_TRUE(IsPlaying(incoming));
        // No step runs between the plays, so they all start at the same clock time. That
        // channels[0] still goes first shows that age follows the order of the plays.
        EXPECT_FALSE(IsPlaying(channels[0]));
    } else {
        EXPECT_EQ(r, SoundResult::NoFreeChannel);
        // A refused play must leave the handle empty and all sixteen running channels untouched.
        EXPECT_TRUE(incoming.IsEmpty());
        EXPECT_TRUE(std::all_of(channels.begin(), channels.end(), IsPlaying));
    }
}

// The pairs around 128 pin the border: an equal value (128) or a lower one (127) steals, and 129
// is refused. The other two cases go far to either side.
INSTANTIATE_TEST_SUITE_P(Priorities, StealTest,
                         ::testing::Values(StealCase{128, 128, true}, StealCase{200, 0, true},
                                           StealCase{0, 200, false}, StealCase{128, 129, false},
                                           StealCase{128, 127, true}));

TEST_F(ChannelTest, StealingTakesTheHighestValueBeforeTheOldest) {
    platform::Sound* sound = Make(soundtest::SineWav(2.0));
    std::vector<SoundChannel> channels;
    for (int i = 0; i < 16; ++i) channels.push_back(Play(sound));
    // The other fifteen channels keep the default priority, so 250 makes channels[5] the least
    // important one, although channels[0] has played longer.
    ASSERT_EQ(channels[5].SetPriority(250), SoundResult::Ok);
    Play(sound);
    EXPECT_FALSE(IsPlaying(channels[5]));
    EXPECT_TRUE(IsPlaying(channels[0]));
}

TEST_F(ChannelTest, HandlesOfEndedOrStoppedPlaysStayDead) {
    // Make would loop the sound by default. Without looping, 0.1 s is 4410 frames or 6 steps, so
    // the 7 steps further down carry the second play past its end.
    platform::Sound* sound = Make(soundtest::SineWav(0.1), platform::kSoundDefault);
    SoundChannel first = Play(sound);
    ASSERT_EQ(first.Stop(), SoundResult::Ok);
    SoundChannel second = Play(sound); // reuses the slot
    EXPECT_NE(first, second);
    bool playing = true;
    EXPECT_EQ(first.IsPlaying(playing), SoundResult::InvalidHandle);
    EXPECT_EQ(first.SetPaused(true), SoundResult::InvalidHandle);
    EXPECT_TRUE(IsPlaying(second));
    Step(7);
    EXPECT_EQ(second.IsPlaying(playing), SoundResult::InvalidHandle);
    // A handle that was never given a play is refused in the same way as a dead one.
    EXPECT_EQ(SoundChannel().Stop(), SoundResult::InvalidHandle);
}

TEST_F(ChannelTest, OneSecondClipEndsOnTimeAndLoopsWhenAsked) {
    platform::Sound* sound = Make(soundtest::SineWav(1.0));
    SoundChannel once = Play(sound);
    // The count is the number of repeats after the first pass: 0 plays once, 1 plays twice and -1
    // repeats without end.
    ASSERT_EQ(once.SetLoopCount(0), SoundResult::Ok);
    SoundChannel forever = Play(sound);
    ASSERT_EQ(forever.SetLoopCount(-1), SoundResult::Ok);
    SoundChannel twice = Play(sound);
    ASSERT_EQ(twice.SetLoopCount(1), SoundResult::Ok);
    // One second is 60 steps. Checks at 59 and 61 steps enclose the end without depending on what
    // step 60 itself reports.
    Step(59);
    EXPECT_TRUE(IsPlaying(once));
    Step(2);
    EXPECT_FALSE(IsPlaying(once));
    EXPECT_TRUE(IsPlaying(twice));
    // This makes 120 steps, exactly the two passes of 88200 frames. The channel must still count
    // as playing here, and its end shows within the next two steps.
    Step(59);
    EXPECT_TRUE(IsPlaying(forever));
    EXPECT_TRUE(IsPlaying(twice));
    Step(2);
    EXPECT_FALSE(IsPlaying(twice));
    uint32_t ms = 0;
    ASSERT_EQ(forever.GetPosition(ms), SoundResult::Ok);
    // 122 steps are 89670 frames. Less two passes of 44100 that leaves 1470 frames, or 33.3 ms, so
    // the position counts within the current pass.
    EXPECT_NEAR(ms, 33u, 1u); // 122 steps: 2 s and 2 steps
    ASSERT_EQ(forever.SetPosition(0), SoundResult::Ok);
    ASSERT_EQ(forever.GetPosition(ms), SoundResult::Ok);
    EXPECT_EQ(ms, 0u);
    // 1000 ms is frame 44100, while the last frame of the clip is 44099.
    EXPECT_EQ(forever.SetPosition(1000), SoundResult::InvalidParam); // past the end
    // The loop mode can be switched off on a playing channel.
    ASSERT_EQ(forever.SetMode(platform::kChannelLoopOff | platform::kChannelSoftware), SoundResult::Ok);
    // From position 0 the clip reaches its end after 60 steps, so by step 61 a channel that no
    // longer loops is over.
    Step(61);
    EXPECT_FALSE(IsPlaying(forever));
}

TEST_F(ChannelTest, PausedPlaysWithoutMovingAndMutedMovesInSilence) {
    platform::Sound* sound = Make(soundtest::SineWav(1.0, 1.0));
    m_system.SetCaptureOutput(true);
    SoundChannel channel;
    ASSERT_EQ(m_system.PlaySound(*sound, true, channel), SoundResult::Ok);
    Step(10);
    // The value starts as 1, so the 0 expected below must have been written by GetPosition.
    uint32_t ms = 1;
    ASSERT_EQ(channel.GetPosition(ms), SoundResult::Ok);
    EXPECT_EQ(ms, 0u);
    EXPECT_TRUE(IsPlaying(channel));
    ASSERT_EQ(channel.SetPaused(false), SoundResult::Ok);
    ASSERT_EQ(channel.SetMute(true), SoundResult::Ok);
    // Throws away what the ten paused steps recorded, so that the size check counts the muted
    // steps alone.
    m_system.TakeCapturedOutput();
    Step(30);
    const std::vector<int16_t> muted = m_system.TakeCapturedOutput();
    // The output is interleaved stereo, hence the factor 2: 30 x 735 x 2 = 44100 samples.
    ASSERT_EQ(muted.size(), 30 * soundtest::kFramesPerStep * 2);
    EXPECT_TRUE(std::all_of(muted.begin(), muted.end(), [](int16_t s) { return s == 0; }));
    ASSERT_EQ(channel.GetPosition(ms), SoundResult::Ok);
    // 30 steps are 22050 frames, exactly 500 ms: muting silences the channel but does not hold it.
    EXPECT_EQ(ms, 500u);
    ASSERT_EQ(channel.SetMute(false), SoundResult::Ok);
    Step();
    const std::vector<int16_t> heard = m_system.TakeCapturedOutput();
    // One step covers more than seven periods of the 441 Hz sine, so at full amplitude its peaks
    // rise far above 16000.
    EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](int16_t s) { return s > 16000; }));
}

TEST_F(ChannelTest, UserDataCurrentSoundAndRelease) {
    platform::Sound* sound = Make(soundtest::SineWav(1.0));
    int marker = 0;
    sound->SetUserData(&marker);
    SoundChannel channel = Play(sound);
    ASSERT_EQ(channel.SetUserData(&marker), SoundResult::Ok);
    void* data = nullptr;
    ASSERT_EQ(channel.GetUserData(data), SoundResult::Ok);
    EXPECT_EQ(data, &marker);
    platform::Sound* current = nullptr;
    ASSERT_EQ(channel.GetCurrentSound(current), SoundResult::Ok);
    EXPECT_EQ(current, sound);
    EXPECT_EQ(current->GetUserData(), &marker);
    sound->Release(); // stops its channels first
    // The handle dies with the sound. The failed call also clears the pointer, which otherwise
    // would still hold the released sound.
    EXPECT_EQ(channel.GetCurrentSound(current), SoundResult::InvalidHandle);
    EXPECT_EQ(current, nullptr);
    // One more update shows that the mixer no longer reaches for the released sound.
    Step();
}

TEST_F(ChannelTest, StreamPlaysOnOneChannelAtATime) {
    const auto ogg = soundgen::EncodeOggVorbis(soundgen::Sine(44100, 1, 1.0, 440.0, 0.5));
    platform::Sound* stream = Make(ogg, platform::kSoundLoop | platform::kSoundStream);
    ASSERT_TRUE(stream->IsStream());
    SoundChannel first = Play(stream);
    // Moves the first play on to 50 ms, so that position 0 below means a fresh start and not a
    // carried-over place.
    Step(3);
    SoundChannel second = Play(stream);
    bool playing = true;
    // Fifteen channels are free, so nothing is stolen. Playing the stream again ends its earlier
    // play, and that handle answers InvalidHandle.
    EXPECT_EQ(first.IsPlaying(playing), SoundResult::InvalidHandle);
    uint32_t ms = 1;
    ASSERT_EQ(second.GetPosition(ms), SoundResult::Ok);
    EXPECT_EQ(ms, 0u);
}

TEST_F(ChannelTest, ChannelCountAndStateChecks) {
    // The fixture's own system is already open, so a second one is needed to test the calls that
    // come before Init.
    platform::SoundSystem idle;
    platform::Sound* sound = nullptr;
    const auto wav = soundtest::SineWav(0.1);
    EXPECT_EQ(idle.CreateSound(wav.data(), wav.size(), 0, sound), SoundResult::NotReady);
    EXPECT_EQ(idle.Update(), SoundResult::NotReady);
    EXPECT_EQ(idle.Init(0), SoundResult::InvalidParam);
    // The output can be chosen until Init succeeds. Afterwards SetOutput is refused and the null
    // output stays. The failed Init(0) does not block a later one.
    EXPECT_EQ(idle.SetOutput(platform::SoundOutput::NoSound), SoundResult::Ok);
    ASSERT_EQ(idle.Init(2), SoundResult::Ok);
    EXPECT_EQ(idle.SetOutput(platform::SoundOutput::Auto), SoundResult::InvalidParam);
    EXPECT_TRUE(idle.IsNullOutput());
    ASSERT_EQ(idle.CreateSound(wav.data(), wav.size(), 0, sound), SoundResult::Ok);
    SoundChannel a, b, c;
    EXPECT_EQ(idle.PlaySound(*sound, false, a), SoundResult::Ok);
    EXPECT_EQ(idle.PlaySound(*sound, false, b), SoundResult::Ok);
    // Both channels are busy with equal priority, so the third play takes the oldest, which is the
    // one behind a.
    EXPECT_EQ(idle.PlaySound(*sound, false, c), SoundResult::Ok);
    bool playing = true;
    EXPECT_EQ(a.IsPlaying(playing), SoundResult::ChannelStolen);
    // A sound of another system does not play here.
    SoundChannel d;
    EXPECT_EQ(m_system.PlaySound(*sound, false, d), SoundResult::InvalidParam);
    // Neither the steal nor the refused play on the other system has disturbed b.
    EXPECT_EQ(b.SetVolume(0.5f), SoundResult::Ok);
}

} // namespace
