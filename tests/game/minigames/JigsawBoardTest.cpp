/*
 * Exercises a jigsaw board on a simple row of square pieces whose correct positions can be worked
 * out by hand. The fixture either stores a known free layout or lets the board scatter the pieces,
 * then imitates the mouse by setting its position and calling press, update and release in that
 * order. A release may place a piece at its target or join it to its neighbours in a group, and
 * the store's records follow each change. Later tests cover the finishing fade, decoys, unsuitable
 * stores, the saved form and the random helpers.
 */
#include "game/minigames/jigsaw/JigsawBoard.h"
#include "game/minigames/jigsaw/JigsawDataStore.h"
#include "game/minigames/jigsaw/JigsawPiece.h"
#include "game/minigames/jigsaw/JigsawRandom.h"
#include "tests/game/minigames/MinigameTestSupport.h"
#include "tests/game/shell/records/RecordsTestSupport.h"

#include <cmath>

namespace mgtest {
namespace {

using Jigsaw = Watched<JigsawBoard>;
using Record = JigsawDataStore::PieceData;

// Pieces are 20 by 20 squares in one row from (300, 200); neighbours share
// their two corners on the common edge.
constexpr float kLeft = 300, kTop = 200, kSide = 20;

// Pieces are numbered from 1. Piece 5 has its target centre at 300 + 20 * 4 + 10 = 390; the height
// is 210 for all of them.
double TargetCentreX(int n) { return kLeft + kSide * (n - 1) + kSide / 2; }
double TargetCentreY() { return kTop + kSide / 2; }

// Helpers take piece numbers from 1, while the board's lists, its held piece and the stored member
// indexes count from 0.
class JigsawBoardTest : public MinigameTest {
protected:
    Jigsaw* Build(const char16_t* sceneName, int pieces, int decoys, SceneInfo* record = nullptr) {
        Jigsaw* board = MakeBoard<JigsawBoard>(sceneName, record);
        board->SetVisible(true);
        Instance_Movie* points = AddMovie(*board, u"points");
        for (int k = 0; k <= pieces; ++k) {
            // Top corner k: right-top (2) of piece k, left-top (1) of piece k + 1.
            WString top = u"pt", bottom = u"pb";
            // For k = 3 the names become pt_3_2_4_1 and pb_3_3_4_4, so one point serves two
            // pieces. The ends of the row serve one piece each: k = 0 gives pt_1_1 and pb_1_4.
            if (k >= 1) top += FormatW(u"_%d_2", k), bottom += FormatW(u"_%d_3", k);
            if (k < pieces) top += FormatW(u"_%d_1", k + 1), bottom += FormatW(u"_%d_4", k + 1);
            AddImage(*points, top, kLeft + kSide * float(k), kTop, 0, 0);
            AddImage(*points, bottom, kLeft + kSide * float(k), kTop + kSide, 0, 0);
        }
        // Decoys follow the real pieces in the list, lie 100 lower and have no outline points,
        // since the loop above names real pieces alone.
        for (int n = 1; n <= pieces + decoys; ++n) {
            const bool decoy = n > pieces;
            auto* piece = Make<JigsawPiece>(*board, decoy ? FormatW(u"more_piece_%d", n - pieces) : FormatW(u"piece_%d", n));
            piece->SetPosition(kLeft + kSide * float(n - 1), kTop + (decoy ? 100.0f : 0.0f));
            AddImage(*piece, u"picture", 0, 0, kSide, kSide);
        }
        color = AddMovie(*board, u"color");
        // The step comes after the points, pieces and picture are attached, so that loading finds
        // them all.
        Step();
        return board;
    }
    // A saved store with every piece free, unturned, centred at its target
    // plus (40 n, 300), so no two pieces fit where they lie.
    void FreeLayout(int pieces) {
        // Piece 1 is stored at (350, 510) and piece 2 at (410, 510). They lie 60 apart where
        // fitting ones would be 20 apart. This must run before Build, which restores from the
        // scene.
        auto* store = new JigsawDataStore();
        store->m_vData.resize(size_t(pieces));
        for (int n = 1; n <= pieces; ++n) {
            store->m_vData[size_t(n - 1)].rotationPtX = TargetCentreX(n) + 40 * n;
            store->m_vData[size_t(n - 1)].rotationPtY = TargetCentreY() + 300;
        }
        scene.SetDataStore(store);
    }
    JigsawPiece* Piece(Jigsaw& board, int n) { return board.GetPieces()[size_t(n - 1)]; }
    void MoveCentre(Jigsaw& board, int n, double x, double y) { Piece(board, n)->MoveCentreTo(x, y); }
    // Press on the piece's centre, move by (dx, dy) over an update, release.
    void DragBy(Jigsaw& board, int n, float dx, float dy) {
        // Mouse positions are whole numbers while a centre may be fractional after a join or a
        // turn, so the press lands within one unit of it.
        JigsawPiece* piece = Piece(board, n);
        const int x = int(std::floor(piece->m_centreX)), y = int(std::floor(piece->m_centreY));
        SetMouse(x, y);
        board.OnMouseDown(board.GetHandle(), 0);
        // A failed assertion here leaves just this helper; the test that called it goes on.
        ASSERT_EQ(board.GetHeldPiece(), n - 1);
        SetMouse(x + int(dx), y + int(dy));
        // Movement is applied in Update, not by the mouse itself, so the update must come between
        // press and release.
        board.Update();
        board.OnMouseUp(board.GetHandle(), 0);
    }
    // A press and release without movement counts as a click and turns the piece, or its whole
    // group, by one rotation step.
    void ClickOn(Jigsaw& board, int n) {
        JigsawPiece* piece = Piece(board, n);
        SetMouse(int(std::floor(piece->m_centreX)), int(std::floor(piece->m_centreY)));
        board.OnMouseDown(board.GetHandle(), 0);
        board.Update();
        board.OnMouseUp(board.GetHandle(), 0);
    }
    Record& RecordOf(Jigsaw& board, int n) { return board.GetDataStore()->m_vData[size_t(n - 1)]; }
    Instance_Movie* color = nullptr;
};

// An outline runs from left-top through right-top and right-bottom to left-bottom. Piece 3 starts
// at 300 + 40 = 340, and its second corner is the very point that piece 4 has as its first.
TEST_F(JigsawBoardTest, PiecesTakeTheirOutlinesFromTheSharedPoints) {
    FreeLayout(15);
    Jigsaw* board = Build(u"fountain_jigsaw_scene", 15, 0);
    ASSERT_EQ(board->GetPieces().size(), 15u);
    EXPECT_EQ(board->GetVariant(), 0);
    EXPECT_EQ(board->GetJigsawState(), JigsawBoard::kPlaying);
    EXPECT_FALSE(color->IsVisible());
    JigsawPiece* third = Piece(*board, 3);
    ASSERT_EQ(third->m_target.m_count, 4);
    const std::vector<std::pair<double, double>> corners = {{340, 200}, {360, 200}, {360, 220}, {340, 220}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(third->m_target.PointAt(i).x, corners[size_t(i)].first) << i;
        EXPECT_EQ(third->m_target.PointAt(i).y, corners[size_t(i)].second) << i;
    }
    EXPECT_EQ(third->m_points.size(), 4u);
    EXPECT_EQ(third->m_points[1], Piece(*board, 4)->m_points[0]) << "neighbours share their corner";
    // Restored at its target plus (120, 300).
    EXPECT_DOUBLE_EQ(third->m_centreX, 470);
    EXPECT_DOUBLE_EQ(third->m_centreY, 510);
    EXPECT_EQ(third->m_current.PointAt(0).x, 460);
    EXPECT_FLOAT_EQ(third->GetLocalX(), 460);
    EXPECT_FLOAT_EQ(third->GetLocalY(), 500);
}

TEST_F(JigsawBoardTest, ANewDealScattersFromTheTableGeneratorSeededByTheTickCount) {
    // Moves the clock on, so that the seed is not simply that of a clock at its start.
    clock.Advance(123'456'000);
    Jigsaw* board = Build(u"fountain_jigsaw_scene", 15, 0);
    ASSERT_NE(board->GetDataStore(), nullptr);
    EXPECT_EQ(scene.GetDataStore(), board->GetDataStore());
    // Seeding again with the same tick count replays the board's draws. It relies on the clock not
    // having moved since the deal, and on drawing x, y and turns in this order for each piece.
    SeedRandomTable(platform::Clock().TickCount());
    for (int n = 1; n <= 15; ++n) {
        // The range is 1024 - 20 - 250 = 754, so a piece lies between 250 and 1004 and its right
        // edge stays within 1024.
        const float x = std::floor(RandomFloatUpTo(1024 - kSide - 250) + 250);
        const float y = std::floor(RandomFloatUpTo(768 - kSide));
        // A draw of 1.7 gives 2 turns, or 180 degrees. The added 1 means that even the lowest draw
        // turns the piece, so the player has something to undo.
        const int turns = int(std::floor(RandomFloatUpTo(3))) + 1;
        JigsawPiece* piece = Piece(*board, n);
        EXPECT_EQ(piece->m_orientation, 90 * turns) << n;
        EXPECT_EQ(RecordOf(*board, n).orientation, piece->m_orientation);
        // The position was placed, then turned about the centre.
        const double cx = x + kSide / 2, cy = y + kSide / 2;
        EXPECT_NEAR(piece->m_centreX, cx, 1e-9) << n;
        EXPECT_NEAR(piece->m_centreY, cy, 1e-9) << n;
        EXPECT_DOUBLE_EQ(RecordOf(*board, n).rotationPtX, piece->m_centreX);
        EXPECT_EQ(RecordOf(*board, n).uiState, JigsawDataStore::kFree);
    }
}

TEST_F(JigsawBoardTest, ADropNearTheTargetPlacesOnlyAnUnturnedPiece) {
    FreeLayout(15);
    Jigsaw* board = Build(u"fountain_jigsaw_scene", 15, 0);
    // Starts at (420, 216). The drag ends at (395, 211), which is 5 and 1 from the target (390,
    // 210) and close enough but for the turn.
    MoveCentre(*board, 5, TargetCentreX(5) + 30, TargetCentreY() + 6);
    Piece(*board, 5)->Turn(90);
    DragBy(*board, 5, -25, -5);
    EXPECT_FALSE(Piece(*board, 5)->m_placed) << "a turned piece never snaps";
    EXPECT_EQ(board->TakeSounds(), "mg_jigsaw_piece_on_click");

    // Three quarter turns bring 90 round to 360, stored as 0. The piece is now upright and near
    // its target but still free; the next drag has to pick it up to place it.
    for (int i = 0; i < 3; ++i) ClickOn(*board, 5);
    EXPECT_EQ(Piece(*board, 5)->m_orientation, 0);
    // Released 2 and 1 from the target, the piece takes the target position exactly, with its
    // corner at 300 + 80 = 380.
    DragBy(*board, 5, -3, 0);
    JigsawPiece* piece = Piece(*board, 5);
    ASSERT_TRUE(piece->m_placed);
    EXPECT_EQ(piece->m_current.PointAt(0).x, 380);
    EXPECT_EQ(piece->m_current.PointAt(0).y, 200);
    EXPECT_FLOAT_EQ(piece->GetLocalX(), 380);
    EXPECT_FLOAT_EQ(piece->GetLocalY(), 200);
    EXPECT_EQ(RecordOf(*board, 5).uiState, JigsawDataStore::kPlaced);
    // Searches the sounds rather than comparing them whole, because the three clicks and the drag
    // added sounds of their own.
    EXPECT_NE(board->TakeSounds().find("mg_jigsaw_piece_on_place"), std::string::npos);
    EXPECT_TRUE(piece->IsBehind(Piece(*board, 1)->GetHandle())) << "placed pieces lie under free ones";

    SetMouse(380 + 10, 210);
    board->OnMouseDown(board->GetHandle(), 0);
    EXPECT_EQ(board->GetHeldPiece(), -1) << "placed pieces cannot be picked up";
}

TEST_F(JigsawBoardTest, FittingPiecesJoinAndMoveAsOneGroup) {
    FreeLayout(15);
    Jigsaw* board = Build(u"fountain_jigsaw_scene", 15, 0);
    // Piece 2 between 1 and 3, each a few units from fitting.
    MoveCentre(*board, 1, 500, 600);
    // Fitting centres are 20 apart. After the drag, piece 2 is at (525, 603): 5 and 3 off its fit
    // with piece 1, and 3 and 6 off its fit with piece 3. Both count as close enough.
    MoveCentre(*board, 2, 520 + 4, 600 + 3);
    MoveCentre(*board, 3, 540 + 2, 600 - 3);
    // Beside 3 but turned: never binds.
    Piece(*board, 4)->Turn(90);
    // Piece 4 lies exactly 20 from piece 3, so its turn is all that keeps it out of the group.
    MoveCentre(*board, 4, 560 + 2, 600 - 3);
    board->TakeSounds();
    DragBy(*board, 2, 1, 0);
    JigsawPiece* two = Piece(*board, 2);
    EXPECT_TRUE(two->m_isLeader);
    ASSERT_EQ(two->m_members.size(), 2u) << "both neighbours join in one drop";
    EXPECT_EQ(two->m_members[0], Piece(*board, 1));
    EXPECT_EQ(two->m_members[1], Piece(*board, 3));
    EXPECT_EQ(Piece(*board, 3)->m_leader, two);
    EXPECT_FALSE(Piece(*board, 4)->m_isMember);
    EXPECT_EQ(RecordOf(*board, 2).uiState, JigsawDataStore::kLeader);
    // Members are stored by index from 0, so pieces 1 and 3 appear as 0 and 2.
    EXPECT_EQ(RecordOf(*board, 2).vBindedPiecesIndexes, (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(RecordOf(*board, 1).uiState, JigsawDataStore::kMember);
    // Joined: the shared corners coincide.
    EXPECT_NEAR(two->m_current.PointAt(0).x, Piece(*board, 1)->m_current.PointAt(1).x, 1e-9);
    EXPECT_NEAR(two->m_current.PointAt(1).y, Piece(*board, 3)->m_current.PointAt(0).y, 1e-9);
    // A group turns about the middle of its whole width, so the leader's centre is moved there
    // from the middle of its own square.
    EXPECT_NEAR(two->m_centreX, (Piece(*board, 1)->m_current.PointAt(0).x + Piece(*board, 3)->m_current.PointAt(1).x) / 2, 1e-9);
    EXPECT_EQ(board->TakeSounds(), "mg_jigsaw_piece_on_click mg_jigsaw_piece_on_place mg_jigsaw_piece_on_place");

    // A member's drag and click move and turn the whole group about the leader's centre.
    const double cx = two->m_centreX, cy = two->m_centreY;
    ClickOn(*board, 1);
    for (int n : {1, 2, 3}) EXPECT_EQ(Piece(*board, n)->m_orientation, 90) << n;
    // Piece 3's left-top corner was at (10, -10) from the group's centre. A quarter turn takes (x,
    // y) to (-y, x), which gives (10, 10).
    EXPECT_NEAR(Piece(*board, 3)->m_current.PointAt(0).x, cx + 10, 1e-9);
    EXPECT_NEAR(Piece(*board, 3)->m_current.PointAt(0).y, cy + 10, 1e-9);
    EXPECT_DOUBLE_EQ(two->m_centreX, cx);
    // The same turn takes piece 1's corner from (-30, -10) to (10, -30).
    EXPECT_DOUBLE_EQ(Piece(*board, 1)->m_current.PointAt(0).x, cx + 10);

    // Saved and read back through the scene record, the group comes back.
    std::unique_ptr<SceneInfo> restored = SaveAndRestore(scene);
    std::vector<double> xs;
    // Positions are copied now because the pieces go when their board is deleted.
    for (JigsawPiece* piece : board->GetPieces()) xs.push_back(piece->m_current.PointAt(0).x);
    board->Delete(true);
    Step();
    Jigsaw* again = Build(u"fountain_jigsaw_scene", 15, 0, restored.get());
    ASSERT_EQ(again->GetPieces().size(), 15u);
    EXPECT_TRUE(Piece(*again, 2)->m_isLeader);
    EXPECT_EQ(Piece(*again, 2)->m_members.size(), 2u);
    EXPECT_EQ(Piece(*again, 1)->m_orientation, 90);
    EXPECT_EQ(Piece(*again, 4)->m_orientation, 90);
    // The tolerance is wider than elsewhere because the centres passed through text with six
    // decimals.
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_NEAR(again->GetPieces()[i]->m_current.PointAt(0).x, xs[i], 1e-6) << i;
    EXPECT_EQ(again->GetDataStore()->m_vData[1].vBindedPiecesIndexes, (std::vector<uint32_t>{0, 2}))
        << "restoring does not list the members twice";
}

TEST_F(JigsawBoardTest, DraggingStopsTheCentreAtTheTableEdges) {
    FreeLayout(15);
    Jigsaw* board = Build(u"fountain_jigsaw_scene", 15, 0);
    // The centre is kept to x from 250 to 950 and y from 70 to 700. Since that limits the centre
    // and not the outline, half of a piece may reach beyond.
    MoveCentre(*board, 1, 300, 100);
    SetMouse(300, 100);
    board->OnMouseDown(board->GetHandle(), 0);
    // The mouse moves by (-200, -80), which would put the centre at (100, 20); both axes are
    // stopped at their lower limits.
    SetMouse(100, 20);
    board->Update();
    EXPECT_DOUBLE_EQ(Piece(*board, 1)->m_centreX, 250);
    EXPECT_DOUBLE_EQ(Piece(*board, 1)->m_centreY, 70);
    SetMouse(50, 10);
    board->Update();
    EXPECT_DOUBLE_EQ(Piece(*board, 1)->m_centreX, 250);
    // The piece follows the mouse again once it returns, without remembering how far it had gone
    // past the edge.
    SetMouse(1200, 900);
    board->Update();
    EXPECT_DOUBLE_EQ(Piece(*board, 1)->m_centreX, 950);
    EXPECT_DOUBLE_EQ(Piece(*board, 1)->m_centreY, 700);
    board->OnMouseUp(board->GetHandle(), 0);
    EXPECT_EQ(board->GetHeldPiece(), -1);
}

TEST_F(JigsawBoardTest, WithTheSeasonedStepEightClicksTurnAPieceRound) {
    recordstest::ProfileStore profiles;
    // The mode must be in the profile before the board is built; it halves the step from 90 to 45.
    profiles.info->m_GameMode = kGameModeSeasonedTraveler;
    FreeLayout(15);
    Jigsaw* board = Build(u"fountain_jigsaw_scene", 15, 0);
    EXPECT_EQ(board->GetRotationStep(), 45);
    for (int i = 1; i <= 8; ++i) {
        ClickOn(*board, 4);
        EXPECT_EQ(Piece(*board, 4)->m_orientation, (45 * i) % 360) << i;
    }
    // After a full round the corner is back at 370 + 160 - 10 = 520, so the eight turns add no
    // visible drift.
    EXPECT_NEAR(Piece(*board, 4)->m_current.PointAt(0).x, TargetCentreX(4) + 160 - 10, 1e-9);
}

TEST_F(JigsawBoardTest, AllPlacedFadesIntoTheColouredPictureAndCompletes) {
    auto* store = new JigsawDataStore();
    store->m_vData.resize(15);
    // The records carry no positions: the placed state alone has to put each piece at its target.
    for (Record& record : store->m_vData) record.uiState = JigsawDataStore::kPlaced;
    scene.SetDataStore(store);
    Jigsaw* board = Build(u"fountain_jigsaw_scene", 15, 0);
    EXPECT_EQ(board->GetJigsawState(), JigsawBoard::kFinishing) << "a board restored solved finishes at once";
    EXPECT_TRUE(scene.m_TimeOff);
    EXPECT_EQ(board->effects, std::vector<std::string>{"zpk6_jigsaw_glow@600,400"});
    // Clears the glow, so that the count below covers the first update's effects alone.
    board->effects.clear();
    board->frameTime = 1.0f;
    board->Update();
    EXPECT_TRUE(color->IsVisible());
    // Fifteen pieces with four corners each give 60. Shared corners are counted once for each
    // piece, not merged.
    EXPECT_EQ(board->effects.size(), 60u) << "one effect at every outline point";
    EXPECT_EQ(board->effects[0], "found2@300,200");
    // The picture appears as the pieces vanish, and the two opacities add up to 1: about 0.297 and
    // 0.703 here.
    EXPECT_NEAR(color->GetOpacityValue(), 1 - 2.39f / 3.4f, 1e-5);
    EXPECT_NEAR(Piece(*board, 1)->GetOpacityValue(), 2.39f / 3.4f, 1e-5);
    board->Update();
    board->Update();
    EXPECT_EQ(board->completions, 0);
    // Three updates of 1.0 fall short of 3.4 and the fourth passes it. One more update afterwards
    // must not complete the game a second time.
    board->Update();
    EXPECT_EQ(board->GetJigsawState(), JigsawBoard::kDone);
    EXPECT_EQ(board->completions, 1);
    board->Update();
    EXPECT_EQ(board->completions, 1);
}

TEST_F(JigsawBoardTest, SurplusDecoysStartPlacedOffTheScreenAndNeverBind) {
    // No store is set, so this is a new deal of 16 real pieces and 9 decoys.
    Jigsaw* board = Build(u"brida_jeweler_jigsaw_scene", 16, 9);
    ASSERT_EQ(board->GetPieces().size(), 25u);
    int placed = 0;
    for (int n = 17; n <= 25; ++n) {
        JigsawPiece* decoy = Piece(*board, n);
        EXPECT_TRUE(decoy->m_isDecoy);
        EXPECT_TRUE(decoy->m_points.empty());
        if (decoy->m_placed) {
            ++placed;
            // Numbers 23, 24 and 25 are decoys 7, 8 and 9, so six decoys stay in play. The extra
            // three are recorded as placed and put far to the left, where they cannot be picked
            // up.
            EXPECT_EQ(n - 16, placed + 6) << "the decoys past the sixth";
            EXPECT_EQ(decoy->m_current.PointAt(0).x, -999);
            EXPECT_EQ(RecordOf(*board, n).uiState, JigsawDataStore::kPlaced);
        }
        // These receive the offset of a fit. Binding is refused here, so they are not read.
        double dx, dy;
        EXPECT_FALSE(board->CanBind(decoy, Piece(*board, 1), dx, dy));
    }
    EXPECT_EQ(placed, 3);
    EXPECT_EQ(board->GetJigsawState(), JigsawBoard::kPlaying);
}

TEST_F(JigsawBoardTest, AnUnknownSceneOrAStoreOfTheWrongSizeIsHandledSafely) {
    Jigsaw* other = Build(u"some_other_scene", 15, 0);
    // Without a known scene the board gathers no pieces and stays in its first state.
    EXPECT_TRUE(other->GetPieces().empty());
    EXPECT_EQ(other->GetJigsawState(), JigsawBoard::kConstructed);
    other->Delete(true);

    // Three records cannot describe fifteen pieces, so the board has to replace the store's
    // contents with a new deal instead of restoring part of it.
    FreeLayout(3);
    Jigsaw* board = Build(u"fountain_jigsaw_scene", 15, 0);
    ASSERT_EQ(board->GetDataStore()->m_vData.size(), 15u) << "dealt anew";
}

// Each record becomes a child named after the list and its index. The point's coordinates are
// saved under names with a dot, and doubles as text with six decimals, so 12.5 turns into
// 12.500000.
TEST(JigsawDataStoreForm, RecordsAreSavedWithTheirMembers) {
    JigsawDataStore store;
    store.m_vData.resize(2);
    store.m_vData[1].uiState = 2;
    store.m_vData[1].rotationPtX = 12.5;
    store.m_vData[1].orientation = 270;
    store.m_vData[1].vBindedPiecesIndexes = {0};
    XmlNode node;
    store.SaveXML(&node);
    const XmlNode* list = node.FindChildByName(u"m_vData");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetChildren().size(), 2u);
    const XmlNode* second = list->GetChildren()[1];
    EXPECT_EQ(second->GetName(), u"m_vData1");
    EXPECT_EQ(second->GetAttributeOr(u"type", u""), u"RObject");
    EXPECT_EQ(second->FindChildByName(u"rotationPt.x")->GetAttributeOr(u"value", u""), u"12.500000");
    EXPECT_EQ(second->FindChildByName(u"rotationPt.x")->GetAttributeOr(u"type", u""), u"double");
    EXPECT_EQ(second->FindChildByName(u"vBindedPiecesIndexes")->GetChildren()[0]->GetName(), u"vBindedPiecesIndexes0");

    // Reading the same node into an empty store shows that the written names and types are the
    // ones loading expects.
    JigsawDataStore read;
    read.LoadXML(&node);
    ASSERT_EQ(read.m_vData.size(), 2u);
    EXPECT_EQ(read.m_vData[1].uiState, 2u);
    EXPECT_DOUBLE_EQ(read.m_vData[1].rotationPtX, 12.5);
    EXPECT_EQ(read.m_vData[1].orientation, 270);
    EXPECT_EQ(read.m_vData[1].vBindedPiecesIndexes, std::vector<uint32_t>{0});
}

// Both bounds belong to the range, so 3 and 5 may be drawn themselves.
TEST(JigsawRandom, BetweenBoundsAndUpToAValue) {
    Random::Seed(9, Random::GetThreadGenerator());
    for (int i = 0; i < 50; ++i) {
        const int32_t v = RandomIntBetween(3, 5);
        EXPECT_GE(v, 3);
        EXPECT_LE(v, 5);
    }
    SeedRandomTable(42);
    const uint32_t draw = RandomNext();
    // Seeding again makes the next draw repeat the one just taken, so the expected value can be
    // computed from it.
    SeedRandomTable(42);
    // The 32-bit draw is scaled to a fraction of the limit: a draw of 0x80000000 is one half and
    // would give 5.
    EXPECT_FLOAT_EQ(RandomFloatUpTo(10), float(10.0 * double(draw) * 0x1p-32));
}

} // namespace
} // namespace mgtest
