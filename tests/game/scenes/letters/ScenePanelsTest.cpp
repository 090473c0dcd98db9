// The small panels of two puzzle scenes over a real puzzle: the phone keypad
// dials into its display and opens scene popups by number; the code lock
// turns its wheels, opens the cabinet for the right code and says so for a
// wrong one.
#include "tests/game/scenes/letters/LettersTestSupport.h"

#include "engine/ui/bitmapnumber/BitmapNumber.h"
#include "engine/ui/widgets/Button.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/letters/BathroomCabinetLockHandler.h"
#include "game/scenes/letters/PhoneKeys.h"
#include "game/scenes/popups/ScenePopup.h"

#include <vector>

using namespace letterstest;

namespace {

// The three-frame movie stands behind each popup, so a popup can leave frame 0 for a later frame
// and the tests can see it. The wheel has nine frames, one for each number: number n sits at frame
// index n - 1, so a wheel at rest on frame 0 reads 1.
constexpr const char* kPanelsLibrary = R"(<lib>
    <Definition type="movie" name="three_frames" length="3" fps="60"/>
    <Definition type="movie" name="wheel" length="9" fps="60"/>
</lib>)";

// The popup ids must match the instance names in kPopups, because the puzzle is asked for its
// popups by those names. The zone inside lock_spopup exists for the wrong-code test, which reads
// the lock's message back from it.
constexpr const char* kOfficePuzzle = R"(<PUZZLE name="office">
    <SCENE_POPUP id="phone_spopup"><FRAME number="1"/></SCENE_POPUP>
    <SCENE_POPUP id="lock_spopup">
        <FRAME number="1"><ACTIVE_ZONE id="code_lock_handle_message_zone" type="static"/></FRAME>
    </SCENE_POPUP>
    <SCENE_POPUP id="Screen_spopup"><FRAME number="1"/><FRAME number="2"/><FRAME number="3"/></SCENE_POPUP>
    <SCENE_POPUP id="escape_out_spopup"><FRAME number="1"/><FRAME number="2"/><FRAME number="3"/></SCENE_POPUP>
    <SCENE_POPUP id="Cabinet_spopup"><FRAME number="1"/><FRAME number="2"/><FRAME number="3"/></SCENE_POPUP>
    <SCENE_POPUP id="Code_lock_spopup"><FRAME number="1"/><FRAME number="2"/><FRAME number="3"/></SCENE_POPUP>
    <SCENE_POPUP id="Inscriptions_spopup"><FRAME number="1"/><FRAME number="2"/><FRAME number="3"/></SCENE_POPUP>
</PUZZLE>)";

// SetUp walks this list twice, once to make the instances and once to check that the puzzle found
// them. A popup added to the XML has to be added here too, or it gets no instance and no check.
const char16_t* const kPopups[] = {u"phone_spopup",   u"lock_spopup",      u"Screen_spopup",      u"escape_out_spopup",
                                   u"Cabinet_spopup", u"Code_lock_spopup", u"Inscriptions_spopup"};

