// Reading the puzzle file: popups, frames, zones, actions, conditions and
// items, and the file's failure rules.
#include "tests/game/puzzles/PuzzleTestSupport.h"

#include "game/puzzles/ActiveZoneAction.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupCondition.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PopupPanel.h"
#include "game/puzzles/PuzzleItem.h"

using namespace puzzletest;

namespace {

// One small file that touches each kind of entry the tests below read. The $param_1$ and $param_3$
// marks in the template are replaced by the attributes of the zone that uses it, and item ids are
// reused inside the combinations to refer to the items above them.
const char* const kSmallPuzzle = R"(
<PUZZLE name="hall" puzzle_snf_enable="false">
  <POPUP id="door_popup" dx="100" dy="50" frame="2" is_obstacle="true">
    <FRAME number="1" interval="3">
      <ACTIVE_ZONE_TEMPLATE id="knob_t" type="click" is_hintable="$param_3$">
        <ACTION event="save_value" target="$param_1$"/>
      </ACTIVE_ZONE_TEMPLATE>
      <ACTIVE_ZONE id="knob" template="knob_t" param_1="brass" param_3="true" type="use"/>
      <ACTIVE_ZONE id="lock" type="use" item_id="keys" is_item_eatable="false">
        <MESSAGE text1="|T|locked" text2="b" x="5"/>
      </ACTIVE_ZONE>
      <CONDITION id="opened"><TRIGGER id="turn"/><ACTION goto_frame="4"/></CONDITION>
      <ACTION event="play_sound" target="creak" id="turn" speed="1.5"/>
      <MESSAGE text1="A door" text2="" x="10" y="20" id="m1"/>
    </FRAME>
    <FRAME number="4"/>
  </POPUP>
  <SCENE_POPUP id="hall_spopup" is_visible="false"/>
  <ITEM id="key" type="use" view="key_view" state="in_scene" use_left="2"><MESSAGE text1="A key"/></ITEM>
  <ITEM id="rope" type="act" popup_id="door_popup" view="rope_view" state="in_popup" category_id="tools"/>
  <ITEM_COMBINATION_DEFINITION id="lamp" type="use" view="lamp_view">
    <ITEM id="key" view="k"/><ITEM id="rope" view="r"/>
  </ITEM_COMBINATION_DEFINITION>
  <ITEM_COMBINATION id="key_group" def_id="lamp" state="in_inventory"><ITEM id="key"/></ITEM_COMBINATION>
</PUZZLE>)";

class PuzzleFileTest : public PuzzleTest {};

} // namespace

