// The real puzzle of a scene on a real board with its game panel and its
// inventory panel: what the puzzle's zones, actions and items change on the
// board, the panel and the game. The puzzle file and the definitions come
// from memory.
#include "tests/game/scenes/board/BoardTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/scene/definitions/Definition_Base.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupItemView.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/puzzles/PuzzleItem.h"
#include "game/scenes/inventory/ItemCell.h"
#include "game/scenes/inventory/ItemView.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/scenes/panels/PuzzleCentralPanel.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/ProfileInfo.h"

#include <functional>
#include <string>

using namespace boardtest;

namespace {

// The room movie has three frames for the three FRAME entries of the puzzle file, so a change to
// frame 3 has a frame to land on. The inventory list nests three inv_cell movies, which is where
// the cell count of 3 in the tests comes from.
const char* kPuzzleLibrary = R"(<lib>
    <Definition type="movie" name="room" length="3" fps="60"/>
    <Definition type="movie" name="popup_frame_1" length="1" fps="60"/>
    <Definition type="movie" name="items_counter" length="10" fps="60"/>
    <Definition type="movie" name="inv_cell" length="6" fps="60">
        <Instance type="library" instancename="items_num" definition="items_counter" depth="1" create="0"
                  death="6" regx="0" regy="0"><Frame/></Instance>
    </Definition>
    <Definition type="movie" name="inv_list" length="1" fps="60">
        <Instance type="library" instancename="cell_1" definition="inv_cell" depth="1" create="0" death="1"
                  regx="0" regy="0"><Frame/></Instance>
        <Instance type="library" instancename="cell_2" definition="inv_cell" depth="2" create="0" death="1"
                  regx="0" regy="0"><Frame/></Instance>
        <Instance type="library" instancename="cell_3" definition="inv_cell" depth="3" create="0" death="1"
                  regx="0" regy="0"><Frame/></Instance>
    </Definition>
    <Definition type="movie" name="PuzzleCentralPanel" length="1" fps="60">
        <Instance type="library" instancename="list" definition="inv_list" depth="1" create="0" death="1"
                  regx="0" regy="0"><Frame/></Instance>
    </Definition>
    <Definition type="movie" name="EmptyCentralPanel" length="1" fps="60"/>
    <Definition type="movie" name="inventory_slot_increase" length="1" fps="60"/>
    <Definition type="movie" name="key_view" length="1" fps="60"/>
    <Definition type="movie" name="lamp" length="1" fps="60"/>
    <Definition type="movie" name="zone_box" length="1" fps="60"/>
</lib>)";

// One popup "room" at (300, 100) whose first frame holds the click zone
// "hot" (ACTIONS are its actions) and the use zone "lock"; the items "key"
// (picked up by a take) and "lamp" (carried by a drag).
std::string PuzzleFile(const std::string& actions, const std::string& more = "") {
    // The actions are spliced in ahead of the zone's message and the extra text goes in after the
    // last item, so both must be well-formed elements. Tests also search the result for the
    // literal first FRAME tag and for the id and type attributes of "hot". Keep the spelling and
    // spacing of those pieces when editing the text.
    return R"(<PUZZLE name="test">
        <POPUP id="room" external="true" dx="300" dy="100">
            <FRAME number="1">
                <ACTIVE_ZONE id="hot" type="click" is_hintable="true" is_over_glowable="true">)" +
           actions + R"(<MESSAGE text1="A warm spot" text2=""/></ACTIVE_ZONE>
                <ACTIVE_ZONE id="lock" type="use" item_id="key">
                    <ACTION event="change_popup_frame" target="this" frame="3"/>
                </ACTIVE_ZONE>
            </FRAME>
            <FRAME number="2"/>
            <FRAME number="3"/>
        </POPUP>
        <ITEM id="key" type="use" view="key_view" state="in_scene"><MESSAGE text1="A key" text2=""/></ITEM>
        <ITEM id="lamp" type="drg" view="lamp" state="in_scene"/>)" +
           more + "</PUZZLE>";
}

// Starts the board in a fixed order: definitions and their classes in SetUp, then the puzzle file,
// the board, the zone boxes and the popup in Play. Records that the board must see at its start,
// such as zooms or the inventory size, have to be changed on the hall before Play is called.
class PuzzleOnBoardTest : public BoardTest {
public:
    // Public because the functions of the verb table are plain lambdas outside the class and get
    // the fixture as an argument.
    Game& TheGame() { return *game; }

protected:
    // The definitions have to be loaded before the SetClass calls, which look each one up by name.
    // The hall's settings come last and are defaults that a test may still change before it starts
    // the board.
    void SetUp() override {
        BoardTest::SetUp();
        XmlNode file;
        ASSERT_TRUE(file.Parse(kPuzzleLibrary, false));
        ASSERT_TRUE(library.LoadLibraryFile(file));
        // Ties the definitions to the classes that the helpers cast to. Without the class on
        // PuzzleCentralPanel, for example, the cast in InventoryOf could not succeed.
        SetClass(u"GamePanel", GamePanel::GetStaticClass());
        SetClass(u"PuzzleCentralPanel", PuzzleCentralPanel::GetStaticClass());
        SetClass(u"EmptyCentralPanel", EmptyCentralPanel::GetStaticClass());
        SetClass(u"inv_cell", ItemCell::GetStaticClass());
        InstallPuzzleFactory();
        // The same file name that Play and StartWithHiddenObjectZone store under Levels\puzzles. A
        // different name here would leave the board without the puzzle from memory.
        hall->m_PuzzleName = u"test.xml";
        hall->m_CentralPanel = u"PuzzleCentralPanel";
        // As many places as the library has cells, so no cell is closed for size unless a test
        // lowers the number.
        hall->m_MaxInventory = 3;
        hall->m_Status = kSceneInProgress;
    }
    // A name the library does not hold is passed over without a failure, so a misspelt definition
    // shows up later, as a null from one of the cast helpers.
    void SetClass(const char16_t* definition, RClass* c) {
        if (Definition_Base* d = library.Find(definition, 0))
            d->GetNuggets().SetInstanceClass(RInstanceClass::Cast(c));
    }

