// Playing a puzzle: the road of a click from the popup to its zones, their
// actions and the conditions they meet; action kinds and verbs; story flags.
#include "tests/game/puzzles/PuzzleTestSupport.h"

#include "game/puzzles/ActiveZoneAction.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupCondition.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PopupPanel.h"
#include "game/puzzles/PuzzleItem.h"

using namespace puzzletest;

namespace {

// The door close-up at (0, 0): its knob at (10, 10) to (30, 30) turns it to
// frame 2 once the knob has been turned and the bell rung.
const char* const kDoor = R"(
<PUZZLE name="door">
  <POPUP id="door_popup" dx="0" dy="0">
    <FRAME number="1">
      <ACTIVE_ZONE id="knob" type="click">
        <ACTION event="set_TI_to_true" target="TI_knob_turned" id="turn"/>
      </ACTIVE_ZONE>
      <ACTIVE_ZONE id="bell" type="click" is_disabled="true">
        <ACTION event="save_value" target="rung" id="ring"/>
      </ACTIVE_ZONE>
      <CONDITION id="opened"><TRIGGER id="turn"/><TRIGGER id="ring"/><ACTION goto_frame="2" id="open"/></CONDITION>
    </FRAME>
    <FRAME number="2">
      <ACTION event="test_win"/>
    </FRAME>
  </POPUP>
  <ITEM id="key" type="use" view="key_view" state="in_scene"/>
</PUZZLE>)";

// Tests either click through the puzzle or run a single action element against its first popup,
// then read the effects from the recording board, the profile and the puzzle's saved value.
class PuzzlePlayTest : public PuzzleTest {
protected:
    // Movies come first and carry the ids used in kDoor, so the loaded popup, zones and item find
    // them. The key's view stands at (300, 300), away from both zones. The log is emptied last, so
    // tests start with nothing recorded.
    void SetUpDoor() {
        Popup* door = AddPopup(u"door_popup", 2);
        AddBox(*door, u"knob", 10, 10, 20, 20);
        AddBox(*door, u"bell", 40, 10, 20, 20);
        AddBox(*board.movie, u"key_view", 300, 300, 10, 10);
        ASSERT_TRUE(LoadText(kDoor));
        Start();
        puzzle->ShowPopup(u"door_popup");
        board.Take();
    }
    // Presses the mouse with an empty list of hit instances, so no other movie can cover the
    // popup.
    bool ClickAt(int x, int y) {
        SetMouse(x, y);
        return puzzle->HandleMouseDown({});
    }
    Popup* Door() { return puzzle->FindPopup(u"door_popup"); }
    PopupActiveZone* Zone(const char16_t* id) { return puzzle->FindZone(id); }
    // Runs one action element for the first popup.
    ActiveZoneAction* RunAction(const std::string& attributes, PopupActiveZone* zone = nullptr) {
        // The action is run directly, without a click and its checks on the zone. The zone is
        // given both as owner and to Run; it is what target="this" means for verbs that act on
        // zones. The function returns a value, so it uses EXPECT_, as the ASSERT_ macros of
        // GoogleTest need a void function.
        XmlNode node;
        EXPECT_TRUE(node.Parse(("<ACTION " + attributes + "/>").c_str(), false));
        actions.push_back(std::make_unique<ActiveZoneAction>(zone, nullptr));
        EXPECT_TRUE(actions.back()->ReadXML(node));
        actions.back()->Run(puzzle->GetPopups().front(), zone);
        return actions.back().get();
    }
    // Keeps the actions alive until the test ends. Growing the vector moves the smart pointers and
    // not the actions, so pointers returned by earlier RunAction calls stay valid.
    std::vector<std::unique_ptr<ActiveZoneAction>> actions;
};

} // namespace

