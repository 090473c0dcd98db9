// The sound service: the sound list, playing by name, ended channels, pause,
// mute, class volumes, restarts and the console commands.
#include "tests/engine/render/audio/AudioTestSupport.h"

#include "engine/render/audio/ResourceSound.h"
#include "engine/scene/HandleTable.h"
#include "platform/sound/SoundChannel.h"

namespace {

using namespace TolvEngine;
using audiotest::AudioTest;

TEST_F(AudioTest, LoadsClassesAndSoundsWithTheirDefaults) {
    ASSERT_TRUE(m_audio->LoadConfig());
    // The names broken and absent are present too: defining a sound does not test whether its file
    // exists or can be decoded.
    for (const char16_t* name : {u"short", u"long", u"quiet", u"loose", u"theme", u"broken", u"absent"})
        EXPECT_TRUE(m_audio->HasSound(name)) << WideToUtf8(name);
    EXPECT_FALSE(m_audio->HasSound(u"Short")); // names compare exactly
    EXPECT_FLOAT_EQ(m_audio->GetSoundVolume(u"long"), 1.0f);
    // The list gives quiet a defaultvolume of 0.8. A sound without that attribute gets 1, and an
    // unknown name gives 0.
    EXPECT_FLOAT_EQ(m_audio->GetSoundVolume(u"quiet"), 0.8f);
    EXPECT_FLOAT_EQ(m_audio->GetSoundVolume(u"nothing"), 0.0f);
    EXPECT_FLOAT_EQ(m_audio->GetClassVolume(u"Music"), 1.0f);
    // No ClassDef in the list names this class; it exists without one.
    EXPECT_FLOAT_EQ(m_audio->GetClassVolume(u"default"), 1.0f);
    // HasSound loads nothing; sounds load on first play.
    EXPECT_EQ(m_resources.ResourceCount(), 7u);
    // A sound resource is named by its source path with "_sound" added, and can be looked up by
    // that name before it is loaded.
    EXPECT_FALSE(m_resources.GetResource(m_resources.FindByName(u"Audio\\long.wav_sound"), true)->IsLoaded());
}

// Resources are keyed by source file, so two definitions hold two references to one resource.
// Shutdown gives both back, which empties the resource manager.
TEST_F(AudioTest, SoundsOfOneFileShareOneResource) {
    SetConfig(R"(<A><Sound name="a" source="x.wav"/><Sound name="b" source="x.wav" streaming="1"/></A>)");
    m_files[u"x.wav"] = audiotest::SineWav(1.0);
    ASSERT_TRUE(m_audio->LoadConfig());
    ASSERT_EQ(m_resources.ResourceCount(), 1u);
    ResourceBase* r = m_resources.GetResource(m_resources.FindByName(u"x.wav_sound"), true);
    EXPECT_EQ(r->GetRefCount(), 2);
    EXPECT_FALSE(static_cast<ResourceSound*>(r)->IsStreaming()); // the first definition's flag stays
    EXPECT_TRUE(m_audio->PlaySound(u"a", false).IsValid());
    EXPECT_TRUE(m_audio->PlaySound(u"b", false).IsValid());
    m_audio->Shutdown();
    EXPECT_EQ(m_resources.ResourceCount(), 0u);
}

// One faulty sound list. The names in defined stand before the bad element and must survive; those
// in undefined are the bad element itself or come after it.
struct BadListCase {
    const char* name;
    const char* xml;
    std::vector<const char16_t*> defined;
    std::vector<const char16_t*> undefined;
};

class BadListTest : public AudioTest, public ::testing::WithParamInterface<BadListCase> {};

// LoadConfig reports failure but does not undo its work: elements before the bad one stay usable,
// and nothing after it is read.
TEST_P(BadListTest, TheFirstBadElementEndsTheLoad) {
    const BadListCase& c = GetParam();
    SetConfig(c.xml);
    m_files[u"a.wav"] = audiotest::SineWav(1.0);
    EXPECT_FALSE(m_audio->LoadConfig());
    for (const char16_t* name : c.defined) EXPECT_TRUE(m_audio->HasSound(name)) << WideToUtf8(name);
    for (const char16_t* name : c.undefined) EXPECT_FALSE(m_audio->HasSound(name)) << WideToUtf8(name);
    // The sounds defined before still play.
    if (!c.defined.empty()) {
        EXPECT_TRUE(m_audio->PlaySound(c.defined[0], false).IsValid());
    }
    // An unknown class has a negative volume, which cannot be confused with a silent class at 0.
    // Each list puts the class Late after its bad element, so this shows that reading stopped
    // there.
    EXPECT_LT(m_audio->GetClassVolume(u"Late"), 0.0f);
}

// In DuplicateName the third element repeats one: the first definition stays, and three and Late
// are never reached. The last argument turns the case name into the test's suffix, so names must
// be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Lists, BadListTest,
    ::testing::Values(
        BadListCase{"DuplicateName",
                    R"(<A><Sound name="one" source="a.wav"/><Sound name="two" source="a.wav"/>)"
                    R"(<Sound name="one" source="a.wav"/><Sound name="three" source="a.wav"/><ClassDef name="Late"/></A>)",
                    {u"one", u"two"},
                    {u"three"}},
        BadListCase{"SoundWithoutSource",
                    R"(<A><Sound name="one" source="a.wav"/><Sound name="two"/><Sound name="three" source="a.wav"/>)"
                    R"(<ClassDef name="Late"/></A>)",
                    {u"one"},
                    {u"two", u"three"}},
        BadListCase{"SoundWithoutName",
                    R"(<A><Sound source="a.wav"/><Sound name="three" source="a.wav"/><ClassDef name="Late"/></A>)",
                    {},
                    {u"three"}},
        BadListCase{"ClassWithoutName",
                    R"(<A><Sound name="one" source="a.wav"/><ClassDef/><Sound name="two" source="a.wav"/>)"
                    R"(<ClassDef name="Late"/></A>)",
                    {u"one"},
                    {u"two"}}),
    [](const ::testing::TestParamInfo<BadListCase>& info) { return std::string(info.param.name); });