TEST_F(PuzzleFileTest, ASmallPuzzleReadsPopupsFramesZonesActionsConditionsAndItems) {
    // The popups must be on the board before the file is read, because a popup id that is not
    // found there makes the load fail. The second argument is the movie's length in frames.
    Popup* door = AddPopup(u"door_popup", 4);
    AddPopup(u"hall_spopup", 1);
    ASSERT_TRUE(LoadText(kSmallPuzzle));

    EXPECT_EQ(puzzle->GetName(), u"hall");
    EXPECT_FALSE(puzzle->IsSnfEnabled());
    // A SCENE_POPUP goes into the same list as a POPUP, in file order.
    ASSERT_EQ(puzzle->GetPopups().size(), 2u);
    EXPECT_EQ(puzzle->GetPopups()[0], door);
    EXPECT_TRUE(door->IsObstacle());
    EXPECT_FALSE(puzzle->FindPopup(u"hall_spopup")->IsPopupVisible());
    // The file counts frames from 1 and the popup from 0, so frame="2" becomes index 1.
    EXPECT_EQ(door->GetFrameIndex(), 1);

    // Frame 1 stands for 1 to 3 (copies), then frame 4.
    ASSERT_EQ(door->GetFrameCount(), 4);
    // Index 2 is the second copy made from the interval that starts at 1: it has its own number 3
    // and is marked as a copy.
    EXPECT_EQ(door->GetFrame(2)->GetNumber(), 3u);
    EXPECT_TRUE(door->GetFrame(2)->IsCopy());
    const PopupFrame& first = *door->GetFrame(0);
    EXPECT_EQ(first.GetMessageText1(), u"A door");
    EXPECT_EQ(first.GetMessageX(), 10.0f);
    ASSERT_EQ(first.GetZones().size(), 2u);

    // The template gives everything but the id, with the parameters put in.
    const PopupActiveZone& knob = *first.GetZones()[0];
    EXPECT_EQ(knob.GetId(), u"knob");
    // The zone itself says type="use", yet the template's click wins. Its param_3 of true makes it
    // hintable, and param_1 becomes the action's target.
    EXPECT_EQ(knob.GetType(), kZoneClick);
    EXPECT_TRUE(knob.IsHintable());
    ASSERT_EQ(knob.GetActions().size(), 1u);
    EXPECT_EQ(knob.GetActions()[0]->GetTarget(), u"brass");

    const PopupActiveZone& lock = *first.GetZones()[1];
    EXPECT_EQ(lock.GetItemId(), u"keys");
    EXPECT_FALSE(lock.IsItemEatable());
    EXPECT_EQ(lock.GetMessageX(), 5.0f);
    // The message gives x but no y, and a missing coordinate reads as -1000.
    EXPECT_EQ(lock.GetMessageY(), -1000.0f);

    ASSERT_EQ(first.GetConditions().size(), 1u);
    EXPECT_EQ(first.GetConditions()[0]->GetTriggers().size(), 1u);
    // The action with goto_frame belongs to the condition it is nested in, so the frame's own list
    // holds just the play_sound one.
    ASSERT_EQ(first.GetActions().size(), 1u);
    EXPECT_EQ(first.GetActions()[0]->GetVerb(), u"play_sound");

    // Items first, then the combinations, in one list.
    ASSERT_EQ(puzzle->GetItems().size(), 3u);
    PuzzleItem* key = puzzle->GetItems()[0].get();
    EXPECT_EQ(key->GetUseLeft(), 2);
    // An item without a category reads as none and is used under its own id. The rope has the
    // category tools and is used under that instead.
    EXPECT_EQ(key->GetCategoryId(), u"none");
    EXPECT_EQ(key->GetUseKey(), u"key");
    EXPECT_EQ(puzzle->GetItems()[1]->GetUseKey(), u"tools");
    auto* group = dynamic_cast<ItemCombination*>(puzzle->GetItems()[2].get());
    ASSERT_NE(group, nullptr);
    // The group holds the key from the start, so one part counts as collected. The key's own state
    // changes from in_scene to in-group, since it can no longer be picked up by itself.
    EXPECT_EQ(group->GetCollectedCount(), 1u);
    EXPECT_EQ(key->GetState(), kItemInGroup);
    // The group is found by its definition's id, lamp, although its entry in the file is called
    // key_group. The definition in turn can be found from one of its parts.
    EXPECT_EQ(puzzle->FindItem(u"lamp"), group);
    EXPECT_EQ(puzzle->FindCombinationDefinition(key)->GetId(), u"lamp");
}

TEST_F(PuzzleFileTest, FailuresOfThePuzzleFile) {
    struct Case {
        const char* name;
        const char* xml;
        bool loads;
        // The number of popups the puzzle holds after the load, even after a failed one: popups
        // read before the failure stay, so the item without a type leaves 1.
        size_t popups;
    } cases[] = {
        {"no popup id", "<PUZZLE><POPUP/></PUZZLE>", false, 0},
        {"popup not on the board", "<PUZZLE><POPUP id=\"nowhere\"/></PUZZLE>", false, 0},
        {"item without type", "<PUZZLE><POPUP id=\"p\"/><ITEM id=\"a\" view=\"v\" state=\"in_scene\"/></PUZZLE>", false, 1},
        {"act item without popup", "<PUZZLE><ITEM id=\"a\" type=\"act\" view=\"v\" state=\"in_scene\"/></PUZZLE>", false,
         0},
        {"combination of an unknown definition", "<PUZZLE><ITEM_COMBINATION id=\"c\" def_id=\"x\" state=\"in_none\"/></PUZZLE>",
         false, 0},
        // A frame that fails ends the frames; the popup still loads.
        {"zone of unknown type",
         "<PUZZLE><POPUP id=\"p\"><FRAME number=\"1\"/><FRAME number=\"2\"><ACTIVE_ZONE id=\"z\" type=\"poke\"/></FRAME>"
         "<FRAME number=\"3\"/></POPUP></PUZZLE>",
         true, 1},
        {"popup without frames", "<PUZZLE><POPUP id=\"p\" is_in_anim_process=\"\"/></PUZZLE>", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh puzzle, but the board is shared. Popup p is therefore added once,
        // in the first round, and found again in the later ones.
        puzzle = std::make_unique<Puzzle>();
        puzzle->SetBoard(&board);
        if (!board.movie->GetChildByName(u"p").GetMovie()) AddPopup(u"p", 3);
        EXPECT_EQ(LoadText(c.xml), c.loads);
        EXPECT_EQ(puzzle->GetPopups().size(), c.popups);
    }
    // After the loop the puzzle is the one from the last case, whose popup has no FRAME entries.
    EXPECT_EQ(puzzle->FindPopup(u"p")->GetFrameCount(), 0) << "the last case read no frames";
}

TEST_F(PuzzleFileTest, UnreadFrameAnimationAndTheFramesBeforeAFailingOne) {
    Popup* p = AddPopup(u"p", 3);
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"p\" is_in_anim_process=\"yes\" is_back=\"\"><FRAME number=\"1\"/>"
                         "<FRAME number=\"2\"><ACTIVE_ZONE id=\"z\" type=\"poke\"/></FRAME></POPUP></PUZZLE>"));
    // Frame 1 is kept and frame 2 fails on its unknown zone type. The popup's animation attributes
    // are read after the frames, so that failure skips them.
    EXPECT_EQ(p->GetFrameCount(), 1);
    EXPECT_FALSE(p->IsAnimating()) << "a failing frame leaves the animation attributes unread";

    // With no frame to fail, the animation attribute is read: yes switches the animation on, and
    // the speed, which is not given, is 0.
    Popup* q = AddPopup(u"q", 3);
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"q\" is_in_anim_process=\"yes\"/></PUZZLE>"));
    EXPECT_TRUE(q->IsAnimating());
    EXPECT_EQ(q->GetAnimationSpeed(), 0.0f);
}

