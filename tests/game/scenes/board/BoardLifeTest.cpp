// The board's life: set-up, preparing and starting, play, pause, winning,
// losing, handing over to the next scene and closing back to the book.
#include "game/shell/book/MapScreen.h"
#include "tests/game/scenes/board/BoardTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"

using namespace boardtest;

namespace {

// The fixture gives only "GamePanel" and "hall" a class of their own, so "roof" becomes a Board
// solely through the class name passed here. The plain "roof" made further down is the
// counter-check: without that name the same definition gives no board.
TEST_F(BoardTest, TheBoardIsARunTimeClassMadeByName) {
    RClass* c = RClass::FindClass("Board");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsDerivedFrom(Panel::GetStaticClass()));
    const InstanceHandle made = CreateInstanceOfClass(root.get(), u"roof", u"made", u"Board");
    Board* board = CastToBoard(made.GetMovie<Instance_Base>());
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetState(), kBoardStart) << "its initialisation enters the start state";
    EXPECT_EQ(board->GetEventHandler(), board);
    EXPECT_EQ(CastToBoard(root->CreateInstance(u"roof", u"plain").GetMovie<Instance_Base>()), nullptr);
    // An unknown class name gives the definition's own class ("hall" makes boards).
    const InstanceHandle other = CreateInstanceOfClass(root.get(), u"hall", u"other", u"NoSuchClass");
    EXPECT_NE(CastToBoard(other.GetMovie<Instance_Base>()), nullptr);
}

TEST_F(BoardTest, FromPrepareToPlaying) {
    hall->m_CentralPanel = u"Central";
    hall->m_ButtonsUpperPanel = u"Up";
    hall->m_ButtonsDownPanel = u"Down";
    Board* board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetName(), u"hall");
    EXPECT_EQ(board->GetState(), kBoardPrepare);
    EXPECT_EQ(board->GetBook(), game->GetBook());
    PanelStandIn* panel = Panel(*board);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), u"GamePanel_hall_scene");
    EXPECT_EQ(panel->GetParent(), root.get()) << "the panel is the root's, not the board's";
    EXPECT_EQ(panel->classes, "Central/Up/Down");
    EXPECT_EQ(panel->board, board);
    EXPECT_FALSE(board->IsVisible());
    EXPECT_FALSE(board->IsInputEnabled());
    EXPECT_FALSE(panel->IsVisible());

    // State 0 waits for the panel to be built.
    panel->loaded = false;
    Step(3);
    EXPECT_EQ(board->GetState(), kBoardPrepare);
    panel->loaded = true;
    Step();
    EXPECT_EQ(board->GetState(), kBoardStart);
    EXPECT_TRUE(board->GetParticlesLayer().IsValid());
    EXPECT_TRUE(panel->skip) << "skip is allowed outside Seasoned Traveler";
    EXPECT_NE(hall->GetPuzzle(), nullptr) << "the scene's puzzle is attached";

    // Loading is switched on by hand so that the later check on the loading animation has
    // something to end.
    game->SetLoading(true, false);
    Step();
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    EXPECT_TRUE(board->IsStarted());
    EXPECT_TRUE(board->IsVisible());
    EXPECT_TRUE(board->IsInputEnabled());
    EXPECT_TRUE(panel->IsVisible());
    // The counter begins at zero, so a value of one means the start refreshed the panel, and did
    // so only once.
    EXPECT_EQ(panel->refreshes, 1);
    EXPECT_FALSE(game->GetLoadingAnimation().IsValid()) << "the start ends the loading animation";
    EXPECT_FALSE(board->IsInputReady());
    // Enabled and ready are two different things: the board takes input from the moment it starts,
    // but reports itself ready only some frames later.
    Step(2);
    EXPECT_TRUE(board->IsInputReady()) << "after the start frames";
}

TEST_F(BoardTest, WithoutAGamePanelTheSceneWaits) {
    // The definition has to go before StartBoard, which is where the panel would be made. The
    // board itself is still created, but with no panel there is nothing whose loading could end
    // the prepare state.
    library.Remove(u"GamePanel");
    Board* board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetGamePanel(), nullptr);
    Step(3);
    EXPECT_EQ(board->GetState(), kBoardPrepare);
}

