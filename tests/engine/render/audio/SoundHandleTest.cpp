// The sound handle as a plain value: copies carry every field and never touch
// the sound; an ended channel leaves handles that still compare equal but are
// no longer valid.
#include "tests/engine/render/audio/AudioTestSupport.h"

using namespace audiotest;

namespace {

// Plays sounds by name and checks what their handles still say after being copied, dropped or
// outlived by the sound. A handle refers to a channel without owning it: equality looks at the
// channel, validity at whether the sound is still there. The user values travel with each copy and
// are separate from then on.
class SoundHandleTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        ASSERT_TRUE(m_audio->LoadConfig());
    }
};

TEST_F(SoundHandleTest, CopiesCarryEveryFieldAndCompareByTheChannelOnly) {
    SoundHandle h = m_audio->PlaySound(u"long", false);
    h.SetUserValue(7);
    h.UserValues() = {1, 2, 3};
    const SoundHandle copy = h;
    SoundHandle assigned;
    assigned = h;
    // The vector's type is spelled out because one pointer is to const and the other is not, so a
    // bare list would not deduce.
    for (const SoundHandle* c : std::vector<const SoundHandle*>{&copy, &assigned}) {
        EXPECT_EQ(*c, h);
        EXPECT_EQ(c->GetUserValue(), 7u);
        EXPECT_EQ(c->UserValues(), (std::vector<uint32_t>{1, 2, 3}));
        EXPECT_EQ(c->GetName(), h.GetName());
    }
    // The user values are the holder's own.
    assigned.UserValues().push_back(4);
    EXPECT_EQ(h.UserValues().size(), 3u);
    EXPECT_EQ(assigned, h);
}

TEST_F(SoundHandleTest, AHandleOfAnEndedChannelStaysEqualToItsCopyButIsInvalid) {
    const SoundHandle h = m_audio->PlaySound(u"short", false);
    const SoundHandle copy = h;
    ASSERT_TRUE(h.IsValid());
    Step(10);
    EXPECT_FALSE(h.IsValid());
    EXPECT_FALSE(copy.IsValid());
    EXPECT_EQ(copy, h);
    // An ended handle is invalid but not empty: it still differs from one that never had a
    // channel.
    EXPECT_NE(h, SoundHandle());
}

TEST_F(SoundHandleTest, DroppingEveryCopyOfALoopedSoundLeavesItPlaying) {
    {
        const SoundHandle h = m_audio->PlaySound(u"short", true);
        const SoundHandle copy = h;
        SoundHandle another;
        another = copy;
    }
    // The sound ends within ten steps when played once, so after thirty only the loop can keep it
    // going.
    Step(30);
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"short"));
    EXPECT_GT(Loudness(), 0);
    EXPECT_TRUE(m_audio->FindPlayingSound(u"short").IsPlaying());
}

TEST_F(SoundHandleTest, EveryControlOfAnInvalidHandleDoesNothing) {
    SoundHandle stopped = m_audio->PlaySound(u"long", false);
    stopped.Stop();
    const SoundHandle other = m_audio->PlaySound(u"quiet", false);
    // The two ways to be invalid: never having had a channel, and having had one that was stopped.
    for (SoundHandle h : {SoundHandle(), stopped}) {
        h.Pause();
        h.Resume();
        h.SetVolume(0.1f);
        h.SetPan(1.0f);
        h.Stop();
        EXPECT_FALSE(h.IsPlaying());
        EXPECT_EQ(h.GetVolume(), -1.0f);
        EXPECT_EQ(h.GetChannel(), nullptr);
    }
    // This sound started after the stop and could have been given the same channel. Its unchanged
    // state shows that the old handle does not reach it.
    EXPECT_TRUE(other.IsPlaying());
    EXPECT_FLOAT_EQ(other.GetVolume(), 0.8f);
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 1u);
}

} // namespace