// A missing list is treated more severely than a faulty one: LoadConfig drops the whole sound
// system, so even playing a file directly gives the empty handle.
TEST_F(AudioTest, WithoutTheListSoundIsOffForTheRun) {
    m_files.erase(u"Audio\\Audio.xml");
    EXPECT_FALSE(m_audio->LoadConfig());
    EXPECT_EQ(m_audio->GetSystem(), nullptr);
    EXPECT_TRUE(m_audio->PlaySoundFile(u"Audio\\short.wav").IsEmpty());
    m_audio->Update(); // harmless without a system
    // Changing the flag normally restarts the sound system, but here it must not bring one back.
    m_audio->SetEnabled(false);
    EXPECT_EQ(m_audio->GetSystem(), nullptr);
}

TEST_F(AudioTest, UnknownAndUnloadableSoundsGiveTheEmptyHandle) {
    ASSERT_TRUE(m_audio->LoadConfig());
    // Three ways to fail: a name not in the list, a file whose bytes are no sound, and a file that
    // does not exist. The caller sees the same empty handle for each.
    for (const char16_t* name : {u"nothing", u"broken", u"absent"}) {
        const SoundHandle h = m_audio->PlaySound(name, false);
        EXPECT_TRUE(h.IsEmpty()) << WideToUtf8(name);
        EXPECT_FALSE(h.IsValid());
        EXPECT_FALSE(h.IsPlaying());
        // The volume -1 means that there is no channel, as opposed to 0 for a silent one.
        EXPECT_FLOAT_EQ(h.GetVolume(), -1.0f);
        EXPECT_TRUE(m_audio->FindPlayingSound(name).IsEmpty());
        EXPECT_FALSE(m_audio->IsSoundPlaying(name));
    }
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 0u);
}

