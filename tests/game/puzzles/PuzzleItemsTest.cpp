// Puzzle items: from the scene to the inventory, used on zones, combined;
// and the puzzle's state saved into the scene record and restored from it.
#include "tests/game/puzzles/PuzzleTestSupport.h"

#include "game/puzzles/ActiveZoneAction.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupCondition.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PuzzleItem.h"

using namespace puzzletest;

namespace {

// The padlock's item_id is "keys", which is both the keyring's category and the id of another
// item, so only a match by category lets the keyring through. The lamp needs three parts while its
// check_combination triggers on wick and oil alone, so it can fire before the lamp is whole. The
// cog belongs to the clock and serves as a part that must not join the lamp.
const char* const kShed = R"(
<PUZZLE name="shed">
  <POPUP id="shed_popup" dx="0" dy="0">
    <FRAME number="1">
      <ACTIVE_ZONE id="hook" type="click"><ACTION take="keyring" id="pick"/></ACTIVE_ZONE>
      <ACTIVE_ZONE id="padlock" type="use" item_id="keys"><ACTION goto_frame="2" id="unlock"/></ACTIVE_ZONE>
    </FRAME>
    <FRAME number="2"/>
  </POPUP>
  <ITEM id="keyring" type="use" view="keyring_view" state="in_scene" category_id="keys"/>
  <ITEM id="keys" type="use" view="keys_view" state="in_scene" category_id="tools"/>
  <ITEM id="wick" type="use" view="wick_view" state="in_inventory"/>
  <ITEM id="oil" type="use" view="oil_view" state="in_inventory"/>
  <ITEM id="glass" type="use" view="glass_view" state="in_inventory"/>
  <ITEM id="cog" type="use" view="cog_view" state="in_inventory"/>
  <ITEM_COMBINATION_DEFINITION id="lamp" type="use" view="lamp_view" final_view="lamp_whole">
    <ITEM id="wick" view="p_wick"/><ITEM id="oil" view="p_oil"/><ITEM id="glass" view="p_glass"/>
    <MESSAGE1 text1="a"/><MESSAGE2 text1="b" text2="c"/>
    <CONDITION id="check_combination"><TRIGGER id="wick"/><TRIGGER id="oil"/>
      <ACTION event="set_TI_to_true" target="TI_lamp_half"/></CONDITION>
  </ITEM_COMBINATION_DEFINITION>
  <ITEM_COMBINATION_DEFINITION id="clock" type="use" view="clock_view"><ITEM id="cog" view="p_cog"/></ITEM_COMBINATION_DEFINITION>
</PUZZLE>)";

class PuzzleItemsTest : public PuzzleTest {
protected:
    // Creates the popup, zone and view movies under the names used in kShed before the text is
    // loaded. The item views sit at (500, 500), clear of the zones, so clicks near the origin
    // reach zones alone. A failed ASSERT_TRUE here leaves just this helper, not the test that
    // called it.
    void SetUpShed() {
        Popup* shed = AddPopup(u"shed_popup", 2);
        AddBox(*shed, u"hook", 10, 10, 20, 20);
        AddBox(*shed, u"padlock", 50, 10, 20, 20);
        for (const char16_t* view : {u"keyring_view", u"keys_view", u"wick_view", u"oil_view", u"glass_view", u"cog_view"})
            AddBox(*board.movie, view, 500, 500, 5, 5);
        ASSERT_TRUE(LoadText(kShed));
        Start();
        puzzle->ShowPopup(u"shed_popup");
        // Drops what opening the popup logged, so the next Take returns the test's own events
        // alone.
        board.Take();
    }
    PuzzleItem* Item(const char16_t* id) { return puzzle->FindItem(id); }
    // Puts the item in the player's hand and releases the mouse at the point. The result tells
    // whether the release was taken; after a refusal the item stays in board.held until the next
    // call replaces it.
    bool UseAt(PuzzleItem* item, int x, int y) {
        board.held = item;
        SetMouse(x, y);
        return puzzle->HandleMouseUp({});
    }
};

} // namespace

