// Calls and letters a scene opens: the phone is set up from the call's name,
// every screen waits the opening delay its number gives, a ringing call is
// answered, speaks, and hands the next click to the board.
#include "tests/game/scenes/letters/LettersTestSupport.h"

#include "engine/core/StringUtil.h"
#include "engine/render/text/Instance_Text.h"
#include "game/scenes/letters/Letter.h"
#include "game/scenes/letters/Phone.h"

using namespace letterstest;

namespace {

// The face has four frames, one for each kind from 0 to 3. The glow and the blinking hint have
// several frames so that they can play at a set speed.
constexpr const char* kCallLibrary = R"(<lib>
    <Definition type="movie" name="blackback" length="1" fps="60"/>
    <Definition type="movie" name="phone_popups" length="1" fps="60"/>
    <Definition type="movie" name="phone_face" length="4" fps="60"/>
    <Definition type="movie" name="ok_glow" length="8" fps="60"/>
    <Definition type="movie" name="blink" length="8" fps="60"/>
</lib>)";

class PhoneCallTest : public LettersTest {
protected:
    // Only the level_9 call gets a voice-over, a ten second tone named after the call with "_vo"
    // added, so it is the call the answering test uses.
    PhoneCallTest() : LettersTest({"level_9_phone_popup_vo"}) {}
    void SetUp() override {
        LettersTest::SetUp();
        AddDefinitions(kCallLibrary);
    }

    // The call's screen with the parts its definition would give, before its load.
    Phone* OpenCall(const char16_t* name) {
        board->ShowMessagePopup(name);
        // The phone screen goes by the call's full name once it is set up.
        auto* phone = dynamic_cast<Phone*>(OpenScreenNamed(name));
        if (!phone) return nullptr;
        // Read before the first Tick, because the delay counts down with the updates.
        openDelay = phone->GetOpenDelay();
        // The parts have to be in place before the Tick below, during which the phone loads, sets
        // the face, the caller's text and the glow, and becomes the button's listener.
        face = phone->CreateInstance(u"phone_face", u"face").GetMovie<Instance_Movie>();
        face->SetPlaying(false);
        auto* texts = phone->CreateEmptyInstance(u"phone_texts").GetMovie<Instance_Movie>();
        caller = Make<Instance_Text>(*texts, u"", u"caller");
        glow = phone->CreateInstance(u"ok_glow", u"ok_bttn_anim_bg").GetMovie<Instance_Movie>();
        ok = Make<Button>(*phone, u"btn", u"phone_OK_bttn");
        Tick();
        return phone;
    }
    // Closes the call and waits until the screen manager has deleted it.
    void HangUp(Phone& phone) {
        phone.Close(false);
        // The screen is looked up as "phone_popups", not by the call's name. The limit of 200
        // updates keeps the test from hanging if the screen never goes.
        for (int i = 0; i < 200 && link.Dialogs()->GetChildByName(u"phone_popups").IsValid(); ++i) Tick();
        board->Resume();
        Tick();
    }

    int32_t openDelay = 0;
    // These pointers lead into the open phone and are dead once HangUp has seen it deleted. The
    // next OpenCall sets them again.
    Instance_Movie* face = nullptr;
    Instance_Movie* glow = nullptr;
    Instance_Text* caller = nullptr;
    Button* ok = nullptr;
};

TEST_F(PhoneCallTest, ACallFromTheSceneIsSetUpFromItsName) {
    struct Case {
        const char16_t* name;
        int32_t kind;
        const char16_t* caller;
    };
    // The caller's key is the name without "_phone_popup", so "arbor_2_phone_popup" gives
    // "arbor_2". The stranger's call starts with kind 0, the same value an answered call has.
    const Case cases[] = {{u"level_9_phone_popup", 2, u"level_9"},
                          {u"arbor_2_phone_popup", 1, u"arbor_2"},
                          {u"villa_attic_crisis_phone_popup", 3, u"villa_attic_crisis"},
                          {u"stranger_phone_popup", 0, u"stranger"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.name));
        Phone* phone = OpenCall(c.name);
        ASSERT_NE(phone, nullptr);
        EXPECT_EQ(openDelay, 30) << "a call waits half a second before it fades in";
        EXPECT_EQ(board->GetOpenMessages(), 1);
        EXPECT_EQ(board->GetState(), kBoardPaused);
        EXPECT_EQ(phone->GetKind(), c.kind);
        EXPECT_EQ(phone->GetName(), c.name);
        EXPECT_EQ(face->GetCurrentFrame(), c.kind) << "the face shows the kind of call";
        EXPECT_EQ(caller->GetTextKey(), c.caller) << "the caller's name is a translation key";
        EXPECT_FLOAT_EQ(glow->GetFrameMultiplier(), Phone::kOkAnimationSpeed);
        EXPECT_TRUE(glow->IsPlaying());
        EXPECT_EQ(ok->GetListener(), phone) << "the phone answers its own buttons";
        EXPECT_FALSE(phone->GetRequestedScreenState() >= kScreenClosing) << "a call in a running scene stays";
        HangUp(*phone);
        // HangUp closes the screen, and this settles the board's message count. Each pass expects
        // exactly one open message, so none may be left over from the last.
        board->CloseMessagePopup(nullptr);
    }
}

