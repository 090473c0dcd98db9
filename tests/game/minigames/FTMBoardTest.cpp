/*
 * Plays a pair-matching board of 25 cells in its two forms, rings and buttons, which the scene
 * name selects. Some tests let the board deal at random and check the make-up of the deal. Others
 * put a data store with chosen kinds into the scene before building, so that the board restores
 * them and each click has a known result. A cell's kind is held in the cell, in its picture frame
 * and in the store, and a found pair sets it to 0. The last tests cover skipping and the saved
 * form.
 */
#include "game/minigames/ftm/FTMBoard.h"
#include "game/minigames/ftm/FTMDataStore.h"
#include "game/minigames/ftm/FTMItem.h"
#include "game/scenes/panels/PanelHost.h"
#include "tests/game/minigames/MinigameTestSupport.h"

#include <map>

namespace mgtest {
namespace {

using Board = Watched<FTMBoard>;

// Zero marks a free entry, and the answer is an index, not a value: {4, 0, 7} gives 1. An empty
// list and a list without zeros both give -1.
TEST(PickRandomFreeIndex, FindsAZeroOrAnswersMinusOne) {
    // A fixed seed makes the draws below the same on every run.
    Random::Seed(5, Random::GetThreadGenerator());
    EXPECT_EQ(PickRandomFreeIndex({}), -1);
    EXPECT_EQ(PickRandomFreeIndex({1, 2, 3}), -1);
    EXPECT_EQ(PickRandomFreeIndex({4, 0, 7}), 1);
    for (int i = 0; i < 20; ++i) {
        const int index = PickRandomFreeIndex({0, 1, 0, 1});
        EXPECT_TRUE(index == 0 || index == 2) << index;
    }
}

// Builds boards from a fresh deal or from given kinds, and clicks and inspects cells by their
// index from 0 to 24.
class FTMBoardTest : public MinigameTest {
protected:
    // The board with 25 cells on a 5 by 5 grid, 20 units apart, each with
    // its light and a 10 by 10 picture; the loads run.
    Board* Build(const char16_t* sceneName, SceneInfo* record = nullptr) {
        Board* board = MakeBoard<FTMBoard>(sceneName, record);
        for (int i = 0; i < 25; ++i) {
            auto* cell = Make<FTMItem>(*board, FormatW(u"item_%d", i));
            // Cell i stands in column i % 5 and row i / 5. Cell 17, for instance, is in column 2
            // and row 3, at (40, 60).
            cell->SetPosition(float(i % 5) * 20, float(i / 5) * 20);
            AddMovie(*cell, u"light");
            AddImage(*cell, u"picture", 0, 0, 10, 10);
        }
        Step();
        return board;
    }
    FTMItem* Cell(Board& board, int i) { return board.GetCells()[size_t(i)]; }
    // A cell takes a click just from its light and with button 0, so both are passed here.
    void Click(Board& board, int i) { Cell(board, i)->OnMouseDown(Cell(board, i)->GetLight(), 0); }
    int LightFrame(Board& board, int i) {
        return Cell(board, i)->GetLight().GetMovie<Instance_Movie>()->GetCurrentFrame();
    }
    // How many cells show each kind.
    std::map<int32_t, int> KindCounts(Board& board) {
        std::map<int32_t, int> counts;
        for (FTMItem* cell : board.GetCells()) ++counts[cell->GetKind()];
        return counts;
    }
    // A restored board of those kinds and pairs found.
    Board* Restore(const char16_t* sceneName, std::vector<int32_t> kinds, int32_t pairs) {
        // The store has to be in the scene before Build; the board then takes these kinds as they
        // are, without dealing or checking for equal neighbours.
        auto* store = new FTMDataStore();
        store->m_ItemsNumbers = std::move(kinds);
        store->m_PairsFound = pairs;
        scene.SetDataStore(store);
        return Build(sceneName);
    }
};

// Twelve pairs and one single make 12 * 2 + 1 = 25 cells of 13 kinds; kind 18 is the single one.
TEST_F(FTMBoardTest, RingsAreDealtAsTwelvePairsAndTheSingleRing) {
    Seed(3);
    Board* board = Build(u"ftm_rings_scene");
    ASSERT_EQ(board->GetCells().size(), 25u);
    EXPECT_EQ(board->GetCurrentFrame(), 0);
    std::map<int32_t, int> counts = KindCounts(*board);
    // Uses count rather than the index operator, which would add a zero entry and upset the size
    // checked below.
    EXPECT_EQ(counts.count(0), 0u);
    EXPECT_EQ(counts[18], 1);
    EXPECT_EQ(counts.size(), 13u);
    for (const auto& [kind, count] : counts)
        if (kind != 18) {
            EXPECT_EQ(count, 2) << kind;
        }
    EXPECT_LE(board->GetDealCount(), FTMBoard::kMaxDeals);
    // The board deals again while equal kinds touch, up to a limit. A count at the limit may mean
    // that the last deal was kept with equal neighbours, so the layout is checked just below it.
    if (board->GetDealCount() < FTMBoard::kMaxDeals) {
        EXPECT_TRUE(board->HasNoEqualNeighbours());
    }
    auto* store = dynamic_cast<FTMDataStore*>(scene.GetDataStore());
    ASSERT_EQ(store, board->GetDataStore());
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(store->m_ItemsNumbers[size_t(i)], Cell(*board, i)->GetKind());
        EXPECT_EQ(Cell(*board, i)->GetCurrentFrame(), Cell(*board, i)->GetKind());
    }
}

// Six pairs and thirteen singles fill the board, 6 * 2 + 13 = 25, so 19 of the kinds from 1 to 27
// appear.
TEST_F(FTMBoardTest, ButtonsHideSixPairsAmongThirteenSingles) {
    Seed(11);
    Board* board = Build(u"ftm_buttons_scene");
    EXPECT_EQ(board->GetCurrentFrame(), 1);
    int pairs = 0, singles = 0;
    for (const auto& [kind, count] : KindCounts(*board)) {
        EXPECT_GE(kind, 1);
        EXPECT_LE(kind, 27);
        pairs += count == 2, singles += count == 1;
    }
    EXPECT_EQ(pairs, 6);
    EXPECT_EQ(singles, 13);
}

TEST_F(FTMBoardTest, NeighbourTestSeesOnlyRowsAndColumnsOfLiveCells) {
    std::vector<int32_t> kinds(25);
    // All kinds start out different, so each equality below is one the test made itself.
    for (int i = 0; i < 25; ++i) kinds[size_t(i)] = i + 1;
    Board* board = Restore(u"ftm_rings_scene", kinds, 0);
    EXPECT_TRUE(board->HasNoEqualNeighbours());
    // Cells 4 and 5 follow each other by index but lie at opposite ends of two rows, so they must
    // not count as neighbours.
    Cell(*board, 4)->SetKind(Cell(*board, 5)->GetKind()); // end of a row, start of the next
    Cell(*board, 6)->SetKind(Cell(*board, 12)->GetKind()); // diagonal
    EXPECT_TRUE(board->HasNoEqualNeighbours());
    Cell(*board, 13)->SetKind(Cell(*board, 18)->GetKind()); // one above the other
    EXPECT_FALSE(board->HasNoEqualNeighbours());
    // Both cells now hold 0. They are equal and touch, but a kind of 0 means there is nothing to
    // compare.
    Cell(*board, 13)->SetKind(0);
    Cell(*board, 18)->SetKind(0);
    EXPECT_TRUE(board->HasNoEqualNeighbours()) << "emptied cells never count";
    Cell(*board, 20)->SetKind(Cell(*board, 21)->GetKind());
    EXPECT_FALSE(board->HasNoEqualNeighbours());
}

TEST_F(FTMBoardTest, SelectingDeselectingAndAMismatch) {
    // Cells 0 and 2 share kind 1 and cells 1 and 3 kind 2, so clicking 0 and then 1 is a mismatch.
    Board* board = Restore(u"ftm_rings_scene", {1, 2, 1, 2, 18, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9,
                                                10, 10, 11, 11, 12, 12},
                           0);
    Click(*board, 0);
    EXPECT_EQ(board->GetSelectedCount(), 1);
    EXPECT_EQ(LightFrame(*board, 0), FTMItem::kLightSelected);
    Click(*board, 0);
    EXPECT_EQ(board->GetSelectedCount(), 0);
    EXPECT_EQ(LightFrame(*board, 0), FTMItem::kLightNormal);
    EXPECT_EQ(board->TakeSounds(), "mg_07_click_on_ring mg_07_click_on_ring");

    Click(*board, 0);
    // The second click settles the attempt: both cells are released at once, and the wrong sound
    // replaces the click sound instead of following it.
    Click(*board, 1);
    EXPECT_EQ(board->GetSelectedCount(), 0);
    EXPECT_FALSE(Cell(*board, 0)->IsSelected());
    EXPECT_FALSE(Cell(*board, 1)->IsSelected());
    EXPECT_EQ(LightFrame(*board, 1), FTMItem::kLightNormal);
    EXPECT_EQ(board->TakeSounds(), "mg_07_click_on_ring mg_10_click_on_ring_wrong");

    // A press on the cell itself, not its light, is not the cell's click.
    Cell(*board, 0)->OnMouseDown(Cell(*board, 0)->GetHandle(), 0);
    Cell(*board, 0)->OnMouseDown(Cell(*board, 0)->GetLight(), 1);
    EXPECT_EQ(board->GetSelectedCount(), 0);
}

TEST_F(FTMBoardTest, APairEmptiesBothCellsAndIsKept) {
    // Just two pairs are really on this board, yet 6 are reported left: the number comes from the
    // pairs needed less those found, not from counting cells.
    Board* board = Restore(u"ftm_buttons_scene", {1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                                                  18, 19, 20, 21, 22, 23},
                           0);
    EXPECT_EQ(GetPanelHost().GetPairsLeft(board), 6) << "the counter panel's pairs";
    Click(*board, 0);
    Click(*board, 2);
    EXPECT_EQ(board->TakeSounds(), "mg_ftm_on_click mg_ftm_good_click");
    EXPECT_EQ(GetPanelHost().GetPairsLeft(board), 5);
    EXPECT_TRUE(Cell(*board, 0)->IsRemovedCell());
    EXPECT_EQ(Cell(*board, 2)->GetCurrentFrame(), 0);
    // The store is updated together with the cells, so a save made at this moment already has the
    // pair removed.
    EXPECT_EQ(board->GetDataStore()->m_ItemsNumbers[0], 0);
    EXPECT_EQ(board->GetDataStore()->m_ItemsNumbers[2], 0);
    EXPECT_EQ(board->GetDataStore()->m_PairsFound, 1);
    EXPECT_EQ(board->refreshes, 1);
    EXPECT_EQ(board->GetSelectedCount(), 0);

    Click(*board, 0);
    Cell(*board, 0)->OnMouseEnter(Cell(*board, 0)->GetLight());
    EXPECT_EQ(board->GetSelectedCount(), 0) << "emptied cells take no events";
    EXPECT_EQ(board->TakeSounds(), "");

    // A live cell sounds when the mouse enters it but not when it leaves, hence the single sound
    // below.
    Cell(*board, 5)->OnMouseEnter(Cell(*board, 5)->GetLight());
    EXPECT_EQ(LightFrame(*board, 5), FTMItem::kLightHovered);
    Cell(*board, 5)->OnMouseLeave(Cell(*board, 5)->GetLight());
    EXPECT_EQ(LightFrame(*board, 5), FTMItem::kLightNormal);
    EXPECT_EQ(board->TakeSounds(), "mg_ftm_buttons_on_over");

    std::unique_ptr<SceneInfo> restored = SaveAndRestore(scene);
    // The saved copy is taken before the first board goes, and the second board is built from that
    // copy alone.
    board->Delete(true);
    Step();
    Board* again = Build(u"ftm_buttons_scene", restored.get());
    EXPECT_TRUE(again->GetCells()[0]->IsRemovedCell());
    EXPECT_EQ(again->GetCells()[1]->GetKind(), 2);
    EXPECT_EQ(again->GetDataStore()->m_PairsFound, 1);
    EXPECT_EQ(again->GetSelectedCount(), 0);
}

TEST_F(FTMBoardTest, TheLastRingPairShowsTheEndEffectOnTheSingleRing) {
    // Only the last pair and the single ring remain. With 11 pairs already found, this one makes
    // the twelfth.
    std::vector<int32_t> kinds(25, 0);
    kinds[3] = 5, kinds[9] = 5, kinds[17] = 18;
    Board* board = Restore(u"ftm_rings_scene", kinds, 11);
    Click(*board, 3);
    Click(*board, 9);
    EXPECT_EQ(board->TakeSounds(), "mg_07_click_on_ring mg_08_click_on_ring_good mg_09_click_on_ring_last");
    // Cell 17 lies at (40, 60) with a 10 by 10 picture.
    EXPECT_EQ(board->effects, std::vector<std::string>{"zpk6_ftm_rings_complete@45,65"});
    EXPECT_EQ(board->completions, 1);
    EXPECT_EQ(scene.m_Status, kSceneCompleted);
}

TEST_F(FTMBoardTest, TheSixthButtonPairEndsTheGameAndMovesOn) {
    std::vector<int32_t> kinds(25);
    for (int i = 0; i < 25; ++i) kinds[size_t(i)] = i + 1;
    // Cell 24 would have held 25; giving it kind 1 makes it match cell 0. With 5 pairs found
    // before, this is the sixth, and the game ends although 23 singles remain.
    kinds[24] = 1;
    Board* board = Restore(u"ftm_buttons_scene", kinds, 5);
    Click(*board, 0);
    Click(*board, 24);
    // Buttons move on to another scene and show no end effect, unlike rings.
    EXPECT_EQ(board->goTo, std::vector<std::string>{"dressing_room_scene_2"});
    EXPECT_EQ(scene.m_Status, kSceneCompleted);
    EXPECT_TRUE(board->effects.empty());
}

// Skipping completes a rings scene. Under an unknown scene name the board gathers no cells,
// although Build adds 25, and skipping does nothing.
TEST_F(FTMBoardTest, SkipByScene) {
    Board* rings = Build(u"ftm_rings_scene");
    rings->Skip();
    EXPECT_EQ(rings->completions, 1);
    // A record of its own keeps this board apart from the scene just completed; the test releases
    // it at the end.
    Board* other = Build(u"other_scene", new SceneInfo());
    other->Skip();
    EXPECT_EQ(other->completions, 0);
    EXPECT_TRUE(other->goTo.empty());
    EXPECT_TRUE(other->GetCells().empty());
    delete other->GetScene();
}

// Saving numbers the children by position, but loading ignores their names: b comes before a, so
// 16 comes before 4. The list's own name matches whatever its letter case, and hexadecimal values
// are read.
TEST(FTMDataStoreForm, NumbersAreNamedByIndexAndReadInDocumentOrder) {
    FTMDataStore store;
    store.m_ItemsNumbers = {3, 0, 7};
    store.m_PairsFound = 2;
    XmlNode node;
    store.SaveXML(&node);
    const XmlNode* list = node.FindChildByName(u"m_ItemsNumbers");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetChildren().size(), 3u);
    EXPECT_EQ(list->GetChildren()[2]->GetName(), u"m_ItemsNumbers2");
    EXPECT_EQ(list->GetChildren()[2]->GetAttributeOr(u"type", u""), u"int");

    XmlNode text;
    ASSERT_TRUE(text.Parse("<r><M_ITEMSNUMBERS><b value=\"0x10\"/><a value=\"4\"/></M_ITEMSNUMBERS></r>", false));
    FTMDataStore read;
    // Set beforehand to show that loading leaves a member alone when the document has no value for
    // it.
    read.m_PairsFound = 9;
    read.LoadXML(&text);
    EXPECT_EQ(read.m_ItemsNumbers, (std::vector<int32_t>{16, 4}));
    EXPECT_EQ(read.m_PairsFound, 9) << "a missing count stays";
}

} // namespace
} // namespace mgtest
