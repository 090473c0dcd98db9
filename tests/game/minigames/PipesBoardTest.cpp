/*
 * Tests a board of 36 turning pieces: how a frame turns, how a new deal is drawn from the seeded
 * generator, how clicks are recorded, and how the solved board plays out its ending. The fixture
 * builds the board with its pieces and tap, then steps once so that the load fills the data store
 * and the pieces. Whatever should shape the load, such as a seed or a ready-made store, therefore
 * has to be in place before Build. After that the tests set frames or click pieces, and Update is
 * where the solved position is noticed and the finish delay runs down.
 */
#include "game/minigames/pipes/Pipe.h"
#include "game/minigames/pipes/PipeDataStore.h"
#include "game/minigames/pipes/PipesBoard.h"
#include "tests/game/minigames/MinigameTestSupport.h"

namespace mgtest {
namespace {

using Board = Watched<PipesBoard>;

// Each pair is a frame and its successor: 1-2, 3-6, 7-10 and 11-14 each wrap round within their
// own group, so 6 goes back to 3. Frames 0 and 15 turn into themselves, and the out-of-range 16
// and 99 come out as 0.
TEST(PipeRotation, FramesTurnInTheirCycles) {
    const std::vector<std::pair<uint32_t, uint32_t>> cases = {
        {0, 0},  {1, 2},  {2, 1},   {3, 4},   {4, 5},   {5, 6},   {6, 3},  {7, 8},  {8, 9},
        {9, 10}, {10, 7}, {11, 12}, {12, 13}, {13, 14}, {14, 11}, {15, 15}, {16, 0}, {99, 0},
    };
    for (const auto& [from, to] : cases) EXPECT_EQ(Pipe::NextRotationFrame(from), to) << from;
}

// The frames of the solved board, row by row, as the game's design gives them.
constexpr uint32_t kSolvedFrames[PipesBoard::kPieceCount] = {
    4, 5,  3,  5, 0,  0,  //
    2, 11, 13, 8, 1,  14, //
    3, 9,  15, 6, 4,  5,  //
    5, 2,  3,  9, 10, 2,  //
    2, 8,  9,  6, 11, 2,  //
    3, 6,  3,  1, 1,  6,
};

class PipesBoardTest : public MinigameTest {
protected:
    // The board movie with its 36 pieces and the tap; the load runs.
    Board* Build(SceneInfo* record = nullptr) {
        Board* board = MakeBoard<PipesBoard>(u"fountain_pipes_scene", record);
        // The pieces and the tap must exist before Step, because the load looks them up by name.
        for (int i = 0; i < PipesBoard::kPieceCount; ++i) Make<Pipe>(*board, PipesBoard::PieceName(i));
        tap = AddMovie(*board, u"tape_anim");
        Step();
        return board;
    }
    // Puts the frames in place directly instead of clicking, so that a test can start one turn
    // away from the solution.
    void SetSolved(Board& board) {
        for (int i = 0; i < PipesBoard::kPieceCount; ++i)
            board.GetPieces()[size_t(i)]->SetFrame(int32_t(kSolvedFrames[i]));
    }
    Instance_Movie* tap = nullptr;
};

TEST_F(PipesBoardTest, ANewDealTurnsEachSolutionFrameByTheTwistersDraws) {
    // The load draws the deal, so the seed has to be set before Build.
    Seed(77);
    Board* board = Build();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetPlayState(), PipesBoard::kPlaying);
    EXPECT_EQ(scene.GetDataStore(), board->GetDataStore());
    EXPECT_TRUE(scene.m_HasDataStore);