TEST_F(AudioTest, PlayingByNameSetsUpTheChannel) {
    ASSERT_TRUE(m_audio->LoadConfig());
    const SoundHandle h = m_audio->PlaySound(u"quiet", false);
    ASSERT_TRUE(h.IsValid());
    EXPECT_EQ(h.GetName(), u"quiet");
    EXPECT_EQ(h.GetTable(), m_audio->GetHandleTable());
    EXPECT_TRUE(h.IsPlaying());
    EXPECT_FLOAT_EQ(h.GetVolume(), 0.8f);
    void* user = nullptr;
    ASSERT_EQ(h.GetChannel()->GetUserData(user), platform::SoundResult::Ok);
    // The channel carries its Audio as user data, which leads from a bare channel back to the
    // service.
    EXPECT_EQ(user, m_audio.get());
    // Loudness runs two updates of its own, so the clock has moved on by 1/30 s afterwards.
    EXPECT_GT(Loudness(), 0);
    // The streamed theme plays as well.
    EXPECT_TRUE(m_audio->PlaySound(u"theme", true).IsPlaying());
}

TEST_F(AudioTest, ASoundThatEndsIsReportedOnceAtTheNextUpdate) {
    ASSERT_TRUE(m_audio->LoadConfig());
    const SoundHandle h = m_audio->PlaySound(u"short", false);
    const SoundHandle copy = h;
    // Three updates are 0.05 s, half of the sound. The five after them bring the total to about
    // 0.13 s, past its end at 0.1 s.
    Step(3);
    EXPECT_TRUE(h.IsValid());
    EXPECT_TRUE(m_handler.finished.empty());
    Step(5); // 0.1 s is six updates
    ASSERT_EQ(m_handler.finished.size(), 1u);
    EXPECT_TRUE(m_handler.Heard(h));
    // The report and the release of the channel entry belong to the same update, so a handle heard
    // as finished is already invalid.
    EXPECT_FALSE(h.IsValid());
    EXPECT_EQ(copy, h); // a handle stays equal to its copies
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 0u);
    // With the entry gone, later updates have nothing left to report, so the count stays at one.
    Step(2);
    EXPECT_EQ(m_handler.finished.size(), 1u);
}

TEST_F(AudioTest, ASoundThatEndedIsReportedByTheNextPlay) {
    ASSERT_TRUE(m_audio->LoadConfig());
    const SoundHandle first = m_audio->PlaySound(u"short", false);
    // Mixed past its end without Audio::Update.
    m_clock.Advance(audiotest::kTicksPerSecond / 2);
    m_audio->GetSystem()->Update();
    EXPECT_TRUE(m_handler.finished.empty());
    // PlaySound clears out ended channels as well, so the handler can be called from inside a play
    // call and not only from Update.
    const SoundHandle second = m_audio->PlaySound(u"long", false);
    ASSERT_EQ(m_handler.finished.size(), 1u);
    EXPECT_TRUE(m_handler.Heard(first));
    EXPECT_TRUE(second.IsValid());
    // Only the new sound counts; the entry of the ended one was released by the same call.
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 1u);
}

TEST_F(AudioTest, StoppingThroughTheHandleIsNotReported) {
    ASSERT_TRUE(m_audio->LoadConfig());
    SoundHandle h = m_audio->PlaySound(u"long", false);
    // Stop releases the channel entry at once, so the next update finds no ended channel to
    // report. Code that waits for the callback must not rely on it after stopping a sound itself.
    h.Stop();
    EXPECT_FALSE(h.IsValid());
    EXPECT_FALSE(h.IsPlaying());
    // Calls through a handle whose entry is gone do nothing, so callers need not check IsValid
    // first.
    h.Stop(); // nothing more happens
    h.Resume();
    Step(2);
    EXPECT_TRUE(m_handler.finished.empty());
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 0u);
}

TEST_F(AudioTest, ALoopingSoundStaysUntilStopped) {
    ASSERT_TRUE(m_audio->LoadConfig());
    // The same 0.1 s sound ends after six updates when not looped; here 60 updates, a full second,
    // leave it playing.
    SoundHandle h = m_audio->PlaySound(u"short", true);
    Step(60); // ten times its length
    EXPECT_TRUE(h.IsPlaying());
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 1u);
    EXPECT_TRUE(m_handler.finished.empty());
    h.Stop();
    Step();
    EXPECT_EQ(m_audio->GetPlayingChannelCount(), 0u);
}

