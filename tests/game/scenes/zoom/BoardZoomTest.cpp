// Zoom close-ups and escape scenes: made at set-up, prepared hidden, zoomed
// into and out of, gone to and returned from, and counted into the win.
#include "tests/game/scenes/board/BoardTestSupport.h"

#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/zoom/IZoomZone.h"

using namespace boardtest;

namespace {

// A zone whose movie is a picture on the board.
class ZoneStandIn : public IZoomZone {
public:
    // Hands out whatever picture PlaceZone last made; the board zooms towards that movie.
    InstanceHandle GetZoneMovie() const override { return movie; }
    void SetDisabled(bool on) override { disabled = on; }
    InstanceHandle movie;
    bool disabled = false;
};

class BoardZoomTest : public BoardTest {
protected:
    // Steps until the predicate holds, at most limit frames.
    template <class F> bool StepUntil(F done, int limit = 600) {
        // The predicate is asked before each frame and once more at the end. One that already
        // holds costs no frame, and one that comes true on the last frame still counts.
        for (int i = 0; i < limit && !done(); ++i) Step();
        return done();
    }
    SceneInfo* AddZoom(const char16_t* name) {
        auto* zoom = new SceneInfo(name, u"roof", 7);
        zoom->m_BoardClass = u"Board";
        // One item to win keeps the close-up open; tests set the count to 0 when they want it won.
        zoom->m_ItemsToWin = 1;
        hall->AddZoomInfo(zoom);
        return zoom;
    }
    void PlaceZone(Board& board, float x, float y, int32_t w, int32_t h) {
        Instance_Base* child = nullptr;
        board.CreateChildInstance(WString(), u"zone", true, RInstanceClass::Cast(TestPicture::GetStaticClass()),
                                  &child);
        auto* picture = dynamic_cast<TestPicture*>(child);
        ASSERT_NE(picture, nullptr);
        picture->SetPixels(w, h, Pixels(w, h));
        picture->SetPosition(x, y);
        zone.movie = picture->GetHandle();
    }
    ZoneStandIn zone;
};

TEST_F(BoardZoomTest, ZoomIntoACloseUpAndBack) {
    SceneInfo* first = AddZoom(u"hall_zoom_1");
    SceneInfo* second = AddZoom(u"hall_zoom_2");
    // The hall itself needs no items, so only its close-ups stand between it and the win.
    hall->m_ItemsToWin = 0;
    hall->m_Status = kSceneInProgress;
    Board* board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    const std::vector<Board*> zooms = board->GetZoomBoards();
    ASSERT_EQ(zooms.size(), 2u);
    Board* close = zooms[0];
    // The board's name joins the level's "roof" and the scene's name with an underscore.
    EXPECT_EQ(close->GetName(), u"roof_hall_zoom_1");
    EXPECT_EQ(close->GetMode(), kBoardZoom);
    EXPECT_EQ(close->GetParentBoard(), board);
    EXPECT_EQ(close->GetBook(), board->GetBook());

    // The close-ups prepare in the background and wait hidden.
    ASSERT_TRUE(StepUntil([&] { return zooms[1]->IsStarted() && board->GetState() == kBoardPlaying; }));
    EXPECT_EQ(close->GetState(), kBoardPaused);
    EXPECT_FALSE(close->IsVisible());
    EXPECT_FALSE(close->IsInputEnabled()) << "a waiting close-up takes none of the scene's clicks";
    board->CheckWinCondition();
    EXPECT_EQ(board->GetState(), kBoardPlaying) << "the close-ups are not won yet";

    PlaceZone(*board, 100, 50, 512, 384);
    const std::string saved = SavedFile();
    // An unknown name is ignored, and the scene stays in play.
    board->OpenZoom(u"no_such_zoom", &zone);
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    board->OpenZoom(u"hall_zoom_1", &zone);
    EXPECT_EQ(board->GetState(), kBoardZoomIn);
    EXPECT_FALSE(board->IsInputEnabled());
    float widest = 1;
    // The predicate also measures: it notes the largest scale on each frame, because by the time
    // the close-up is current the scene is already back at scale 1 and position 0.
    ASSERT_TRUE(StepUntil([&] {
        widest = std::max(widest, board->ScaleX());
        return game->GetCurrentBoard() == close;
    }));
    EXPECT_GT(widest, 1.9f) << "a zone half the screen wide doubles the scene";
    EXPECT_LE(widest, 2.0f);
    EXPECT_EQ(board->ScaleX(), 1.0f);
    EXPECT_EQ(board->GetLocalX(), 0.0f);
    EXPECT_EQ(board->GetLocalY(), 0.0f);
    EXPECT_FALSE(board->IsVisible());
    // The switch of boards comes first; one more frame brings both to their new states, the owner
    // paused and the close-up playing.
    Step();
    EXPECT_EQ(board->GetState(), kBoardPaused);
    EXPECT_EQ(close->GetState(), kBoardPlaying);
    EXPECT_TRUE(close->IsVisible());
    EXPECT_TRUE(close->IsInputEnabled());
    EXPECT_TRUE(Panel(*close)->IsVisible());

    // Winning the close-up zooms back out and switches its zone off.
    first->m_ItemsToWin = 0;
    close->CheckWinCondition();
    EXPECT_EQ(first->m_Status, kSceneCompleted);
    // The zone is switched off at once with the win, while zooming out begins on the next frame.
    EXPECT_TRUE(zone.disabled);
    Step();
    EXPECT_EQ(close->GetState(), kBoardZoomOut);
    EXPECT_TRUE(board->IsVisible());
    EXPECT_FALSE(board->IsBehind(close->GetHandle())) << "the owner comes back in front";
    ASSERT_TRUE(StepUntil([&] { return game->GetCurrentBoard() == board; }));
    Step();
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    EXPECT_EQ(board->ScaleX(), 1.0f);
    EXPECT_FALSE(close->IsVisible());
    // The file is compared with the copy taken before the zoom, so neither the way in nor the way
    // back may have written to it.
    EXPECT_TRUE(SavedFile() == saved) << "coming back from a close-up saves nothing";
    EXPECT_NE(hall->m_Status, kSceneCompleted) << "the second close-up is still open";

    // Marking the second record completed is enough; the owner looks at the status, and the
    // close-up need not be played.
    second->m_Status = kSceneCompleted;
    board->CheckWinCondition();
    EXPECT_EQ(hall->m_Status, kSceneCompleted);

    // Closing takes the close-ups with it.
    const InstanceHandle closeHandle = close->GetHandle();
    // The handle was taken beforehand, since the plain pointer cannot be used once the board is
    // gone. The step gives the removal its frame.
    game->CloseCurrentBoard(false);
    Step();
    EXPECT_FALSE(closeHandle.IsValid());
}

TEST_F(BoardZoomTest, AnOwnerThatIsNotCurrentStillPreparesItsCloseUps) {
    AddZoom(u"hall_zoom_1");
    Board* board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    game->SetCurrentBoard(nullptr);
    Board* close = board->GetZoomBoards().at(0);
    // Updates the owner directly and not through Step, since with no current board it is the
    // owner's own update that must carry its close-ups along.
    for (int i = 0; i < 10 && !close->IsStarted(); ++i) board->Update();
    EXPECT_TRUE(close->IsStarted()) << "close-ups prepare through their owner, current or not";
    // Puts the board back as current, so that the fixture is taken down from its usual state.
    game->SetCurrentBoard(board);
}

TEST_F(BoardZoomTest, LosingInACloseUpStartsTheLevelAgainFromTheScene) {
    AddZoom(u"hall_zoom_1");
    Board* board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    Board* close = board->GetZoomBoards().at(0);
    ASSERT_TRUE(StepUntil([&] { return close->IsStarted() && board->GetState() == kBoardPlaying; }));
    PlaceZone(*board, 100, 50, 512, 384);
    board->OpenZoom(u"hall_zoom_1", &zone);
    ASSERT_TRUE(StepUntil([&] { return game->GetCurrentBoard() == close; }));
    // Sets up a level that has run out of time: 0 left of 300. After the loss the time left must
    // be 300 again.
    level->m_InitialTime = 300.0f;
    level->m_TimeLeft = 0.0f;
    const InstanceHandle owner = board->GetHandle();
    // Called on the close-up, yet it closes the owner as well. There is no current board right
    // away, while the owner's handle goes stale only after the next step.
    close->LeaveAfterLoss();
    EXPECT_EQ(game->GetCurrentBoard(), nullptr) << "the scene the book started is closed, with its close-up";
    Step();
    EXPECT_FALSE(owner.IsValid());
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 300.0f);
}

