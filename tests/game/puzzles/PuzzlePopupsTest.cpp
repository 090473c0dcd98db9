// The multiple-choice dialog (fade-in, pages, answers, the board standing
// still meanwhile), the mini-game popup and the puzzle panel's class.
#include "tests/game/puzzles/PuzzleTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Panel.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/popups/CASPopup.h"
#include "game/puzzles/popups/MinigamePopup.h"

#include <cmath>

using namespace puzzletest;

namespace {

// Stands in for the scene popup that counts the dialogs ended.
class CountingScenePopup : public Popup {
    TOLV_DECLARE_RCLASS(CountingScenePopup)

public:
    // The type makes this popup count as a scene popup, in line with its SCENE_POPUP element in
    // kQuiz.
    int32_t GetPopupType() const override { return kPopupScene; }
};

} // namespace

// Registers the class with Popup as parent and CreateNew as factory, so that AddChild can have the
// engine make one from its class record.
TOLV_IMPLEMENT_RINSTANCECLASS(CountingScenePopup, "PuzzleTestScenePopup", Popup, &CreateNew<CountingScenePopup>,
                              nullptr, nullptr)

namespace {

// The dialog has three pages, so page 3 is the last a choice can reach. The scene popup has three
// frames, which leaves room to move on by one when an answer is given. The door is there to show
// that the board ignores clicks while the dialog is up.
const char* const kQuiz = R"(
<PUZZLE name="quiz">
  <CAS_POPUP id="quiz_popup">
    <FRAME number="1"/><FRAME number="2"/><FRAME number="3"/>
  </CAS_POPUP>
  <SCENE_POPUP id="cas_logic_spopup"><FRAME number="1"/><FRAME number="2"/><FRAME number="3"/></SCENE_POPUP>
  <POPUP id="door_popup" dx="0" dy="0">
    <FRAME number="1">
      <ACTIVE_ZONE id="knob" type="click"><ACTION event="save_value" target="turned" id="turn"/></ACTIVE_ZONE>
    </FRAME>
  </POPUP>
</PUZZLE>)";

// Updates the dialog waits at opacity 0, then fades in.
constexpr int kUpdatesToOpen = 61 + 10 + 1;

class PuzzlePopupsTest : public PuzzleTest {
protected:
    // Makes a child of class T in the same way the engine does, from a class record. The name
    // serves for both the definition and the instance, and its timeline length is set before the
    // child is created. The result is null if nothing was made or if it is of another class.
    template <class T>
    T* AddChild(Instance_Movie& parent, const char16_t* name, uint32_t frames = 1) {
        timelines.timelines[name].length = frames;
        Instance_Base* child = nullptr;
        parent.CreateChildInstance(name, name, true, RInstanceClass::Cast(T::GetStaticClass()), &child);
        return dynamic_cast<T*>(child);
    }
    void SetUpQuiz(int32_t mode) {
        board.scene.m_Name = u"quiz_scene";
        board.profile.m_GameMode = mode;
        quiz = AddChild<CASPopup>(*board.movie, u"quiz_popup", 3);
        ASSERT_NE(quiz, nullptr);
        page = AddChild<Panel>(*quiz, u"cas");
        ASSERT_NE(page, nullptr);
        response = AddChild<Instance_Movie>(*page, u"response", 2);
        // The names are the input: the dialog reads the page or the answer out of the button's
        // name. The list has valid ones, a page number that is too low, one too high, one that is
        // no number, an unknown area and a plain name.
        for (const char16_t* name : {u"choice_3", u"choice_0", u"choice_x", u"choice_9", u"cas_end_restaurant_bb",
                                     u"cas_end_cellar_bb", u"cas_end_boutique_aa", u"cas_end_nowhere_aa", u"other"})
            buttons[name] = AddChild<Button>(*page, name);
        logic = AddChild<CountingScenePopup>(*board.movie, u"cas_logic_spopup", 3);
        Popup* door = AddChild<Popup>(*board.movie, u"door_popup");
        AddBox(*door, u"knob", 10, 10, 20, 20);
        ASSERT_TRUE(LoadText(kQuiz));
        Start();
        board.Take();
    }
    // Steps through the whole wait and fade, so the dialog is open and takes input, then drops
    // what opening it logged.
    void Open() {
        puzzle->ShowPopup(u"quiz_popup");
        for (int i = 0; i < kUpdatesToOpen; ++i) Step();
        board.Take();
    }
    // Calls the handler directly, so a press arrives even while input is disabled and the dialog
    // itself has to refuse it. A name missing from the map makes at() throw.
    void Press(const char16_t* name) { quiz->OnButtonClick(buttons.at(name)); }