TEST_F(PuzzleItemsTest, AnItemGoesFromTheSceneToTheInventoryAndIsUsedByItsCategory) {
    SetUpShed();
    EXPECT_TRUE(Item(u"keyring")->IsAttached());
    EXPECT_EQ(Item(u"keyring")->GetView().GetMovie()->GetName(), u"keyring_view");

    // (15, 15) lies in the hook's box, which runs from 10 to 30 both ways, so its action takes the
    // keyring.
    SetMouse(15, 15);
    ASSERT_TRUE(puzzle->HandleMouseDown({}));
    EXPECT_EQ(board.Take(), "take:keyring");
    EXPECT_EQ(Item(u"keyring")->GetState(), kItemInInventory);

    // The zone wants "keys": the category of the keyring, not the id of the tool.
    EXPECT_FALSE(UseAt(Item(u"keys"), 55, 15));
    EXPECT_FALSE(UseAt(Item(u"keyring"), 15, 15)) << "not over the padlock";
    EXPECT_TRUE(UseAt(Item(u"keyring"), 55, 15));
    EXPECT_EQ(board.Take(), "eat:keyring release");
    // The padlock's action says goto_frame="2"; numbers in the text count from 1 and indexes from
    // 0, so frame 2 is index 1.
    EXPECT_EQ(puzzle->FindPopup(u"shed_popup")->GetFrameIndex(), 1);
}

TEST_F(PuzzleItemsTest, PartsCombineAndTheFinalViewShowsWithTheLastPart) {
    SetUpShed();
    // The cell holds one child for each part view and one for the final view; the combination
    // finds them by name and shows or hides them.
    Instance_Movie* cellView = board.movie->CreateEmptyInstance(u"cell_view").GetMovie<Instance_Movie>();
    for (const char16_t* part : {u"p_wick", u"p_oil", u"p_glass", u"lamp_whole"}) cellView->CreateEmptyInstance(part);
    auto visible = [&](const char16_t* name) { return cellView->GetChildByName(name).GetMovie()->IsVisible(); };

    EXPECT_FALSE(Item(u"wick")->CombineWith(Item(u"cog"))) << "parts of different definitions";
    // The refused pair must leave no half-made group behind: the six items of kShed are still the
    // whole list.
    EXPECT_EQ(puzzle->GetItems().size(), 6u);

    ASSERT_TRUE(Item(u"wick")->CombineWith(Item(u"oil")));
    // The group is found under its definition's id "lamp", although its own id, checked below, is
    // "wick_group".
    auto* lamp = dynamic_cast<ItemCombination*>(puzzle->FindItem(u"lamp"));
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->GetId(), u"wick_group");
    EXPECT_EQ(lamp->GetState(), kItemInInventory);
    EXPECT_EQ(Item(u"wick")->GetState(), kItemInGroup);
    EXPECT_FALSE(lamp->IsUsable()) << "two of three parts";
    EXPECT_TRUE(board.profile.GetTransmitedInfo(u"TI_lamp_half")) << "the definition's check_combination fired";

    // The cell is handed over after the first two parts were joined, so UpdateView is called to
    // bring its children in line with the parts held.
    lamp->SetCellView(cellView->GetHandle());
    lamp->UpdateView();
    EXPECT_TRUE(visible(u"p_wick"));
    EXPECT_FALSE(visible(u"p_glass"));
    EXPECT_FALSE(visible(u"lamp_whole"));

    // This time a part is dropped on the group, not on another part. The third part completes the
    // lamp, and the cell changes from part views to lamp_whole without another UpdateView from the
    // test.
    ASSERT_TRUE(Item(u"glass")->CombineWith(lamp));
    EXPECT_TRUE(lamp->IsComplete());
    EXPECT_EQ(lamp->GetUseKey(), u"lamp");
    EXPECT_FALSE(visible(u"p_wick"));
    EXPECT_TRUE(visible(u"lamp_whole"));
}

TEST_F(PuzzleItemsTest, RestoringTheInventoryAndRemovingItems) {
    SetUpShed();
    puzzle->RestoreInventoryItems();
    // The four in_inventory items come back in the order of the text; keyring and keys are
    // in_scene and are left out.
    EXPECT_EQ(board.Take(), "take:wick take:oil take:glass take:cog");

    puzzle->AddItem(new PuzzleItem());
    puzzle->GetItems().back()->SetId(u"wick");
    puzzle->RemovePuzzleItem(u"wick");
    EXPECT_EQ(Item(u"wick"), nullptr) << "every item of that id goes";
    // The lamp began with wick, oil and glass, so two parts are left once the wick is gone from
    // its definition too.
    EXPECT_EQ(puzzle->FindDefinition(u"lamp")->GetPartCount(), 2u) << "and leaves no part behind";
}