    // The board of the puzzle file, playing, with the room open.
    Board* Play(const std::string& puzzle) {
        // Stored before the board starts, so that the puzzle is there to be read. A second call
        // with other text would replace the first under the same name.
        m_files[u"Levels\\puzzles\\test.xml"] = std::vector<uint8_t>(puzzle.begin(), puzzle.end());
        Board* b = StartBoard(hall);
        if (!b) return nullptr;
        // Gives the board at most eight steps to begin playing. A board that has not got there is
        // still returned, so a test that depends on the state has to assert it.
        for (int i = 0; i < 8 && b->GetState() != kBoardPlaying; ++i) Step();
        // The zones' artwork, 50 by 50 boxes inside the popup: bound when it opens.
        if (Popup* room = RoomOf(*b)) {
            // The popup stands at (300, 100), so a box at (10, 10) covers x 310..360 and y
            // 110..160 on the screen, and the lock's box at (100, 10) covers x 400..450. The mouse
            // positions in the tests are taken from these numbers.
            AddBox(*room, u"hot", 10, 10);
            AddBox(*room, u"lock", 100, 10);
        }
        // Opened after the boxes exist, because opening is when the zones look for their artwork.
        // The steps that follow let the popup finish opening before a test clicks.
        if (Puzzle* p = PuzzleOf(*b)) p->ShowPopup(u"room");
        Step(3);
        return b;
    }
    // Builds a movie with one 50 by 50 picture in it. The movie's name must be the zone's id,
    // since that is how the two are matched. A failed assertion leaves this helper but not its
    // caller, which carries on without the box.
    void AddBox(Instance_Movie& popup, const char16_t* name, float x, float y) {
        auto* movie = popup.CreateInstance(u"zone_box", name).GetMovie<Instance_Movie>();
        ASSERT_NE(movie, nullptr);
        Instance_Base* child = nullptr;
        movie->CreateChildInstance(WString(), u"art", true, RInstanceClass::Cast(TestPicture::GetStaticClass()),
                                   &child);
        if (auto* art = dynamic_cast<TestPicture*>(child)) art->SetPixels(50, 50, Pixels(50, 50));
        movie->SetPosition(x, y);
    }
    static Puzzle* PuzzleOf(Board& b) { return dynamic_cast<Puzzle*>(b.GetPuzzle()); }
    static Popup* RoomOf(Board& b) { return b.GetChildByName(u"room").GetMovie<Popup>(); }
    static GamePanel* PanelOf(Board& b) { return b.GetGamePanelHandle().GetMovie<GamePanel>(); }
    // Null both when the board has no game panel and when the panel's centre is of another class,
    // as it is after a change to EmptyCentralPanel. Tests assert the result before they touch the
    // cells.
    static PuzzleCentralPanel* InventoryOf(Board& b) {
        GamePanel* panel = PanelOf(b);
        return panel ? dynamic_cast<PuzzleCentralPanel*>(panel->GetCentralPanel()) : nullptr;
    }
    // The board of a scene whose hidden objects are in popups, with the zone
    // added to the room's first frame and its box on the board, playing.
    Board* StartWithHiddenObjectZone(const std::string& zone, const char16_t* movie) {
        // Set before the board starts, together with an empty item list for the hall. With no
        // items in that list, an item found on the board later must have come from a zone.
        hall->m_HasSNFItemsInPopup = true;
        m_files[u"Levels\\hall.xml"] = audiotest::Bytes("<Items/>");
        std::string file = PuzzleFile("");
        // The zone goes in right behind the opening tag, which makes it the first zone of the
        // frame, ahead of "hot" and "lock".
        const std::string frame = R"(<FRAME number="1">)";
        file.insert(file.find(frame) + frame.size(), zone);
        m_files[u"Levels\\puzzles\\test.xml"] = std::vector<uint8_t>(file.begin(), file.end());
        Board* b = StartBoard(hall);
        if (!b) return nullptr;
        // This box is a child of the board and not of the popup, and it is there before the steps
        // that bring the board to playing. Unlike Play, this helper opens no popup and makes no
        // boxes for "hot" and "lock".
        AddBox(*b, movie, 400, 300);
        for (int i = 0; i < 8 && b->GetState() != kBoardPlaying; ++i) Step();
        return b;
    }
    // A click on the zone "hot" (global 310..360, 110..160).
    void ClickHot(Board& b) { Click(b, 330, 130); }
};

