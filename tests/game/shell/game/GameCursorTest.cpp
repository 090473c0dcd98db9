// The game's cursor: its movie against the system cursor, and the pointer
// mapped to the logical screen.
#include "tests/game/shell/game/GameTestSupport.h"

using namespace gametest;

namespace {

// Each test begins with a started game whose cursor has already been made. The raw pointers belong
// to the game and the movie tree, so they hold only as long as those do.
class GameCursorTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Start().CreateCursor();
        cursor = game->GetCursor();
        movie = cursor->GetMovie().GetMovie<Instance_Movie>();
        ASSERT_NE(movie, nullptr);
        // One more child, made after the cursor's movie, so that the movie's place in the draw
        // list is not just that of the newest child.
        root->CreateEmptyInstance(u"other");
    }
    GameCursor* cursor = nullptr;
    Instance_Movie* movie = nullptr;
};

TEST_F(GameCursorTest, ANewCursorIsTheSystemOne) {
    EXPECT_EQ(cursor->GetCurrentKind(), kCursorSystem);
    EXPECT_EQ(cursor->GetRequestedKind(), kCursorSystem);
    EXPECT_FALSE(cursor->IsEnabled());
    // The sign of the count tells which cursor shows: zero or more means the system cursor is
    // visible, below zero that it is hidden.
    EXPECT_EQ(cursor->GetDisplayCount(), 1);
}

TEST_F(GameCursorTest, TheMovieShowsTheKindOnlyWhenEnabled) {
    cursor->SetKind(kCursorScene, true);
    EXPECT_GE(cursor->GetDisplayCount(), 0) << "disabled: the system cursor stays";
    EXPECT_EQ(root->DrawList().front(), movie);

    cursor->SetEnabled(true);
    // The kind was set while the cursor was disabled, so Refresh follows to apply it.
    cursor->Refresh();
    EXPECT_LT(cursor->GetDisplayCount(), 0);
    EXPECT_EQ(root->DrawList().back(), movie);
    // The kind doubles as the movie's frame number, so the kind values and the frames of
    // gameCursor must stay in step.
    EXPECT_EQ(movie->GetCurrentFrame(), kCursorScene);
    Instance_Movie* anim = movie->GetChildByName(u"anim").GetMovie<Instance_Movie>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetCurrentFrame(), 0);
    EXPECT_TRUE(anim->IsPlaying());

    // The same kind again changes nothing; the system kind brings the system cursor back.
    const int32_t count = cursor->GetDisplayCount();
    cursor->SetKind(kCursorScene, false);
    EXPECT_EQ(cursor->GetDisplayCount(), count);
    // With false as the second argument the kind becomes current without becoming the requested
    // one, which is why the scene kind is still requested below.
    cursor->SetKind(kCursorSystem, false);
    EXPECT_GE(cursor->GetDisplayCount(), 0);
    EXPECT_EQ(root->DrawList().front(), movie);
    EXPECT_EQ(cursor->GetRequestedKind(), kCursorScene);

    // A hidden movie is left where it is.
    movie->SetVisible(false);
    cursor->SetKind(kCursorBook, true);
    EXPECT_EQ(root->DrawList().front(), movie);
}

TEST_F(GameCursorTest, ThePointerOffTheLogicalScreenShowsTheSystemCursor) {
    cursor->SetEnabled(true);
    cursor->SetKind(kCursorBook, true);
    // Both far edges count as inside: x runs from 0 to 1024 and y from 0 to 768, so 1025 and 769
    // are the first values outside.
    const struct {
        int32_t x, y;
        bool inside;
    } cases[] = {{0, 0, true},      {1024, 768, true}, {512, 300, true}, {1025, 10, false},
                 {10, 769, false},  {-1, 10, false},   {10, -1, false}};
    for (const auto& c : cases) {
        cursor->UpdateAt(c.x, c.y);
        EXPECT_EQ(cursor->GetCurrentKind(), c.inside ? kCursorBook : kCursorSystem) << c.x << "," << c.y;
        EXPECT_EQ(cursor->GetRequestedKind(), kCursorBook);
    }
}

TEST_F(GameCursorTest, TheMovieFollowsTheMouseOnTop) {
    cursor->SetEnabled(true);
    cursor->SetKind(kCursorPuzzlePopups, true);
    registry->SetMousePosition(300, 200);
    // A newcomer in the root, so the movie can be last in the draw list only if UpdateAt puts it
    // on top again.
    root->CreateEmptyInstance(u"late");
    cursor->UpdateAt(300, 200);
    EXPECT_FLOAT_EQ(movie->GetLocalX(), 300.0f);
    EXPECT_FLOAT_EQ(movie->GetLocalY(), 200.0f);
    EXPECT_EQ(root->DrawList().back(), movie);

    // Disabled, it stays put.
    cursor->SetEnabled(false);
    cursor->Refresh();
    registry->SetMousePosition(10, 10);
    cursor->UpdateAt(10, 10);
    EXPECT_FLOAT_EQ(movie->GetLocalX(), 300.0f);
}

} // namespace