TEST_F(PuzzlePlayTest, AClickGoesFromThePopupToItsZonesTheirActionsAndTheConditions) {
    SetUpDoor();
    EXPECT_TRUE(Door()->IsOpen());
    EXPECT_EQ(puzzle->GetActivePopup(), Door());

    EXPECT_FALSE(ClickAt(100, 100)) << "no zone there";
    // The bell's box runs from x = 40 to 60, so the point hits it, and is_disabled alone refuses
    // the click.
    EXPECT_FALSE(ClickAt(45, 15)) << "a disabled zone takes no click";

    EXPECT_TRUE(ClickAt(15, 15));
    EXPECT_TRUE(board.profile.GetTransmitedInfo(u"TI_knob_turned"));
    // The "opened" condition waits for "turn" and "ring". The knob has run "turn", so the popup
    // stays on its first frame.
    EXPECT_EQ(Door()->GetFrameIndex(), 0) << "one of two triggers has run";

    Zone(u"bell")->SetDisabled(false);
    // "ring" completes the pair, the condition runs "open", and applying frame 2 runs that frame's
    // test_win, all within this one click.
    EXPECT_TRUE(ClickAt(45, 15));
    EXPECT_EQ(Door()->GetFrameIndex(), 1) << "both triggers ran: the condition went to frame 2";
    EXPECT_EQ(board.Take(), "checkwin") << "frame 2's own action ran when it was applied";
    EXPECT_EQ(puzzle->GetSavedValue(), u"rung");

    // The point still lies on the knob's movie, but zones belong to frames and frame 2 declares
    // none.
    EXPECT_FALSE(ClickAt(15, 15)) << "frame 2 has no zones";
}

TEST_F(PuzzlePlayTest, ClicksStopAtAPopupCoveredByAnotherHitInstance) {
    SetUpDoor();
    BoxMovie* cover = AddBox(*board.movie, u"cover", 0, 0, 100, 100);
    cover->MoveToFront();
    SetMouse(15, 15);
    // The cover is in the list of hit instances and in front of the door, so it takes the click
    // first. Below, the same list lets the click through once the cover is behind, so depth
    // decides and not being in the list.
    EXPECT_FALSE(puzzle->HandleMouseDown({cover->GetHandle()}));
    cover->MoveToBack();
    EXPECT_TRUE(puzzle->HandleMouseDown({cover->GetHandle()}));
}

TEST_F(PuzzlePlayTest, TheFourActionKinds) {
    SetUpDoor();
    // take: once only; drag: the item is carried.
    ActiveZoneAction* take = RunAction("take=\"key\"");
    EXPECT_TRUE(take->IsComplete());
    // The first run has completed the action, so this one must not take the key again: the log
    // holds a single "take:key" for both runs.
    take->Run(Door(), nullptr);
    EXPECT_EQ(board.Take(), "take:key") << "a second run only marks it complete";
    RunAction("drag=\"key\"");
    EXPECT_EQ(board.Take(), "carry:key");
    // goto_frame: number - 1 at once.
    RunAction("goto_frame=\"2\"");
    // Frame 2 of the text is index 1, and the popup is there as soon as Run returns.
    EXPECT_EQ(Door()->GetFrameIndex(), 1);
    // event and a disabled action, which is not marked complete.
    ActiveZoneAction* disabled = RunAction("event=\"save_value\" target=\"x\" is_disabled=\"true\"");
    EXPECT_FALSE(disabled->IsComplete());
    // The disabled save_value didn't write "x" either, so disabling stops the effect as well as
    // the mark.
    EXPECT_TRUE(puzzle->GetSavedValue().empty());
    XmlNode bad;
    // This element has an id but none of take, drag, goto_frame or event, so ReadXML must refuse
    // it.
    ASSERT_TRUE(bad.Parse("<ACTION id=\"none\"/>", false));
    EXPECT_FALSE(ActiveZoneAction(nullptr, nullptr).ReadXML(bad)) << "an action needs a kind";
}