// Zone actions ---------------------------------------------------------------------

struct VerbCase {
    // Also becomes the test's name, so it has to be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    // The XML placed inside the zone "hot". Several actions may follow one another, as where an
    // item is taken and then removed by the same click.
    const char* actions;
    // Before the board starts: records the verb needs.
    std::function<void(PuzzleOnBoardTest&, SceneInfo&)> prepare;
    // After the click: what the verb did on the real board.
    std::function<void(PuzzleOnBoardTest&, Board&)> check;
};

// Repeats the fixture's protected helpers as public names, because the lambdas in the table are
// not members and could not call them otherwise.
class ZoneVerbTest : public PuzzleOnBoardTest, public ::testing::WithParamInterface<VerbCase> {
public:
    using PuzzleOnBoardTest::InventoryOf;
    using PuzzleOnBoardTest::PanelOf;
    using PuzzleOnBoardTest::PuzzleOf;
};

// Each of these did nothing on a real board before the board answered every
// puzzle operation.
const VerbCase kVerbCases[] = {
    {"take", R"(<ACTION take="key"/>)", nullptr,
     [](PuzzleOnBoardTest&, Board& b) {
         // The click should have moved the key from the scene to the inventory, so both sides are
         // checked: the cell's item with its new state, and the view that shows it in the cell.
         PuzzleCentralPanel* inventory = ZoneVerbTest::InventoryOf(b);
         ASSERT_NE(inventory, nullptr);
         ASSERT_FALSE(inventory->GetCells().empty());
         auto* item = dynamic_cast<PuzzleItem*>(inventory->GetCells()[0]->GetFirstItem());
         ASSERT_NE(item, nullptr) << "the key fills the first cell";
         EXPECT_EQ(item->GetId(), u"key");
         EXPECT_EQ(item->GetState(), kItemInInventory);
         EXPECT_NE(inventory->GetCells()[0]->GetFirstView(), nullptr);
     }},
    {"drag", R"(<ACTION drag="lamp"/>)", nullptr,
     [](PuzzleOnBoardTest&, Board& b) {
         // A drag skips the inventory: the board itself holds the view, and it remembers the zone
         // the item came from so that the item can be put back there.
         ItemView* carried = b.GetCarriedItem();
         ASSERT_NE(carried, nullptr) << "the lamp's view follows the cursor";
         auto* item = dynamic_cast<PuzzleItem*>(carried->GetItem());
         ASSERT_NE(item, nullptr);
         EXPECT_EQ(item->GetId(), u"lamp");
         EXPECT_NE(b.GetCarriedZone(), nullptr);
         // A right click puts it back and the zone is enabled again at its first frame.
         b.OnMouseDown(b.GetHandle(), 1);
         // Putting the item back must clear the view and the zone together. A zone still
         // remembered would leave the board believing that a drag is under way.
         EXPECT_EQ(b.GetCarriedItem(), nullptr);
         EXPECT_EQ(b.GetCarriedZone(), nullptr);
         EXPECT_FALSE(ZoneVerbTest::PuzzleOf(b)->FindZone(u"hot")->IsDisabled());
     }},
    {"remove_puzzle_item", R"(<ACTION take="key"/><ACTION event="remove_puzzle_item" target="key"/>)", nullptr,
     [](PuzzleOnBoardTest&, Board& b) {
         // The key is taken first in the same click, so there is a filled cell to clean up.
         // Removal has to reach both the puzzle's own list and the cell.
         EXPECT_EQ(ZoneVerbTest::PuzzleOf(b)->FindItem(u"key"), nullptr);
         PuzzleCentralPanel* inventory = ZoneVerbTest::InventoryOf(b);
         ASSERT_NE(inventory, nullptr);
         EXPECT_EQ(inventory->GetCells()[0]->GetItemCount(), 0u) << "no cell keeps a removed item";
     }},
    {"take_item_under_cursor", R"(<ACTION event="take_item_under_cursor" target="key"/>)", nullptr,
     [](PuzzleOnBoardTest&, Board& b) { EXPECT_EQ(b.GetLightSpotId(), u"key"); }},
    {"remove_item_under_cursor",
     R"(<ACTION event="take_item_under_cursor" target="key"/><ACTION event="remove_item_under_cursor"/>)", nullptr,
     [](PuzzleOnBoardTest&, Board& b) { EXPECT_TRUE(b.GetLightSpotId().empty()); }},
    {"change_central_panel", R"(<ACTION event="change_central_panel" target="EmptyCentralPanel"/>)", nullptr,
     [](PuzzleOnBoardTest&, Board& b) {
         // Three places must agree after the change: the class name the panel keeps, the live
         // panel object, and the scene's record.
         GamePanel* panel = ZoneVerbTest::PanelOf(b);
         ASSERT_NE(panel, nullptr);
         EXPECT_EQ(panel->GetCentralClass(), u"EmptyCentralPanel");
         EXPECT_NE(dynamic_cast<EmptyCentralPanel*>(panel->GetCentralPanel()), nullptr);
         EXPECT_EQ(b.GetScene()->m_CentralPanel, u"EmptyCentralPanel");
     }},
    {"zoom_in", R"(<ACTION event="zoom_in" target="hall_zoom"/>)",
     [](PuzzleOnBoardTest&, SceneInfo& hall) {
         // The action finds this record by the id "hall_zoom". The check looks at the state
         // straight after the click, without a step, so the board must enter the zoom state while
         // it handles the click.
         auto* zoom = new SceneInfo(u"hall_zoom", u"roof", 7);
         zoom->m_BoardClass = u"Board";
         hall.AddZoomInfo(zoom);
     },
     [](PuzzleOnBoardTest&, Board& b) { EXPECT_EQ(b.GetState(), kBoardZoomIn); }},
    {"goto_escape", R"(<ACTION event="goto_escape"/>)",
     [](PuzzleOnBoardTest&, SceneInfo& hall) {
         // The scene needs an escape record before the verb runs. Afterwards the board must own up
         // to an escape board, and the game must have made that same board its current one.
         auto* escape = new SceneInfo(u"hall_escape", u"roof", 8);
         escape->m_BoardClass = u"Board";
         escape->m_IsEscape = true;
         hall.SetEscapeInfo(escape);
     },
     [](PuzzleOnBoardTest& t, Board& b) {
         ASSERT_NE(b.GetEscapeBoard(), nullptr);
         EXPECT_EQ(t.TheGame().GetCurrentBoard(), b.GetEscapeBoard());
     }},
    {"add_ambient", R"(<ACTION event="add_ambient" target="rain" action_param_1="false"/>)", nullptr,
     [](PuzzleOnBoardTest&, Board& b) { EXPECT_TRUE(b.HasAmbientSound(u"rain")); }},
    {"rebuild_find_list", R"(<ACTION event="rebuild_find_list" action_param_1="false"/>)",
     [](PuzzleOnBoardTest&, SceneInfo& hall) {
         // An entry planted under an id that belongs to none of the puzzle's zones or items. The
         // check is about its absence alone, so a rebuilt list that is empty passes as well.
         auto* entry = new FindListEntry();
         entry->m_ID = u"stale";
         hall.m_FindList.emplace_back(entry);
     },
     [](PuzzleOnBoardTest&, Board& b) {
         for (const auto& entry : b.GetScene()->m_FindList) EXPECT_NE(entry->m_ID, u"stale");
     }},
};

