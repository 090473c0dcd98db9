// Letters and phone calls: shown, dismissed once ready, answered, and the
// music turned down while a call is up.
#include "tests/game/scenes/board/BoardTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/ui/widgets/Button.h"
#include "game/scenes/letters/Letter.h"
#include "game/scenes/letters/Phone.h"

#include <functional>

using namespace boardtest;

namespace {

// The voice-over's name is the phone's full name with "_vo" added: the popup name "call" makes the
// phone "call_phone_popup", which speaks with "call_phone_popup_vo".
const char* kLetterSounds = R"(<Audio>
    <ClassDef name="Music"/>
    <ClassDef name="Effects"/>
    <Sound name="Main_Theme" source="Audio\long.wav" class="Music"/>
    <Sound name="album_music" source="Audio\long2.wav" class="Music"/>
    <Sound name="call_phone_popup_vo" source="Audio\call_vo.wav" class="Effects"/>
</Audio>)";

// Stands in for a letter's owner or a call's opener and keeps the button names in the order they
// were reported.
class Clicks : public ButtonListener {
public:
    void OnButtonClick(Button* button) override { names.push_back(WideToUtf8(button->GetName())); }
    std::vector<std::string> names;
};

class LetterTest : public BoardTest {
protected:
    // GoogleTest builds the fixture before it calls SetUp, so the sounds are in place when the
    // base class sets up. The voice-over lasts ten seconds, so it can't end by itself before the
    // test closes the call.
    LetterTest() {
        sounds = kLetterSounds;
        m_files[u"Audio\\call_vo.wav"] = audiotest::SineWav(10.0);
    }
    void SetUp() override {
        BoardTest::SetUp();
        XmlNode file;
        // The four frames, 0 to 3, give each kind of call a face of its own.
        ASSERT_TRUE(file.Parse(R"(<lib><Definition type="movie" name="phone_face" length="4" fps="60"/></lib>)", false));
        ASSERT_TRUE(library.LoadLibraryFile(file));
    }
    // Returns null when the child wasn't made or isn't a W, so callers check the result.
    template <class W> W* Make(Instance_Movie& parent, const char16_t* name) {
        Instance_Base* child = nullptr;
        parent.CreateChildInstance(WString(), name, true, RInstanceClass::Cast(W::GetStaticClass()), &child);
        return dynamic_cast<W*>(child);
    }
    // A letter (or phone) with its one button "ok" and its hint, loaded.
    template <class L> L* MakeLetter(const char16_t* name, const std::function<void(L&)>& before = {}) {
        L* letter = Make<L>(*root, name);
        if (!letter) return nullptr;
        Make<Button>(*letter, u"ok");
        letter->CreateEmptyInstance(u"click_to_continue");
        // Runs ahead of the Step that loads the letter, so a name, a kind or extra children set
        // here are there when it loads.
        if (before) before(*letter);
        Step();
        return letter;
    }
    // These letters are children of root and aren't opened through the screen manager, so their
    // Update is called by hand after each step.
    template <class L> void Frames(L& letter, int count) {
        for (int i = 0; i < count; ++i) {
            Step();
            letter.Update();
        }
    }
    static void Click(Screen& screen) {
        screen.OnMouseDown(screen.GetMovieHandle(), 0);
        screen.OnMouseUp(screen.GetMovieHandle(), 0);
    }
    // Relies on the order of the screen states: the closing state and the ones after it all count.
    static bool Closing(const Screen& screen) { return screen.GetRequestedScreenState() >= kScreenClosing; }
    Button* Ok(Screen& screen) { return dynamic_cast<Button*>(screen.GetComponent(u"ok")); }
    float Music() { return m_audio->GetClassVolume(u"Music"); }
};

TEST_F(LetterTest, LettersAndPhonesAreRunTimeClasses) {
    for (const char* name : {"Letter", "Phone"}) {
        RClass* c = RClass::FindClass(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->IsDerivedFrom(Screen::GetStaticClass())) << name;
    }
    EXPECT_TRUE(RClass::FindClass("Phone")->IsDerivedFrom(Letter::GetStaticClass()));
}

TEST_F(LetterTest, ALetterClosesOnAClickOnceItHasBeenUpASecond) {
    Letter* letter = MakeLetter<Letter>(u"letter");
    ASSERT_NE(letter, nullptr);
    ASSERT_NE(Ok(*letter), nullptr);
    EXPECT_TRUE(letter->IsEatingMouse(letter->GetMovieHandle()));
    EXPECT_EQ(root->GetChildByName(u"letter.click_to_continue").GetMovie<Instance_Movie>()->GetEventHandler(), letter);
    Frames(*letter, 30);
    Click(*letter);
    EXPECT_FALSE(Closing(*letter)) << "half a second is too early";
    // With the 30 updates before, this makes 61, just past a second at 60 updates a second.
    Frames(*letter, 31);
    EXPECT_TRUE(letter->IsReady());
    Click(*letter);
    EXPECT_TRUE(Closing(*letter));
}