    // Worked out by hand from the solution table: the twister seeded with 77
    // draws (& 3) 2 0 1 1 1 1 / 1 1 3 2 1 3 / 1 0 2 0 0 0 / 2 3 0 2 0 2 /
    // 3 0 1 1 2 0 / 2 1 2 2 3 1, and each solution frame turns that often in
    // its cycle (1-2, 3-6, 7-10, 11-14; 0 and 15 stay).
    const uint32_t kDealt[PipesBoard::kPieceCount] = {
        6, 5, 4,  6, 0,  0, //
        1, 12, 12, 10, 2, 13, //
        4, 9, 15, 6, 4,  5, //
        3, 1, 3,  7, 10, 2, //
        1, 8, 10, 3, 13, 2, //
        5, 3, 5,  1, 2,  3,
    };
    // Two pieces traced: piece 0 has solution frame 4 and draw 2, so it goes 5, 6 and is dealt 6.
    // Piece 8 has 13 and draw 3, so it goes 14, wraps to 11 and ends at 12. The store must hold
    // the same number as the piece, or a reload would show another board.
    for (int i = 0; i < PipesBoard::kPieceCount; ++i) {
        const uint32_t frame = kDealt[i];
        EXPECT_EQ(board->GetPieces()[size_t(i)]->GetCurrentFrame(), int32_t(frame)) << i;
        EXPECT_EQ(board->GetDataStore()->m_PipesFrames.at(PipesBoard::PieceName(i)), frame);
        EXPECT_EQ(board->GetPieces()[size_t(i)]->GetBoard(), board);
    }
    // Names are row then column with six pieces to a row: 13 = 2 * 6 + 1.
    EXPECT_EQ(PipesBoard::PieceName(13), u"pipe_2_1");
}

TEST_F(PipesBoardTest, ALeftClickTurnsThePieceAndRecordsIt) {
    Board* board = Build();
    Pipe* piece = board->GetPieces()[6]; // solution frame 2: the two-frame cycle
    piece->SetFrame(1);
    piece->OnMouseDown(piece->GetHandle(), 0);
    EXPECT_EQ(piece->GetCurrentFrame(), 2);
    EXPECT_EQ(board->GetDataStore()->m_PipesFrames.at(u"pipe_1_0"), 2u);
    EXPECT_EQ(board->TakeSounds(), "mg_pipes_piece_on_click");

    piece->OnMouseDown(piece->GetHandle(), 1);
    EXPECT_EQ(piece->GetCurrentFrame(), 2) << "other buttons do nothing";
    EXPECT_EQ(board->TakeSounds(), "");

    // Frames 0 and 15 stay, yet the click sounds and rewrites the entry.
    Pipe* still = board->GetPieces()[14];
    still->SetFrame(15);
    // The entry is set to a wrong 7 first. Frame 15 turns into itself, so without this the test
    // could not tell a rewritten entry from an untouched one.
    board->GetDataStore()->m_PipesFrames[u"pipe_2_2"] = 7;
    still->OnMouseDown(still->GetHandle(), 0);
    EXPECT_EQ(still->GetCurrentFrame(), 15);
    EXPECT_EQ(board->GetDataStore()->m_PipesFrames.at(u"pipe_2_2"), 15u);
    EXPECT_EQ(board->TakeSounds(), "mg_pipes_piece_on_click");
}

TEST_F(PipesBoardTest, TheSolvedBoardRunsTheTapThenCompletesAndMovesOn) {
    Board* board = Build();
    SetSolved(*board);
    Pipe* twoCycle = board->GetPieces()[33]; // solution 1: frame 2 is not solved
    twoCycle->SetFrame(2);
    board->Update();
    EXPECT_EQ(board->GetPlayState(), PipesBoard::kPlaying);
    // This click turns 2 back to 1 and completes the solution. Its sound is then dropped, so that
    // the next check sees just the finish sounds.
    twoCycle->OnMouseDown(twoCycle->GetHandle(), 0);
    board->TakeSounds();

    // One second per update: the delay stands at 1.5 after the solving update, at 0.5 after the
    // next, and runs out in the one after that. This is why goTo is still empty after the second
    // update and filled after the third.
    board->frameTime = 1.0f;
    board->Update();
    EXPECT_EQ(board->GetPlayState(), PipesBoard::kSolved);
    EXPECT_EQ(board->TakeSounds(), "fountain_tap_water ui_31_minigame_finished");
    EXPECT_TRUE(tap->IsPlaying());
    EXPECT_FLOAT_EQ(board->GetFinishDelay(), 1.5f) << "the first solved update already counts";

    twoCycle->OnMouseDown(twoCycle->GetHandle(), 0);
    EXPECT_EQ(twoCycle->GetCurrentFrame(), 1) << "clicks are ignored once solved";
    EXPECT_EQ(board->TakeSounds(), "");

    board->Update();
    EXPECT_TRUE(board->goTo.empty());
    board->Update();
    // Running out does everything in one update: the scene is marked completed, the looping water
    // is stopped and the next scene is requested. The delay then holds kFinished, which keeps
    // later updates from doing it again.
    EXPECT_EQ(board->GetFinishDelay(), PipesBoard::kFinished);
    EXPECT_EQ(scene.m_Status, kSceneCompleted);
    EXPECT_EQ(board->stopped, std::vector<std::string>{"fountain_tap_water"});
    EXPECT_EQ(board->goTo, std::vector<std::string>{"fountain_scene_1"});
    board->Update();
    EXPECT_EQ(board->goTo.size(), 1u) << "the game finishes once";
}

TEST_F(PipesBoardTest, ADealThatComesOutSolvedFinishesAtTheFirstUpdate) {
    // Twister seeds whose 36 draws are all multiples of 4 are rare; the
    // restored store stands in for such a deal.
    auto* store = new PipeDataStore();
    for (int i = 0; i < PipesBoard::kPieceCount; ++i)
        store->m_PipesFrames[PipesBoard::PieceName(i)] = kSolvedFrames[i];
    // With a store already in the scene the load takes its frames from there and draws no deal.
    scene.SetDataStore(store);
    Board* board = Build();
    board->Update();
    EXPECT_EQ(board->GetPlayState(), PipesBoard::kSolved);
}

TEST_F(PipesBoardTest, AProfileReloadRestoresEveryFrame) {
    Board* board = Build();
    Pipe* piece = board->GetPieces()[0];
    // One click moves piece 0 off its dealt frame, so the reload has to bring back a played
    // position and not just the deal.
    piece->OnMouseDown(piece->GetHandle(), 0);
    std::vector<int32_t> frames;
    for (Pipe* p : board->GetPieces()) frames.push_back(p->GetCurrentFrame());
    std::unique_ptr<SceneInfo> restored = SaveAndRestore(scene);
    auto* store = dynamic_cast<PipeDataStore*>(restored->GetDataStore());
    ASSERT_NE(store, nullptr);
    // Index 35 is pipe_5_5, the last piece, so its expected frame becomes 0 along with the erased
    // entry.
    store->m_PipesFrames.erase(u"pipe_5_5");
    frames.back() = 0;

    board->Delete(true);
    Step();
    Board* again = Build(restored.get());
    EXPECT_EQ(again->GetPlayState(), PipesBoard::kPlaying);
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(again->GetPieces()[i]->GetCurrentFrame(), frames[i]) << i;
    EXPECT_EQ(again->GetDataStore()->m_PipesFrames.at(u"pipe_5_5"), 0u) << "a missing name is added as 0";
}

TEST_F(PipesBoardTest, TheSavedFormListsEachPieceByName) {
    PipeDataStore store;
    // Inserted in reverse on purpose: the saved list is ordered by key, so pipe_0_0 still comes
    // first.
    store.m_PipesFrames[u"pipe_0_1"] = 5;
    store.m_PipesFrames[u"pipe_0_0"] = 4;
    XmlNode node;
    store.SaveXML(&node);
    const XmlNode* map = node.FindChildByName(u"m_PipesFrames");
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetChildren().size(), 2u);
    const XmlNode* first = map->GetChildren()[0];
    EXPECT_EQ(first->GetName(), u"m_PipesFrames");
    EXPECT_EQ(first->GetAttributeOr(u"key", u""), u"pipe_0_0");
    EXPECT_EQ(first->GetAttributeOr(u"value", u""), u"4");
    EXPECT_EQ(first->GetAttributeOr(u"type", u""), u"uint");

    XmlNode text;
    // The value is hexadecimal and has no type attribute. Reading must accept both: 0x0b is 11.
    ASSERT_TRUE(text.Parse("<r><m_PipesFrames><m_PipesFrames key=\"pipe_1_1\" value=\"0x0b\"/></m_PipesFrames></r>",
                           false));
    PipeDataStore read;
    read.LoadXML(&text);
    EXPECT_EQ(read.m_PipesFrames[u"pipe_1_1"], 11u);
}

TEST_F(PipesBoardTest, SkippingCompletesWithoutTheFinishSounds) {
    Board* board = Build();
    // Skip needs no solved board and no Update: the completion and the scene change happen within
    // the call, without the delay.
    board->Skip();
    EXPECT_EQ(scene.m_Status, kSceneCompleted);
    EXPECT_EQ(board->goTo, std::vector<std::string>{"fountain_scene_1"});
    EXPECT_EQ(board->TakeSounds(), "");
    EXPECT_TRUE(board->IsMinigame());
}

} // namespace
} // namespace mgtest