TEST_F(PuzzlePlayTest, EventVerbsActOnTheirTargets) {
    SetUpDoor();
    PopupActiveZone* knob = Zone(u"knob");
    // The knob is first named by its id and then reached as "this", which stands for the zone
    // given to RunAction.
    RunAction("event=\"disable_zone\" target=\"knob\"");
    EXPECT_TRUE(knob->IsDisabled());
    RunAction("event=\"enable_zone\" target=\"this\"", knob);
    EXPECT_FALSE(knob->IsDisabled());

    // A frame change of a popup shows at its next opening; a zone's at once.
    RunAction("event=\"change_popup_frame\" frame=\"last\"");
    // The door has two frames, so "last" is index 1. The index moves at once while the frame on
    // show is still number 1, and code that reads GetFrameIndex here doesn't learn what the player
    // sees.
    EXPECT_EQ(Door()->GetFrameIndex(), 1);
    EXPECT_EQ(Door()->CurrentFrame()->GetNumber(), 1u) << "still showing frame 1";

    RunAction("event=\"select_zone2\" target=\"bell\"");
    // Selection slots count from 0 in code and from 1 in verbs, so select_zone2 fills slot 1.
    EXPECT_EQ(puzzle->GetSelectZone(1), Zone(u"bell"));
    RunAction("event=\"disable_zone\" target=\"selected2\"");
    EXPECT_TRUE(Zone(u"bell")->IsDisabled());

    RunAction("event=\"set_scene_status\" target=\"this\" action_param_1=\"completed\"");
    EXPECT_EQ(board.scene.m_Status, kSceneCompleted);
    // "done" is not a status word. The status was set to completed just before, so a fallback to
    // some default value would show here.
    RunAction("event=\"set_scene_status\" target=\"this\" action_param_1=\"done\"");
    EXPECT_EQ(board.scene.m_Status, kSceneCompleted) << "an unknown word leaves it";
    RunAction("event=\"set_scene_win_progress\" target=\"this\" action_param_1=\"condition\"");
    EXPECT_EQ(board.scene.m_WinProgress, 1);
    RunAction("event=\"set_scene_items_to_win\" action_param_1=\"4\"");
    // set_scene_items_to_win replaces the number and add_items_to_win adds to it: 4, then 4 + 2 =
    // 6.
    EXPECT_EQ(board.scene.m_ItemsToWin, 4u);
    RunAction("event=\"add_items_to_win\" action_param_1=\"2\"");
    EXPECT_EQ(board.scene.GetItemsToWin(), 6u);

    RunAction("event=\"disable_action\" target=\"turn\"");
    EXPECT_TRUE(puzzle->FindAction(u"turn")->IsDisabled());
    RunAction("event=\"disable_condition\" target=\"opened\"");
    EXPECT_TRUE(puzzle->FindCondition(u"opened")->IsDisabled());

    RunAction("event=\"call_event_in_board\" action_param_1=\"lights\"");
    RunAction("event=\"goto_scene\" target=\"cellar\"");
    // An unknown verb must pass without a trace, so the log below holds just the two calls before
    // it, in order.
    RunAction("event=\"no_such_verb\" target=\"x\"");
    EXPECT_EQ(board.Take(), "message:lights goto:cellar");

    RunAction("event=\"eat_mouse_popup\"");
    RunAction("event=\"dont_eat_mouse_popup\" target=\"this\"");
    EXPECT_FALSE(Door()->IsMouseEating());
    // "close" has no target here and acts on the popup the action was run for. Closing must also
    // clear the puzzle's active popup, or later clicks would still go to the door.
    RunAction("event=\"close\"");
    EXPECT_FALSE(Door()->IsOpen());
    EXPECT_EQ(puzzle->GetActivePopup(), nullptr);
}

TEST_F(PuzzlePlayTest, ZoneFramesAndLastRelativeFrames) {
    Popup* p = AddPopup(u"p", 1);
    // The lever's movie has five frames and its ACTIVE_ZONE declares none, so the zone takes its
    // count from the movie.
    BoxMovie* lever = AddBox(*p, u"lever", 0, 0, 10, 10, 5);
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"p\" dx=\"0\" dy=\"0\"><FRAME number=\"1\"><ACTIVE_ZONE id=\"lever\" "
                         "type=\"click\"/></FRAME></POPUP></PUZZLE>"));
    Start();
    puzzle->ShowPopup(u"p");
    PopupActiveZone* zone = puzzle->FindZone(u"lever");
    ASSERT_EQ(zone->GetFrameCount(), 5) << "a zone without frames has one per movie frame";
    RunAction("event=\"goto_zone_frame\" target=\"lever\" frame=\"last\"");
    // With five frames "last" is index 4, and "last-2" below is 4 - 2 = 2. The zone moves its
    // movie along to the same index.
    EXPECT_EQ(zone->GetFrameIndex(), 4);
    EXPECT_EQ(lever->GetCurrentFrame(), 4);
    RunAction("event=\"goto_zone_frame\" target=\"lever\" frame=\"last-2\"");
    EXPECT_EQ(zone->GetFrameIndex(), 2);
    // Frame "1" is index 0 for the movie, while the zone keeps index 2, so the two may differ
    // after this verb.
    RunAction("event=\"change_visible_zone_frame\" target=\"lever\" frame=\"1\"");
    EXPECT_EQ(lever->GetCurrentFrame(), 0);
    EXPECT_EQ(zone->GetFrameIndex(), 2) << "only the movie shows another frame";
}