// The scene's record gets a real puzzle, loaded with the office's popups.
class ScenePanelsTest : public LettersTest {
protected:
    // The four names are those the tests below later pass to Playing or Silence.
    ScenePanelsTest()
        : LettersTest({"phone_kb_keys_on_click", "monitor_turns_on", "ap_08_lock_code", "ap_09_open_lock"}, true) {}
    void SetUp() override {
        LettersTest::SetUp();
        AddDefinitions(kPanelsLibrary);
        // The instances are made on the board before the puzzle is loaded, and LinkAfterLoad comes
        // after a step. The closing loop checks the outcome by name, so a popup that was not
        // linked fails here and not as a null pointer inside a test.
        for (const char16_t* name : kPopups) ASSERT_NE(Make<ScenePopup>(*board, u"three_frames", name), nullptr);
        puzzle = LoadPuzzle(kOfficePuzzle);
        ASSERT_NE(puzzle, nullptr);
        Step();
        puzzle->LinkAfterLoad();
        for (const char16_t* name : kPopups) ASSERT_NE(Scene(name), nullptr) << WideToUtf8(name);
    }
    // Gives null both for an unknown name and for something that is not a ScenePopup. The tests
    // use the result unchecked because SetUp has already asserted each name in kPopups.
    ScenePopup* Scene(const char16_t* name) { return dynamic_cast<ScenePopup*>(puzzle->FindScenePopup(name)); }
    // Keeps a plain pointer in buttons as well as returning it, since Press looks buttons up by
    // name in that list. A button made in another way cannot be pressed through Press.
    Button* AddButton(Instance_Movie& panel, const char16_t* name) {
        buttons.push_back(Make<Button>(panel, u"btn", name));
        return buttons.back();
    }
    // Calls the panel's click handler directly, with no mouse and no hit test. The listener check
    // makes up for that: it proves that a real click would be sent to this same panel. A failed
    // assertion leaves only this helper, so the calling test carries on.
    void Press(Container& panel, const char16_t* name) {
        for (Button* button : buttons)
            if (button->GetName() == name) {
                ASSERT_EQ(button->GetListener(), &panel) << "the panel hears its buttons";
                panel.OnButtonClick(button);
                return;
            }
        FAIL() << "no button " << WideToUtf8(name);
    }

    Puzzle* puzzle = nullptr;
    std::vector<Button*> buttons;
};

class PhoneKeysTest : public ScenePanelsTest {
protected:
    void SetUp() override {
        ScenePanelsTest::SetUp();
        ScenePopup* phone = Scene(u"phone_spopup");
        keys = Make<PhoneKeys>(*phone, u"", u"keys");
        display = Make<BitmapNumber>(*phone, u"", u"Number");
        ASSERT_NE(keys, nullptr);
        ASSERT_NE(display, nullptr);
        for (const char16_t* key : {u"key0", u"key1", u"key2", u"key3", u"key4", u"key5", u"key6", u"key7", u"key8",
                                    u"key9", u"key_sharp", u"key_asterisk"})
            AddButton(*keys, key);
        // Shown on purpose before the step. The first test expects the display to be hidden, which
        // would prove nothing if it had simply never been made visible.
        display->SetVisible(true);
        Step();
    }
    // Builds one button name for each character, so "12" presses key1 and then key2. Only the
    // digits 0 to 9 have such buttons; the sharp and asterisk keys have names of their own and
    // must go through Press.
    void Dial(std::u16string_view digits) {
        for (char16_t digit : digits) Press(*keys, (u"key" + WString(1, digit)).c_str());
    }

    PhoneKeys* keys = nullptr;
    BitmapNumber* display = nullptr;
};

TEST_F(PhoneKeysTest, TheKeypadHidesItsDisplayUntilAKeyIsPressed) {
    EXPECT_FALSE(display->IsVisible());
    Press(*keys, u"key4");
    EXPECT_EQ(keys->GetNumber(), u"4");
    EXPECT_TRUE(display->IsVisible());
    EXPECT_TRUE(Playing(u"phone_kb_keys_on_click"));
}