// Runs one row of the table: its records first, then the board with the row's actions on "hot",
// one click, and the row's check. The click is the same for the whole table, so a new verb needs
// just a new row.
TEST_P(ZoneVerbTest, TheVerbActsOnTheRealBoard) {
    const VerbCase& c = GetParam();
    if (c.prepare) c.prepare(*this, *hall);
    // Needed by the add_ambient row alone. It is stored for the other rows too, which keeps the
    // body free of special cases.
    m_files[u"Ambient\\rain.ini"] = audiotest::Bytes("[main]\n");
    Board* board = Play(PuzzleFile(c.actions));
    ASSERT_NE(board, nullptr);
    // These are conditions for the click to arrive. Without a playing board and an open popup the
    // click would miss the zone, and the row's check would wrongly blame the verb.
    ASSERT_EQ(board->GetState(), kBoardPlaying) << c.name;
    ASSERT_NE(PuzzleOf(*board)->GetActivePopup(), nullptr) << c.name;
    ClickHot(*board);
    c.check(*this, *board);
}

// The row's name replaces the running number, so a row shows up as
// Verbs/ZoneVerbTest.TheVerbActsOnTheRealBoard/take and can be picked out with a filter.
INSTANTIATE_TEST_SUITE_P(Verbs, ZoneVerbTest, ::testing::ValuesIn(kVerbCases),
                         [](const ::testing::TestParamInfo<VerbCase>& info) { return std::string(info.param.name); });

// Forwarded operations --------------------------------------------------------------

TEST_F(PuzzleOnBoardTest, ATakenItemIsPickedUpFromItsCellAndUsedOnAZone) {
    // Follows one item the whole way: a click in the scene puts the key into a cell, a press on
    // its view lifts it, and a release over the lock uses it up.
    Board* board = Play(PuzzleFile(R"(<ACTION take="key"/>)"));
    ASSERT_NE(board, nullptr);
    ClickHot(*board);
    PuzzleCentralPanel* inventory = InventoryOf(*board);
    ASSERT_NE(inventory, nullptr);
    ItemCell* cell = inventory->GetCells()[0];
    ItemView* view = cell->GetFirstView();
    ASSERT_NE(view, nullptr);
    // The press on the view picks the key up; the board holds it.
    static_cast<DraggableMovie*>(view)->OnMouseDown(view->GetHandle(), 0);
    // The board must hold the very view that sits in the cell, not a copy, because the pointers
    // are compared.
    ASSERT_EQ(board->GetCarriedItem(), view);
    EXPECT_FALSE(view->IsInputEnabled()) << "carried, it lets the next click through to the scene";
    Puzzle* puzzle = PuzzleOf(*board);
    // The puzzle asks its own board interface for the held item, so the board's view and the
    // puzzle's item have to describe the same key. The lock compares that item with its item_id.
    ASSERT_EQ(puzzle->GetBoard()->GetHeldItem(), puzzle->FindItem(u"key"));

    // Released over the lock (global 400..450, 110..160): eaten, the lock's action runs.
    SetMouse(420, 130);
    // The handler gets a handle and a button but no position, so the mouse has to be over the lock
    // before the call.
    board->OnMouseUp(board->GetHandle(), 0);
    EXPECT_EQ(board->GetCarriedItem(), nullptr);
    EXPECT_EQ(cell->GetItemCount(), 0u) << "its only use is spent";
    EXPECT_EQ(puzzle->FindItem(u"key")->GetState(), kItemInUsed);
    // Frames count from 1 in the puzzle file and from 0 here: frame="3" of the lock's action gives
    // index 2.
    EXPECT_EQ(RoomOf(*board)->GetFrameIndex(), 2);
}

