// Rummage boards: the pieces built from "rake_piece" movies and their copies,
// seeded scattering inside the area, dragging against the border, pushing
// and turning overlapped pieces, and items under pieces.
#include "engine/core/random/Random.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/geometry/GeometryPredicates.h"
#include "game/scenes/popups/ScenePopup.h"
#include "game/scenes/rummage/RakeBoard.h"
#include "game/shell/records/ProfileInfo.h"
#include "tests/game/scenes/board/BoardTestSupport.h"

#include <cmath>

using namespace boardtest;

namespace {

class RakeBoardTest : public BoardTest {
protected:
    // The hall's record becomes the named rummage scene.
    RakeBoard* Start(const char16_t* scene) {
        // The record is renamed before the board is made, since the scene's name selects its area,
        // sounds and copies. The result is null when the made board is not a RakeBoard, so tests
        // assert on it before touching the board.
        hall->m_Name = scene;
        hall->m_BoardClass = u"RakeBoard";
        hall->m_Status = kSceneInProgress;
        board = dynamic_cast<RakeBoard*>(StartBoard(hall));
        return board;
    }
    // A movie on the board holding a w by h picture, opaque in the given rectangle.
    Instance_Movie* AddPieceMovie(const WString& name, float x, float y, int32_t w = 40, int32_t h = 40,
                                  int32_t x0 = 0, int32_t y0 = 0, int32_t x1 = -1, int32_t y1 = -1) {
        // With the default corners the whole picture is opaque: a piece 40 wide at x = 900 covers
        // 900 to 939. The opaque rectangle matters because the outline is traced from the
        // picture's alpha, not from its size.
        auto* movie = board->CreateEmptyInstance(name).GetMovie<Instance_Movie>();
        if (!movie) return nullptr;
        movie->SetPosition(x, y);
        Instance_Base* child = nullptr;
        movie->CreateChildInstance(WString(), u"picture", true, RInstanceClass::Cast(TestPicture::GetStaticClass()),
                                   &child);
        if (auto* picture = dynamic_cast<TestPicture*>(child)) picture->SetPixels(w, h, Pixels(w, h, x0, y0, x1, y1));
        return movie;
    }
    // Movies meant to become pieces go in between Start and Play; the tests read the board's piece
    // list only afterwards.
    void Play() {
        Step(3);
        ASSERT_EQ(board->GetState(), kBoardPlaying);
    }
    // Leaves the button down: a piece taken by the press stays held through later DragTo calls
    // until Release.
    void Press(float x, float y) { Click(*board, x, y); }
    void DragTo(float x, float y) {
        SetMouse(x, y);
        Step();
    }
    void Release() { board->OnMouseUp(board->GetHandle(), 0); }
    RakePiece& Piece(size_t i) { return *board->GetPieces().at(i); }
    // Turns the piece upright and puts its position at (x, y).
    static void Put(RakePiece& piece, double x, double y) {
        // The turn comes first, and the offset is then measured from wherever the turn left the
        // piece, so any shift it causes is made good by the move.
        piece.Rotate(-piece.GetRotation());
        piece.MoveBy(x - piece.GetX(), y - piece.GetY());
    }