TEST_F(LetterTest, ALetterWithAListenerReportsItsButtonToIt) {
    Letter* letter = MakeLetter<Letter>(u"letter");
    ASSERT_NE(letter, nullptr);
    Clicks owner;
    letter->SetListener(&owner);
    Frames(*letter, 61);
    Click(*letter);
    // The click went to the letter itself, not to the button, yet the listener gets "ok": the
    // letter passes its own button on.
    EXPECT_EQ(owner.names, std::vector<std::string>{"ok"});
    EXPECT_FALSE(Closing(*letter)) << "the owner decides";
}

TEST_F(LetterTest, ARingingCallIsAnsweredThenReportsToTheOpener) {
    // The scene has to be in progress before the phone loads, because a call without a running
    // scene closes itself.
    hall->m_Status = kSceneInProgress;
    ASSERT_NE(StartBoard(hall), nullptr);
    Step(2);
    Phone* phone = MakeLetter<Phone>(u"phone", [](Phone& p) {
        p.SetKind(2);
        p.SetPopupName(u"call");
        // The face must exist before the load, which puts it on the frame of the call's kind. It
        // is stopped so that the steps don't move it off that frame.
        if (auto* face = p.CreateInstance(u"phone_face", u"face").GetMovie<Instance_Movie>()) face->SetPlaying(false);
    });
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->GetName(), u"call_phone_popup");
    EXPECT_FALSE(Closing(*phone));
    auto* face = phone->GetChildByName(u"face").GetMovie<Instance_Movie>();
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->GetCurrentFrame(), 2) << "the face shows the kind of call";
    Clicks opener;
    phone->SetSecondClickListener(&opener);

    Button* ok = Ok(*phone);
    ASSERT_NE(ok, nullptr);
    // The phone has only just loaded, so this click is dropped: the kind stays 2 and the call goes
    // on ringing.
    phone->OnButtonClick(ok);
    EXPECT_EQ(phone->GetKind(), 2) << "clicks wait for the cool-down";

    // Open for a second: the music is down to a quarter.
    Frames(*phone, 70);
    EXPECT_EQ(phone->GetScreenState(), kScreenOpen);
    // The music class normally stands at 0.5, so a quarter of it is 0.125. The last check of the
    // test expects the 0.5 back.
    EXPECT_NEAR(Music(), float(0.5 * 0.25), 0.01f);

    // The first click that counts answers the call and doesn't reach the opener. Kind 0 marks the
    // call as answered, and a new cool-down starts.
    phone->OnButtonClick(ok);
    EXPECT_EQ(phone->GetKind(), 0);
    EXPECT_EQ(face->GetCurrentFrame(), 0);
    EXPECT_TRUE(phone->GetVoiceOver().IsPlaying()) << "the caller speaks";
    EXPECT_EQ(phone->GetClickCoolDown(), Phone::kAnswerCoolDown);
    // This click falls inside the answer's cool-down and is lost. The 40 updates that follow
    // outlast it, so the next click reaches the opener.
    phone->OnButtonClick(ok);
    EXPECT_TRUE(opener.names.empty());
    Frames(*phone, 40);
    phone->OnButtonClick(ok);
    EXPECT_EQ(opener.names, std::vector<std::string>{"ok"});

    // A copy of the handle is taken before closing, so the check follows the sound itself whatever
    // the phone does with its own handle.
    const SoundHandle voice = phone->GetVoiceOver();
    phone->Close(false);
    EXPECT_FALSE(voice.IsPlaying()) << "closing stops the voice-over";
    Frames(*phone, 2);
    EXPECT_NEAR(Music(), 0.5f, 0.001f) << "the music is back once closed";
}

TEST_F(LetterTest, ACallWithoutARunningSceneClosesItself) {
    struct Case {
        const char16_t* name;
        bool closes;
    };
    for (const Case& c : {Case{u"call", true}, Case{u"level_41_after_bai_gown", false}}) {
        // Without a current board no scene is running. The second name is an exception that stays
        // open all the same.
        game->SetCurrentBoard(nullptr);
        Phone* phone = MakeLetter<Phone>(u"phone", [&](Phone& p) { p.SetPopupName(c.name); });
        ASSERT_NE(phone, nullptr);
        EXPECT_EQ(Closing(*phone), c.closes) << WideToUtf8(c.name);
        phone->Delete(true);
        Step();
    }
}

} // namespace