TEST_F(PuzzleOnBoardTest, CellsPastTheInventorySizeAreClosed) {
    // Lowered before the board starts. The movie still has its three cells, so the setting decides
    // which of them are open and not how many exist.
    hall->m_MaxInventory = 1;
    Board* board = Play(PuzzleFile(""));
    ASSERT_NE(board, nullptr);
    PuzzleCentralPanel* inventory = InventoryOf(*board);
    ASSERT_NE(inventory, nullptr);
    ASSERT_EQ(inventory->GetCells().size(), 3u);
    // Brings the cells' states up to date with the inventory size before they are read.
    inventory->Refresh();
    EXPECT_TRUE(inventory->GetCells()[0]->IsUsable());
    EXPECT_FALSE(inventory->GetCells()[1]->IsUsable());
    EXPECT_EQ(inventory->GetCells()[2]->GetState(), kCellClosed);
    // Two items of no shared category: the second has no open cell and stays out.
    Puzzle* puzzle = PuzzleOf(*board);
    // The key takes cell 0, the one open cell. The lamp cannot join it there and cell 1 is closed,
    // so the lamp ends with no cell at all and both counts stay at 1 and 0.
    PanelOf(*board)->AddInventoryItem(puzzle->FindItem(u"key"));
    PanelOf(*board)->AddInventoryItem(puzzle->FindItem(u"lamp"));
    EXPECT_EQ(inventory->GetCells()[0]->GetItemCount(), 1u);
    EXPECT_EQ(inventory->GetCells()[1]->GetItemCount(), 0u);
    EXPECT_EQ(puzzle->FindItem(u"lamp")->GetCell(), nullptr);
}

TEST_F(PuzzleOnBoardTest, AHintMakesAZoneTheBoardsTargetAndSpendsAHint) {
    Board* board = Play(PuzzleFile(""));
    ASSERT_NE(board, nullptr);
    // Both counters start at 2, so the test can see that one hint lowers the two of them together,
    // to 1 and 1.
    level->m_Hints = level->m_PreviousHints = 2;
    PuzzleOf(*board)->PlayHint();
    Step();
    EXPECT_EQ(board->GetState(), kBoardHintShown);
    ASSERT_TRUE(board->GetPuzzleHintMovie().IsValid());
    // "hot" is the one zone in the puzzle file marked is_hintable, so the choice of target is
    // certain and the handles can be compared.
    EXPECT_EQ(board->GetPuzzleHintMovie(), PuzzleOf(*board)->FindZone(u"hot")->GetMovieHandle());
    EXPECT_EQ(level->m_Hints, 1);
    EXPECT_EQ(level->m_PreviousHints, 1);
}

TEST_F(PuzzleOnBoardTest, TheCursorAndTheMessageBarFollowTheZoneUnderTheMouse) {
    Board* board = Play(PuzzleFile(""));
    ASSERT_NE(board, nullptr);
    GamePanel* panel = PanelOf(*board);
    ASSERT_NE(panel, nullptr);
    // The point lies inside the box of "hot", x 310..360 and y 110..160. No button is pressed: the
    // steps alone have to notice the mouse.
    SetMouse(330, 130);
    Step(2);
    ASSERT_NE(game->GetCursor(), nullptr);
    EXPECT_EQ(game->GetCursor()->GetRequestedKind(), 2) << "a clickable zone under the cursor";
    EXPECT_EQ(PuzzleOf(*board)->GetHoverZone(), PuzzleOf(*board)->FindZone(u"hot"));
    // Far from both zone boxes, so the cursor must fall back to kind 1. This shows that the kind
    // is worked out afresh and does not stick after the mouse has left the zone.
    SetMouse(900, 700);
    Step(2);
    EXPECT_EQ(game->GetCursor()->GetRequestedKind(), 1);
}