TEST_F(BoardTest, APuzzleHoldsTheStartUntilEveryPopupIsFlagged) {
    // The factory must be in place before the first step, since the puzzle is attached on the way
    // from prepare to start. TearDown removes it again.
    SetScenePuzzleFactory(&PuzzleStandIn::Create);
    Board* board = StartBoard(hall);
    Step();
    auto* puzzle = dynamic_cast<PuzzleStandIn*>(hall->GetPuzzle());
    ASSERT_NE(puzzle, nullptr);
    // After one step the board is in the start state and would begin play with the next one, so
    // the flag has to be lowered before any further step.
    puzzle->flagged = false;
    puzzle->Take();
    Step(2);
    EXPECT_EQ(board->GetState(), kBoardStart);
    puzzle->flagged = true;
    puzzle->Take();
    Step();
    // The whole text is compared, so this fixes the order and the number of the calls: a start
    // that asks twice, or restores the inventory before the popups resume, fails here.
    EXPECT_EQ(puzzle->Take(), "flagged?\nraise panel\nlink\nresume popups\nrestore inventory\n");
    EXPECT_EQ(board->GetState(), kBoardPlaying);
}

TEST_F(BoardTest, PauseAndResume) {
    SetScenePuzzleFactory(&PuzzleStandIn::Create);
    Board* board = StartBoard(hall);
    // Two steps bring a board into play when nothing holds it: the first goes from prepare to
    // start, the second from start to playing. Other tests here rely on the same count.
    Step(2);
    ASSERT_EQ(board->GetState(), kBoardPlaying);
    auto* puzzle = dynamic_cast<PuzzleStandIn*>(hall->GetPuzzle());
    ASSERT_NE(puzzle, nullptr);
    // Taking the log also empties it, so the next comparison sees only what the pause wrote.
    puzzle->Take();
    board->Pause();
    EXPECT_EQ(puzzle->Take(), "paused\n");
    EXPECT_FALSE(Panel(*board)->hint);
    const float before = level->m_TimeLeft;
    Step(5);
    EXPECT_EQ(level->m_TimeLeft, before) << "no clock while paused";
    board->Resume();
    EXPECT_EQ(puzzle->Take(), "running\n");
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    board->Resume();
    EXPECT_EQ(board->GetState(), kBoardPlaying) << "resuming outside the pause does nothing";
    game->CloseCurrentBoard(false);

    // A pause before the start returns to play.
    for (int32_t early : {kBoardPrepare, kBoardStart}) {
        Board* fresh = StartBoard(roof);
        ASSERT_NE(fresh, nullptr);
        EXPECT_EQ(fresh->GetName(), u"roof") << "a board from the book is named after its package";
        // No step has run yet, so the fresh board is still in prepare. The other case is forced
        // with SetState, which leaves the pause as the only thing under test.
        if (early == kBoardStart) fresh->SetState(kBoardStart);
        fresh->Pause();
        EXPECT_EQ(fresh->GetState(), kBoardPaused);
        fresh->Resume();
        EXPECT_EQ(fresh->GetState(), kBoardPlaying) << early;
        game->CloseCurrentBoard(false);
    }
}

TEST_F(BoardTest, TheClockRunsOnlyInPlay) {
    Board* board = StartBoard(hall);
    Step(2);
    ASSERT_EQ(board->GetState(), kBoardPlaying);
    level->m_TimeLeft = 10.0f;
    level->m_RealTime = 0;
    // Sixty steps of 1/60 s make one second, so the clock goes from 10 to 9. The tolerance takes
    // up the rounding of sixty small subtractions.
    Step(60);
    EXPECT_NEAR(level->m_TimeLeft, 9.0f, 0.01f);
    // This makes 75 steps, or 1.25 s, in all. The extra quarter second keeps the whole-second
    // count clear of the edge at exactly one second.
    Step(15);
    EXPECT_EQ(level->m_RealTime, 1) << "whole seconds of real time";

    // Neither moves while the scene has its clock off.
    hall->m_TimeOff = true;
    const float left = level->m_TimeLeft;
    // Another 1.5 s would be enough to show in both values if they ran: the time left would fall
    // from about 8.75 to 7.25, and the real time would pass two seconds.
    Step(90);
    EXPECT_EQ(level->m_TimeLeft, left);
    EXPECT_EQ(level->m_RealTime, 1);
}