TEST_F(PuzzleFileTest, TheFileComesFromTheScenesPuzzleName) {
    // A scene without a puzzle is a normal case and counts as success, unlike a named file that
    // cannot be read.
    EXPECT_TRUE(puzzle->Load()) << "no puzzle name: nothing to load";
    EXPECT_TRUE(puzzle->GetPopups().empty());

    board.scene.SetPuzzleName(u"missing.xml");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(puzzle->Load());
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Levels\\puzzles\\missing.xml"), std::string::npos) << log;

    AddPopup(u"p", 2);
    board.scene.SetPuzzleName(u"hall.xml");
    // The key has to be the full path, as that is the name under which the load asks for the file.
    files[u"Levels\\puzzles\\hall.xml"] = "<PUZZLE name=\"from file\"><POPUP id=\"p\"/></PUZZLE>";
    EXPECT_TRUE(puzzle->Load());
    EXPECT_EQ(puzzle->GetName(), u"from file");
    EXPECT_EQ(puzzle->GetPopups().size(), 1u);
}

TEST_F(PuzzleFileTest, PopupPanels) {
    AddPopup(u"p", 1);
    AddPopup(u"q", 1);
    // Tells the definitions to make a PopupPanel for the name notes, so that the load can create a
    // panel the board does not have yet.
    definitions.classes[u"notes"] = "PopupPanel";
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"p\"><POPUP_PANEL name=\"a\"/><POPUP_PANEL name=\"b\"/></POPUP>"
                         "<POPUP id=\"q\"><POPUP_PANEL name=\"notes\" is_hidden=\"true\"/></POPUP></PUZZLE>"));
    EXPECT_EQ(puzzle->FindPopup(u"p")->GetPanel(), nullptr) << "two panels: none";
    // The panel of q was made from its definition under the board.
    PopupPanel* notes = puzzle->FindPopup(u"q")->GetPanel();
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->GetParent(), board.movie);
    // is_hidden sets the panel's own flag and also takes it out of view, so both are checked.
    EXPECT_TRUE(notes->IsHidden());
    EXPECT_FALSE(notes->IsVisible());
    EXPECT_EQ(notes->GetOwnerPopup(), puzzle->FindPopup(u"q"));

    puzzle = std::make_unique<Puzzle>();
    puzzle->SetBoard(&board);
    // A panel without a name fails the whole file, where a bad frame would just end its popup's
    // frames.
    EXPECT_FALSE(LoadText("<PUZZLE><POPUP id=\"p\"><POPUP_PANEL/></POPUP></PUZZLE>")) << "a panel needs a name";
}