TEST_F(PuzzleOnBoardTest, ConditionsCountRemindersLevelScenesAndSubBoards) {
    // The sub-board has to be on the hall before the start. Its pointer is kept because the test
    // changes the status through it later.
    auto* zoom = new SceneInfo(u"desk_drawer_scene_1", u"roof", 7);
    zoom->m_BoardClass = u"Board";
    hall->AddZoomInfo(zoom);
    Board* board = Play(PuzzleFile(""));
    ASSERT_NE(board, nullptr);
    PuzzleBoard* host = PuzzleOf(*board)->GetBoard();
    ASSERT_NE(host, nullptr);
    // Asking moves the counter on: the first call gives 1 and the fifth gives 5. Code that needs
    // the number twice has to keep it.
    for (int32_t n = 1; n <= 5; ++n) EXPECT_EQ(host->NextReminderCount(), n);
    EXPECT_EQ(host->CountOtherIncompleteLevelScenes(), 0) << "the level holds only this scene";
    // The answer comes from the record's present status, so completing the scene while the board
    // plays turns it from true to false without a reload.
    EXPECT_TRUE(host->HasIncompleteSubBoard(u"desk_drawer_scene_1"));
    zoom->m_Status = kSceneCompleted;
    EXPECT_FALSE(host->HasIncompleteSubBoard(u"desk_drawer_scene_1"));
    // The first call uses the glow up, so the order of these two checks matters.
    EXPECT_TRUE(host->UsePhoneGlow());
    EXPECT_FALSE(host->UsePhoneGlow()) << "the phone glows once";
}

TEST_F(PuzzleOnBoardTest, AnItemZoneIsClickedOnItsPictureAndPlaysItsFoundAnimation) {
    // Play cannot be used here, because it opens the popup at once and the clone has to exist
    // before that.
    std::string file = PuzzleFile("");
    // 21 is the length of the text being replaced: 8 characters for the id, one space and 12 for
    // the type. Change the number together with the text.
    file.replace(file.find(R"(id="hot" type="click")"), 21, R"(id="hot" type="click" is_item="true")");
    m_files[u"Levels\\puzzles\\test.xml"] = std::vector<uint8_t>(file.begin(), file.end());
    Board* board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    for (int i = 0; i < 8 && board->GetState() != kBoardPlaying; ++i) Step();
    Popup* room = RoomOf(*board);
    ASSERT_NE(room, nullptr);
    AddBox(*room, u"hot", 10, 10);
    // The clone's picture is opaque in its left half only.
    auto* clone = room->CreateEmptyInstance(u"hot_clone").GetMovie<Instance_Movie>();
    ASSERT_NE(clone, nullptr);
    Instance_Base* child = nullptr;
    clone->CreateChildInstance(WString(), u"art", true, RInstanceClass::Cast(TestPicture::GetStaticClass()), &child);
    // The opaque part runs from column 0 to 24, which is x 310..334 on the screen. The test
    // therefore clicks at 320 and expects a miss at 350, although both lie inside the zone's box.
    dynamic_cast<TestPicture*>(child)->SetPixels(50, 50, Pixels(50, 50, 0, 0, 24, 49));
    // The name starts with a capital P and the child is still expected to be hidden as a pocket
    // when the item is clicked.
    clone->CreateChildInstance(WString(), u"Pocket_Lid", true, RInstanceClass::Cast(TestPicture::GetStaticClass()),
                               &child);
    Instance_Base* pocket = child;
    // Opened once the box and the clone are both in place, since the zone makes its item view as
    // it goes to a frame.
    PuzzleOf(*board)->ShowPopup(u"room");
    Step(3);
    PopupActiveZone* hot = PuzzleOf(*board)->FindZone(u"hot");
    ASSERT_NE(hot, nullptr);
    PopupItemView* view = hot->GetItemView();
    ASSERT_NE(view, nullptr) << "an item zone makes its view when it goes to a frame";
    EXPECT_EQ(view->GetMovieHandle(), clone->GetHandle());
    EXPECT_FALSE(clone->IsVisible());
    EXPECT_FLOAT_EQ(clone->GetLocalX(), 10.0f) << "the clone lies over the zone";

    // The right half is no part of the picture: the zone takes no click there.
    SetMouse(350, 130);
    // The question takes no position, so it is answered for the place where the mouse was just
    // put.
    EXPECT_FALSE(hot->TakesPartInClick());
    Click(*board, 320, 130);
    EXPECT_TRUE(clone->IsVisible());
    EXPECT_FALSE(pocket->IsVisible()) << "pockets are hidden on a click";
    EXPECT_EQ(view->GetState(), kItemViewSwelling);
    // Nothing is left to find: the popup, told at the end of the animation, has the board check for a win.
    hall->m_ItemsToWin = 0;
    // The swelling is a passing peak, so it is remembered as soon as the scale goes over 1.4. The
    // limit of 200 steps ends the loop if the animation does not come to rest, and the state check
    // below then fails.
    bool swelled = false;
    for (int i = 0; i < 200 && view->GetState() != kItemViewAtRest; ++i) {
        Step();
        swelled = swelled || clone->ScaleX() > 1.4f;
    }
    EXPECT_TRUE(swelled);
    EXPECT_EQ(view->GetState(), kItemViewAtRest);
    EXPECT_FALSE(clone->IsVisible()) << "shrunk back, the clone is gone";
    // The scene is completed without a further click: the end of the animation is what leads to
    // the check for a win.
    EXPECT_EQ(hall->m_Status, kSceneCompleted);
}

