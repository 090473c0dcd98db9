/*
 * Drives the painting board through its handlers with a picture built in code. Build makes the
 * movies under the names the board looks up, loads the main movie and forces the playing state;
 * PickUp and DropAt then act as mouse presses on a tube. The results are read from the pieces'
 * colours and highlights, the recorded sounds and completions, and the store in the scene record,
 * which also carries the colours over to a second board.
 */
#include "engine/ui/widgets/Button.h"
#include "game/minigames/paint/AreaPiece.h"
#include "game/minigames/paint/PaintArea.h"
#include "game/minigames/paint/PaintAreaDataStore.h"
#include "game/minigames/paint/PaintBoard.h"
#include "game/minigames/paint/PaintTube.h"
#include "tests/game/minigames/MinigameTestSupport.h"

namespace mgtest {
namespace {

using Paint = Watched<PaintCakeBoard>;

// Colours run from 0 to 5, and an unknown tube name gives -1. Piece classes map a colour to their
// own frames: an almond shows colours 0, 1 and 2 on frame 0, a cake piece shows 0 and 2 on frame
// 0, and a plain piece uses the colour itself as frame.
TEST(PaintColours, TubeNamesAndFramesByPieceClass) {
    EXPECT_EQ(PaintTube::ColourOf(u"paint_tube_white"), 0);
    EXPECT_EQ(PaintTube::ColourOf(u"paint_tube_blue"), 5);
    EXPECT_EQ(PaintTube::ColourOf(u"paint_tube_red"), -1);
    const Almond almond(nullptr, 1, u"almond_1");
    const CakePiece cake(nullptr, 1, u"paint_cp_1");
    const AreaPiece plain(nullptr, 1, u"piece_1");
    const int32_t almonds[] = {0, 0, 0, 1, 2, 3}, cakes[] = {0, 1, 0, 2, 3, 4};
    for (int32_t c = 0; c < 6; ++c) {
        EXPECT_EQ(almond.GetColourFrame(c), almonds[c]) << c;
        EXPECT_EQ(cake.GetColourFrame(c), cakes[c]) << c;
        EXPECT_EQ(plain.GetColourFrame(c), c) << c;
    }
}

class PaintBoardTest : public MinigameTest {
protected:
    // The cake: 30 pieces of 40 x 40 in rows of six from (100, 100), 50
    // apart; five tubes at x 900 whose paint point is their top-left + 1.
    Paint* Build(SceneInfo* record = nullptr, const char16_t* sceneName = u"cake_paint_scene") {
        Paint* board = MakeBoard<PaintCakeBoard>(sceneName, record);
        board->GetScene()->m_WinProgress = 2; // keeps the board's item-count win test out of the way
        main = AddMovie(*board, u"PaintCake");
        AddMovie(*main, u"paint_background");
        Instance_Movie* area = AddMovie(*main, u"paint_cake");
        for (int n = 1; n <= 30; ++n) {
            Instance_Movie* piece = AddMovie(*area, FormatW(u"paint_cp_%d", n));
            piece->SetPosition(PieceX(n), PieceY(n));
            AddImage(*piece, u"shape.png", 0, 0, 40, 40);
        }
        // The names have to be ones PaintTube::ColourOf knows, as the colour comes from the name.
        const char16_t* tubes[] = {u"paint_tube_white", u"paint_tube_coral", u"paint_tube_yellow",
                                   u"paint_tube_green", u"paint_tube_blue"};
        for (int i = 0; i < 5; ++i) {
            Instance_Movie* tube = AddMovie(*main, tubes[i]);
            tube->SetPosition(900, float(100 + 60 * i));
            AddImage(*AddMovie(*tube, u"paint_tube_point"), u"tip.png", 0, 0, 2, 2);
            AddImage(*AddMovie(*tube, u"placed_tube"), u"placed.png", 0, 0, 20, 20);
            AddImage(*AddMovie(*tube, u"taken_tube"), u"taken.png", 0, 0, 20, 20);
        }
        clear = Make<Button>(*main, u"ClearButton");
        // Lets the queued loads of the new children run before the main movie's load is given to
        // the board by hand.
        Step();
        board->OnLoad(main->GetHandle());
        board->SetState(kBoardPlaying);
        // Forgets what setup played, so a test sees just the sounds of its own clicks.
        board->TakeSounds();
        return board;
    }
    // Pieces count from 1: piece 8 is at column 7 % 6 = 1 and row 7 / 6 = 1, so at (150, 150). The
    // division has to stay in integers.
    static float PieceX(int n) { return float(100 + (n - 1) % 6 * 50); }
    static float PieceY(int n) { return float(100 + (n - 1) / 6 * 50); }
    PaintTube* Tube(Paint& board, const char16_t* name) { return board.FindTube(name); }
    void PickUp(Paint& board, PaintTube* tube) {
        const Instance_Base* movie = tube->GetMovie().GetMovie<Instance_Base>();
        // Five pixels in from the tube's corner lies within its 20 x 20 picture.
        SetMouse(int(movie->GetLocalX()) + 5, int(movie->GetLocalY()) + 5);
        board.OnMouseDown(tube->GetMovie(), 0);
    }
    // Moves the held tube so its point lies at (x, y) and presses it.
    void DropAt(Paint& board, float x, float y) {
        PaintTube* tube = board.GetHeldTube();
        ASSERT_NE(tube, nullptr);
        // The tip image is 2 x 2, so its middle is one pixel in from the tube's corner. With the
        // tube at x - 1 and the mouse at x + 4, the mouse is again 5 pixels inside, as in PickUp.
        tube->GetMovie().GetMovie<Instance_Base>()->SetPosition(x - 1, y - 1);
        SetMouse(int(x) + 4, int(y) + 4);
        board.OnMouseDown(tube->GetMovie(), 0);
    }
    // Aims at the middle of the 40 x 40 piece, (120, 120) for piece 1. No tube may be held
    // beforehand, and this one is still held afterwards.
    void PaintPiece(Paint& board, const char16_t* tube, int n) {
        PickUp(board, Tube(board, tube));
        DropAt(board, PieceX(n) + 20, PieceY(n) + 20);
    }
    // Takes the piece's number from 1, whereas the store's colour list counts from 0: piece 5 is
    // entry 4.
    AreaPiece* Piece(Paint& board, int n) { return board.GetArea()->GetPiece(n); }