TEST_F(PhoneKeysTest, DialledNumbersOpenTheirPopupsAndOthersAreDropped) {
    struct Case {
        const char16_t* keys;  // digits, or "#" / "*" for the two clearing keys
        const char16_t* number;
        bool shown;
        int32_t monitorFrame, escapeFrame;
    };
    // The cases hold bare character pointers, so these two strings have to outlive the loop that
    // reads them.
    const WString monitor(PhoneKeys::kMonitorNumber), escape(PhoneKeys::kEscapeNumber);
    // Six digits are still held and shown, while a seventh empties the number and hides the
    // display. The two special numbers also leave the display empty, but each moves its own popup
    // to frame 1 and leaves the other at 0.
    const Case cases[] = {
        {u"12", u"12", true, 0, 0},
        {u"123456", u"123456", true, 0, 0},
        {u"1234567", u"", false, 0, 0},
        {u"12#", u"", false, 0, 0},
        {u"12*", u"", false, 0, 0},
        {monitor.c_str(), u"", false, 1, 0},
        {escape.c_str(), u"", false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.keys));
        // The cases share one keypad, so each starts from a known state. Without the sharp key the
        // "12" left by the first case would run into the second as "12123456", which is past the
        // six digits the display holds.
        Scene(u"Screen_spopup")->GotoFrame(0);
        Scene(u"escape_out_spopup")->GotoFrame(0);
        Press(*keys, u"key_sharp");
        Silence(u"monitor_turns_on");
        for (char16_t key : std::u16string_view(c.keys)) {
            if (key == u'#') Press(*keys, u"key_sharp");
            else if (key == u'*') Press(*keys, u"key_asterisk");
            else Dial(std::u16string_view(&key, 1));
        }
        EXPECT_EQ(keys->GetNumber(), c.number);
        EXPECT_EQ(display->IsVisible(), c.shown);
        EXPECT_EQ(Scene(u"Screen_spopup")->GetFrameIndex(), c.monitorFrame);
        EXPECT_EQ(Scene(u"escape_out_spopup")->GetFrameIndex(), c.escapeFrame);
        // The sound belongs to the monitor number alone, so this also fails if the escape number
        // plays it.
        EXPECT_EQ(Playing(u"monitor_turns_on"), c.monitorFrame == 1);
    }
}

class CodeLockTest : public ScenePanelsTest {
protected:
    void SetUp() override {
        ScenePanelsTest::SetUp();
        lock = Make<BathroomCabinetLockHandler>(*Scene(u"lock_spopup"), u"", u"lock");
        ASSERT_NE(lock, nullptr);
        // The wheels are made inside a child called keyboard, while their click buttons belong to
        // the lock itself. Names count from 1: click_number_2 turns number_2.
        auto* keyboard = lock->CreateEmptyInstance(u"keyboard").GetMovie<Instance_Movie>();
        for (int32_t n = 1; n <= BathroomCabinetLockHandler::kWheels; ++n) {
            wheels[n - 1] = keyboard->CreateInstance(u"wheel", FormatW(u"number_%d", n)).GetMovie<Instance_Movie>();
            // A playing wheel ignores clicks, so each one is put at rest before a test begins.
            wheels[n - 1]->SetPlaying(false);
            AddButton(*lock, FormatW(u"click_number_%d", n).c_str());
        }
        AddButton(*lock, u"handle");
        Step();
    }
    // Clicks wheel n until it shows the value; each turn runs to its end.
    void TurnTo(int32_t n, int32_t value) {
        // Nine tries are enough for a full turn: going from 9 to 8 takes eight clicks, which
        // leaves one spare for a wheel that is still turning on entry. A value outside 1 to 9 is
        // never reached, and the loop then ends without a failure.
        for (int i = 0; i < 9 && lock->GetWheel(n) != value; ++i) {
            Press(*lock, FormatW(u"click_number_%d", n).c_str());
            wheels[n - 1]->SetPlaying(false);
        }
    }
    const WString& HandleMessage() { return puzzle->FindZone(u"code_lock_handle_message_zone")->GetMessageText1(); }

    BathroomCabinetLockHandler* lock = nullptr;
    // Indexed from 0 while the lock counts from 1, so wheel n is wheels[n - 1]. There are three
    // slots, so SetUp relies on kWheels being no more than 3.
    Instance_Movie* wheels[3] = {};
};