TEST_F(PuzzleOnBoardTest, ZonesNamedForHiddenObjectsBecomeItemsThatFollowTheirTwinZone) {
    Board* board = StartWithHiddenObjectZone(R"(<ACTIVE_ZONE id="H_4_cup" type="click" is_snf_listable="true" )"
                                             R"(view_name="Cup" view_name_plural="Cups" group_id="crockery"/>)",
                                             u"H_4_cup");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetState(), kBoardPlaying);
    PopupActiveZone* zone = PuzzleOf(*board)->FindZone(u"H_4_cup");
    ASSERT_NE(zone, nullptr);
    Item* item = nullptr;
    // Picks the item by its popup flag. One zone in the file is marked is_snf_listable, so there
    // is one such item to find.
    for (const auto& each : board->GetItems())
        if (each->m_inPopup) item = each.get();
    ASSERT_NE(item, nullptr) << "the zone became an item in a popup";
    EXPECT_EQ(item->m_zoneId, u"H_4_cup");
    EXPECT_EQ(item->GetId(), u"H_4_cup") << "named after the zone's movie";
    EXPECT_EQ(item->GetName(), u"Cup");
    // The 4 agrees with the number in the middle of the id H_4_cup. The name, the plural and the
    // group come from the zone's attributes.
    EXPECT_EQ(item->m_difficulty, 4u);
    EXPECT_EQ(item->GetGroup(), u"crockery");
    EXPECT_EQ(item->GetPlural(), u"Cups");
    EXPECT_EQ(board->FindTwinZone(*item), zone);

    // The twin zone follows the item: enabled while it is wanted, off once it is not.
    item->Activate();
    // Activating must both enable the zone and have it at its first frame. The zone is not touched
    // by the test itself, so the change can only have come through the item.
    EXPECT_FALSE(zone->IsDisabled());
    EXPECT_EQ(zone->GetFrameIndex(), 0);
    item->Deactivate();
    EXPECT_TRUE(zone->IsDisabled());
    // A hint on it points at the zone (its popup has no opener here).
    item->Activate();
    EXPECT_EQ(board->HintMovieOf(*item), zone->GetMovieHandle());
    EXPECT_TRUE(zone->GetMovieHandle().IsValid());
}

TEST_F(PuzzleOnBoardTest, AHiddenObjectZoneIsEnabledByTheListThatWantsIt) {
    // With both values at 1 the new list is expected to hold a single entry, and the cup is the
    // one item there is to fill it.
    hall->m_Easy = hall->m_SeasonedEasy = 1;
    Board* board =
        StartWithHiddenObjectZone(R"(<ACTIVE_ZONE id="H_1_cup" type="click" is_snf_listable="true" view_name="Cup"/>)",
                                  u"H_1_cup");
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetState(), kBoardPlaying);
    PopupActiveZone* zone = PuzzleOf(*board)->FindZone(u"H_1_cup");
    ASSERT_NE(zone, nullptr);
    ASSERT_EQ(hall->m_FindList.size(), 1u);
    EXPECT_FALSE(zone->IsDisabled()) << "the new list placed the cup: its zone takes clicks";
    // The list read back (the scene entered again) tells the zone the same.
    board->ActivateItems();
    EXPECT_FALSE(zone->IsDisabled());
    // The flag alone changes nothing on the zone. It takes effect when ActivateItems goes through
    // the list again, which is why the call is repeated.
    hall->m_FindList.front()->m_Found = true;
    board->ActivateItems();
    EXPECT_TRUE(zone->IsDisabled()) << "found, it is out of play";
}

TEST_F(PuzzleOnBoardTest, AClosedPopupTakesNeitherClicksNorTheMouse) {
    Board* board = Play(PuzzleFile(R"(<ACTION take="key"/>)"));
    ASSERT_NE(board, nullptr);
    Popup* room = RoomOf(*board);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->IsInputEnabled()) << "open: its border's buttons take the mouse";
    // The zone "hot" keeps its place and its artwork when the popup closes, so a click at the same
    // spot shows whether the closed state is respected.
    room->Close();
    EXPECT_FALSE(room->IsInputEnabled());
    ClickHot(*board);
    PuzzleCentralPanel* inventory = InventoryOf(*board);
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->GetCells()[0]->GetItemCount(), 0u) << "the hidden zone answered the click";
    // The same click after reopening does take the key. That proves the earlier click failed
    // because of the closed popup and not because it missed.
    PuzzleOf(*board)->ShowPopup(u"room");
    Step(2);
    ClickHot(*board);
    EXPECT_EQ(inventory->GetCells()[0]->GetItemCount(), 1u);
}

// Pins down how names are matched. "_s" counts in the middle of a name as well as before the
// extension, "pocket" counts at the start but not after "my_", and "blank.png" has to be the whole
// name.
TEST(PopupItemViewNames, ShadowsPocketsAndBlanksAreNeverTheItem) {
    for (const char* name : {"lamp_s.png", "a_s_b", "pocket_x", "blank.png"})
        EXPECT_TRUE(IsItemViewHiddenName(Utf8ToWide(name))) << name;
    for (const char* name : {"lamp.png", "blank.png2", "my_pocket_x", "shadows"})
        EXPECT_FALSE(IsItemViewHiddenName(Utf8ToWide(name))) << name;
}

// Saved state -------------------------------------------------------------------------