    RakeBoard* board = nullptr;
};

// The opaque square covers pixels 10 to 29 of a 40 by 40 picture. With the movie at (300, 200) the
// outline therefore runs from 310 to 329 and from 210 to 229, and its centre is (310 + 329) / 2 =
// 319.5 by 219.5. The piece's own position stays that of the movie, not of the outline's corner.
TEST_F(RakeBoardTest, LoadTracesOutlinesFromThePictureAlpha) {
    ASSERT_NE(Start(u"desk_drawer_scene_1"), nullptr);
    AddPieceMovie(u"rake_piece1", 300, 200, 40, 40, 10, 10, 29, 29);
    AddPieceMovie(u"drawer_front", 500, 200);
    Play();
    // Two movies are on the board but one piece comes out: "drawer_front" lacks the "rake_piece"
    // name.
    ASSERT_EQ(board->GetPieces().size(), 1u);
    EXPECT_EQ(board->GetArea().m_count, 4);
    EXPECT_EQ(board->GetPushDepth(), 1);
    const RakePiece& piece = Piece(0);
    ASSERT_EQ(piece.GetOutline().m_count, 12);
    // The first ray points along +x (its sine a hair below 0).
    EXPECT_DOUBLE_EQ(piece.GetOutline().PointAt(0).x, 329);
    EXPECT_DOUBLE_EQ(piece.GetOutline().PointAt(0).y, 219);
    Point min, max;
    OutlineBounds(piece.GetOutline(), min, max);
    EXPECT_DOUBLE_EQ(min.x, 310);
    EXPECT_DOUBLE_EQ(max.x, 329);
    EXPECT_DOUBLE_EQ(min.y, 210);
    EXPECT_DOUBLE_EQ(max.y, 229);
    EXPECT_DOUBLE_EQ(piece.GetCentre().x, 319.5);
    EXPECT_DOUBLE_EQ(piece.GetCentre().y, 219.5);
    EXPECT_DOUBLE_EQ(piece.GetX(), 300);
    EXPECT_DOUBLE_EQ(piece.GetY(), 200);
    EXPECT_TRUE(piece.IsInsideArea());
}

TEST_F(RakeBoardTest, ADraggedPieceStopsAtTheBorderAndComesBack) {
    ASSERT_NE(Start(u"desk_drawer_scene_2"), nullptr);
    // The picture's right edge is at x + 39; the area ends at 960.
    Instance_Movie* movie = AddPieceMovie(u"rake_piece1", 900, 300);
    Play();
    // The press is 20 to the right of the piece's position, so the first drag to 940 puts the
    // piece at 920, its right edge at 959 and just inside the area.
    Press(920, 320);
    ASSERT_EQ(board->GetHeldPiece(), 0);
    const struct {
        float mouseX;
        double pieceX;
    } steps[] = {{940, 920}, {960, 920}, {980, 920}, {970, 910}, {950, 890}};
    // At 960 the piece would reach 940 and its edge 979, so it stays at 920, and again at 980. The
    // way back counts from the last mouse position: 980 to 970 moves the piece by -10 to 910. Were
    // the first grip of 20 kept, 970 would still ask for 950 and the piece would hang at the
    // border.
    for (const auto& s : steps) {
        DragTo(s.mouseX, 320);
        EXPECT_DOUBLE_EQ(Piece(0).GetX(), s.pieceX) << s.mouseX;
        EXPECT_FLOAT_EQ(movie->GetLocalX(), float(s.pieceX));
        EXPECT_TRUE(Piece(0).IsInsideArea());
    }
    Release();
    EXPECT_EQ(board->GetHeldPiece(), -1);
    // Nothing is held any more, so the mouse's move from 950 to 900 leaves the piece at 890.
    DragTo(900, 320);
    EXPECT_DOUBLE_EQ(Piece(0).GetX(), 890);
}

// The piece is made as usual and the press lies on it, but this scene's area has no points, so a
// drag by (20, 10) leaves the position untouched.
TEST_F(RakeBoardTest, NothingMovesInASceneWithoutAnArea) {
    ASSERT_NE(Start(u"hall_scene"), nullptr);
    AddPieceMovie(u"rake_piece1", 400, 300);
    Play();
    EXPECT_EQ(board->GetArea().m_count, 0);
    Press(420, 320);
    DragTo(440, 330);
    EXPECT_DOUBLE_EQ(Piece(0).GetX(), 400);
    EXPECT_DOUBLE_EQ(Piece(0).GetY(), 300);
}

// A drags right into B, which lies above or below A's middle, shallow or deep.
TEST_F(RakeBoardTest, APushedPieceMovesPartwayAndTurnsByTheSideItIsHit) {
    // The two pairs stand 200 apart in height so that neither push reaches the other. Piece 0 has
    // its middle at y = 319.5 and piece 1 at 299.5, which is above it; piece 2 has 519.5 and piece
    // 3 539.5, below it. At the start the first pair overlaps 10 pixels across, the second 20.
    ASSERT_NE(Start(u"desk_drawer_scene_1"), nullptr);
    AddPieceMovie(u"rake_piece1", 400, 300);
    AddPieceMovie(u"rake_piece2", 430, 280);
    AddPieceMovie(u"rake_piece3", 400, 500);
    AddPieceMovie(u"rake_piece4", 420, 520);
    Play();
    struct Case {
        size_t held, pushed;
        float pressY;
    };
    // Piece 1 lies above piece 0's middle (turns counter-clockwise), piece 3
    // below piece 2's and deeper in (clockwise, by more).
    float turns[2] = {};
    const Case cases[] = {{0, 1, 320}, {2, 3, 520}};
    for (size_t i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        const double x0 = Piece(c.pushed).GetX();
        // At x = 405 only the dragged piece lies under the mouse, since the pushed ones start at
        // 430 and 420, so it is clear which piece is taken.
        Press(405, c.pressY);
        ASSERT_EQ(board->GetHeldPiece(), int(c.held));
        DragTo(415, c.pressY);
        Release();
        EXPECT_DOUBLE_EQ(Piece(c.held).GetX(), 410);
        // The held piece goes the full 10 pixels, while the other must give way by more than
        // nothing and less than half of that.
        const double moved = Piece(c.pushed).GetX() - x0;
        EXPECT_GT(moved, 0.0);
        EXPECT_LT(moved, 5.0);
        // The centre began at x0 + 19.5. If it has shifted by the same amount as the position,
        // within a pixel, the piece turned about its centre and was not swung aside.
        EXPECT_NEAR(Piece(c.pushed).GetCentre().x - x0, 19.5 + moved, 1.0);
        const float r = Piece(c.pushed).GetRotation();
        // Brings a turn such as 350 down to -10, so that the sign gives the direction and the
        // sizes can be compared.
        turns[i] = r > 180 ? r - 360 : r;
    }
    EXPECT_LT(turns[0], 0.0f);
    EXPECT_GT(turns[1], 0.0f);
    // The second pair overlaps more deeply, so its piece must turn further, whichever way it
    // turns.
    EXPECT_GT(std::fabs(turns[1]), std::fabs(turns[0]));
}

TEST_F(RakeBoardTest, AnItemUnderAPieceIsFoundOnlyOnceUncovered) {
    ASSERT_NE(Start(u"desk_drawer_scene_1"), nullptr);
    Item* cup = AddItem(*board, u"cup", 500, 300);
    ASSERT_NE(cup, nullptr);
    AddPieceMovie(u"rake_piece1", 500, 300);
    Play();
    // The item gets a piece of its own beside the movie's; it comes second, at index 1, and points
    // back to the item through m_item.
    ASSERT_EQ(board->GetPieces().size(), 2u);
    ASSERT_EQ(Piece(1).m_item, cup);
    board->AddFindListToken(cup);
    // Both are set down by hand so that the overlap is known: the cup's piece at (500, 300), and
    // the cover at (505, 295), spanning 505 to 544 by 295 to 334.
    Put(Piece(1), 500, 300);
    Put(Piece(0), 505, 295);

    // The point (520, 320) lies on the cover, so the press takes piece 0. The cup below is not
    // found, and taking a piece is not a wrong click either.
    Press(520, 320);
    EXPECT_EQ(board->GetHeldPiece(), 0);
    EXPECT_NE(cup->GetState(), kItemSwelling);
    EXPECT_EQ(board->GetWrongClickCount(), 0);
    // Five steps of 20 carry the cover from 295 to 395. The cup gets pushed along on the way,
    // which is why its y is checked to be greater than 300.
    for (float y = 340; y <= 420; y += 20) DragTo(520, y);
    Release();
    EXPECT_DOUBLE_EQ(Piece(0).GetY(), 395);
    EXPECT_GT(Piece(1).GetY(), 300.0);

    // The cup is no longer where it was put, so the click aims at its present centre. That centre
    // must lie above 395, the cover's new top edge, or the press would take the cover again.
    const Point centre = Piece(1).GetCentre();
    ASSERT_LT(centre.y, 395.0);
    Press(float(centre.x), float(centre.y));
    EXPECT_EQ(cup->GetState(), kItemSwelling);
    // Finding an item leaves nothing in the hand, even though the item has a piece of its own.
    EXPECT_EQ(board->GetHeldPiece(), -1);
    EXPECT_EQ(board->GetWrongClickCount(), 0);
}

TEST_F(RakeBoardTest, CopiesAreScatteredInsideTheAreaBehindTheSources) {
    // Scattering draws on the thread's random generator; a fixed seed gives the same heap on each
    // run.
    Random::Seed(11, Random::GetThreadGenerator());
    ASSERT_NE(Start(u"arbor_rummage_scene_1"), nullptr);
    AddPieceMovie(u"rake_piece5", 300, 300);
    AddPieceMovie(u"rake_piece1", 600, 300);
    Play();
    // Piece 5 has one copy, piece 1 floor(7 x 0.75) = 5.
    ASSERT_EQ(board->GetPieces().size(), 8u);
    // The second source is the one the copies are compared with: each copy has to lie behind it.
    const InstanceHandle last = Piece(1).GetMovie();
    for (size_t i = 2; i < 8; ++i) {
        auto* movie = Piece(i).GetMovie().GetMovie<Instance_Base>();
        ASSERT_NE(movie, nullptr);
        // Copies are numbered on from the highest source number, here 5: index 2 is "rake_piece6"
        // and index 7 is "rake_piece11".
        EXPECT_EQ(WideToUtf8(movie->GetName()), "rake_piece" + std::to_string(4 + i));
        EXPECT_TRUE(Piece(i).IsInsideArea()) << i;
        EXPECT_TRUE(movie->IsBehind(last)) << i;
        EXPECT_EQ(Piece(i).GetIndex(), int(i));
    }
}

// The same seed lays the heap out the same way; another seed does not.
TEST_F(RakeBoardTest, ScatteringIsFixedByTheSeed) {
    ASSERT_NE(Start(u"fountain_rummage_scene_1"), nullptr);
    Play();
    VertexList area;
    for (const Point& p : GetRakeSceneSetup(u"fountain_rummage_scene_1").area) area.AddPoint(p);
    int made = 0;
    // Reseeding at the start makes each call independent of the draws before it. The counter is
    // kept outside, so the movies get new names on each call, coin0 to coin5 and then coin6 to
    // coin11, and the names have no say in the layout.
    auto layout = [&](uint32_t seed) {
        Random::Seed(seed, Random::GetThreadGenerator());
        std::vector<double> out;
        for (int i = 0; i < 6; ++i) {
            Instance_Movie* movie = AddPieceMovie(u"coin" + Utf8ToWide(std::to_string(made++)), 0, 0, 30, 50);
            // These pieces belong to the test and not to the board's list; each lives for one turn
            // of the loop and only its numbers are kept.
            RakePiece piece(board, movie->GetHandle(), i, area, 20);
            EXPECT_TRUE(piece.PlaceRandomly(60, 1144, -120, 888));
            EXPECT_TRUE(piece.IsInsideArea());
            out.insert(out.end(), {piece.GetX(), piece.GetY(), double(piece.GetRotation())});
        }
        return out;
    };
    const std::vector<double> first = layout(5);
    // Exact comparison of the doubles is right here, since the same seed must lead through the
    // same arithmetic.
    EXPECT_EQ(layout(5), first);
    EXPECT_NE(layout(6), first);
}

// The fountain's rings: the zones of the puzzle's "rings_spopup" become
// pieces through the board's own zone collector.
class FountainRingsTest : public RakeBoardTest {
protected:
    // Runs before SetUp, so the factory is in place when the board is made and GetPuzzle() can
    // give a real Puzzle.
    FountainRingsTest() { InstallPuzzleFactory(); }
    // The ring popup on the board with one ring movie per zone, and the puzzle loaded.
    void AddRings(const char* puzzleText, std::initializer_list<const char16_t*> rings) {
        Instance_Base* made = nullptr;
        board->CreateChildInstance(WString(), u"rings_spopup", true, RInstanceClass::Cast(ScenePopup::GetStaticClass()),
                                   &made);
        auto* popup = dynamic_cast<ScenePopup*>(made);
        ASSERT_NE(popup, nullptr);
        float x = 400;
        for (const char16_t* ring : rings) {
            auto* movie = popup->CreateEmptyInstance(ring).GetMovie<Instance_Movie>();
            // x grows before it is used, so the rings stand at 460, 520 and so on; at 30 pixels
            // wide they do not touch.
            movie->SetPosition(x += 60, 300);
            Instance_Base* child = nullptr;
            movie->CreateChildInstance(WString(), u"picture", true,
                                       RInstanceClass::Cast(TestPicture::GetStaticClass()), &child);
            dynamic_cast<TestPicture*>(child)->SetPixels(30, 30, Pixels(30, 30));
        }
        puzzle = dynamic_cast<Puzzle*>(board->GetPuzzle());
        ASSERT_NE(puzzle, nullptr);
        XmlNode file;
        ASSERT_TRUE(file.Parse(puzzleText, false));
        // Takes the PUZZLE element either as the root or as a child of the root, whichever way the
        // text is written.
        ASSERT_TRUE(puzzle->Load(file.GetName() == u"PUZZLE" ? &file : file.FindChild(u"PUZZLE")));
    }
    Puzzle* puzzle = nullptr;
};

TEST_F(FountainRingsTest, TheRingZonesArePiecesThatTheMouseDrags) {
    Random::Seed(3, Random::GetThreadGenerator());
    ASSERT_NE(Start(u"fountain_rummage_scene_1"), nullptr);
    Step();
    AddRings(R"(<PUZZLE name="fountain"><SCENE_POPUP id="rings_spopup"><FRAME number="1">
        <ACTIVE_ZONE id="ring_1" type="click"/><ACTIVE_ZONE id="ring_2" type="click"/>
        </FRAME></SCENE_POPUP></PUZZLE>)",
             {u"ring_1", u"ring_2"});
    // The popup and its zones must be there by now, because the pieces are read from the board
    // right after this.
    Play();
    ASSERT_EQ(board->GetPieces().size(), 2u) << "one piece per zone of the ring popup's frame";
    for (size_t i = 0; i < 2; ++i) {
        RakePiece& ring = Piece(i);
        ASSERT_NE(ring.m_zone, nullptr);
        // The pieces follow the order of the zones in the frame, so index 0 is ring_1.
        EXPECT_EQ(ring.GetMovie(), puzzle->FindZone(i == 0 ? u"ring_1" : u"ring_2")->GetMovieHandle());
        EXPECT_FALSE(ring.m_zone->IsDisabled());
        EXPECT_TRUE(ring.IsInsideArea()) << "scattered inside the basin";
    }

