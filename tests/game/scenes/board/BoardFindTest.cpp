// Finding by click: the panel strip, the front-most wanted item, ordered,
// free and grouped find lists, bonus items, the found animation and the win
// it leads to; building the find list and reactivating a stored one.
#include "tests/game/scenes/board/BoardTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/scenes/inventory/ItemView.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/ProfileInfo.h"

#include <algorithm>
#include <set>

using namespace boardtest;

namespace {

// Starts each test with the hall scene's board in play and three items still to win. Tests add
// their own items and list them, then read the result from the item, the board and the scene
// record.
class BoardFindTest : public BoardTest {
protected:
    void SetUp() override {
        BoardTest::SetUp();
        // The factory and the scene status are set before StartBoard, so the board starts with
        // both in place. withPuzzle can be read here because the test framework calls SetUp after
        // the derived constructor has run.
        if (withPuzzle) SetScenePuzzleFactory(&PuzzleStandIn::Create);
        hall->m_Status = kSceneInProgress;
        board = StartBoard(hall);
        ASSERT_NE(board, nullptr);
        // Three steps take the board through its start into play; the assertion stops a test whose
        // clicks would be refused for another reason.
        Step(3);
        ASSERT_EQ(board->GetState(), kBoardPlaying);
    }
    void List(Item* item) { board->AddFindListToken(item); }
    std::set<std::string> ListedIds() const {
        std::set<std::string> ids;
        // A group row is known by its group and a single row by its item, so two listed cups give
        // just "cups". The set drops the order of the rows, which the list tests do not compare.
        for (const auto& row : hall->m_FindList) ids.insert(WideToUtf8(row->m_IsGroup ? row->m_GroupID : row->m_ID));
        return ids;
    }
    // Null when the scene has no puzzle or one of another class, so tests assert it before use.
    PuzzleStandIn* Puzzle() const { return dynamic_cast<PuzzleStandIn*>(hall->GetPuzzle()); }
    bool withPuzzle = false;
    Board* board = nullptr;
};

class PuzzleFindTest : public BoardFindTest {
protected:
    // Set in the constructor because SetUp reads it before it starts the board.
    PuzzleFindTest() { withPuzzle = true; }
};

TEST_F(BoardFindTest, ClicksOnThePanelStripAreIgnored) {
    Item* cup = AddItem(*board, u"cup", 150, 100, 100, 100);
    List(cup);
    // Both clicks fall on the cup, which spans 150 to 250 across, so the refusal comes from the
    // strip and not from a miss. With the board moved by 0.5, mouse 181 is 180.5 from its left
    // edge, just past the refused 180.
    const struct {
        float boardX;
        int mouseX;
        bool found;
    } cases[] = {{0.0f, 180, false}, {0.5f, 181, true}};
    for (const auto& c : cases) {
        board->SetPosition(c.boardX, 0);
        Click(*board, float(c.mouseX), 150);
        EXPECT_EQ(cup->GetState() == kItemSwelling, c.found) << c.mouseX;
        EXPECT_EQ(board->IsItemFound(), c.found);
    }
    // Three to win less one find gives 2, and the single refresh below shows that the refused
    // click did not touch the panel.
    EXPECT_EQ(hall->m_ItemsToWin, 2u);
    EXPECT_TRUE(hall->m_FindList[0]->m_Found);
    EXPECT_EQ(Panel(*board)->centralRefreshes, 1);
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"ui_24_regular_SF_item_on_click_2"));
}

TEST_F(BoardFindTest, TheFrontMostWantedItemIsFound) {
    Item* back = AddItem(*board, u"back", 300, 300);
    Item* front = AddItem(*board, u"front", 300, 300);
    // The item added later lies in front. Both are listed, so depth alone decides which one is
    // found.
    ASSERT_GT(front->GetDepth(), back->GetDepth());
    List(back);
    List(front);
    Click(*board, 320, 320);
    EXPECT_EQ(front->GetState(), kItemSwelling);
    EXPECT_TRUE(back->m_findable);

    // When the front one is not wanted, the one behind is found.
    Item* other = AddItem(*board, u"other", 500, 300);
    // Added last and so in front, but not listed: the search has to go past it to the wanted item.
    Item* cover = AddItem(*board, u"cover", 500, 300);
    List(other);
    Click(*board, 520, 320);
    EXPECT_EQ(other->GetState(), kItemSwelling);
    EXPECT_TRUE(cover->m_findable);

    // Nothing under the mouse finds nothing.
    Step();
    Click(*board, 900, 700);
    EXPECT_FALSE(board->IsItemFound());
}