TEST_F(PuzzleOnBoardTest, EverySaveWhileTheBoardPlaysWritesTheLiveState) {
    Board* board = Play(PuzzleFile(R"(<ACTION event="goto_popup_frame" target="this" frame="2"/>)"));
    ASSERT_NE(board, nullptr);
    Puzzle* puzzle = PuzzleOf(*board);
    // Writes into a new node at each call, so the second text cannot hold anything left over from
    // the first.
    auto saved = [&] {
        XmlNode node(u"m_Puzzle");
        EXPECT_TRUE(puzzle->SaveXML(&node));
        return WideToUtf8(node.ToString());
    };
    // Taken before the click on purpose: a puzzle that kept its first saved text would return it
    // again and fail the second check.
    const std::string first = saved();
    ClickHot(*board);
    const std::string second = saved();
    // The search relies on the frame attribute being written directly before the id. A change in
    // the order of the attributes would break this test without any loss of state.
    EXPECT_EQ(first.find("frame=\"2\" id=\"room\""), std::string::npos) << first;
    EXPECT_NE(second.find("frame=\"2\" id=\"room\""), std::string::npos)
        << "progress after the first save reaches the second: " << second;
}

// The flashlight ------------------------------------------------------------------------

TEST_F(PuzzleOnBoardTest, TheLightSpotShowsTheLitPictureAndIsPutBackAtClose) {
    // Keeps the last pixels written for each picture. The writer holds a reference to this local
    // map, so it has to be taken out again before the test ends.
    std::map<Instance_Base*, std::vector<uint32_t>> written;
    SetImagePixelWriter([&](Instance_Base& image, uint32_t, uint32_t, const std::vector<uint32_t>& pixels) {
        written[&image] = pixels;
        return true;
    });
    Board* board = Play(PuzzleFile("", R"(<ITEM id="Light_spot" type="stc" view="Light_spot" state="in_scene"/>)"));
    ASSERT_NE(board, nullptr);
    // The lit background: 100 by 100 against the screen's right edge (x 924..1023), colour by column.
    auto* lit = board->CreateEmptyInstance(u"bathroom_bg_light").GetMovie<Instance_Movie>();
    auto* spot = board->CreateEmptyInstance(u"Light_spot").GetMovie<Instance_Movie>();
    ASSERT_TRUE(lit && spot);
    Instance_Base* child = nullptr;
    lit->CreateChildInstance(WString(), u"art", true, RInstanceClass::Cast(TestPicture::GetStaticClass()), &child);
    auto* litArt = dynamic_cast<TestPicture*>(child);
    std::vector<uint32_t> litPixels(100 * 100);
    // Each pixel carries its own position: the column in bits 8 to 15 and the row in the lowest
    // byte. A pixel found in the spot thus tells exactly where it was taken from.
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 100; ++x) litPixels[y * 100 + x] = 0xFF000000u | (x << 8) | y;
    litArt->SetPixels(100, 100, litPixels);
    spot->CreateChildInstance(WString(), u"art", true, RInstanceClass::Cast(TestPicture::GetStaticClass()), &child);
    auto* spotArt = dynamic_cast<TestPicture*>(child);
    // Half-transparent white. Its alpha of 0x80 differs from the 0xFF of the lit picture, so the
    // test can tell which of the two supplied the alpha.
    const std::vector<uint32_t> spotPixels(20 * 20, 0x80FFFFFFu);
    spotArt->SetPixels(20, 20, spotPixels);
    PuzzleItem* item = PuzzleOf(*board)->FindItem(u"Light_spot");
    ASSERT_NE(item, nullptr);
    PuzzleOf(*board)->GetBoard()->SetLightSpot(item);
    ASSERT_EQ(board->GetLightSpotId(), u"Light_spot");

    // Centred on (1020, 50): the spot covers x 1010..1029, y 40..59; past x 1023 nothing is taken.
    SetMouse(1020, 50);
    Step();
    ASSERT_EQ(written.count(spotArt), 1u);
    // A reference into the map, so the next write to the spot changes what it shows. It is read
    // before the mouse moves again.
    const std::vector<uint32_t>& shown = written[spotArt];
    ASSERT_EQ(shown.size(), spotPixels.size());
    // The spot's left column is at x 1010, and 1010 - 924 = 86 is the column of the lit picture.
    // The top row is y 40. Index 13 is x 1023, column 99, and index 14 would be x 1024.
    EXPECT_EQ(shown[0], 0x80000000u | (86u << 8) | 40u) << "alpha of the spot, colour of the lit picture";
    EXPECT_EQ(shown[13], 0x80000000u | (99u << 8) | 40u) << "the screen's last column";
    EXPECT_EQ(shown[14], spotPixels[14]) << "past the screen's edge the spot keeps its own pixel";

    // Off the top-left corner: nothing of the lit picture lies under it.
    SetMouse(0, 0);
    Step();
    // The spot now covers x -10..9, far left of the lit picture at 924, so the whole picture must
    // be its own again, with nothing left from the last position.
    EXPECT_EQ(written[spotArt], spotPixels);

    // Moves back over the lit picture, x 990..1009, so that the spot is changed when the board
    // closes. Otherwise the check after closing would pass without any write.
    SetMouse(1000, 30);
    Step();
    EXPECT_NE(written[spotArt], spotPixels);
    board->Close(false);
    EXPECT_EQ(written[spotArt], spotPixels) << "closing writes the spot picture back";
    // Takes the writer out while the map it refers to still exists.
    SetImagePixelWriter(nullptr);
}

} // namespace