TEST_F(AudioTest, FindingAPlayingSoundGivesItsHandleWithoutName) {
    ASSERT_TRUE(m_audio->LoadConfig());
    EXPECT_FALSE(m_audio->IsSoundPlaying(u"long"));
    const SoundHandle h = m_audio->PlaySound(u"long", false);
    m_audio->PlaySound(u"quiet", false);
    // The search returns a handle for the channel entry and leaves the name empty. It still equals
    // the first handle, because names take no part in the comparison.
    const SoundHandle found = m_audio->FindPlayingSound(u"long");
    EXPECT_EQ(found, h);
    EXPECT_TRUE(found.GetName().empty());
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"long"));
    EXPECT_FALSE(m_audio->IsSoundPlaying(u"short"));
    // Stop cannot be called on the const handle, so a temporary copy is used. Every copy refers to
    // the same channel entry, so this stops the sound itself.
    SoundHandle(found).Stop();
    EXPECT_FALSE(m_audio->IsSoundPlaying(u"long"));
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"quiet"));
}

TEST_F(AudioTest, ClassVolumesApplyOnlyToSoundsOfAKnownClass) {
    ASSERT_TRUE(m_audio->LoadConfig());
    m_audio->SetClassVolume(u"Effects", 0.0f);
    // Setting the volume of an unknown class does not create it. Otherwise loose, which names this
    // class, would be silent below.
    m_audio->SetClassVolume(u"NoSuchClass", 0.0f); // nothing
    m_audio->PlaySound(u"long", true);
    // The looping sound stays silent from here on, so whatever is heard after the next play comes
    // from loose alone.
    EXPECT_EQ(Loudness(), 0);
    m_audio->PlaySound(u"loose", true); // names a class that was never defined
    EXPECT_GT(Loudness(), 0);
}

TEST_F(AudioTest, PauseAndMuteReachEveryPlayingChannel) {
    ASSERT_TRUE(m_audio->LoadConfig());
    const SoundHandle a = m_audio->PlaySound(u"long", true);
    const SoundHandle b = m_audio->PlaySound(u"quiet", true);
    // Pausing applies to channels that are already playing. Their handles stay valid and still
    // count as playing while nothing is mixed from them.
    m_audio->SetPaused(true);
    EXPECT_EQ(Loudness(), 0);
    EXPECT_TRUE(a.IsPlaying()); // paused channels still play
    m_audio->SetPaused(false);
    EXPECT_GT(Loudness(), 0);

    m_audio->SetMuted(true);
    EXPECT_TRUE(m_audio->IsMuted());
    EXPECT_EQ(Loudness(), 0);
    // A sound started while muted is silent too, and heard once unmuted.
    const SoundHandle c = m_audio->PlaySound(u"loose", true);
    EXPECT_EQ(Loudness(), 0);
    m_audio->SetMuted(false);
    EXPECT_GT(Loudness(), 0);
    SoundHandle(c).Stop();
    m_audio->SetMuted(true);
    m_audio->SetMuted(true); // unchanged: the channels are not asked again
    // Mutes are not counted: one unmute undoes both calls above.
    m_audio->SetMuted(false);
    EXPECT_GT(Loudness(), 0);
    EXPECT_TRUE(b.IsPlaying());
}

TEST_F(AudioTest, PlayingAFileAddsItToTheDefaultClass) {
    // No list has been loaded here; Init alone is enough to play a file. The path itself becomes
    // the sound's name.
    const SoundHandle h = m_audio->PlaySoundFile(u"Audio\\short.wav");
    ASSERT_TRUE(h.IsValid());
    EXPECT_TRUE(m_audio->HasSound(u"Audio\\short.wav"));
    EXPECT_FLOAT_EQ(h.GetVolume(), 1.0f);
    // The new entry follows the default class, so setting that class to 0 silences the channel
    // that is already playing.
    m_audio->SetClassVolume(u"default", 0.0f);
    EXPECT_EQ(Loudness(), 0);
    // A file that cannot be made still gets an entry, which never plays.
    EXPECT_TRUE(m_audio->PlaySoundFile(u"Audio\\absent.wav").IsEmpty());
    EXPECT_TRUE(m_audio->HasSound(u"Audio\\absent.wav"));
}