TEST_F(BoardFindTest, OrderedAndFreeLists) {
    Item* first = AddItem(*board, u"first", 300, 100);
    Item* second = AddItem(*board, u"second", 500, 100);
    List(first);
    List(second);
    // The refusal has to come first, because a found item could not be tried again. In mode 1 the
    // second item must wait for the first; in mode 0 the same click finds it.
    for (int32_t mode : {1, 0}) {
        hall->m_OrderMode = mode;
        Click(*board, 520, 120);
        EXPECT_EQ(second->GetState() == kItemSwelling, mode == 0) << mode;
        EXPECT_TRUE(board->IsOutOfOrder()) << "set by the refusal, and kept";
    }
    Click(*board, 320, 120);
    EXPECT_EQ(first->GetState(), kItemSwelling);
    // A row the list panel does not show is not wanted.
    Item* hidden = AddItem(*board, u"hidden", 700, 100);
    List(hidden);
    // The row stays in the list and only its flag is cleared, so the refusal is due to the flag
    // and not to a missing row.
    hall->m_FindList.back()->m_IsInISpyList = false;
    Click(*board, 720, 120);
    EXPECT_TRUE(hidden->m_findable);
}

TEST_F(BoardFindTest, AGroupRowCountsItsMembers) {
    Item* a = AddItem(*board, u"cup_a", 300, 100, 40, 40, 4, u"cups");
    Item* b = AddItem(*board, u"cup_b", 500, 100, 40, 40, 4, u"cups");
    List(a);
    List(b);
    // Two items of one group share a row, but each has its own token.
    ASSERT_EQ(hall->m_FindList.size(), 1u);
    ASSERT_EQ(hall->m_FindListTokens.size(), 2u);
    FindListEntry& row = *hall->m_FindList[0];
    EXPECT_TRUE(row.m_IsGroup);
    EXPECT_EQ(row.m_Count, 2u);
    EXPECT_EQ(row.m_MaxCount, 2u);
    // The first find closes one token and lowers the count from 2 to 1, which leaves the row open.
    // The second find takes the last member and closes the row.
    Click(*board, 320, 120);
    EXPECT_EQ(a->GetState(), kItemSwelling);
    EXPECT_TRUE(hall->m_FindListTokens[0]->m_Found);
    EXPECT_EQ(row.m_Count, 1u);
    EXPECT_FALSE(row.m_Found);
    Click(*board, 520, 120);
    EXPECT_EQ(b->GetState(), kItemSwelling);
    EXPECT_TRUE(row.m_Found);
    // Each member counts toward the win, not each row: 3 less 2 is 1.
    EXPECT_EQ(hall->m_ItemsToWin, 1u);
}

TEST_F(BoardFindTest, AGroupRowIsRenamedByItsCount) {
    std::vector<Item*> cups;
    for (const char16_t* id : {u"cup_a", u"cup_b", u"cup_c"}) {
        // The size is read before the push, so the cups stand at 300, 450 and 600. At 40 wide they
        // do not overlap, and the click at 320 meets the first one only.
        cups.push_back(AddItem(*board, id, 300 + 150 * float(cups.size()), 100, 40, 40, 4, u"cups"));
        // The plural has to be set before listing, since joining the row already builds its name
        // from it.
        cups.back()->SetPlural(u"Cups");
        List(cups.back());
    }
    ASSERT_EQ(hall->m_FindList.size(), 1u);
    const FindListEntry& row = *hall->m_FindList[0];
    EXPECT_EQ(row.m_DisplayName, u"3 Cups") << "each member joining renames the row";
    Click(*board, 320, 120);
    EXPECT_EQ(row.m_Count, 2u);
    EXPECT_EQ(row.m_DisplayName, u"2 Cups") << "a find renames it too";
    EXPECT_TRUE(hall->m_FindListTokens[0]->m_Found);
    EXPECT_FALSE(hall->m_FindListTokens[1]->m_Found);
}