TEST_F(PhoneCallTest, TheAnsweredCallSpeaksAndHandsTheNextClickToTheBoard) {
    Phone* phone = OpenCall(u"level_9_phone_popup");
    ASSERT_NE(phone, nullptr);
    // One update more than the cool-down that starts with the load, so the next click is accepted.
    Tick(Phone::kLoadCoolDown + 1);
    // The click goes through the button's listener, so it fails if the phone didn't take over its
    // button on loading.
    ok->GetListener()->OnButtonClick(ok);
    EXPECT_EQ(phone->GetKind(), 0) << "answered";
    EXPECT_EQ(face->GetCurrentFrame(), 0);
    EXPECT_FALSE(glow->IsPlaying());
    EXPECT_TRUE(phone->GetVoiceOver().IsPlaying()) << "the caller speaks";
    EXPECT_GT(Loudness(), 0) << "the voice-over reaches the mixer";
    ok->GetListener()->OnButtonClick(ok);
    EXPECT_EQ(board->GetOpenMessages(), 1) << "clicks wait for the cool-down";

    Tick(Phone::kAnswerCoolDown + 1);
    const SoundHandle voice = phone->GetVoiceOver();
    // The call is already answered, so this click goes on to the board, which closes the message.
    // That one click closes the phone, stops the voice and completes the scene.
    ok->GetListener()->OnButtonClick(ok);
    EXPECT_EQ(board->GetOpenMessages(), 0) << "the board closed the message";
    EXPECT_GE(phone->GetRequestedScreenState(), kScreenClosing);
    EXPECT_FALSE(voice.IsPlaying()) << "closing stops the voice-over";
    EXPECT_EQ(hall->m_Status, kSceneCompleted) << "outside the planner's desk the call completes the scene";
}

TEST_F(PhoneCallTest, EveryScreenWaitsTheDelayItsNumberGives) {
    struct Case {
        const char16_t* screen;
        int32_t delay;
    };
    // Each screen is opened by a different call on the board, picked below from the end of its
    // name.
    const Case cases[] = {{u"hall_letter", 40}, {u"Game_UseHintBalloon", 20}, {u"Game_ConfirmPanicDialog", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.screen));
        const WString name = c.screen;
        if (EndsWith(name, u"_letter"))
            board->ShowMessagePopup(name);
        else if (EndsWith(name, u"Balloon"))
            board->ShowTutorialBalloon(name, 10, 10, 20, false);
        else
            board->OpenDialog(name, false);
        Screen* screen = OpenScreenNamed(c.screen);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen->GetOpenDelay(), c.delay);
        Tick(3);
        // A delay of -1 leaves nothing to count down, so the dialog skips these checks. For the
        // others three updates are too few to use up 40 or 20, so the screen must still be fully
        // transparent.
        if (c.delay > 0) {
            EXPECT_LT(screen->GetOpenDelay(), c.delay) << "the delay runs before the fade-in";
            EXPECT_FLOAT_EQ(screen->GetOpacityValue(), 0.0f);
        }
        screen->Close(false);
        for (int i = 0; i < 200 && link.Dialogs()->GetChildByName(c.screen).IsValid(); ++i) Tick();
        // The three ways of opening don't have to leave a message counted, so one is closed only
        // if the board still has it.
        if (board->GetOpenMessages() > 0) board->CloseMessagePopup(nullptr);
        board->Resume();
        Tick();
    }
}

TEST_F(PhoneCallTest, ALetterFromTheSceneIsReadyOnlyAfterItsDelayAndASecond) {
    board->ShowMessagePopup(u"hall_letter");
    auto* letter = dynamic_cast<Letter*>(OpenScreenNamed(u"hall_letter"));
    ASSERT_NE(letter, nullptr);
    // The hint and the button are added before the first Tick so that the load finds them and sets
    // the hint's speed and the button's listener.
    auto* hint = letter->CreateInstance(u"blink", u"click_to_continue").GetMovie<Instance_Movie>();
    Button* close = Make<Button>(*letter, u"btn", u"close_bttn");
    Tick();
    EXPECT_FLOAT_EQ(hint->GetFrameMultiplier(), Letter::kHintSpeed) << "the hint blinks slowly";
    EXPECT_EQ(close->GetListener(), board) << "the letter's button reports to the board";
    // With the first Tick this makes 62 updates: 40 go to the opening delay, which leaves about 22
    // of the 60 the letter needs. The next 50 bring the total to 112, past the 100 needed.
    Tick(61);
    EXPECT_FALSE(letter->IsReady()) << "the second starts once the opening delay is over";
    Tick(50);
    EXPECT_TRUE(letter->IsReady());
    // The click is on the letter, not on its button. It still reaches the board, the button's
    // listener, which closes the message and with it the letter.
    letter->OnMouseDown(letter->GetMovieHandle(), 0);
    letter->OnMouseUp(letter->GetMovieHandle(), 0);
    EXPECT_EQ(board->GetOpenMessages(), 0);
    EXPECT_GE(letter->GetRequestedScreenState(), kScreenClosing);
}

} // namespace