    // A press on a ring holds it and goes on to the puzzle, never a wrong click.
    Put(Piece(0), 600, 300);
    Put(Piece(1), 800, 300);
    // The middle of the first ring, which covers 600 to 629. Going on to (655, 325) adds (40, 10),
    // which gives the position (640, 310).
    Press(615, 315);
    EXPECT_EQ(board->GetHeldPiece(), 0);
    EXPECT_EQ(board->GetWrongClickCount(), 0);
    DragTo(655, 325);
    EXPECT_DOUBLE_EQ(Piece(0).GetX(), 640);
    EXPECT_DOUBLE_EQ(Piece(0).GetY(), 310);
    EXPECT_FLOAT_EQ(Piece(0).GetMovie().GetMovie<Instance_Base>()->GetLocalX(), 640.0f) << "the ring's movie follows";
    Release();
    EXPECT_EQ(board->GetHeldPiece(), -1);

    // A disabled ring is no piece to take: the press is the scene's.
    puzzle->FindZone(u"ring_2")->SetDisabled(true);
    EXPECT_TRUE(Piece(1).m_zone->IsDisabled());
    Step();
    // The point is well within the second ring at 800 to 829, yet with its zone disabled nothing
    // is held and the wrong clicks go from 0 to 1.
    Press(815, 315);
    EXPECT_EQ(board->GetHeldPiece(), -1);
    EXPECT_EQ(board->GetWrongClickCount(), 1);
}