TEST_F(BoardTest, TheClockAtZeroLosesTheSceneOnlyInPlay) {
    struct Case {
        int32_t type;
        const char16_t* sound;
    } cases[] = {{0, u"ui_28_level_failed"}, {1, u"mg_13_minigame_lost"}};
    for (const Case& c : cases) {
        // Copies left over from earlier play are stopped first, so a playing sound found later
        // must come from this round.
        Silence(c.sound);
        hall->m_Type = c.type;
        hall->m_Status = kSceneInProgress;
        hall->m_ItemsToWin = 3;
        Board* board = StartBoard(hall);
        Step(2);
        ASSERT_EQ(board->GetState(), kBoardPlaying);
        // This is less than one step of about 0.0167 s, so a single step in play would already use
        // up the clock.
        level->m_TimeLeft = 0.01f;
        // A hint on show holds the loss back.
        board->SetState(kBoardHintShown);
        Step(2);
        EXPECT_EQ(board->GetState(), kBoardHintShown);
        // Within this second the hint state ends by itself, and the loss that was held back goes
        // through.
        Step(60);
        EXPECT_EQ(board->GetState(), kBoardLost);
        EXPECT_TRUE(m_audio->IsSoundPlaying(c.sound)) << c.type;
        EXPECT_TRUE(m_audio->IsSoundPlaying(u"ui_52_hint_heart"));
        // A lost scene is not won afterwards.
        hall->m_ItemsToWin = 0;
        board->CheckWinCondition();
        EXPECT_EQ(board->GetState(), kBoardLost);
        game->CloseCurrentBoard(false);
        // One step after the close lets the old board leave the tree before the next round starts
        // another of the same name.
        Step();
        // The level record outlives the board. With its clock left at zero, the next round could
        // be lost before it reaches its own set-up.
        level->m_TimeLeft = 100.0f;
    }
}

TEST_F(BoardTest, AllItemsFoundCompletesTheSceneOnce) {
    struct Case {
        int32_t type;
        const char16_t* sound;
    } cases[] = {
        {0, u"ui_27_level_finished"}, {1, u"ui_31_minigame_finished"}, {2, u"ui_29_adventure_puzzle_finished"}};
    for (const Case& c : cases) {
        Silence(c.sound);
        hall->m_Type = c.type;
        // All rounds share one scene record and each ends with it completed, so the status has to
        // be put back before the next board starts.
        hall->m_Status = kSceneInProgress;
        hall->m_ItemsToWin = 1;
        Board* board = StartBoard(hall);
        Step(2);
        board->CheckWinCondition();
        EXPECT_EQ(board->GetState(), kBoardPlaying) << "an item is still to find";
        // Lowering the count from 1 to 0 changes no state by itself in this test; the win is found
        // by the check that follows.
        hall->DecrementItemsToWin();
        board->CheckWinCondition();
        EXPECT_EQ(board->GetState(), kBoardCompleted);
        EXPECT_EQ(hall->m_Status, kSceneCompleted);
        EXPECT_FALSE(Panel(*board)->skip);
        EXPECT_FALSE(Panel(*board)->hint);
        EXPECT_TRUE(m_audio->IsSoundPlaying(c.sound)) << c.type;
        // A second win does nothing more.
        Silence(c.sound);
        board->CompleteScene();
        EXPECT_FALSE(m_audio->IsSoundPlaying(c.sound));
        game->CloseCurrentBoard(false);
        Step();
    }
}

TEST_F(BoardTest, AnEscapeSceneMustBeCompletedFirst) {
    auto* escape = new SceneInfo(u"hall_escape", u"hall", 3);
    hall->SetEscapeInfo(escape);
    // With no items left to find, the uncompleted escape scene is the only thing that can hold the
    // win back.
    hall->m_ItemsToWin = 0;
    Board* board = StartBoard(hall);
    Step(2);
    ASSERT_EQ(board->GetState(), kBoardPlaying);
    board->CheckWinCondition();
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    escape->m_Status = kSceneCompleted;
    // Only the escape scene's status has changed since the last check, so the different result
    // must come from it.
    board->CheckWinCondition();
    EXPECT_EQ(board->GetState(), kBoardCompleted);
}