TEST_F(BoardFindTest, RemovingItemsTakesOnlyMembersWithAnOpenToken) {
    Item* a = AddItem(*board, u"cup_a", 300, 100, 40, 40, 4, u"cups");
    Item* b = AddItem(*board, u"cup_b", 500, 100, 40, 40, 4, u"cups");
    // A member of the group the list never asked for: no token of its own.
    Item* stray = AddItem(*board, u"cup_c", 700, 100, 40, 40, 4, u"cups");
    List(a);
    List(b);
    // Asks for more than the group can give. Two members have open tokens, so two are taken and
    // the remaining three of the request have no effect.
    board->RemoveItems(5);
    EXPECT_EQ(a->GetState(), kItemSwelling);
    EXPECT_EQ(b->GetState(), kItemSwelling);
    EXPECT_NE(stray->GetState(), kItemSwelling);
    EXPECT_TRUE(hall->m_FindList[0]->m_Found);
    // Starting from 3, two finds leave 1; counting the stray cup would have left 0.
    EXPECT_EQ(hall->m_ItemsToWin, 1u) << "two finds counted, not three";
}

TEST_F(BoardFindTest, TheCouponMarkShowsWhilePlayingAndHidesForAHint) {
    EXPECT_TRUE(Panel(*board)->couponMarkShown);
    AddItem(*board, u"cup", 300, 100);
    List(board->FindItemById(u"cup"));
    // The scene allows hints and the level has two in stock, so the request below can be granted.
    hall->m_HintAllow = true;
    level->m_Hints = 2;
    board->UseHint();
    Step();
    ASSERT_EQ(board->GetState(), kBoardHintShown);
    EXPECT_FALSE(Panel(*board)->couponMarkShown);
    // Long enough for the hint to run out and play to resume, which brings the mark back.
    Step(70);
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    EXPECT_TRUE(Panel(*board)->couponMarkShown);
}

TEST_F(BoardFindTest, ABonusItemIsFoundWithoutARow) {
    Item* bird = AddItem(*board, u"Bluebird_1", 300, 100);
    // Checked before the click, so an item that was not set up as a bonus fails here and not as a
    // missed find. The bird is not listed, so no row can explain the find.
    ASSERT_TRUE(bird->m_special);
    Click(*board, 320, 120);
    EXPECT_EQ(bird->GetState(), kItemSwelling);
    EXPECT_EQ(hall->m_ItemsToWin, 3u) << "bonus items do not count toward the win";
    EXPECT_FALSE(m_audio->IsSoundPlaying(u"ui_24_regular_SF_item_on_click_2")) << "a bluebird has no click sound";
}

TEST_F(BoardFindTest, NoFindsOutsidePlayOrWhileFindingIsOff) {
    Item* cup = AddItem(*board, u"cup", 300, 100);
    List(cup);
    // Three causes are tried one at a time: the transmitted flag, the scene's own flag and a
    // pause. Each is undone before the next, so a refusal has a single cause.
    info->SetTransmitedInfo(u"TI_IsSNFDisabled", true);
    Click(*board, 320, 120);
    EXPECT_TRUE(cup->m_findable);
    info->SetTransmitedInfo(u"TI_IsSNFDisabled", false);
    hall->m_IsSNFDisabled = true;
    Click(*board, 320, 120);
    EXPECT_TRUE(cup->m_findable);
    hall->m_IsSNFDisabled = false;
    board->Pause();
    Click(*board, 320, 120);
    EXPECT_TRUE(cup->m_findable);
    board->Resume();
    // The same click now succeeds, which shows that the cup was within reach during the earlier
    // refusals.
    Click(*board, 320, 120);
    EXPECT_FALSE(cup->m_findable);
}