TEST_F(PuzzleItemsTest, TheSavedElementIsThePuzzlesStateAndRestoresIt) {
    SetUpShed();
    SetMouse(15, 15);
    // Each change from here to the save is checked again after the restore: the taken keyring with
    // its finished "pick" action, the half lamp, the disabled padlock and the popup's frame.
    ASSERT_TRUE(puzzle->HandleMouseDown({}));
    ASSERT_TRUE(Item(u"wick")->CombineWith(Item(u"oil")));
    puzzle->FindZone(u"padlock")->SetDisabled(true);
    puzzle->FindPopup(u"shed_popup")->SetFrameIndex(1);

    const std::string saved = SavedText();
    ASSERT_FALSE(saved.empty());
    EXPECT_EQ(saved.find("template"), std::string::npos);

    // While its board plays, every save writes the puzzle as it is then:
    // progress after the first save is not lost at the next one.
    puzzle->FindZone(u"padlock")->SetDisabled(false);
    // The padlock was the one disabled thing, so with it enabled the attribute is missing from the
    // whole text.
    EXPECT_EQ(SavedText().find("is_disabled=\"true\""), std::string::npos);
    puzzle->FindZone(u"padlock")->SetDisabled(true);
    // The same state must give the same text, so saving may neither change the puzzle nor add to
    // an earlier save.
    EXPECT_EQ(SavedText(), saved);

    // Through the scene record: saved with the profile, read back, loaded for a new board.
    SceneInfo scene;
    scene.SetName(u"shed_scene");
    InstallPuzzleFactory();
    scene.AttachPuzzle(nullptr);
    auto* recordPuzzle = dynamic_cast<Puzzle*>(scene.GetPuzzle());
    ASSERT_NE(recordPuzzle, nullptr);
    EXPECT_FALSE(recordPuzzle->LoadXML(nullptr)) << "no PUZZLE element";
    {
        // The wrapper carries the state from the played puzzle to the record's puzzle and is gone
        // at the end of this block, so the scene saved next must write from the record's own
        // puzzle.
        XmlNode wrapper(u"m_Puzzle");
        ASSERT_TRUE(puzzle->SaveXML(&wrapper));
        ASSERT_TRUE(recordPuzzle->LoadXML(&wrapper));
    }
    XmlNode sceneNode(u"Scene");
    ASSERT_TRUE(scene.SaveXML(&sceneNode));
    EXPECT_EQ(WideToUtf8(sceneNode.FindChild(u"m_Puzzle")->GetAttributeOr(u"type", u"")), "Puzzle");
    SceneInfo readBack;
    readBack.LoadXML(&sceneNode);

    // A fresh board with the same popups and views.
    puzzle.reset();
    board.movie->Delete(true);
    board.movie = root->CreateEmptyInstance(u"board2").GetMovie<Instance_Movie>();
    Step();
    Popup* shed = AddPopup(u"shed_popup", 2);
    AddBox(*shed, u"hook", 10, 10, 20, 20);
    AddBox(*shed, u"padlock", 50, 10, 20, 20);
    // A lambda without captures can't reach the fixture's board but can read a static variable, so
    // the board is passed through this pointer.
    static RecordingBoard* s_board = nullptr;
    s_board = &board;
    SetPuzzleBoardResolver([](Board*) -> PuzzleBoard* { return s_board; });
    readBack.AttachPuzzle(reinterpret_cast<Board*>(&board));
    // The resolver answers with this fixture's board whatever it is asked, so it is cleared as
    // soon as the puzzle is attached.
    SetPuzzleBoardResolver(nullptr);
    auto* restored = dynamic_cast<Puzzle*>(readBack.GetPuzzle());
    ASSERT_NE(restored, nullptr);
    board.puzzle = restored;
    // The restored puzzle must bind to the new board's popup by name instead of keeping anything
    // from the deleted movie.
    EXPECT_EQ(restored->FindPopup(u"shed_popup"), shed);
    EXPECT_EQ(shed->GetFrameIndex(), 1);
    EXPECT_EQ(restored->FindItem(u"keyring")->GetState(), kItemInInventory);
    EXPECT_EQ(restored->FindItem(u"wick")->GetState(), kItemInGroup);
    auto* lamp = dynamic_cast<ItemCombination*>(restored->FindItem(u"lamp"));
    ASSERT_NE(lamp, nullptr);
    // Wick and oil were joined before the save, so two of the lamp's three parts count as
    // collected.
    EXPECT_EQ(lamp->GetCollectedCount(), 2u);
    EXPECT_TRUE(restored->FindAction(u"pick")->IsComplete());
    // The padlock lives in frame 1, the popup's frame list holds it at index 0.
    bool padlockDisabled = false;
    for (const auto& zone : shed->GetFrame(0)->GetZones())
        if (zone->GetId() == u"padlock") padlockDisabled = zone->IsDisabled();
    EXPECT_TRUE(padlockDisabled);
    EXPECT_EQ(restored->FindDefinition(u"lamp")->GetMessage2Text2(), u"c");
}