TEST_F(CodeLockTest, AWheelTurnsOnToItsNextNumberOnlyWhenAtRest) {
    for (int32_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(lock->GetWheel(n), 1);
        EXPECT_EQ(wheels[n - 1]->GetEventHandler(), lock) << "the lock hears its wheels";
    }
    // Taken before the first click, so that the accepted click can be seen to add one action and
    // the refused one none.
    const int32_t actions = board->GetActionCount();
    Press(*lock, u"click_number_2");
    EXPECT_EQ(lock->GetWheel(2), 2);
    EXPECT_EQ(wheels[1]->GetCurrentFrame(), 1);
    EXPECT_TRUE(wheels[1]->IsPlaying());
    EXPECT_FLOAT_EQ(wheels[1]->GetFrameMultiplier(), BathroomCabinetLockHandler::kTurnSpeed);
    EXPECT_TRUE(Playing(u"ap_08_lock_code"));
    EXPECT_EQ(board->GetActionCount(), actions + 1);

    Press(*lock, u"click_number_2");
    EXPECT_EQ(lock->GetWheel(2), 2) << "a turning wheel takes no click";
    EXPECT_EQ(board->GetActionCount(), actions + 1);

    // Wheel 2 is still turning here, so the first click is refused and only stops it; seven more
    // take it from 2 to 9, within the nine tries.
    TurnTo(2, 9);
    Press(*lock, u"click_number_2");
    EXPECT_EQ(lock->GetWheel(2), 1) << "after 9 comes 1";
    EXPECT_EQ(lock->GetWheel(1), 1);
    EXPECT_EQ(lock->GetWheel(3), 1);
}

TEST_F(CodeLockTest, TheHandleOpensTheCabinetOnlyForItsCode) {
    const auto& code = BathroomCabinetLockHandler::kCombination;
    // A wrong code: a wrong click of the scene and the lock's message.
    TurnTo(1, code[0]);
    TurnTo(2, code[1]);
    // Gives a number that is valid but wrong for any code: 4 becomes 5, and 9 wraps to 1. With the
    // first two wheels right, a lock that skipped the third would open and fail the test.
    TurnTo(3, code[2] == 9 ? 1 : code[2] + 1);
    // Read after the wheels are set, so the difference measured below comes from the handle alone.
    const int32_t badClicks = board->GetSingleBadClicks();
    Press(*lock, u"handle");
    EXPECT_EQ(board->GetSingleBadClicks(), badClicks + 1);
    EXPECT_TRUE(Playing(u"ui_60_wrong_action_puzzles"));
    EXPECT_EQ(HandleMessage(), BathroomCabinetLockHandler::kWrongCodeMessage);
    EXPECT_EQ(Scene(u"Cabinet_spopup")->GetFrameIndex(), 0);
    EXPECT_FALSE(Playing(u"ap_09_open_lock"));

    // Only the third wheel has to move. It stands one past the right number, so eight clicks bring
    // it round again.
    TurnTo(3, code[2]);
    Press(*lock, u"handle");
    EXPECT_EQ(Scene(u"Cabinet_spopup")->GetFrameIndex(), 1);
    EXPECT_EQ(Scene(u"Code_lock_spopup")->GetFrameIndex(), 1);
    EXPECT_EQ(Scene(u"Inscriptions_spopup")->GetFrameIndex(), 1);
    EXPECT_TRUE(Playing(u"ap_09_open_lock"));
    // Still the single bad click from the wrong code: opening the lock adds none.
    EXPECT_EQ(board->GetSingleBadClicks(), badClicks + 1);
}

TEST_F(CodeLockTest, APressOnTheLockIsNeverAWrongClickOfTheScene) {
    const int32_t before = board->GetWrongClickCount();
    // The press on the lock excuses the board click that follows it in the same step. After Step
    // the excuse is gone, and the same click at the same place counts.
    lock->OnMouseDown(lock->GetMovieHandle(), 0);
    Click(*board, 600, 300);
    EXPECT_EQ(board->GetWrongClickCount(), before);
    Step();
    Click(*board, 600, 300);
    EXPECT_EQ(board->GetWrongClickCount(), before + 1) << "a press elsewhere still counts";
}

} // namespace
