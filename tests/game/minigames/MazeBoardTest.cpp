/*
 * Drives a real maze board with simulated keys, mouse positions and updates, and checks where the
 * token ends up. Input changes the board's key bits or its hold on the token, and the move itself
 * follows in Update, so the tests feed input, call Update and then read the result. The board and
 * its scene share one data store holding the token's position, which is how a saved scene resumes.
 * One key step is 4 units, and the token collides as a circle of radius 7.
 */
#include "game/minigames/maze/MazeBoard.h"
#include "game/minigames/maze/MazeDataStore.h"
#include "tests/game/minigames/MinigameTestSupport.h"

namespace mgtest {
namespace {

using Maze = Watched<MazeBoard>;
constexpr uint32_t kLeft = 37, kUp = 38, kRight = 39, kDown = 40;

class MazeBoardTest : public MinigameTest {
protected:
    MazeBoardTest() { definitions.factories[u"maze_shoe"] = [] { return new SizedImage(); }; }
    // A 1000 x 800 board whose mask holds one wall: x 300..320, y 0..800.
    Maze* Build(SceneInfo* record = nullptr) {
        Maze* board = MakeBoard<MazeBoard>(u"maze_scene", record);
        Instance_Movie* maze = AddMovie(*board, u"maze");
        AddImage(*AddMovie(*maze, u"bg"), u"bg.png", 0, 0, 1000, 800)->SetHitTest(kHitTestNone, 0);
        Instance_Movie* mask = AddMovie(*maze, u"mask");
        AddImage(*mask, u"wall.png", 300, 0, 20, 800);
        Step();
        board->SetState(kBoardPlaying);
        // Drops the sounds made while the board started, so that a later TakeSounds returns just
        // what the test itself caused.
        board->TakeSounds();
        return board;
    }
    Point2 Token(Maze& board) {
        // Without a token the point is (-1, -1), which no test expects, so a missing token fails
        // the comparison instead of crashing.
        const Instance_Base* token = board.GetToken().GetMovie<Instance_Base>();
        return token ? Point2{token->GetLocalX(), token->GetLocalY()} : Point2{-1, -1};
    }
    // Moves the token directly, past the board's wall check; the token must exist.
    void Place(Maze& board, float x, float y) {
        board.GetToken().GetMovie<Instance_Base>()->SetPosition(x, y);
    }
};

TEST_F(MazeBoardTest, ANewMazeStartsAtTheEntranceAndAResumedOneWhereTheTokenWasLeft) {
    Maze* board = Build();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetMode(), MazeBoard::kModePlaying);
    ASSERT_TRUE(board->GetToken().IsValid());
    EXPECT_EQ(Token(*board).x, 610);
    EXPECT_EQ(Token(*board).y, 740);
    EXPECT_EQ(scene.GetDataStore(), board->GetDataStore());

    board->OnKeyDown(board->GetHandle(), kUp);
    board->Update();
    EXPECT_EQ(board->GetDataStore()->m_ItemY, 736);

    std::unique_ptr<SceneInfo> restored = SaveAndRestore(scene);
    auto* store = dynamic_cast<MazeDataStore*>(restored->GetDataStore());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_ItemX, 610);
    EXPECT_EQ(store->m_ItemY, 736);
    Maze* again = Build(restored.get());
    EXPECT_EQ(Token(*again).y, 736);
}

TEST_F(MazeBoardTest, OppositeKeysQueueAndTakeOverWhenReleased) {
    Maze* board = Build();
    board->OnKeyDown(board->GetHandle(), kLeft);
    board->OnKeyDown(board->GetHandle(), kRight);
    EXPECT_EQ(board->GetKeyBits(), MazeBoard::kKeyLeft);
    EXPECT_EQ(board->GetQueuedBits(), MazeBoard::kKeyRight);
    board->Update();
    EXPECT_EQ(Token(*board).x, 606);

    // Releasing left promotes the queued right key, so the next update goes back from 606 to 610.
    board->OnKeyUp(board->GetHandle(), kLeft);
    EXPECT_EQ(board->GetKeyBits(), MazeBoard::kKeyRight);
    EXPECT_EQ(board->GetQueuedBits(), 0);
    board->Update();
    EXPECT_EQ(Token(*board).x, 610);

    board->OnKeyDown(board->GetHandle(), 65);
    EXPECT_EQ(board->GetKeyBits(), MazeBoard::kKeyRight) << "other keys are ignored";
}

TEST_F(MazeBoardTest, ADiagonalBlockedByAWallSlidesAlongTheFreeAxis) {
    Maze* board = Build();
    Place(*board, 329, 400); // circle edge at 322: two units from the wall
    board->OnKeyDown(board->GetHandle(), kLeft);
    board->OnKeyDown(board->GetHandle(), kDown);
    // A step left would put the circle's edge at 325 - 7 = 318, inside the wall that ends at 320,
    // so only the move down is made.
    board->Update();
    EXPECT_EQ(Token(*board).x, 329);
    EXPECT_EQ(Token(*board).y, 404);
    EXPECT_TRUE(board->IsBlocked(310, 400));
    EXPECT_TRUE(board->IsBlocked(5, 400)) << "the circle may not leave the board";
    EXPECT_FALSE(board->IsBlocked(500, 400));
}

TEST_F(MazeBoardTest, DraggingStopsAtTheWallAndAKeyDropsTheToken) {
    Maze* board = Build();
    Place(*board, 400, 400);
    SetMouse(400, 400);
    board->OnMouseDown(board->GetHandle(), 0);
    ASSERT_TRUE(board->IsHeld());
    EXPECT_EQ(board->TakeSounds(), "mg_11_click_on_token");

    // The mouse jumps to the far side of the wall, yet the token must stop at first contact: 320 +
    // 7 = 327 is the smallest x it may have.
    SetMouse(200, 400);
    board->Update();
    EXPECT_GE(Token(*board).x, 327);
    EXPECT_LT(Token(*board).x, 329);
    EXPECT_EQ(Token(*board).y, 400);

    board->OnKeyDown(board->GetHandle(), kUp);
    EXPECT_FALSE(board->IsHeld());
    EXPECT_NE(board->TakeSounds().find("mg_12_drop_token"), std::string::npos);
}

TEST_F(MazeBoardTest, ReachingTheExitFinishesAndMovesOn) {
    Maze* board = Build();
    Place(*board, 600, 62);
    board->OnKeyDown(board->GetHandle(), kUp);
    board->Update();
    EXPECT_EQ(board->GetMode(), MazeBoard::kModeFinished);
    EXPECT_EQ(board->goTo, std::vector<std::string>{"boboli_garden_scene_1"});
    EXPECT_NE(board->TakeSounds().find("ui_31_minigame_finished"), std::string::npos);
    // The up key was never released, so zero bits also show that finishing cleared it.
    board->OnKeyDown(board->GetHandle(), kDown);
    EXPECT_EQ(board->GetKeyBits(), 0) << "a finished maze ignores input";
}

} // namespace
} // namespace mgtest
