// Fades: ramps of one step per update, turning around, stopping or pausing at the end.
#include "tests/engine/render/audio/AudioTestSupport.h"

namespace {

using namespace TolvEngine;

// Starts fades by sound name, advances time with Step and watches the volume through a handle and
// the ramps through FadeIns and FadeOuts. Sixty steps make one second, so a one-second fade ends
// on its sixtieth step. A ramp leaves its list when it reaches the target or when its sound ends,
// and an opposite fade moves it to the other list instead of adding a second one. SetUp loads the
// sound configuration first, before a test plays a sound by name.
class FadeTest : public audiotest::AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_TRUE(m_audio->LoadConfig());
        m_fades = m_audio->GetFadeMgr();
        ASSERT_EQ(m_fades, SoundFadeMgr::GetInstance());
    }
    SoundFadeMgr* m_fades = nullptr;
};

// Stands for "not given". As a fade-in target it means the sound's default volume; as a fade-out
// start, the current volume; as a fade-out target, silence.
constexpr float D = SoundFadeMgr::kDefault;

TEST_F(FadeTest, AFadeInStartsTheSoundAndReachesTheTargetInTime) {
    m_fades->FadeIn(u"long", 1.0f, 0.0f, 1.0f, false, false, true);
    const SoundHandle h = m_audio->FindPlayingSound(u"long");
    ASSERT_TRUE(h.IsValid());
    EXPECT_FLOAT_EQ(h.GetVolume(), 0.0f);
    ASSERT_EQ(m_fades->FadeIns().size(), 1u);
    float previous = 0.0f;
    // After step i the volume is about i/60. The loop stops at 59/60, so both strict comparisons
    // hold, and the step after it lands on the target.
    for (int i = 1; i < 60; ++i) {
        Step();
        EXPECT_GT(h.GetVolume(), previous) << i;
        EXPECT_LT(h.GetVolume(), 1.0f) << i;
        previous = h.GetVolume();
    }
    Step();
    EXPECT_FLOAT_EQ(h.GetVolume(), 1.0f);
    EXPECT_TRUE(m_fades->FadeIns().empty());
    // Looping, as asked: it outlives its ten seconds.
    Step(700);
    EXPECT_TRUE(h.IsPlaying());
}

TEST_F(FadeTest, TheDefaultTargetIsTheDefaultVolume) {
    m_fades->FadeIn(u"quiet", 0.5f, 0.0f, D, false, false, false);
    const SoundHandle h = m_audio->FindPlayingSound(u"quiet");
    Step(30);
    EXPECT_FLOAT_EQ(h.GetVolume(), 0.8f);
    EXPECT_TRUE(m_fades->FadeIns().empty());
}

TEST_F(FadeTest, AFadeInOfASoundAlreadyLoudEnoughDoesNothing) {
    SoundHandle h = m_audio->PlaySound(u"long", false);
    // Paused so that the loudness can show whether the fade-in resumed it.
    h.Pause();
    m_fades->FadeIn(u"long", 1.0f, 0.0f, 1.0f, false, false, false);
    EXPECT_TRUE(m_fades->FadeIns().empty());
    EXPECT_FLOAT_EQ(h.GetVolume(), 1.0f);
    EXPECT_EQ(Loudness(), 0); // still paused
}

TEST_F(FadeTest, AFadeInOfAQuieterPlayingSoundResumesItFromItsVolume) {
    SoundHandle h = m_audio->PlaySound(u"long", false);
    h.SetVolume(0.5f);
    h.Pause();
    m_fades->FadeIn(u"long", 1.0f, 0.0f, 1.0f, false, false, false);
    ASSERT_EQ(m_fades->FadeIns().size(), 1u);
    EXPECT_FLOAT_EQ(m_fades->FadeIns()[0].start, 0.5f); // force start off keeps its volume
    EXPECT_GT(Loudness(), 0);
    // With force start the start volume is taken.
    SoundHandle q = m_audio->PlaySound(u"quiet", false);
    m_fades->FadeIn(u"quiet", 1.0f, 0.5f, 1.0f, true, true, false);
    // Fade volumes are fractions of the sound's default volume: 0.5 of 0.8 gives 0.4.
    EXPECT_FLOAT_EQ(q.GetVolume(), 0.4f);
}

TEST_F(FadeTest, AFadeInDuringAFadeOutTurnsItAround) {
    SoundHandle h = m_audio->PlaySound(u"long", false);
    // One second from 1 to 0 is 1/60 per step, so thirty steps leave 0.5.
    m_fades->FadeOut(u"long", 1.0f, D, D, true, false);
    ASSERT_EQ(m_fades->FadeOuts().size(), 1u);
    Step(30);
    const float halfway = h.GetVolume();
    EXPECT_NEAR(halfway, 0.5f, 1e-4f);
    // Five seconds from 0 to 1 would be 1/300 per step. The running ramp keeps its 1/60 and only
    // changes direction, so the new duration has no effect.
    m_fades->FadeIn(u"long", 5.0f, 0.0f, 1.0f, false, true, false);
    EXPECT_TRUE(m_fades->FadeOuts().empty());
    ASSERT_EQ(m_fades->FadeIns().size(), 1u);
    EXPECT_FLOAT_EQ(h.GetVolume(), halfway); // the volume is not set now
    Step();
    EXPECT_NEAR(h.GetVolume(), halfway + 1.0f / 60, 1e-4f); // at the fade-out's speed
    // The way back from 0.5 takes thirty steps. The extra ones show that the volume stops at the
    // target.
    Step(40);
    EXPECT_FLOAT_EQ(h.GetVolume(), 1.0f);
    EXPECT_TRUE(h.IsValid());
}