    CASPopup* quiz = nullptr;
    Panel* page = nullptr;
    Instance_Movie* response = nullptr;
    Popup* logic = nullptr;
    std::map<WString, Button*> buttons;
};

TEST_F(PuzzlePopupsTest, TheDialogIsSetUpClosedAndFadesInWhenOpened) {
    SetUpQuiz(kGameModeFirstTimeVisitor);
    EXPECT_EQ(quiz->GetState(), CASPopup::kClosed);
    EXPECT_FALSE(quiz->IsVisible());
    EXPECT_EQ(quiz->GetLocalX(), 263.0f);
    EXPECT_EQ(quiz->GetLocalY(), 71.0f);
    EXPECT_TRUE(quiz->IsEatingMouse({}));

    puzzle->ShowPopup(u"quiz_popup");
    EXPECT_EQ(quiz->GetState(), CASPopup::kAppearing);
    EXPECT_TRUE(quiz->IsVisible());
    EXPECT_FALSE(quiz->IsInputEnabled());
    // The scene is marked in the profile as soon as the dialog starts to appear, not when it is
    // open.
    EXPECT_TRUE(board.profile.IsCASScene(&board.scene));
    EXPECT_EQ(board.Take(), "hintbutton dark:on hintbutton");
    // The opacity stays 0 for 61 updates and reaches 1 in the next ten. The state is still
    // kAppearing then; one more update, number 72, opens the dialog and enables its input.
    for (int i = 0; i < 61; ++i) Step();
    EXPECT_EQ(quiz->GetOpacityValue(), 0.0f);
    for (int i = 0; i < 10; ++i) Step();
    EXPECT_EQ(quiz->GetState(), CASPopup::kAppearing);
    EXPECT_FLOAT_EQ(quiz->GetOpacityValue(), 1.0f);
    Press(u"cas_end_restaurant_bb");
    EXPECT_EQ(board.Take(), "") << "a press while it fades in is ignored";
    Step();
    EXPECT_EQ(quiz->GetState(), CASPopup::kOpen);
    EXPECT_TRUE(quiz->IsInputEnabled());
    EXPECT_EQ(board.Take(), "balloon:Game_ResponseInCASBalloon");
    // Not the Carefree mode: the response texts keep their first frame.
    EXPECT_EQ(response->GetCurrentFrame(), 0);
}

TEST_F(PuzzlePopupsTest, TheBoardStandsStillWhileTheDialogIsOpen) {
    SetUpQuiz(kGameModeFirstTimeVisitor);
    // The mouse is put on the knob before the dialog opens, so only the open dialog can be the
    // reason for the refusal.
    SetMouse(15, 15);
    Open();
    EXPECT_FALSE(puzzle->FindZone(u"knob")->HandleClick());
    // The result is not checked; what counts is that the knob's save_value has not run.
    puzzle->HandleMouseDown({});
    EXPECT_EQ(puzzle->GetSavedValue(), u"");

    // The close action leaves the dialog's own state and the profile alone.
    quiz->Popup::Close();
    // The Popup:: prefix calls the base version by name, which is not what ends this dialog: an
    // answer button does that.
    EXPECT_EQ(quiz->GetState(), CASPopup::kOpen);
    EXPECT_TRUE(board.profile.IsCASScene(&board.scene));
    EXPECT_EQ(board.Take(), "");
}

TEST_F(PuzzlePopupsTest, ChoiceButtonsTurnToTheirPageOrStay) {
    SetUpQuiz(kGameModeCarefree);
    Open();
    EXPECT_EQ(response->GetCurrentFrame(), 1) << "Carefree shows the second response frame";
    // Choice numbers are page numbers from 1, so choice_3 turns to index 2.
    Press(u"choice_3");
    EXPECT_EQ(quiz->GetFrameIndex(), 2);
    // With three pages, 0 is below the first and 9 beyond the last; "x" is no number and "other"
    // no choice at all. Each must leave the page and the state as they are.
    for (const char16_t* name : {u"choice_0", u"choice_x", u"choice_9", u"other"}) {
        Press(name);
        EXPECT_EQ(quiz->GetFrameIndex(), 2) << WideToUtf8(name);
        EXPECT_EQ(quiz->GetState(), CASPopup::kOpen);
    }
    EXPECT_EQ(board.Take(), "");
}