TEST_F(PuzzlePlayTest, UnhidePanelWritesThisIntoItsEmptyTarget) {
    Popup* p = AddPopup(u"p", 1);
    // Tells the test's definitions to make "notes" as a PopupPanel. It has to be known before the
    // puzzle is loaded and started.
    definitions.classes[u"notes"] = "PopupPanel";
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"p\"><FRAME number=\"1\"><ACTION event=\"unhide_panel\" id=\"u\"/>"
                         "</FRAME><POPUP_PANEL name=\"notes\" is_hidden=\"true\"/></POPUP></PUZZLE>"));
    Start();
    puzzle->ShowPopup(u"p");
    // The action belongs to frame 1 itself, so it runs when the frame is applied, and the panel
    // shows although the text hides it.
    EXPECT_TRUE(p->GetPanel()->IsShown());
    // The loaded action had no target, so the "this" in the saved text was put there by running
    // it.
    EXPECT_NE(SavedText().find("target=\"this\""), std::string::npos);
}

TEST_F(PuzzlePlayTest, ConditionsAndTheirMoments) {
    AddPopup(u"p", 1);
    // One condition for each rule: no triggers at all, a trigger that names no action, and three
    // ids that tie a condition to its own moment, namely story progress, a story flag and a count
    // of tests.
    ASSERT_TRUE(LoadText(R"(<PUZZLE><POPUP id="p"><FRAME number="1">
        <CONDITION id="always"><ACTION event="save_value" target="fired"/></CONDITION>
        <CONDITION id="orphan"><TRIGGER id="nothing"/><ACTION event="set_TI_to_true" target="TI_orphan"/></CONDITION>
        <CONDITION id="check_villa_entry_1"><ACTION event="set_TI_to_true" target="TI_progress"/></CONDITION>
        <CONDITION id="TI_bell"><ACTION event="set_TI_to_true" target="TI_heard"/></CONDITION>
        <CONDITION id="phone_remind"><ACTION event="set_TI_to_true" target="TI_remind"/></CONDITION>
      </FRAME></POPUP></PUZZLE>)"));
    Start();
    Popup* p = puzzle->FindPopup(u"p");
    PopupCondition* always = puzzle->FindCondition(u"always");
    // The condition has already fired while the popup was started. Its action's mark and the saved
    // value are cleared so that a second firing can be seen.
    always->GetActions()[0]->SetComplete(false);
    puzzle->SetSavedValue(u"");
    p->CurrentFrame()->EvaluateConditions();
    EXPECT_EQ(puzzle->GetSavedValue(), u"fired") << "without triggers it holds every time";
    EXPECT_FALSE(board.profile.GetTransmitedInfo(u"TI_orphan")) << "an unknown trigger never completes";
    // check_villa_entry_1 has no triggers and would hold like "always"; its id keeps it out of
    // EvaluateConditions, and EvaluateProgressConditions is the call that runs it.
    EXPECT_FALSE(board.profile.GetTransmitedInfo(u"TI_progress")) << "story progress waits for its own moment";

    puzzle->EvaluateProgressConditions();
    EXPECT_TRUE(board.profile.GetTransmitedInfo(u"TI_progress"));

    // Story flags: a TI_ condition fires from the per-frame story events.
    puzzle->FireStoryEventConditions();
    // The condition's id is also the name of the flag it waits for. TI_bell is not set yet, so the
    // first pass does nothing; the second, after the flag is set, fires it.
    EXPECT_FALSE(board.profile.GetTransmitedInfo(u"TI_heard"));
    board.profile.SetTransmitedInfo(u"TI_bell", true);
    puzzle->FireStoryEventConditions();
    EXPECT_TRUE(board.profile.GetTransmitedInfo(u"TI_heard"));

    // "phone_remind" holds from its fifth test on (Start applied the frame once).
    for (int i = board.reminders; i < 4; ++i) p->CurrentFrame()->EvaluateConditions();
    // The loop starts from the board's own count, so tests made earlier are included. With a count
    // of 2 it evaluates twice more, which makes four, and the reminder is still silent; the next
    // one is the fifth.
    EXPECT_FALSE(board.profile.GetTransmitedInfo(u"TI_remind"));
    p->CurrentFrame()->EvaluateConditions();
    EXPECT_TRUE(board.profile.GetTransmitedInfo(u"TI_remind"));
}

TEST_F(PuzzlePlayTest, HintsPickAHintableZoneOfTheActivePopup) {
    Popup* p = AddPopup(u"p", 1);
    AddBox(*p, u"a", 0, 0, 5, 5);
    // Both zones are enabled and lie on the same spot, so is_hintable is the only thing that sets
    // "b" apart from "a".
    AddBox(*p, u"b", 0, 0, 5, 5);
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"p\"><FRAME number=\"1\"><ACTIVE_ZONE id=\"a\" type=\"click\"/>"
                         "<ACTIVE_ZONE id=\"b\" type=\"click\" is_hintable=\"true\"/></FRAME></POPUP></PUZZLE>"));
    Start();
    EXPECT_FALSE(puzzle->HasHintableZones()) << "no active popup and no scene popups";
    puzzle->ShowPopup(u"p");
    board.Take();
    ASSERT_TRUE(puzzle->HasHintableZones());
    puzzle->PlayHint();
    EXPECT_EQ(board.Take(), "hint:b");
    // A disabled zone is no use as a hint, and as "a" is not hintable nothing is left to show, so
    // PlayHint logs nothing.
    puzzle->FindZone(u"b")->SetDisabled(true);
    puzzle->PlayHint();
    EXPECT_EQ(board.Take(), "");
}