TEST_F(BoardTest, OnlyTheCurrentBoardCompletes) {
    hall->m_Status = kSceneInProgress;
    Board* board = StartBoard(hall);
    Step(2);
    game->SetCurrentBoard(nullptr);
    // The story flag checked below goes with this scene name. The rename comes after the set-up,
    // so the board is still made and started as the ordinary hall.
    hall->m_Name = u"hotel_lobby_scene_2";
    board->CompleteScene();
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    EXPECT_EQ(hall->m_Status, kSceneInProgress);
    EXPECT_TRUE(info->GetTransmitedInfo(u"TI_IsKeyForBridesRoomTaken")) << "the story flag is set all the same";
    // The board is made current again so that the game holds its running board when the fixture is
    // torn down.
    game->SetCurrentBoard(board);
}

TEST_F(BoardTest, ClosingBackToTheBookSavesAndLeavesTheBookIdle) {
    hall->m_Status = kSceneInProgress;
    Board* board = StartBoard(hall);
    Step(2);
    // Handles are kept instead of pointers because they can still be asked whether their instance
    // exists after it has been destroyed.
    const InstanceHandle handle = board->GetHandle();
    const InstanceHandle panel = board->GetGamePanelHandle();
    // These two hang on the root and not on the board, so they do not vanish along with it:
    // closing has to remove them itself.
    root->CreateEmptyInstance(u"zpk6_add_time_3_a");
    root->CreateEmptyInstance(u"zpk6_add_time_3_b");

    // Winning alone saves nothing.
    const std::string before = SavedFile();
    // A file that cannot be read gives an empty string, and two empty strings would compare as
    // equal. This check keeps the comparison below from passing for that reason.
    ASSERT_FALSE(before.empty());
    hall->m_ItemsToWin = 0;
    board->CheckWinCondition();
    ASSERT_EQ(hall->m_Status, kSceneCompleted);
    EXPECT_TRUE(SavedFile() == before);

    link.Take();
    game->CloseCurrentBoard(false);
    EXPECT_TRUE(SavedFile() != before) << "closing to the book saves";
    ASSERT_NE(game->GetBook(), nullptr);
    EXPECT_EQ(game->GetBook()->GetState(), kBookShowing) << "shown by the game";
    EXPECT_EQ(game->GetBook()->GetPreviousState(), kBookIdle) << "after the board left it idle";
    EXPECT_EQ(game->GetState(), eGameBook);
    EXPECT_EQ(game->GetCurrentBoard(), nullptr);
    EXPECT_FALSE(root->HasChild(u"zpk6_add_time_3_a"));
    EXPECT_FALSE(root->HasChild(u"zpk6_add_time_3_b"));
    EXPECT_FALSE(panel.IsValid()) << "the game panel left with the board";
    // The panel is checked before this step and the board after it: the panel must go within the
    // close itself, while the board may last until the next update.
    Step();
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(BoardTest, HandOverToTheNextScene) {
    hall->m_Status = kSceneInProgress;
    Board* board = StartBoard(hall);
    Step(2);
    const std::string before = SavedFile();
    // Completing the scene, recording the transition, redirecting the level entry and saving are
    // all done inside this call. Only the change of boards waits for the fade, which is why the
    // checks that follow need no step.
    board->CompleteAndGoTo(u"roof_scene");
    EXPECT_EQ(board->GetState(), kBoardFadeIn);
    EXPECT_EQ(hall->m_Status, kSceneCompleted);
    EXPECT_EQ(roof->m_Status, kSceneInProgress);
    ASSERT_EQ(hall->m_Transitions.size(), 1u);
    EXPECT_EQ(hall->m_Transitions[0], u"roof_scene");
    Level* lvl = GetProfileLevels()->FindLevel();
    ASSERT_NE(lvl, nullptr);
    EXPECT_EQ(lvl->m_LevelEntries[0]->m_SceneName, u"roof_scene") << "the book now leads into the next scene";
    board->CompleteAndGoTo(u"roof_scene");
    EXPECT_EQ(hall->m_Transitions.size(), 1u) << "a transition is recorded once";
    const std::string moved = SavedFile();
    EXPECT_TRUE(moved != before) << "moving on saves";
    // The records are changed without saving. Any later save would write this flag and alter the
    // file, so equal bytes after the hand-over prove that none took place.
    info->SetTransmitedInfo(u"TI_Probe", true);
    auto* transition = root->GetChildByName(u"transition_movie").GetMovie<Instance_Movie>();
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->GetCurrentFrame(), 4);
    EXPECT_FALSE(transition->IsPlaying());

    // The fade-in darkens the screen; at full the next board takes over.
    const InstanceHandle old = board->GetHandle();
    // Starting below zero lets a first opacity of 0 pass the strict comparison in the loop.
    float last = -1;
    int steps = 0;
    // The step limit turns a fade that never ends into a failed test instead of a hang.
    while (game->GetCurrentBoard() == board && steps < 200) {
        Step();
        ++steps;
        // The opacity is read only while the old board is current. The value left in last
        // therefore belongs to the step before the change, and a value of 1 shows the screen was
        // fully dark by then.
        if (game->GetCurrentBoard() == board) {
            EXPECT_GT(transition->GetOpacityValue(), last);
            last = transition->GetOpacityValue();
        }
    }
    ASSERT_LT(steps, 200);
    EXPECT_EQ(last, 1.0f);
    Board* next = game->GetCurrentBoard();
    ASSERT_NE(next, nullptr);
    // A board reached from another scene is named after its package and its scene, here "roof" and
    // "roof_scene", while one opened from the book is named after the package alone.
    EXPECT_EQ(next->GetName(), u"roof_roof_scene") << "made through the class registry";
    EXPECT_EQ(next->GetScene(), roof);
    EXPECT_EQ(next->GetMode(), kBoardNextScene);
    EXPECT_EQ(next->GetBook(), game->GetBook());
    // The new board must lie behind the dark transition picture, or it would show at once instead
    // of being uncovered by the fade-out.
    EXPECT_TRUE(next->IsBehind(transition->GetHandle()));
    EXPECT_TRUE(game->IsResourceGroupLoaded(u"roof"));
    EXPECT_EQ(game->GetState(), eGameBoard);
    Step();
    EXPECT_FALSE(old.IsValid()) << "the old board is gone";
    EXPECT_TRUE(SavedFile() == moved) << "the hand-over itself saves nothing more";

    // The next board starts with the fade-out and then plays.
    Step(2);
    EXPECT_EQ(next->GetState(), kBoardFadeOut);
    steps = 0;
    while (next->GetState() == kBoardFadeOut && steps < 200) {
        Step();
        ++steps;
    }
    EXPECT_EQ(next->GetState(), kBoardPlaying);
    Step();
    EXPECT_FALSE(root->HasChild(u"transition_movie"));
}