// One answer: the game mode, the button pressed, the level time before and after in seconds, and
// the full log expected from the press.
struct Answer {
    int32_t mode;
    const char16_t* button;
    float timeBefore, timeAfter;
    const char* log;
};

class PuzzleAnswerTest : public PuzzlePopupsTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(PuzzleAnswerTest, EndsTheDialogWithItsEffect) {
    const Answer& row = GetParam();
    SetUpQuiz(row.mode);
    board.level.m_TimeLeft = row.timeBefore;
    // Read before the dialog opens, so the check below also proves that opening it doesn't move
    // the scene popup. One answer moves it on by exactly one frame.
    const int32_t logicFrame = logic->GetFrameIndex();
    Open();
    Press(row.button);
    EXPECT_EQ(board.Take(), row.log);
    EXPECT_EQ(board.level.m_TimeLeft, row.timeAfter);
    EXPECT_EQ(logic->GetFrameIndex(), logicFrame + 1);
    EXPECT_EQ(quiz->GetState(), CASPopup::kClosed);
    EXPECT_FALSE(quiz->IsVisible());
    EXPECT_FALSE(board.profile.IsCASScene(&board.scene));
    EXPECT_EQ(puzzle->GetActivePopup(), nullptr);
    // The dialog can be opened again.
    puzzle->ShowPopup(u"quiz_popup");
    EXPECT_EQ(quiz->GetState(), CASPopup::kAppearing);
}

// The same restaurant answer gives five items in Carefree and three minutes to a first-time
// visitor: 600 + 180 = 780. The cellar answer costs more time than the 120 seconds left and stops
// at 0 instead of going below. An unknown area changes neither time nor items, yet still ends the
// dialog.
INSTANTIATE_TEST_SUITE_P(
    Answers, PuzzleAnswerTest,
    ::testing::Values(Answer{kGameModeCarefree, u"cas_end_restaurant_bb", 600, 600, "dark:off items+5 hintbutton"},
                      Answer{kGameModeFirstTimeVisitor, u"cas_end_restaurant_bb", 600, 780, "dark:off hintbutton"},
                      Answer{kGameModeSeasonedTraveler, u"cas_end_boutique_aa", 600, 600,
                             "dark:off items-3 hintbutton"},
                      Answer{kGameModeFirstTimeVisitor, u"cas_end_cellar_bb", 120, 0, "dark:off hintbutton"},
                      Answer{kGameModeFirstTimeVisitor, u"cas_end_nowhere_aa", 600, 600, "dark:off hintbutton"}));

TEST(PuzzleEffectTableTest, ModeDependentAnswers) {
    // The last argument chooses between effects for the same answer: garden "bb" gives 3 items
    // with true and 2 minutes with false. It doesn't decide alone, as garden "ba" takes 5 items
    // with false. The last row shows that an area not found gives an effect of zero.
    EXPECT_EQ(CASPopup::FindEffect(u"garden", u"ba", false).items, -5);
    EXPECT_EQ(CASPopup::FindEffect(u"garden", u"bb", true).items, 3);
    EXPECT_EQ(CASPopup::FindEffect(u"garden", u"bb", false).minutes, 2);
    EXPECT_EQ(CASPopup::FindEffect(u"arbor", u"bb", false).minutes, -2);
    EXPECT_EQ(CASPopup::FindEffect(u"Garden", u"ba", false).items, 0) << "areas compare with their case";
}

// pipes_popup gives both dx and dy and is placed there; pairs_popup has only dx, which is not
// enough for a place, so it is centred.
const char* const kMinigame = R"(
<PUZZLE name="pipes">
  <MINIGAME_POPUP id="pipes_popup" dx="100.5" dy="50">
    <FRAME number="1">
      <ACTIVE_ZONE id="valve" type="click"><ACTION event="save_value" target="opened" id="open"/></ACTIVE_ZONE>
      <ACTIVE_ZONE id="done" type="click"><ACTION event="close" id="shut"/></ACTIVE_ZONE>
    </FRAME>
  </MINIGAME_POPUP>
  <MINIGAME_POPUP id="pairs_popup" dx="40">
    <FRAME number="1"/>
  </MINIGAME_POPUP>