    Instance_Movie* main = nullptr;
    Button* clear = nullptr;
};

TEST_F(PaintBoardTest, TheCakeBuildsItsPiecesGraphAndStore) {
    Paint* board = Build();
    ASSERT_TRUE(board->IsBuilt());
    ASSERT_EQ(board->GetArea()->GetPieces().size(), 30u);
    EXPECT_EQ(board->GetTubes().size(), 5u);
    size_t links = 0;
    for (const auto& piece : board->GetArea()->GetPieces()) links += piece->Neighbours().size();
    // Each border is counted from both of its pieces, so 76 borders give 152.
    EXPECT_EQ(links, 2u * 76);
    // Ten neighbours are more than the eight a place in this grid could touch, so the borders do
    // not follow from the test's layout.
    EXPECT_EQ(Piece(*board, 16)->Neighbours().size(), 10u);
    auto* store = dynamic_cast<PaintAreaDataStore*>(scene.GetDataStore());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_AreaPiecesColors, std::vector<int32_t>(30, -1));
    EXPECT_TRUE(Piece(*board, 1)->GetGlow().IsValid());
}

TEST_F(PaintBoardTest, ANeighboursColourIsRefusedAndFlashed) {
    Paint* board = Build();
    PaintPiece(*board, u"paint_tube_coral", 1);
    EXPECT_EQ(Piece(*board, 1)->GetColour(), 1);
    EXPECT_EQ(board->TakeSounds(), "mg_03_tube_on_click mg_05_area_good_click");
    EXPECT_NE(board->GetHeldTube(), nullptr) << "the tube stays held after painting";

    DropAt(*board, PieceX(2) + 20, PieceY(2) + 20); // 2 borders 1
    EXPECT_EQ(Piece(*board, 2)->GetColour(), -1);
    EXPECT_EQ(board->TakeSounds(), "mg_06_area_wrong_click");
    // The refused piece gets highlight 0, the neighbour that already has the colour gets 1, and a
    // piece not involved stays at -1.
    EXPECT_EQ(Piece(*board, 2)->GetHighlight(), 0);
    EXPECT_EQ(Piece(*board, 1)->GetHighlight(), 1);
    EXPECT_EQ(Piece(*board, 3)->GetHighlight(), -1);

    DropAt(*board, PieceX(7) + 20, PieceY(7) + 20); // 7 does not border 1
    EXPECT_EQ(Piece(*board, 7)->GetColour(), 1);
    DropAt(*board, 20, 20); // over no piece: the tube goes home
    EXPECT_EQ(board->GetHeldTube(), nullptr);
    PaintTube* coral = Tube(*board, u"paint_tube_coral");
    // Home is the x of 900 that Build gave the tube.
    EXPECT_EQ(coral->GetMovie().GetMovie<Instance_Base>()->GetLocalX(), 900);
    PickUp(*board, coral);
    EXPECT_EQ(board->GetHeldTube(), nullptr) << "the same click cannot pick it up again";
    // An update ends the click that put the tube down; without it the next pick-up would be
    // refused and DropAt would find no held tube.
    board->Update();
    PaintPiece(*board, u"paint_tube_blue", 1);
    EXPECT_EQ(Piece(*board, 1)->GetColour(), 5) << "repainting replaces the colour";
}

TEST_F(PaintBoardTest, ClearWorksOnlyWithNoTubeHeld) {
    Paint* board = Build();
    PaintPiece(*board, u"paint_tube_white", 5);
    board->OnButtonClick(clear);
    // White is colour 0, so 0 here means the paint is still on; a cleared piece would read -1.
    EXPECT_EQ(Piece(*board, 5)->GetColour(), 0) << "a tube is held";
    DropAt(*board, 20, 20);
    board->TakeSounds();
    board->OnButtonClick(clear);
    EXPECT_EQ(Piece(*board, 5)->GetColour(), -1);
    EXPECT_EQ(board->TakeSounds(), "mg_on_clear");
    auto* store = dynamic_cast<PaintAreaDataStore*>(scene.GetDataStore());
    EXPECT_EQ(store->m_AreaPiecesColors[4], -1);
}

TEST_F(PaintBoardTest, SolvedNeedsEveryPieceColouredWithoutClashes) {
    Paint* board = Build();
    EXPECT_FALSE(board->IsSolved());
    // Greedy colours by number: no neighbour shares one.
    for (const auto& piece : board->GetArea()->GetPieces()) {
        // Each piece takes the lowest colour not yet on a neighbour. Later pieces avoid the
        // earlier ones in turn, so no border ends up with the same colour on both sides.
        int32_t colour = 0;
        while (piece->HasNeighbourColoured(colour)) ++colour;
        piece->SetColour(colour);
    }
    EXPECT_TRUE(board->IsSolved());
    const int32_t kept = Piece(*board, 2)->GetColour();
    // Pieces 1 and 2 border each other, so this makes a clash while every piece is still coloured.
    // The old colour is put back before the record is saved.
    Piece(*board, 2)->SetColour(Piece(*board, 1)->GetColour());
    EXPECT_FALSE(board->IsSolved());
    Piece(*board, 2)->SetColour(kept);

    // The colours come back with the scene record; a solved picture completes at once.
    std::unique_ptr<SceneInfo> restored = SaveAndRestore(scene);
    auto* store = dynamic_cast<PaintAreaDataStore*>(restored->GetDataStore());
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(store->m_AreaPiecesColors.size(), 30u);
    EXPECT_EQ(store->m_AreaPiecesColors[1], kept);
    // The second board is built on the restored record, and the completion counted below comes
    // from Build alone, with no click.
    Paint* again = Build(restored.get());
    EXPECT_EQ(Piece(*again, 2)->GetColour(), kept);
    EXPECT_EQ(again->completions, 1);
}

TEST_F(PaintBoardTest, TheDiningRoomPictureRingsThePhoneOnce) {
    Paint* board = Build(nullptr, u"dining_room_scene_2");
    // For this scene name, the solved state rings the phone and leaves the scene uncompleted.
    // Going back to playing and solving again must stay silent.
    board->SetState(PaintBoard::kStateSolved);
    EXPECT_EQ(board->completions, 0);
    EXPECT_EQ(board->TakeSounds(), "phone_ring");
    board->SetState(kBoardPlaying);
    board->SetState(PaintBoard::kStateSolved);
    EXPECT_EQ(board->TakeSounds(), "");
}

TEST_F(PaintBoardTest, TheMainMoviesLoadReachesTheBoardThroughTheBoardsOwnLoad) {
    // Skips Build, which hands the main movie's load to the board itself and would hide the step
    // tested here. The main movie has to exist before the board's own load, which makes the board
    // its event handler.
    Paint* board = MakeBoard<PaintCakeBoard>(u"cake_paint_scene");
    main = AddMovie(*board, u"PaintCake");
    AddMovie(*main, u"paint_cake");
    board->OnLoad(board->GetMovieHandle());
    EXPECT_FALSE(board->IsBuilt()) << "the board's own load only takes the main movie's events";
    EXPECT_EQ(main->GetEventHandler(), board);
    board->OnLoad(main->GetHandle());
    EXPECT_TRUE(board->IsBuilt());
}

} // namespace
} // namespace mgtest