// Looks each class up by name, checks its parent and makes an object through the record. An object
// that reports another class would mean the name is tied to the wrong factory. The objects are
// freed through RObject::Delete.
TEST(PuzzleClassesTest, AreRegisteredWithParentAndFactory) {
    const struct {
        const char* name;
        const char* parent;
    } rows[] = {{"Popup", "Panel"},
                {"PopupPanel", "Panel"},
                {"Puzzle", "RObject"},
                {"PuzzleItem", "RObject"},
                {"ItemCombination", "PuzzleItem"}};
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

TEST_F(PuzzlePlayTest, AlphaCheckedZonesTakeClicksOnlyOnTheirPicture) {
    // A 20 by 20 picture whose left half is opaque.
    SetImagePixelReader([](Instance_Base&, uint32_t& w, uint32_t& h, std::vector<uint32_t>& pixels) {
        // The reader answers for every image with 20 by 20 = 400 clear pixels, stored row by row,
        // so pixel (x, y) is at y * 20 + x. Columns 0 to 9 are then made opaque.
        w = h = 20;
        pixels.assign(400, 0);
        for (uint32_t y = 0; y < 20; ++y)
            for (uint32_t x = 0; x < 10; ++x) pixels[y * 20 + x] = 0xFF000000u;
        return true;
    });
    Popup* p = AddPopup(u"p", 1);
    BoxMovie* vase = AddBox(*p, u"vase", 0, 0, 20, 20);
    // The picture is a child of the zone's movie, so the alpha check has to find it below the
    // vase.
    AddBox(*vase, u"vase_picture", 0, 0, 20, 20);
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"p\" dx=\"0\" dy=\"0\"><FRAME number=\"1\"><ACTIVE_ZONE id=\"vase\" "
                         "type=\"click\" check_alpha=\"true\"><ACTION event=\"save_value\" target=\"hit\"/>"
                         "</ACTIVE_ZONE></FRAME></POPUP></PUZZLE>"));
    Start();
    puzzle->ShowPopup(u"p");
    // Both points lie in the vase's box and on row 10. Column 18 is in the clear half and column 4
    // in the opaque one, so the pixel alone makes the difference.
    SetMouse(18, 10);
    EXPECT_FALSE(puzzle->HandleMouseDown({})) << "a clear pixel";
    SetMouse(4, 10);
    EXPECT_TRUE(puzzle->HandleMouseDown({}));
    EXPECT_EQ(puzzle->GetSavedValue(), u"hit");
    // The reader is set through a free function and not on the fixture, so it is taken back for
    // the tests that follow.
    SetImagePixelReader(nullptr);
}

TEST_F(PuzzlePlayTest, AFrameThatGoesToItselfIsCutWithOneLogLine) {
    AddPopup(u"p", 2);
    // Applying frame 1 runs its action, which asks for frame 1 again, so without a limit this
    // would never end.
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"p\"><FRAME number=\"1\"><ACTION goto_frame=\"1\"/></FRAME>"
                         "</POPUP></PUZZLE>"));
    // Capturing begins before Start because the frame is already applied there, not only in
    // ShowPopup.
    testing::internal::CaptureStderr();
    Start();
    puzzle->ShowPopup(u"p");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("is cut"), std::string::npos);
    // The first and the last match are at the same place, so the message appears exactly once.
    EXPECT_EQ(log.find("is cut"), log.rfind("is cut")) << log;
    EXPECT_EQ(puzzle->FindPopup(u"p")->GetFrameIndex(), 0);
}