TEST_F(BoardTest, HandOverToAnUnknownSceneCompletesInPlace) {
    // A mini-game marks its scene won itself before it moves on; the board
    // must still complete rather than wait in play.
    for (const bool markedWonFirst : {false, true}) {
        SCOPED_TRACE(markedWonFirst ? "marked won first" : "in progress");
        hall->m_Status = kSceneInProgress;
        Board* board = StartBoard(hall);
        Step(2);
        // The status is changed only once the board is in play, so that the scene record says won
        // while the board's own state does not.
        if (markedWonFirst) hall->m_Status = kSceneCompleted;
        board->CompleteAndGoTo(u"no_such_scene");
        EXPECT_EQ(board->GetState(), kBoardCompleted);
        EXPECT_EQ(hall->m_Status, kSceneCompleted);
        EXPECT_TRUE(hall->m_Transitions.empty());
        EXPECT_EQ(game->GetCurrentBoard(), board);
        game->CloseCurrentBoard(false);
        Step(2);
    }
}

TEST_F(BoardTest, HelpersFindChildrenByPrefixAndScenesByName) {
    root->CreateEmptyInstance(u"alpha_1");
    root->CreateEmptyInstance(u"alpha_2");
    // Both children match the prefix; the one created first is returned.
    EXPECT_EQ(FindChildHandleByName(root.get(), u"alpha").GetMovie<Instance_Base>()->GetName(), u"alpha_1");
    EXPECT_FALSE(FindChildHandleByName(root.get(), u"beta").IsValid());
    EXPECT_EQ(LowerCaseCopy(u"Knock Wood"), u"knock wood");
    Location* where = nullptr;
    EXPECT_EQ(FindSceneInfo(u"roof_scene", GetProfileLocations(), &where), roof);
    EXPECT_EQ(where, location);
    // The location pointer still holds the result of the previous search, so the null below shows
    // that a miss clears it.
    EXPECT_EQ(FindSceneInfo(u"none", GetProfileLocations(), &where), nullptr);
    EXPECT_EQ(where, nullptr);
}

} // namespace