TEST_F(PuzzleFindTest, APopupInFrontHidesTheItemsBehindIt) {
    PuzzleStandIn* puzzle = Puzzle();
    ASSERT_NE(puzzle, nullptr);
    Item* cup = AddItem(*board, u"cup", 300, 100);
    List(cup);
    puzzle->popups.push_back(board->CreateEmptyInstance(u"popup"));
    // Stays true for both clicks, so clearing the popup list is the only change that lets the find
    // through.
    puzzle->takesPress = true;
    Click(*board, 320, 120);
    EXPECT_TRUE(cup->m_findable);
    puzzle->popups.clear();
    Click(*board, 320, 120);
    EXPECT_FALSE(cup->m_findable);
}

TEST_F(PuzzleFindTest, AReleaseNearThePickUpKeepsTheItemOnTheCursor) {
    PuzzleStandIn* puzzle = Puzzle();
    ASSERT_NE(puzzle, nullptr);
    // A view of no cell and no zone: putting it back only moves it home.
    ItemView* view = board->CreateChildInstance(WString(), u"carried", true, RInstanceClass::Cast(ItemView::GetStaticClass())).GetMovie<ItemView>();
    ASSERT_NE(view, nullptr);
    puzzle->takesPress = true;
    // The pick-up happens inside the press, so the view is taken at 400, 300 and the releases
    // below are judged from there.
    puzzle->onPress = [&] { board->SetCarriedItem(view); };
    Click(*board, 400, 300);
    ASSERT_NE(board->GetCarriedItem(), nullptr);
    // Cleared so that no later press picks the view up again. Take then empties the log, leaving
    // only what the two releases add.
    puzzle->onPress = nullptr;
    puzzle->Take();
    // The reach is measured on each axis and not as a straight line. The first release is 13 off
    // on both axes, about 18.4 in a line, and is kept; the second is 14 off on one axis alone and
    // drops the item.
    const struct {
        float x, y;
        bool kept;
    } releases[] = {{413, 287, true}, {414, 300, false}};
    for (const auto& r : releases) {
        SetMouse(r.x, r.y);
        board->OnMouseUp(board->GetHandle(), 0);
        EXPECT_EQ(board->GetCarriedItem() != nullptr, r.kept) << r.x;
    }
    EXPECT_EQ(puzzle->Take(), "release\n") << "the first release was not a drop";
}

TEST_F(BoardFindTest, ARightClickPutsTheCarriedItemBack) {
    ItemView* view = board->CreateChildInstance(WString(), u"carried", true, RInstanceClass::Cast(ItemView::GetStaticClass())).GetMovie<ItemView>();
    ASSERT_NE(view, nullptr);
    // A right press with nothing carried has nothing to put back, and it must not prevent the
    // carrying that follows.
    board->OnMouseDown(board->GetHandle(), 1);
    board->SetCarriedItem(view);
    ASSERT_NE(board->GetCarriedItem(), nullptr);
    Item* cup = AddItem(*board, u"cup", 300, 100);
    List(cup);
    Click(*board, 320, 120);
    EXPECT_TRUE(cup->m_findable) << "no finds while an item is carried";
    // The same button now ends the carrying, where the left click above left the view on the
    // cursor.
    board->OnMouseDown(board->GetHandle(), 1);
    EXPECT_EQ(board->GetCarriedItem(), nullptr);
}

