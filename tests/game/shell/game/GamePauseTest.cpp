// The pause and loading animations of the game object and the game's music
// manager as the sound service's callback handler.
#include "tests/game/shell/game/GameTestBoard.h"
#include "tests/game/shell/game/GameTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/scenes/inventory/ItemView.h"
#include "game/shell/records/SceneInfo.h"
#include "tests/game/scenes/board/PuzzleStandIn.h"

#include "game/shell/game/MusicMgr.h"

#include <functional>

using namespace gametest;

namespace {

// Sets up the things a pause has to act on: a cursor with a requested kind, a playing movie under
// the root and a sound. The sound loops, so it cannot end by itself and make a silent mix look
// like a pause.
class GamePauseTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Start();
        game->CreateCursor();
        game->GetCursor()->SetKind(kCursorBook, true);
        scene = root->CreateInstance(u"pages", u"scene").GetMovie<Instance_Movie>();
        ASSERT_NE(scene, nullptr);
        scene->SetPlaying(true);
        sound = m_audio->PlaySound(u"loop", true);
        ASSERT_TRUE(sound.IsPlaying());
    }
    Instance_Movie* scene = nullptr;
    SoundHandle sound;
};

// The game is the animation's event handler, so the test calls OnFrameChanged and OnMouseDown
// itself, with the animation's handle, instead of letting frames and input run.
TEST_F(GamePauseTest, PauseShowsItsAnimationAndStopsMoviesAndSounds) {
    Game& g = *game;
    // Measured before the pause as well, so that the later silence is known to come from the
    // pause.
    EXPECT_GT(Loudness(), 0);
    g.Pause();
    ASSERT_TRUE(g.IsPaused());
    Instance_Movie* anim = g.GetPauseAnimation().GetMovie<Instance_Movie>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->GetEventHandler(), &g);
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_TRUE(anim->GetEatingMouseFlag());
    EXPECT_FALSE(anim->IsPaused()) << "the pause animation itself plays";
    EXPECT_TRUE(scene->IsPaused());
    EXPECT_EQ(Loudness(), 0) << "every channel is paused";
    EXPECT_EQ(g.GetCursor()->GetCurrentKind(), kCursorSystem);
    // Only the current kind gives way to the system cursor; the requested one is kept through the
    // pause.
    EXPECT_EQ(g.GetCursor()->GetRequestedKind(), kCursorBook);

    // A second pause does nothing.
    const InstanceHandle first = g.GetPauseAnimation();
    g.Pause();
    EXPECT_EQ(g.GetPauseAnimation(), first);

    // The clocks stop when the animation reaches its last frame.
    anim->SetFrame(2);
    g.OnFrameChanged(first);
    EXPECT_FALSE(time->IsPaused(kSystemTime));
    anim->SetFrame(3);
    g.OnFrameChanged(first);
    EXPECT_TRUE(time->IsPaused(kSystemTime));
    EXPECT_TRUE(time->IsPaused(kGameTime));

    // A click resumes everything once.
    g.OnMouseDown(first, 0);
    EXPECT_FALSE(g.IsPaused());
    EXPECT_FALSE(first.IsValid());
    EXPECT_FALSE(scene->IsPaused());
    EXPECT_FALSE(time->IsPaused(kSystemTime));
    EXPECT_FALSE(time->IsPaused(kGameTime));
    EXPECT_GT(Loudness(), 0);
    // A second Resume finds the game running and must leave it so.
    g.Resume();
    EXPECT_FALSE(g.IsPaused());
}

TEST_F(GamePauseTest, PauseDropsTheDragAndResumeRepausesAPausedBoardsPuzzle) {
    Game& g = *game;
    // The factory is set outside the game and the fixture, so it has to be in place before
    // PrepareScene, and null is put back at the end so that later tests do not get this puzzle.
    SetScenePuzzleFactory(&boardtest::PuzzleStandIn::Create);
    SceneInfo scene(u"hall_scene", u"board", 1);
    LoggingBoard* board = MakeBoard(link);
    ASSERT_NE(board, nullptr);
    board->Setup(&scene, 0);
    board->PrepareScene();
    auto* puzzle = dynamic_cast<boardtest::PuzzleStandIn*>(scene.GetPuzzle());
    ASSERT_NE(puzzle, nullptr);
    g.SetCurrentBoard(board);
    board->SetState(kBoardPlaying);
    ItemView* carried = board->CreateChildInstance(WString(), u"carried", true, RInstanceClass::Cast(ItemView::GetStaticClass())).GetMovie<ItemView>();
    ASSERT_NE(carried, nullptr);
    board->SetCarriedItem(carried);
    // The board is paused on its own first, so the game's pause meets a board that is already
    // paused and must still be so after the resume.
    board->Pause();
    ASSERT_EQ(board->GetState(), kBoardStatePaused);
    // The result is dropped on purpose: this empties the puzzle's log, so the next Take shows just
    // what the game's pause and resume caused.
    puzzle->Take();

    g.Pause();
    EXPECT_EQ(board->GetCarriedItem(), nullptr) << "the carried item went back";
    g.Resume();
    EXPECT_EQ(puzzle->Take(), "paused\n");

    board->Resume();
    puzzle->Take();
    g.Pause();
    g.Resume();
    EXPECT_EQ(puzzle->Take(), "") << "a playing board's puzzle is left alone";
    SetScenePuzzleFactory(nullptr);
}