// The popup does hold a ring movie; with no ACTIVE_ZONE in the frame it still yields no piece, so
// it is the zones that count and not the movies.
TEST_F(FountainRingsTest, ARingPopupWithoutZonesGivesNoPieces) {
    ASSERT_NE(Start(u"fountain_rummage_scene_1"), nullptr);
    Step();
    AddRings(R"(<PUZZLE name="fountain"><SCENE_POPUP id="rings_spopup"><FRAME number="1"/></SCENE_POPUP></PUZZLE>)",
             {u"ring_1"});
    Play();
    EXPECT_TRUE(board->GetPieces().empty()) << "a frame without zones gives no pieces";
}

// Copies depend on the piece number and on the seasoned flag: in the arbor, number 2 gives 7 when
// seasoned and floor(7 x 0.75) = 5 when not. The sounds are tested for being there or not, without
// fixing their names. A scene without a set-up, such as "hall_scene", gives no copies, no sounds
// and no area.
TEST(RakeSceneSetup, ScenesGiveTheirSoundsAndCopies) {
    const struct {
        const char16_t* scene;
        int number;
        bool seasoned;
        int copies;
        bool pickUp, move;
    } cases[] = {
        {u"desk_drawer_scene_1", 1, false, 0, false, true},
        {u"desk_drawer_scene_2", 1, true, 0, false, false},
        {u"arbor_rummage_scene_1", 8, true, 1, true, true},
        {u"arbor_rummage_scene_1", 2, false, 5, true, true},
        {u"arbor_rummage_scene_1", 2, true, 7, true, true},
        {u"fountain_rummage_scene_1", 10, false, 12, true, true},
        {u"fountain_rummage_scene_1", 19, true, 16, true, true},
        {u"fountain_rummage_scene_1", 11, false, 4, true, true},
        {u"fountain_rummage_scene_1", 40, true, 6, true, true},
        {u"fountain_rummage_scene_1", 41, true, 0, true, true},
        {u"hall_scene", 1, true, 0, false, false},
    };
    for (const auto& c : cases) {
        const RakeSceneSetup setup = GetRakeSceneSetup(c.scene);
        const std::string label = WideToUtf8(c.scene) + " " + std::to_string(c.number);
        EXPECT_EQ(setup.copies(c.number, c.seasoned), c.copies) << label;
        EXPECT_EQ(setup.pickUpSound != nullptr, c.pickUp) << label;
        EXPECT_EQ(setup.moveSound != nullptr, c.move) << label;
    }
    EXPECT_TRUE(GetRakeSceneSetup(u"hall_scene").area.empty());
    EXPECT_EQ(GetRakeSceneSetup(u"fountain_rummage_scene_1").area.size(), 10u);
}

// Start names the class as a string in the scene record, so the class must be registered under
// exactly this name and derive from Board.
TEST(RakeBoardClass, IsCreatedByItsNameAsABoard) {
    RClass* c = RClass::FindClass("RakeBoard");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsDerivedFrom(Board::GetStaticClass()));
}

} // namespace