TEST_F(FadeTest, AFadeOutDuringAFadeInTurnsItAround) {
    m_fades->FadeIn(u"long", 1.0f, 0.0f, 1.0f, false, false, false);
    const SoundHandle h = m_audio->FindPlayingSound(u"long");
    Step(30);
    m_fades->FadeOut(u"long", 10.0f, D, D, true, false);
    EXPECT_TRUE(m_fades->FadeIns().empty());
    ASSERT_EQ(m_fades->FadeOuts().size(), 1u);
    // Half the volume is left, which is thirty steps at the fade-in's speed, and one more covers
    // rounding. At the ten seconds asked for, the sound would still be playing.
    Step(31);
    EXPECT_FALSE(h.IsValid()); // stopped at the end, at the fade-in's speed
    // A sound stopped by a fade is not reported as finished, unlike one that plays to its end.
    EXPECT_TRUE(m_handler.finished.empty());
}

TEST_F(FadeTest, AFadeOutOfASilentSoundStartsItOnlyWhenAsked) {
    // The last argument decides whether a sound that is not playing gets started for the fade.
    // Without it the call leaves no trace.
    m_fades->FadeOut(u"long", 1.0f, 1.0f, 0.0f, true, false);
    EXPECT_FALSE(m_audio->IsSoundPlaying(u"long"));
    EXPECT_TRUE(m_fades->FadeOuts().empty());
    m_fades->FadeOut(u"long", 1.0f, 1.0f, 0.0f, true, true);
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"long"));
    EXPECT_EQ(m_fades->FadeOuts().size(), 1u);
}

TEST_F(FadeTest, AFadeOutNotAboveItsTargetMakesNoRampAndKeepsTheSound) {
    SoundHandle h = m_audio->PlaySound(u"long", false);
    h.SetVolume(0.0f);
    // The volume is already at the default target, silence. No ramp is made, so the stop flag,
    // which acts at a ramp's end, never takes effect.
    m_fades->FadeOut(u"long", 1.0f, D, D, true, false);
    EXPECT_TRUE(m_fades->FadeOuts().empty());
    Step(5);
    EXPECT_TRUE(h.IsPlaying());
}

TEST_F(FadeTest, AFadeOutWithoutStopLeavesTheSoundPausedAtTheTarget) {
    SoundHandle h = m_audio->PlaySound(u"long", false);
    m_fades->FadeOut(u"long", 0.5f, D, 0.25f, false, false);
    EXPECT_FLOAT_EQ(h.GetVolume(), 1.0f); // the first update sets it
    // From 1 to 0.25 in half a second is thirty steps of 0.025.
    Step(30);
    EXPECT_TRUE(m_fades->FadeOuts().empty());
    EXPECT_TRUE(h.IsValid());
    EXPECT_FLOAT_EQ(h.GetVolume(), 0.25f);
    // The volume is still 0.25, so the silence comes from the pause.
    EXPECT_EQ(Loudness(), 0);
}

TEST_F(FadeTest, AFadeOfNoTimeEndsAtTheFirstUpdate) {
    SoundHandle h = m_audio->PlaySound(u"long", false);
    // With no duration there is no step size to work out; the first update goes straight to the
    // target.
    m_fades->FadeOut(u"long", 0.0f, D, 0.5f, false, false);
    Step();
    EXPECT_FLOAT_EQ(h.GetVolume(), 0.5f);
    EXPECT_TRUE(m_fades->FadeOuts().empty());
    m_fades->FadeIn(u"long", 0.0f, D, 0.5f, false, false, false); // start equals target
    Step();
    EXPECT_FLOAT_EQ(h.GetVolume(), 0.5f);
    EXPECT_TRUE(m_fades->FadeIns().empty());
}

TEST_F(FadeTest, ARampOfASoundThatEndsIsDropped) {
    m_fades->FadeIn(u"short", 2.0f, 0.0f, 1.0f, false, false, false);
    ASSERT_EQ(m_fades->FadeIns().size(), 1u);
    // The sound is over within ten steps while its ramp would need 120, so the ramp goes with the
    // sound.
    Step(10);
    EXPECT_TRUE(m_fades->FadeIns().empty());
    EXPECT_EQ(m_handler.finished.size(), 1u);
}

TEST_F(FadeTest, UnknownSoundsAndBadArgumentsDoNothing) {
    m_fades->FadeIn(u"nothing", 1.0f, 0.0f, 1.0f, false, false, false);
    // Even the flag that starts a silent sound cannot start one the configuration does not know.
    m_fades->FadeOut(u"nothing", 1.0f, 1.0f, 0.0f, true, true);
    EXPECT_TRUE(m_fades->FadeIns().empty());
    EXPECT_TRUE(m_fades->FadeOuts().empty());
    // The sound is started before the duration is rejected, so a caller gets it playing without a
    // fade.
    m_fades->FadeIn(u"long", -2.0f, 0.0f, 1.0f, false, false, false); // starts it, but no ramp
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"long"));
    EXPECT_TRUE(m_fades->FadeIns().empty());
    m_fades->FadeIn(u"quiet", 1.0f, 1.0f, 0.5f, false, false, false); // start above target
    EXPECT_TRUE(m_fades->FadeIns().empty());
}

} // namespace