TEST_F(AudioTest, HandlesCompareByTheirChannelEntryOnly) {
    ASSERT_TRUE(m_audio->LoadConfig());
    SoundHandle h = m_audio->PlaySound(u"long", false);
    // A handle built from the same id, index and table is equal to the original, whatever its name
    // and user values. Those belong to the handle object and travel with its copies.
    SoundHandle renamed(h.GetId(), h.GetIndex(), h.GetTable(), u"other");
    renamed.SetUserValue(5);
    renamed.UserValues() = {1, 2};
    EXPECT_EQ(renamed, h);
    const SoundHandle copy = renamed;
    EXPECT_EQ(copy.GetName(), u"other");
    EXPECT_EQ(copy.GetUserValue(), 5u);
    EXPECT_EQ(copy.UserValues(), (std::vector<uint32_t>{1, 2}));
    // Playing the same sound twice gives two channel entries, so the handles differ although the
    // name is the same.
    EXPECT_NE(m_audio->PlaySound(u"long", false), h);
    EXPECT_TRUE(SoundHandle().IsEmpty());
    // Dropping every copy leaves the sound playing.
    h = SoundHandle();
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"long"));
}

TEST_F(AudioTest, SetEnabledRestartsAndReadsTheSoundListAgain) {
    ASSERT_TRUE(m_audio->LoadConfig());
    const SoundHandle a = m_audio->PlaySound(u"long", true);
    const SoundHandle b = m_audio->PlaySound(u"short", false);
    m_audio->SetEnabled(true); // unchanged: nothing happens
    EXPECT_TRUE(a.IsPlaying());
    // A real change of the flag tears the system down and builds a new one, so every playing sound
    // is reported as finished, even the looping one that would never end by itself.
    m_audio->SetEnabled(false);
    EXPECT_FALSE(m_audio->IsEnabled());
    // Disabled sound still has a system, with silent output, unlike a run without a sound list,
    // which has none.
    ASSERT_NE(m_audio->GetSystem(), nullptr);
    EXPECT_TRUE(m_handler.Heard(a));
    EXPECT_TRUE(m_handler.Heard(b));
    // The list is read again: names keep working on the silent output.
    EXPECT_TRUE(m_audio->HasSound(u"long"));
    EXPECT_FLOAT_EQ(m_audio->GetClassVolume(u"default"), 1.0f);
    // Playing succeeds while sound is disabled, so callers get working handles and need no
    // separate path.
    EXPECT_TRUE(m_audio->PlaySound(u"long", false).IsPlaying());
    EXPECT_TRUE(m_audio->PlaySoundFile(u"Audio\\long.wav").IsPlaying());
    m_audio->SetEnabled(true);
    for (const char16_t* name : {u"short", u"long", u"quiet", u"loose", u"theme"})
        EXPECT_TRUE(m_audio->HasSound(name)) << WideToUtf8(name);
    // The classes are made anew from the list along with the sounds, and so start at full volume.
    EXPECT_FLOAT_EQ(m_audio->GetClassVolume(u"Music"), 1.0f);
    const SoundHandle c = m_audio->PlaySound(u"long", true);
    EXPECT_GT(Loudness(), 0);
}

TEST_F(AudioTest, BeforeInitSetEnabledOnlySetsTheFlag) {
    // The fixture's service is destroyed first, so that only one Audio uses the resource manager
    // at a time.
    m_audio.reset();
    Audio audio(&m_resources);
    audio.SetEnabled(false);
    // There is no system to restart before Init, so the call must not create one. Init then
    // succeeds with the flag off.
    EXPECT_EQ(audio.GetSystem(), nullptr);
    ASSERT_TRUE(audio.Init(8));
    EXPECT_EQ(audio.GetChannelCount(), 8);
    EXPECT_TRUE(audio.PlaySoundFile(u"Audio\\long.wav").IsPlaying());
}