TEST_F(PuzzleFileTest, LastRelativeIntervalsExpandToTheMovieAtOpening) {
    AddPopup(u"p", 10);
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"p\" dx=\"0\" dy=\"0\"><FRAME number=\"1\" interval=\"2\"/>"
                         "<FRAME number=\"3\" interval=\"last-1\"/><FRAME number=\"last\"/></POPUP></PUZZLE>"));
    Popup* p = puzzle->FindPopup(u"p");
    // Before the popup opens, the length of its movie has not been applied. The first interval
    // gives frames 1 and 2, while the last-1 interval and the last frame stand as one entry each:
    // 2 + 1 + 1 = 4.
    EXPECT_EQ(p->GetFrameCount(), 4);
    Start();
    puzzle->ShowPopup(u"p");
    puzzle->ShowPopup(u"p");
    // The movie has 10 frames, so last-1 is 9. The second interval grows to 3 to 9, seven frames,
    // and the list becomes 2 + 7 + 1 = 10, numbered 1 to 10 without gaps.
    ASSERT_EQ(p->GetFrameCount(), 10) << "frames 1-2, 3-9 and the last";
    for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(p->GetFrame(i)->GetNumber(), uint32_t(i + 1));
    // Index 2 is frame 3, where the last-relative interval starts; its end is now the plain number
    // 9.
    EXPECT_EQ(p->GetFrame(2)->GetIntervalEnd(), 9);

    // A second opening makes the same list again.
    p->Close();
    // Expanding must replace the earlier result and not add to it, or the list would grow with
    // each opening.
    puzzle->ShowPopup(u"p");
    EXPECT_EQ(p->GetFrameCount(), 10);
}

TEST_F(PuzzleFileTest, EachCopyOfAnIntervalKeepsItsOwnStateAcrossAReload) {
    AddPopup(u"p", 4);
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"p\"><FRAME number=\"1\" interval=\"3\">"
                         "<ACTIVE_ZONE id=\"z\" type=\"click\"><ACTION id=\"once\" take=\"none\"/></ACTIVE_ZONE>"
                         "</FRAME><FRAME number=\"4\"/></POPUP></PUZZLE>"));
    Popup* p = puzzle->FindPopup(u"p");
    ASSERT_EQ(p->GetFrameCount(), 4);
    // Only the copy for frame 2 changes: its zone is switched off and its action has run.
    p->GetFrame(1)->GetZones()[0]->SetDisabled(true);
    p->GetFrame(1)->GetZones()[0]->GetActions()[0]->SetComplete(true);
    // If the interval were saved as one FRAME entry, the copies would share one state after
    // loading and the change to frame 2 would be lost or spread to all three.
    const std::string saved = SavedText();

    // A new puzzle, so that the state checked below can come from nowhere but the saved text.
    puzzle = std::make_unique<Puzzle>();
    puzzle->SetBoard(&board);
    ASSERT_TRUE(LoadText(saved));
    p = puzzle->FindPopup(u"p");
    ASSERT_EQ(p->GetFrameCount(), 4);
    // Runs over the three copies; frame 4 has no zones to look at. Only index 1, frame 2, may be
    // disabled and complete.
    for (int32_t i = 0; i < 3; ++i) {
        const auto& zone = p->GetFrame(i)->GetZones()[0];
        EXPECT_EQ(zone->IsDisabled(), i == 1) << "frame " << i + 1;
        EXPECT_EQ(zone->GetActions()[0]->IsComplete(), i == 1) << "frame " << i + 1;
    }
}

TEST_F(PuzzleFileTest, FramesNotYetMatchedToTheirMovieAreSavedLastRelative) {
    AddPopup(u"p", 6);
    ASSERT_TRUE(LoadText("<PUZZLE><POPUP id=\"p\"><FRAME number=\"1\" interval=\"last-2\"/>"
                         "<FRAME number=\"last\"/></POPUP></PUZZLE>"));
    // Saved before any opening, so the last-relative forms must be written as they were read.
    // Plain numbers would tie the file to a movie length that has not been applied yet.
    const std::string before = SavedText();
    EXPECT_NE(before.find("interval=\"last-2\""), std::string::npos) << before;
    EXPECT_NE(before.find("number=\"last\""), std::string::npos) << before;

    // Reloaded and opened, the frames are numbered for the movie, and the
    // interval is written frame by frame so that each copy keeps its state.
    puzzle = std::make_unique<Puzzle>();
    puzzle->SetBoard(&board);
    ASSERT_TRUE(LoadText(before));
    Start();
    puzzle->ShowPopup(u"p");
    const std::string after = SavedText();
    EXPECT_EQ(after.find("interval="), std::string::npos) << after;
    // The movie has 6 frames, so last-2 is 4 and last is 6. The interval is written as frames 1 to
    // 4, followed by 6.
    for (const char* number : {"number=\"1\"", "number=\"2\"", "number=\"3\"", "number=\"4\"", "number=\"6\""})
        EXPECT_NE(after.find(number), std::string::npos) << number << " in " << after;
    // Frame 5 lies between the interval's end and the last frame. The file never described it, so
    // saving must not invent it.
    EXPECT_EQ(after.find("number=\"5\""), std::string::npos) << after;
}