TEST_F(PuzzlePlayTest, PopupsThatOutliveTheirPuzzleNoLongerReachIt) {
    SetUpDoor();
    // Both pointers are taken while the puzzle can still look them up. The popup is a child of the
    // board's movie and is not destroyed with the puzzle.
    Popup* door = Door();
    PopupCondition* opened = puzzle->FindCondition(u"opened");
    puzzle.reset();
    board.puzzle = nullptr;
    EXPECT_EQ(door->GetPuzzle(), nullptr);
    SetMouse(15, 15);
    // (15, 15) is on the knob, which would take the click if the puzzle were still there. Without
    // it the click is refused, the condition doesn't hold, and Close must still return normally.
    EXPECT_FALSE(door->HandleClick());
    EXPECT_FALSE(opened->AreTriggersMet());
    door->Close();
}

TEST_F(PuzzlePlayTest, PopupsArePlacedRightOfTheSidePanelUnlessTheyHaveAPlace) {
    AddPopup(u"fixed", 1);
    AddPopup(u"sized", 1);
    AddPopup(u"free", 1);
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"fixed\" dx=\"10.7\" dy=\"20.2\"/><POPUP id=\"sized\" width=\"200\" "
                         "height=\"100\"/><POPUP id=\"free\"/></PUZZLE>"));
    Start();
    const struct {
        // Given places lose their fraction: 10.7 becomes 10 and 20.2 becomes 20. The others are
        // centred on (623, 384): with a size of 200 by 100 the corner is at 623 - 100 = 523 and
        // 384 - 50 = 334, and with no size it is the centre itself.
        const char16_t* name;
        float x, y;
    } rows[] = {{u"fixed", 10, 20}, {u"sized", 523, 334}, {u"free", 623, 384}};
    for (const auto& row : rows) {
        Popup* popup = puzzle->FindPopup(row.name);
        EXPECT_EQ(popup->GetLocalX(), row.x) << WideToUtf8(row.name);
        EXPECT_EQ(popup->GetLocalY(), row.y) << WideToUtf8(row.name);
    }
}

TEST_F(PuzzlePlayTest, ShakeJittersTheBoardAndUnshakeRestoresIt) {
    SetUpDoor();
    RunAction("event=\"shake\" target=\"this\"");
    EXPECT_EQ(board.movie->ScaleX(), 1.0f) << "only the board target shakes";
    RunAction("event=\"shake\" target=\"board\"");
    // The jitter is not a fixed value, so the test checks its range: scale 1.01 to 1.02 and at
    // most 2 units sideways. Unshake must give back exactly 1 and 0, with nothing left over from
    // the jitter.
    EXPECT_GE(board.movie->ScaleX(), 1.01f);
    EXPECT_LE(board.movie->ScaleX(), 1.02f);
    EXPECT_LE(std::abs(board.movie->GetLocalX()), 2.0f);
    RunAction("event=\"unshake\" target=\"board\"");
    EXPECT_EQ(board.movie->ScaleX(), 1.0f);
    EXPECT_EQ(board.movie->GetLocalX(), 0.0f);
}

TEST_F(PuzzlePlayTest, ADisabledZoneRefusesClicksForItsNestedZonesToo) {
    Popup* p = AddPopup(u"p", 1);
    AddBox(*p, u"drawer", 0, 0, 50, 50);
    // The coin's movie is a child of the popup and not of the drawer; just the text nests the
    // zones. The refusal therefore comes from the disabled parent zone and not from the movies.
    AddBox(*p, u"coin", 0, 0, 10, 10);
    ASSERT_TRUE(LoadText(R"(<PUZZLE><POPUP id="p" dx="0" dy="0"><FRAME number="1">
        <ACTIVE_ZONE id="drawer" type="static" is_disabled="true"><FRAME number="1">
          <ACTIVE_ZONE id="coin" type="click"><ACTION event="save_value" target="coin"/></ACTIVE_ZONE>
        </FRAME></ACTIVE_ZONE></FRAME></POPUP></PUZZLE>)"));
    Start();
    puzzle->ShowPopup(u"p");
    SetMouse(5, 5);
    EXPECT_FALSE(puzzle->HandleMouseDown({}));
    // The coin was enabled all along, so enabling the drawer is enough for the same point to reach
    // it.
    puzzle->FindZone(u"drawer")->SetDisabled(false);
    EXPECT_TRUE(puzzle->HandleMouseDown({}));
    EXPECT_EQ(puzzle->GetSavedValue(), u"coin");
}