TEST_F(BoardZoomTest, ToTheEscapeSceneAndBack) {
    auto* escape = new SceneInfo(u"hall_escape", u"roof", 8);
    escape->m_BoardClass = u"Board";
    escape->m_IsEscape = true;
    escape->m_ItemsToWin = 1;
    hall->SetEscapeInfo(escape);
    // As with the close-ups, the hall needs nothing of its own, so the escape scene alone decides
    // when it completes.
    hall->m_ItemsToWin = 0;
    hall->m_Status = kSceneInProgress;
    Board* board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    Board* other = board->GetEscapeBoard();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetEscapeParent(), board);
    EXPECT_EQ(other->GetMode(), kBoardEscape);
    ASSERT_TRUE(StepUntil([&] { return other->IsStarted() && board->GetState() == kBoardPlaying; }));
    EXPECT_FALSE(other->IsVisible());

    const std::string before = SavedFile();
    board->GoToEscapeBoard();
    // No frame is stepped in between: unlike a close-up, the escape scene becomes current at once,
    // with no zoom.
    EXPECT_EQ(game->GetCurrentBoard(), other);
    EXPECT_EQ(escape->m_Status, kSceneInProgress);
    EXPECT_TRUE(SavedFile() != before) << "going to the escape scene saves";
    EXPECT_FALSE(board->IsVisible());
    EXPECT_TRUE(other->IsVisible());
    Step();
    EXPECT_EQ(other->GetState(), kBoardPlaying);

    const std::string went = SavedFile();
    // With the count at 0 the check completes the escape scene, returns to the owner and completes
    // the owner too, within the one call.
    escape->m_ItemsToWin = 0;
    other->CheckWinCondition();
    EXPECT_EQ(escape->m_Status, kSceneCompleted);
    EXPECT_EQ(game->GetCurrentBoard(), board);
    EXPECT_TRUE(board->IsVisible());
    EXPECT_FALSE(other->IsVisible());
    EXPECT_EQ(hall->m_Status, kSceneCompleted) << "the owner completes once its escape scene is won";
    EXPECT_TRUE(SavedFile() == went) << "returning saves nothing";
}

TEST_F(BoardZoomTest, AnEscapeBoardAlreadyMadeIsReused) {
    auto* escape = new SceneInfo(u"hall_escape", u"roof", 8);
    hall->SetEscapeInfo(escape);
    // The board is made beforehand under the plain name "roof". StartBoard must take it as the
    // escape board, and no second one named "roof_hall_escape" may appear under the root.
    Board* existing = CastToBoard(CreateInstanceOfClass(root.get(), u"roof", u"roof", u"Board").GetMovie<Instance_Base>());
    ASSERT_NE(existing, nullptr);
    Board* board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetEscapeBoard(), existing);
    EXPECT_EQ(existing->GetEscapeParent(), board);
    EXPECT_FALSE(root->HasChild(u"roof_hall_escape"));
}

} // namespace