</PUZZLE>)";

TEST_F(PuzzlePopupsTest, AMinigamePopupOpensQuietlyRunsAndCloses) {
    auto* pipes = AddChild<MinigamePopup>(*board.movie, u"pipes_popup");
    auto* pairs = AddChild<MinigamePopup>(*board.movie, u"pairs_popup");
    ASSERT_NE(pipes, nullptr);
    ASSERT_NE(pairs, nullptr);
    AddBox(*pipes, u"valve", 10, 10, 20, 20);
    AddBox(*pipes, u"done", 40, 10, 20, 20);
    ASSERT_TRUE(LoadText(kMinigame));
    Start();
    board.Take();
    // Made at load above the popup's place at that moment.
    Instance_Base* frame = pipes->GetFrameHandle().GetMovie();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetName(), u"minigame_popup_frame_1");
    EXPECT_EQ(frame->GetLocalY(), -15.0f);
    EXPECT_FALSE(pipes->IsVisible());
    EXPECT_EQ(pipes->GetPopupType(), kPopupMinigame);

    puzzle->ShowPopup(u"pipes_popup");
    EXPECT_TRUE(pipes->IsVisible());
    // The fraction is kept here, unlike a plain popup's place, which is cut to whole units.
    EXPECT_EQ(pipes->GetLocalX(), 100.5f);
    EXPECT_EQ(pipes->GetLocalY(), 50.0f);
    // Zones move with their popup: (120, 70) is (19.5, 20) inside it, on the valve, and (150, 70)
    // below is (49.5, 20), on the "done" zone that closes it.
    SetMouse(120, 70);
    EXPECT_TRUE(puzzle->HandleMouseDown({}));
    EXPECT_EQ(puzzle->GetSavedValue(), u"opened");
    SetMouse(150, 70);
    EXPECT_TRUE(puzzle->HandleMouseDown({}));
    EXPECT_FALSE(pipes->IsVisible());
    EXPECT_EQ(puzzle->GetActivePopup(), nullptr);

    // Only dx: centred right of x = 200.
    puzzle->ShowPopup(u"pairs_popup");
    EXPECT_GE(pairs->GetLocalX(), 200.0f);
    // A centred popup lands on whole units, so rounding its position down changes nothing.
    EXPECT_EQ(pairs->GetLocalX(), std::floor(pairs->GetLocalX()));
}

TEST_F(PuzzlePopupsTest, CASAndMinigamePopupsAreWrittenUnderTheirOwnNames) {
    AddChild<MinigamePopup>(*board.movie, u"pipes_popup");
    AddChild<MinigamePopup>(*board.movie, u"pairs_popup");
    ASSERT_TRUE(LoadText(kMinigame));
    const std::string saved = SavedText();
    // The first and last match differ, so the element is written at least twice, once for each
    // popup in kMinigame.
    EXPECT_NE(saved.find("<MINIGAME_POPUP"), saved.rfind("<MINIGAME_POPUP")) << saved;
    // The opening bracket matters: "<POPUP" doesn't match inside "<MINIGAME_POPUP", so a hit would
    // mean a popup written under the base name.
    EXPECT_EQ(saved.find("<POPUP"), std::string::npos) << saved;
}

// The object made through each record must report that same record as its class, which ties the
// registered name to the right factory.
TEST(PuzzlePopupClassesTest, AreRegisteredWithParentAndFactory) {
    const struct {
        const char* name;
        const char* parent;
    } rows[] = {{"CASPopup", "Popup"}, {"MinigamePopup", "Popup"}, {"PuzzlePanel", "GamePanel"}};
    for (const auto& row : rows) {
        RClass* record = RClass::FindClass(row.name);
        ASSERT_NE(record, nullptr) << row.name;
        ASSERT_NE(record->GetParent(), nullptr) << row.name;
        EXPECT_STREQ(record->GetParent()->GetName(), row.parent);
        RObject* object = record->CreateObject();
        ASSERT_NE(object, nullptr) << row.name;
        EXPECT_EQ(object->GetClass(), record);
        RObject::Delete(object);
    }
}

} // namespace