TEST_F(GamePauseTest, WithoutItsDefinitionThePauseHasNoAnimation) {
    // The library belongs to the fixture, which is made anew for each test, so the removal does
    // not reach other tests. Without an animation there is nothing to click, so Resume is called
    // directly.
    library.Remove(u"paused_anim1");
    game->Pause();
    EXPECT_TRUE(game->IsPaused());
    EXPECT_FALSE(game->GetPauseAnimation().IsValid());
    game->Resume();
    EXPECT_FALSE(game->IsPaused());
}

TEST_F(GamePauseTest, TheLoadingAnimationCoversTheScreenUntilRemoved) {
    Game& g = *game;
    // The first argument turns loading on or off; the second matters when it is turned off, where
    // it decides whether the animation goes at once.
    g.SetLoading(true, false);
    Instance_Movie* anim = g.GetLoadingAnimation().GetMovie<Instance_Movie>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(root->DrawList().back(), anim);
    // loading_anim1 has six frames, so the last one is 5.
    EXPECT_EQ(anim->GetCurrentFrame(), 5) << "its last frame";
    EXPECT_FALSE(anim->IsReverse());
    EXPECT_TRUE(anim->IsPlaying());
    EXPECT_TRUE(anim->GetEatingMouseFlag());
    EXPECT_EQ(anim->GetEventHandler(), &g);

    // Off without removal: it stays; the cursor shows the book's kind.
    g.GetCursor()->SetKind(kCursorEntering, true);
    g.SetLoading(false, false);
    EXPECT_TRUE(g.GetLoadingAnimation().IsValid());
    EXPECT_EQ(g.GetCursor()->GetCurrentKind(), kCursorBook);
    EXPECT_EQ(g.GetCursor()->GetRequestedKind(), kCursorBook);
    g.Update();
    EXPECT_TRUE(g.GetLoadingAnimation().IsValid()) << "it goes only after running backwards";
    // Reverse play at frame 0 is how a finished backward run looks; the test sets both by hand,
    // and the next Update removes the animation.
    anim->SetReverse(true);
    anim->SetFrame(0);
    g.Update();
    EXPECT_FALSE(g.GetLoadingAnimation().IsValid());

    // Off with removal: it goes at once.
    g.SetLoading(true, true);
    ASSERT_TRUE(g.GetLoadingAnimation().IsValid());
    g.SetLoading(false, true);
    EXPECT_FALSE(g.GetLoadingAnimation().IsValid());
}

TEST_F(GamePauseTest, EndingTheLoadingMakesTheMissingCursor) {
    // SetUp has already made a cursor, so that game is deleted and a new one started that has
    // none.
    game.reset();
    Game& g = Start();
    EXPECT_EQ(g.GetCursor(), nullptr);
    g.SetLoading(false, false);
    ASSERT_NE(g.GetCursor(), nullptr);
    EXPECT_EQ(g.GetCursor()->GetCurrentKind(), kCursorBook);
    EXPECT_TRUE(g.GetCursor()->GetMovie().IsValid());
}

// The channel record is reached through a static call and outlives the game, so TearDown puts an
// empty one back; otherwise handles and flags of one test would show up in the next.
class MusicMgrTest : public GameTest {
protected:
    void TearDown() override {
        MusicMgr::GetChannels() = MusicMgr::Channels();
        GameTest::TearDown();
    }
    // Plays the short sound and mixes until the service reports its end.
    SoundHandle PlayToEnd(const std::function<void(const SoundHandle&)>& keep) {
        const SoundHandle h = m_audio->PlaySound(u"short", false);
        // The handle is passed on before any mixing, so the test can file it in a channel before
        // the service reports the end.
        keep(h);
        Step(10);
        EXPECT_FALSE(h.IsValid());
        return h;
    }
};

TEST_F(MusicMgrTest, TheEndOfTheMusicChannelClearsTheMusicRecordUnlessSwitching) {
    Game& g = Start();
    MusicMgr::Channels& channels = MusicMgr::GetChannels();
    ASSERT_EQ(m_audio->GetCallbackHandler(), static_cast<IAudioCallbackHandler*>(g.GetMusicMgr()));
    EXPECT_FLOAT_EQ(g.GetMusicMgr()->GetVolume(), 1.0f);

    PlayToEnd([&](const SoundHandle& h) {
        // The channel is matched by the sound's handle, not by its name: the sound that ends is
        // short, while the record says Main_Theme.
        channels.music = h;
        channels.currentMusic = u"Main_Theme";
    });
    EXPECT_TRUE(channels.currentMusic.empty());

    g.GetMusicMgr()->SetSwitching(true);
    PlayToEnd([&](const SoundHandle& h) {
        channels.music = h;
        channels.currentMusic = u"Main_Theme";
    });
    EXPECT_EQ(channels.currentMusic, u"Main_Theme") << "a track switch keeps the record";
}

TEST_F(MusicMgrTest, TheEndOfTheSecondChannelLowersItsFlag) {
    Game& g = Start();
    MusicMgr::Channels& channels = MusicMgr::GetChannels();
    channels.currentMusic = u"Main_Theme";
    PlayToEnd([&](const SoundHandle& h) {
        channels.second = h;
        channels.secondPlaying = true;
    });
    EXPECT_FALSE(channels.secondPlaying);
    EXPECT_EQ(channels.currentMusic, u"Main_Theme");

    // Another sound's end touches neither.
    channels.secondPlaying = true;
    // This handle is filed nowhere. The second channel still holds the handle of the sound that
    // ended earlier, so the flag staying up also shows that a stale handle is not taken for the
    // new sound.
    PlayToEnd([](const SoundHandle&) {});
    EXPECT_TRUE(channels.secondPlaying);
    EXPECT_EQ(channels.currentMusic, u"Main_Theme");
    (void)g;
}

} // namespace