TEST_F(AudioTest, ConsoleCommands) {
    std::vector<std::pair<WString, int>> registered;
    m_audio->RegisterConsoleCommands([&](const WString& name, int count) { registered.emplace_back(name, count); });
    // The numbers count the arguments after the command name: setting a class volume takes the
    // class and the volume, so 2.
    EXPECT_EQ(registered, (std::vector<std::pair<WString, int>>{{u"audio.setclassvolume", 2},
                                                                 {u"audio.getclassvolume", 1},
                                                                 {u"audio.playsound", 1},
                                                                 {u"audio.setenabled", 1}}));
    ASSERT_TRUE(m_audio->LoadConfig());

    // A command arrives as a list with its own name first, so its arguments start at index 1.
    m_audio->OnConsoleCommand({u"audio.getclassvolume", u"default"});
    m_audio->OnConsoleCommand({u"audio.setclassvolume", u"Music", u"0.25"});
    m_audio->OnConsoleCommand({u"audio.getclassvolume", u"Music"});
    m_audio->OnConsoleCommand({u"audio.setclassvolume", u"Nope", u"0.25"});
    m_audio->OnConsoleCommand({u"audio.getclassvolume", u"Nope"});
    m_audio->OnConsoleCommand({u"audio.playsound", u"nothing"});
    m_audio->OnConsoleCommand({u"audio.playsound", u"long"});
    m_audio->OnConsoleCommand({u"audio.setclassvolume"}); // too few: nothing
    // Eight commands give five lines: setting a known class, playing a known sound and the call
    // with too few arguments print nothing. Setting and getting an unknown class print the same
    // text.
    EXPECT_EQ(m_output, (std::vector<WString>{u"Class default at 1.000000", u"Class Music at 0.250000",
                                              u"Class name doesn't exist", u"Class name doesn't exist",
                                              u"Sound name doesn't exist"}));
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"long"));

    // Off and on again: the list's sounds play as before.
    m_audio->OnConsoleCommand({u"audio.setenabled", u"0"});
    m_audio->OnConsoleCommand({u"audio.setenabled", u"1"});
    EXPECT_TRUE(m_audio->IsEnabled());
    EXPECT_TRUE(m_audio->PlaySound(u"long", false).IsPlaying());
}

// The game's own sound files are copied into the in-memory files, where its Audio.xml replaces the
// fixture's list.
TEST_F(AudioTest, TheSampleListLoadsAndEverySoundPlays) {
    const std::string root = std::string(TOLV_RUNTREE_DIR) + "/game/input/";
    for (const char* file : {"Audio/Audio.xml", "Audio/main_theme.ogg", "Audio/bttn_click.ogg",
                             "Audio/bttn_mouseover.ogg", "Audio/ambient_wind.ogg"}) {
        FILE* f = std::fopen((root + file).c_str(), "rb");
        ASSERT_NE(f, nullptr) << root + file;
        std::vector<uint8_t> bytes;
        uint8_t buffer[4096];
        // Reading goes on until fread returns 0, so files larger than the 4096-byte buffer arrive
        // whole.
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
        WString name = Utf8ToWide(file);
        // The in-memory files are found by exact name and the sound list is looked up with
        // backslashes, so the slashes of the disk path must be changed.
        std::replace(name.begin(), name.end(), u'/', u'\\');
        m_files[name] = bytes;
    }
    // The list was replaced without SetConfig, so the cached document has to be dropped here as
    // well.
    m_cache.Remove(u"Audio\\Audio.xml");
    ASSERT_TRUE(m_audio->LoadConfig());
    for (const char16_t* name : {u"Main_Theme", u"bttn_click", u"bttn_mouseover", u"ambient_wind"})
        EXPECT_TRUE(m_audio->PlaySound(name, false).IsPlaying()) << WideToUtf8(name);
    for (const char16_t* name : {u"Music", u"Effects", u"Ambient"}) EXPECT_FLOAT_EQ(m_audio->GetClassVolume(name), 1.0f);
}

} // namespace