TEST_F(BoardFindTest, TheFoundAnimationSwellsShrinksAndWins) {
    // One item left, so this single find decides the scene.
    hall->m_ItemsToWin = 1;
    Item* cup = AddItem(*board, u"cup", 300, 100, 40, 40);
    List(cup);
    auto* movie = cup->GetMovieHandle().GetMovie<Instance_Movie>();
    Click(*board, 320, 120);
    ASSERT_EQ(cup->GetState(), kItemSwelling);
    // The count falls at the click, while the board stays in play until the item has finished its
    // animation.
    EXPECT_EQ(hall->m_ItemsToWin, 0u);
    EXPECT_EQ(board->GetState(), kBoardPlaying) << "the win waits for the animation";
    EXPECT_FLOAT_EQ(cup->m_width, 40.0f);
    float peak = 0;
    int steps = 0;
    // The cap turns a stuck animation into a failed check instead of an endless loop. The item's
    // left edge must move as it grows: at scale 1 it is at 300 and 300 + 20 is 320, at scale 1.5
    // it has to be at 290 so that 290 + 30 is 320 again.
    while (cup->GetState() == kItemSwelling && steps++ < 100) {
        Step();
        peak = std::max(peak, movie->ScaleX());
        // The centre stays put while it grows.
        EXPECT_NEAR(movie->GetLocalX() + 20.0f * movie->ScaleX(), 320.0f, 0.01f);
    }
    EXPECT_EQ(cup->GetState(), kItemShrinking);
    // The last growing step may pass 1.5 a little, but by less than 0.02.
    EXPECT_GT(peak, 1.5f);
    EXPECT_LT(peak, 1.52f);
    bool faded = false;
    // The step count carries on from the first loop, so 200 bounds both phases together.
    while (cup->GetState() == kItemShrinking && steps++ < 200) {
        Step();
        // One step with partial opacity is enough to show that the item fades and does not vanish
        // at once.
        faded = faded || (movie->GetOpacityValue() < 1.0f && movie->GetOpacityValue() > 0.0f);
    }
    EXPECT_EQ(cup->GetState(), kItemOutOfPlay);
    EXPECT_TRUE(faded);
    EXPECT_FALSE(movie->IsVisible());
    // Only now, with the item out of play and hidden, are the board and its scene completed.
    EXPECT_EQ(board->GetState(), kBoardCompleted);
    EXPECT_EQ(hall->m_Status, kSceneCompleted);
}

// Building the list ------------------------------------------------------------------------

class FindListTest : public BoardFindTest {
protected:
    FindListTest() { withPuzzle = true; }
    void SetUp() override {
        // The base set-up comes first because AddItem needs the started board.
        BoardFindTest::SetUp();
        // Difficulty 1 is the easy pool, 2 hard and 3 normal, with ids starting e, h and n. The
        // items of difficulty 4 are grouped, and the bluebird is a bonus item although its
        // difficulty is 1.
        const struct {
            const char16_t* id;
            uint32_t difficulty;
            const char16_t* group;
        } items[] = {{u"e1", 1, u""},     {u"e2", 1, u""},     {u"e3", 1, u""},   {u"h1", 2, u""},
                     {u"h2", 2, u""},     {u"n1", 3, u""},     {u"s1", 4, u"cups"}, {u"s2", 4, u"cups"},
                     {u"s3", 4, u"keys"}, {u"Bluebird_1", 1, u""}};
        float x = 200;
        for (const auto& i : items) {
            Item* item = AddItem(*board, i.id, x, 400, 40, 40, i.difficulty, i.group);
            // Cleared so that an item found to be findable later was made so by the list code
            // under test.
            item->m_findable = false;
            x += 50;
        }
        // With every quota at zero, a test sets just the ones it needs.
        hall->m_Easy = hall->m_Hard = hall->m_Normal = hall->m_Special = 0;
    }
    size_t OutOfPlay() const {
        size_t n = 0;
        // The comparison adds 1 for each item out of play and 0 for the others.
        for (const auto& item : board->GetItems()) n += item->GetState() == kItemOutOfPlay;
        return n;
    }
};

TEST_F(FindListTest, WantedCountsFromEachPool) {
    hall->m_Easy = 2;
    hall->m_Hard = 1;
    hall->m_Normal = 1;
    board->GenerateFindList();
    const std::set<std::string> ids = ListedIds();
    EXPECT_EQ(ids.size(), 4u);
    // Two of the three easy items are wanted and either pair will do, so the first letters are
    // counted. The normal pool holds n1 alone, so that one can be named.
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](const std::string& s) { return s[0] == 'e'; }), 2);
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](const std::string& s) { return s[0] == 'h'; }), 1);
    EXPECT_TRUE(ids.count("n1"));
    EXPECT_FALSE(ids.count("Bluebird_1")) << "bonus items are never listed";
    EXPECT_EQ(OutOfPlay(), 0u) << "unlisted items stay unless hidden";
}

TEST_F(FindListTest, TooFewItemsListEveryEasyHardAndNormalOne) {
    // Five are wanted but only three easy items exist. The shortfall opens the hard and normal
    // pools as well, although their quotas are zero, and the list gets all six; grouped and bonus
    // items stay out.
    hall->m_Easy = 5;
    board->GenerateFindList();
    EXPECT_EQ(ListedIds(), (std::set<std::string>{"e1", "e2", "e3", "h1", "h2", "n1"}));
}

TEST_F(FindListTest, HiddenInactiveItemsLeavePlay) {
    hall->m_Easy = 1;
    hall->m_HideInactiveItems = true;
    board->GenerateFindList();
    EXPECT_EQ(ListedIds().size(), 1u);
    // Six items are easy, hard or normal and one is listed, which leaves five. The grouped items
    // and the bluebird stay in play.
    EXPECT_EQ(OutOfPlay(), 5u) << "the other easy, hard and normal items";
}

TEST_F(FindListTest, TheEscItemIsPlacedFirst) {
    PuzzleStandIn* puzzle = Puzzle();
    ASSERT_NE(puzzle, nullptr);
    // A hard item while the hard quota is zero, so it can only be listed through the puzzle's
    // request.
    puzzle->escItem = u"h2";
    hall->m_Easy = 1;
    board->GenerateFindList();
    // Taken against the easy count: the list holds it alone.
    EXPECT_EQ(ListedIds(), (std::set<std::string>{"h2"}));
}

TEST_F(FindListTest, CategoriesDrawFromTheirGroup) {
    // Asks for one of the two cups. Either may be drawn, so the checks name the group row and not
    // the member.
    hall->m_Categories[u"cups"] = 1;
    // Applies to grouped items only; the six ungrouped ones stay in play because
    // m_HideInactiveItems is not set.
    hall->m_HideInactiveTokens = true;
    board->GenerateFindList();
    EXPECT_EQ(ListedIds(), (std::set<std::string>{"cups"}));
    ASSERT_EQ(hall->m_FindListTokens.size(), 1u);
    // The other cup and the key (no category) leave play.
    EXPECT_EQ(OutOfPlay(), 2u);
    Item* key = board->FindItemById(u"s3");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->GetState(), kItemOutOfPlay);
}

TEST_F(FindListTest, AStoredListTakesFoundItemsOutOfPlay) {
    // The rows go straight into the scene and GenerateFindList is not called, so ActivateItems has
    // to work from the stored entries alone: one found row, one open row and one found token.
    auto found = std::make_unique<FindListEntry>(u"e1", u"", u"e1", u"", false);
    found->m_Found = true;
    hall->m_FindList.push_back(std::move(found));
    hall->m_FindList.push_back(std::make_unique<FindListEntry>(u"e2", u"", u"e2", u"", false));
    auto token = std::make_unique<FindListEntry>(u"s1", u"", u"s1", u"cups", false);
    token->m_Found = true;
    hall->m_FindListTokens.push_back(std::move(token));
    // Hides unlisted single items such as e3. Grouped items follow the other flag, which is left
    // alone, so s2 stays in play without a token.
    hall->m_HideInactiveItems = true;
    board->ActivateItems();
    // The lookup is used without a null check, so only ids added in SetUp may be passed.
    auto state = [this](const char16_t* id) { return board->FindItemById(id)->GetState(); };
    EXPECT_EQ(state(u"e1"), kItemOutOfPlay) << "found";
    EXPECT_EQ(state(u"e2"), kItemUnfound) << "still listed";
    EXPECT_TRUE(board->FindItemById(u"e2")->m_findable);
    EXPECT_EQ(state(u"e3"), kItemOutOfPlay) << "unlisted, hidden";
    EXPECT_EQ(state(u"s1"), kItemOutOfPlay) << "its token is found";
    EXPECT_EQ(state(u"s2"), kItemUnfound) << "grouped without a token, tokens not hidden";
    EXPECT_EQ(state(u"Bluebird_1"), kItemUnfound) << "bonus items are left to their own lists";
}

} // namespace
