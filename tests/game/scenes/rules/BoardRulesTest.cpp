// Wrong clicks, hints, panic and skip, finds in a row, the "board." console
// commands, the scene-complete message and the lose road.
#include "game/shell/book/MapScreen.h"
#include "tests/game/scenes/rules/RulesTestSupport.h"

#include "game/scenes/rules/RewardManager.h"
#include "game/scenes/rules/SceneCompleteMessage.h"
#include "game/shell/records/FindListEntry.h"

using namespace rulestest;

namespace {

// A tutorial balloon pauses the board, so balloons are off here to keep them from stopping the
// clocks that these tests step.
class WrongClickTest : public RulesTest {
protected:
    void SetUp() override {
        RulesTest::SetUp();
        info->m_TutorialBalloonsEnable = false;
        RulesPanel()->hint = false;
        RulesPanel()->skip = false;
    }
};

TEST_F(WrongClickTest, ThreeSpreadClicksWithinTheWindowCostThirtySeconds) {
    struct Case {
        const char* what;
        int mode;
    };
    // The time check below uses the mode as a truth value, so it relies on kGameModeCarefree being
    // zero.
    const Case cases[] = {{"timed", kGameModeFirstTimeVisitor}, {"untimed", kGameModeCarefree}};
    for (const Case& c : cases) {
        info->m_GameMode = c.mode;
        level->m_TimeLeft = 100.0f;
        // Without this, the sound started by the first case could still satisfy the Playing check
        // of the second.
        Silence(u"random_click_penalty");
        board->OnWrongClick(300, 300);
        // Sixty steps make one second, so the three clicks fall at 0, 0.5 and 1 second. They are
        // 100 units apart, far beyond the 5 units within which clicks count as one.
        Step(30);
        board->OnWrongClick(400, 300);
        EXPECT_EQ(board->GetWrongClickCount(), 2) << c.what;
        Step(30);
        // Read after the steps, so the clock's own run stays out of the difference and the timed
        // case must lose exactly 30.
        const float before = level->m_TimeLeft;
        board->OnWrongClick(500, 300);
        EXPECT_FLOAT_EQ(level->m_TimeLeft, c.mode ? before - 30.0f : 100.0f) << c.what;
        EXPECT_TRUE(Playing(u"random_click_penalty")) << c.what;
        // The penalty uses up the count, in the untimed mode too, where no time is taken: the next
        // penalty needs three new clicks.
        EXPECT_EQ(board->GetWrongClickCount(), 0) << c.what;
        Step(70);
    }
}

TEST_F(WrongClickTest, TheSameSpotCountsOnceAndTheWindowRunsOut) {
    board->OnWrongClick(300, 300);
    // This click is about 2.2 units from the first (2 across, 1 down) and the next one is back on
    // the same spot, so neither raises the count.
    board->OnWrongClick(302, 301);
    board->OnWrongClick(300, 300);
    EXPECT_EQ(board->GetWrongClickCount(), 1) << "within 5 units";
    EXPECT_TRUE(Playing(u"ui_60_wrong_action_puzzles"));
    Step(61);
    EXPECT_FLOAT_EQ(board->GetWrongClickWindow(), 0.0f);
    EXPECT_EQ(board->GetWrongClickCount(), 0) << "the window ran out";
    // Read after the first wait, so only the two later waits of 61 steps, about 2.03 seconds
    // together, are on the clock. A penalty would show as 30 more.
    const float before = level->m_TimeLeft;
    board->OnWrongClick(300, 300);
    Step(61);
    board->OnWrongClick(400, 300);
    Step(61);
    board->OnWrongClick(500, 300);
    EXPECT_NEAR(level->m_TimeLeft, before - 2.0f * 61.0f / 60.0f, 1e-3) << "slow clicks cost only the clock's run";
    // This total does not fall back when the window runs out: the three clicks on one spot give 1
    // and the three slow ones give 3.
    EXPECT_EQ(board->GetSingleBadClicks(), 4);
}

TEST_F(WrongClickTest, APenaltyStopsAtZeroAndSkipsUntimedScenes) {
    // 10 - 30 would be -20, but the penalty clamps at zero, unlike the board.addtime command,
    // which can take the clock below it.
    level->m_TimeLeft = 10.0f;
    board->ApplyClickPenalty();
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 0.0f);
    level->m_TimeLeft = 50.0f;
    hall->m_TimeOff = true;
    board->ApplyClickPenalty();
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 50.0f);
}

TEST_F(WrongClickTest, SomeScenesCountNoWrongClicks) {
    hall->m_Type = 3;
    board->OnWrongClick(300, 300);
    EXPECT_EQ(board->GetWrongClickCount(), 0);
    // The type is set to 0 so that the second check depends on the scene's name alone.
    hall->m_Type = 0;
    hall->m_Name = u"kitchen_scene_2";
    board->OnWrongClick(300, 300);
    EXPECT_EQ(board->GetWrongClickCount(), 0);
}

TEST_F(WrongClickTest, ActionsResetTheCountAndTheIdleTimers) {
    board->OnWrongClick(300, 300);
    Step(30);
    // Thirty steps are about 0.5 seconds; the bound of 0.4 leaves room for rounding.
    EXPECT_GT(board->GetIdleTimerA(), 0.4f);
    board->OnPlayerAction();
    EXPECT_EQ(board->GetWrongClickCount(), 0);
    EXPECT_FLOAT_EQ(board->GetIdleTimerA(), 0.0f);
    // An action sets this timer to 8, not to zero like idle timer A.
    EXPECT_FLOAT_EQ(board->GetZoneGlowTimer(), 8.0f);
    EXPECT_EQ(board->GetActionCount(), 1);
}

class HintTest : public RulesTest {};

TEST_F(HintTest, AHintPointsAtAWantedItem) {
    Item* cup = AddItem(*board, u"cup", 300, 100);
    AddItem(*board, u"other", 500, 100);
    board->AddFindListToken(cup);
    // A row has to be shown in the list before its item can be a hint target; the next test covers
    // the hidden row.
    hall->m_FindList.back()->m_IsInISpyList = true;
    level->m_Hints = 1;
    EXPECT_TRUE(board->HasHintTarget());
    // The charge is spent as soon as the hint starts, not when it ends. The board stays in
    // kBoardHintShown for about a second, then drops the target and goes back to playing.
    board->UseHint();
    EXPECT_EQ(board->GetState(), kBoardHintShown);
    EXPECT_EQ(board->GetHintTarget(), cup);
    EXPECT_EQ(level->m_Hints, 0);
    EXPECT_EQ(RulesPanel()->hintCount, 0);
    EXPECT_FALSE(RulesPanel()->hint) << "no hints left";
    EXPECT_TRUE(Playing(u"ui_51_bowstring_hint"));
    Step(61);
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    EXPECT_EQ(board->GetHintTarget(), nullptr);
    board->UseHint();
    EXPECT_EQ(board->GetState(), kBoardPlaying) << "no hints left";
}

TEST_F(HintTest, NothingToPointAt) {
    Item* cup = AddItem(*board, u"cup", 300, 100);
    board->AddFindListToken(cup);
    hall->m_FindList.back()->m_IsInISpyList = false;
    // Two charges are at hand, so a refusal can only come from the lack of a target. A refused
    // hint must not spend one, which the last check confirms.
    level->m_Hints = 2;
    EXPECT_FALSE(board->HasHintTarget()) << "the row is not shown";
    board->UseHint();
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    hall->m_FindList.back()->m_IsInISpyList = true;
    cup->Deactivate();
    board->UseHint();
    EXPECT_EQ(board->GetState(), kBoardPlaying) << "the item is out of play";
    EXPECT_EQ(level->m_Hints, 2);
}

class PanicTest : public RulesTest {};

TEST_F(PanicTest, TheDialogDependsOnModeAndTimeLeft) {
    struct Case {
        int mode;
        float timeLeft;
        const char16_t* name;
        const char16_t* dialog;
    };
    // In the timed mode the time left must exceed the 240 seconds a panic costs: 241 gets the
    // confirm dialog and 240 the refusal. The name casino_scene_2 brings a puzzle dialog of its
    // own, Carefree asks even with no time left, and a null dialog means that nothing may open.
    const Case cases[] = {
        {kGameModeFirstTimeVisitor, 241.0f, u"hall_scene", u"Game_ConfirmPanicDialog"},
        {kGameModeFirstTimeVisitor, 240.0f, u"hall_scene", u"Game_NoTimeForPanicDialog"},
        {kGameModeFirstTimeVisitor, 600.0f, u"casino_scene_2", u"Game_ConfirmSkipPuzzlePanicDialog"},
        {kGameModeCarefree, 0.0f, u"hall_scene", u"Game_ConfirmPanicTimeFreeDialog"},
        {kGameModeSeasonedTraveler, 600.0f, u"hall_scene", nullptr},
    };
    for (const Case& c : cases) {
        info->m_GameMode = c.mode;
        level->m_TimeLeft = c.timeLeft;
        hall->m_Name = c.name;
        board->AskPanic();
        // Where no dialog is expected, the name is compared with an empty string, so a named
        // screen fails the test. Removing the screens keeps one case's dialog from being checked
        // in the next.
        for (Screen* screen : screens->GetOpenScreens()) {
            EXPECT_EQ(screen->GetName(), c.dialog ? WString(c.dialog) : WString()) << WideToUtf8(c.name);
            screens->RemoveScreen(screen);
        }
        if (c.dialog) {
            EXPECT_EQ(board->GetState(), kBoardPaused);
            // AskPanic leaves the board paused along with its dialog, and the next case needs it
            // playing again.
            board->Resume();
        } else {
            EXPECT_EQ(board->GetState(), kBoardPlaying) << "no panic in Seasoned Traveler";
        }
    }
}

TEST_F(PanicTest, PanicCostsFourMinutesAndWinsTheScene) {
    level->m_TimeLeft = 600.0f;
    board->AskPanic();
    Screen* dialog = OpenScreenNamed(u"Game_ConfirmPanicDialog");
    ASSERT_NE(dialog, nullptr);
    Press(*dialog, u"okButton");
    // The cost moves from one clock to the other: 600 - 240 leaves 360, and the same 240 seconds
    // appear in m_RealTime.
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 360.0f);
    EXPECT_EQ(level->m_RealTime, 240);
    EXPECT_EQ(hall->m_Status, kSceneCompleted);
    EXPECT_FALSE(RulesPanel()->skip);
}

TEST_F(PanicTest, AnyOtherAnswerResumes) {
    level->m_TimeLeft = 600.0f;
    board->AskPanic();
    Screen* dialog = OpenScreenNamed(u"Game_ConfirmPanicDialog");
    ASSERT_NE(dialog, nullptr);
    Press(*dialog, u"cancelButton");
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    EXPECT_EQ(hall->m_Status, kSceneInProgress);
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 600.0f);
}

// A mini-game board: its skip marks it solved.
class SkippingBoard : public Board {
    TOLV_DECLARE_RCLASS(SkippingBoard)

public:
    bool IsMinigame() override { return true; }
    // Only counts the call and does not pass it on to Board, so the test can tell exactly how
    // often the dialog's answer led to a skip.
    void Skip() override { ++skips; }
    int skips = 0;
};
// Registers the class under the name given to m_BoardClass below, so that StartBoard can make it
// from that string.
TOLV_IMPLEMENT_RINSTANCECLASS(SkippingBoard, "SkippingBoard", Board, &CreateNew<SkippingBoard>, nullptr, nullptr)

TEST_F(PanicTest, AMiniGameIsSkippedOnlyOnOk) {
    game->CloseCurrentBoard(false);
    roof->m_BoardClass = u"SkippingBoard";
    auto* minigame = dynamic_cast<SkippingBoard*>(StartBoard(roof));
    ASSERT_NE(minigame, nullptr);
    // Points the fixture at the mini-game in place of the board that was just closed.
    board = minigame;
    Step(3);
    ASSERT_EQ(minigame->GetState(), kBoardPlaying);
    RulesPanel()->skip = true;
    minigame->AskPanic();
    Screen* dialog = OpenScreenNamed(u"Game_ConfirmSkipMinigameDialog");
    ASSERT_NE(dialog, nullptr);
    Press(*dialog, u"cancelButton");
    EXPECT_EQ(minigame->skips, 0);
    EXPECT_EQ(minigame->GetState(), kBoardPlaying);
    // The cancelled dialog is removed by hand so that the lookup by name after the second AskPanic
    // finds the new one.
    screens->RemoveScreen(dialog);
    minigame->AskPanic();
    Press(*OpenScreenNamed(u"Game_ConfirmSkipMinigameDialog"), u"okButton");
    EXPECT_EQ(minigame->skips, 1);
    EXPECT_FALSE(RulesPanel()->skip);
}

class RewardTest : public RulesTest {
protected:
    // Dereferences the manager without a check, so the board must have one; the first test asserts
    // this before it calls here.
    RewardManager& Rewards() { return *board->GetRewardManager(); }
};

TEST_F(RewardTest, FindsInARowEarnSeconds) {
    ASSERT_NE(board->GetRewardManager(), nullptr);
    level->m_TimeLeft = 100.0f;
    // Seconds earned by each find of one chain: nothing for the first two, then 20, 30 and 50, and
    // nothing again for the sixth, although the chain goes on counting.
    const float earned[] = {0, 0, 20, 30, 50, 0};
    for (float seconds : earned) {
        const float before = level->m_TimeLeft;
        Rewards().OnItemFound();
        // Earned seconds reach the clock on a step, not inside OnItemFound. The step also takes
        // 1/60 off the clock, which the check adds back.
        Step();
        EXPECT_NEAR(level->m_TimeLeft - before + 1.0f / 60.0f, seconds, 1e-3) << Rewards().GetCount() << " in a row";
    }
    EXPECT_EQ(Rewards().GetCount(), 6) << "the chain is alive";
    EXPECT_TRUE(Playing(u"ui_53_items_in_row"));
}

TEST_F(RewardTest, TheChainEndsAfterItsWindowOrAWrongClick) {
    Rewards().OnItemFound();
    Rewards().OnItemFound();
    // 200 steps are about 3.33 seconds, just inside the window of 3.5; the 20 that follow bring it
    // to about 3.67 and end the chain.
    Step(200);
    EXPECT_EQ(Rewards().GetCount(), 2) << "still within 3.5 s";
    Step(20);
    EXPECT_EQ(Rewards().GetCount(), 0);
    EXPECT_EQ(Rewards().GetState(), RewardManager::kIdle);

    Rewards().OnItemFound();
    Rewards().OnItemFound();
    // One wrong click is enough to break the chain. The next find then counts as the first of a
    // new one, not as the third, which would earn 20.
    board->OnWrongClick(600, 600);
    EXPECT_EQ(Rewards().GetCount(), 0);
    const float before = level->m_TimeLeft;
    Rewards().OnItemFound();
    EXPECT_FLOAT_EQ(level->m_TimeLeft, before) << "a new chain starts at one";
}

TEST_F(RewardTest, FlyingSecondsLandWithTheirEffectOrWhenTheBoardCloses) {
    level->m_TimeLeft = 100.0f;
    // Three finds without a step between them: the third earns 20 seconds, which stay pending
    // while the clock still reads 100. Two steps later they have landed, less the 2/60 the clock
    // ran meanwhile.
    for (int i = 0; i < 3; ++i) Rewards().OnItemFound();
    ASSERT_EQ(board->GetPendingTimeRewards(), 1u) << "the seconds fly";
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 100.0f);
    Step(2);
    EXPECT_EQ(board->GetPendingTimeRewards(), 0u);
    EXPECT_NEAR(level->m_TimeLeft - 100.0f, 20.0f - 2.0f / 60.0f, 1e-3) << "landed";

    level->m_TimeLeft = 100.0f;
    // The fourth find of the same chain, worth 30. Closing the board must not lose seconds still
    // in flight, so they are added with no further step: 100 + 30 = 130.
    Rewards().OnItemFound();
    ASSERT_EQ(board->GetPendingTimeRewards(), 1u);
    board->Close(false);
    EXPECT_EQ(board->GetPendingTimeRewards(), 0u);
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 130.0f) << "credited at once";
}

TEST_F(RewardTest, ThePausedBoardStopsTheWindow) {
    Rewards().OnItemFound();
    board->Pause();
    // 300 steps are 5 seconds, longer than the chain's window, so the count survives only because
    // the pause stops it.
    Step(300);
    board->Resume();
    EXPECT_EQ(Rewards().GetCount(), 1);
}

class ConsoleTest : public RulesTest {};

TEST_F(ConsoleTest, TheBoardCommands) {
    level->m_TimeLeft = 100.0f;
    console->Execute(u"board.addtime 15.5");
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 115.5f);
    console->Execute(u"board.addtime -200");
    EXPECT_FLOAT_EQ(level->m_TimeLeft, -84.5f) << "not clamped";
    // Called directly with the command word as its only token, so the default applies: -84.5 + 60
    // = -24.5.
    board->OnConsoleCommand({u"board.addtime"}, InstanceHandle());
    EXPECT_FLOAT_EQ(level->m_TimeLeft, -24.5f) << "60 without an argument";
    // The clock goes back above zero because the steps below run the board, and a clock that has
    // run out loses the scene.
    level->m_TimeLeft = 100.0f;

    Item* cup = AddItem(*board, u"cup", 300, 100);
    board->AddFindListToken(cup);
    hall->m_FindList.back()->m_IsInISpyList = true;
    // The command shows a hint even with no charges left, and leaves three behind.
    level->m_Hints = 0;
    console->Execute(u"board.playhint");
    EXPECT_EQ(board->GetState(), kBoardHintShown);
    EXPECT_EQ(level->m_Hints, 3);
    Step(61);

    Item* hat = AddItem(*board, u"hat", 400, 100);
    // An item out of play is what board.addItems can bring in: the hat becomes unfound and gets a
    // row in the find list. The argument may be hexadecimal.
    hat->Deactivate();
    const uint32_t toWin = hall->m_ItemsToWin;
    console->Execute(u"board.addItems 0x1");
    EXPECT_EQ(hall->m_ItemsToWin, toWin + 1);
    EXPECT_EQ(hall->m_InitialItemsToWin, 1u);
    EXPECT_NE(hall->FindListEntryById(u"hat"), nullptr);
    EXPECT_EQ(hat->GetState(), kItemUnfound);
    for (auto& row : hall->m_FindList) row->m_IsInISpyList = true;

    // Asking for 5 when only the cup and the hat can go marks both as found and stops there.
    // Against the count read before the hat was added, that is + 1 - 2 = - 1.
    console->Execute(u"board.removeItems 5");
    EXPECT_TRUE(hall->FindListEntryById(u"hat")->m_Found);
    EXPECT_TRUE(hall->FindListEntryById(u"cup")->m_Found);
    EXPECT_EQ(hall->m_ItemsToWin, toWin - 1);

    // Set before the win, because completing the scene of this name is expected to set the flag
    // checked below as well.
    hall->m_Name = u"hotel_lobby_scene_2";
    console->Execute(u"board.winscene");
    EXPECT_EQ(hall->m_Status, kSceneCompleted);
    EXPECT_TRUE(info->GetTransmitedInfo(u"TI_IsWasInstructionToVisitBridesRoom"));

    board->SetConsoleCommandsEnabled(false);
    level->m_TimeLeft = 5.0f;
    console->Execute(u"board.addtime 15");
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 5.0f) << "unregistered";
}

class CompleteTest : public RulesTest {};

TEST_F(CompleteTest, TheSceneCompleteMessageClosesTheBoardAfterALateClick) {
    hall->m_CompleteMessageType = 1;
    board->CompleteScene();
    EXPECT_EQ(board->GetState(), kBoardCompleted);
    auto* message = dynamic_cast<SceneCompleteMessage*>(OpenScreenNamed(u"scene_complete_message"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->GetBoard(), board);
    // A click after 2 seconds is ignored and one after 2.5 closes the board. The clock then reads
    // -1, which marks the message as done.
    message->Advance(2.0f);
    message->OnMouseUp(message->GetHandle(), 0);
    EXPECT_EQ(RulesPanel()->closes, 0) << "too early";
    message->Advance(0.5f);
    message->OnMouseUp(message->GetHandle(), 0);
    EXPECT_EQ(RulesPanel()->closes, 1);
    EXPECT_FLOAT_EQ(message->GetClock(), -1.0f);
}

TEST_F(CompleteTest, TheMessageClosesByItselfAfterTheLabelHasGrown) {
    hall->m_CompleteMessageType = 1;
    board->CompleteScene();
    auto* message = dynamic_cast<SceneCompleteMessage*>(OpenScreenNamed(u"scene_complete_message"));
    ASSERT_NE(message, nullptr);
    message->Advance(5.5f);
    // 198 steps of 0.01 bring the total to 7.48 seconds, with the label still short of 0.2 and no
    // close asked for.
    for (int i = 0; i < 198; ++i) message->Advance(0.01f);
    EXPECT_EQ(RulesPanel()->closes, 0);
    EXPECT_LT(message->GetGrow(), 0.2f);
    // Runs until the clock takes its closing value of -1; the limit of 400 steps ends the loop if
    // that does not happen. The small tolerance below allows for rounding in the growth.
    for (int i = 0; i < 400 && message->GetClock() != -1.0f; ++i) message->Advance(0.01f);
    EXPECT_EQ(RulesPanel()->closes, 1);
    EXPECT_GE(message->GetGrow(), 0.2f - 1e-4f);
}

TEST_F(CompleteTest, OnlyScenesOfTheMessageTypeShowIt) {
    hall->m_CompleteMessageType = 0;
    board->CompleteScene();
    EXPECT_EQ(board->GetState(), kBoardCompleted);
    EXPECT_EQ(OpenScreenNamed(u"scene_complete_message"), nullptr);
}

TEST_F(CompleteTest, ClosingTheBoardClosesTheMessage) {
    hall->m_CompleteMessageType = 1;
    board->CompleteScene();
    Screen* message = OpenScreenNamed(u"scene_complete_message");
    ASSERT_NE(message, nullptr);
    board->Close(false);
    // Accepts closing or any later state, since the message need not be gone the moment the board
    // closes.
    EXPECT_GE(message->GetRequestedScreenState(), kScreenClosing);
}

class LoseTest : public RulesTest {};

TEST_F(LoseTest, ALostSceneOffersARetryThroughTheBook) {
    // Less than one step of 1/60 second, so the clock runs out on the first step.
    level->m_TimeLeft = 0.01f;
    Step(2);
    EXPECT_EQ(board->GetState(), kBoardLost);
    EXPECT_TRUE(Playing(u"ui_28_level_failed"));
    Screen* dialog = OpenScreenNamed(u"Game_YouLoseDialog");
    ASSERT_NE(dialog, nullptr);
    Press(*dialog, u"cancelButton");
    EXPECT_EQ(game->GetCurrentBoard(), board) << "only its OK leaves";
    link.Take();
    // The retry copies these starting values into the running clock and hint count, so they are
    // set just before OK is pressed.
    level->m_InitialTime = 600.0f;
    level->m_InitialHints = 4;
    Press(*dialog, u"okButton");
    EXPECT_EQ(game->GetCurrentBoard(), nullptr);
    ASSERT_NE(game->GetBook(), nullptr);
    EXPECT_EQ(game->GetBook()->GetPreviousState(), kBookIdle) << "the board left the book idle";
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 600.0f) << "the level starts again with its clock";
    EXPECT_EQ(level->m_Hints, 4);
}

TEST_F(LoseTest, ScreensAreRemovedAtOnceWhenTheBoardCloses) {
    Screen* first = board->OpenScreen(u"Game_ConfirmPanicDialog", -1, -1, 20, false);
    Screen* second = board->OpenDialog(u"Game_NoTimeForPanicDialog", false);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetOpenDelay(), 20) << "the screen keeps the number it was opened with";
    EXPECT_EQ(second->GetOpenDelay(), -1);
    // Opened through the screen manager instead of the board, so the board does not count it as
    // its own and leaves it open. The other two are gone right after Close, with no step in
    // between.
    Screen* other =
        screens->GetOrCreateScreenOfClass(u"Game_YouLoseDialog", "Screen", u"MainMenuDialog", true, true).GetMovie<Screen>();
    ASSERT_NE(other, nullptr);
    board->Close(false);
    const std::vector<Screen*> open = screens->GetOpenScreens();
    EXPECT_EQ(open.size(), 1u) << "only the board's own screens go";
    EXPECT_EQ(OpenScreenNamed(u"Game_ConfirmPanicDialog"), nullptr);
    EXPECT_EQ(OpenScreenNamed(u"Game_NoTimeForPanicDialog"), nullptr);
    EXPECT_NE(OpenScreenNamed(u"MainMenuDialog"), nullptr);
}

TEST_F(LoseTest, TheLoseDialogByScene) {
    EXPECT_EQ(board->GetLoseDialogName(), u"Game_YouLoseDialog");
    // Both scene names contain "_clearing", but the jeweler's has its own dialog, so the special
    // case has to win over the general one.
    hall->m_Name = u"jeweler_clearing_scene_1";
    EXPECT_EQ(board->GetLoseDialogName(), u"Game_LoseCleaningJewelerDialog");
    hall->m_Name = u"fountain_clearing_scene_1";
    EXPECT_EQ(board->GetLoseDialogName(), u"Game_LoseCleaningDialog");
}

class BalloonTest : public RulesTest {};

TEST_F(BalloonTest, ABalloonOpensOncePerProfile) {
    EXPECT_TRUE(board->ShowTutorialBalloon(u"Game_UseHintBalloon", -1, -1, 20, true));
    Screen* balloon = OpenScreenNamed(u"Game_UseHintBalloon");
    ASSERT_NE(balloon, nullptr);
    EXPECT_EQ(board->GetState(), kBoardPaused);
    // The balloon was opened at -1, -1 and still lands at 160, so negative coordinates are not
    // taken as a literal position.
    EXPECT_FLOAT_EQ(balloon->GetLocalX(), 160.0f);
    Press(*balloon, u"crossButton");
    EXPECT_EQ(board->GetState(), kBoardPlaying);
    screens->RemoveScreen(balloon);
    EXPECT_FALSE(board->ShowTutorialBalloon(u"Game_UseHintBalloon", -1, -1, 20, true)) << "shown before";

    // The refusal in this mode comes before the profile is marked, so a balloon that was never
    // seen is not used up.
    info->m_GameMode = kGameModeSeasonedTraveler;
    EXPECT_FALSE(board->ShowTutorialBalloon(u"Game_HintEarnedBalloon", 10, 10, 20, false));
    EXPECT_FALSE(info->IsTutorialShown(u"Game_HintEarnedBalloon")) << "nothing is marked";
}

TEST_F(BalloonTest, ABalloonTheLibrariesLackLeavesTheSceneRunning) {
    // Nothing would ever resume a board paused for a screen that did not open.
    EXPECT_FALSE(board->ShowTutorialBalloon(u"Game_NotInAnyLibraryBalloon", -1, -1, 20, true));
    EXPECT_EQ(OpenScreenNamed(u"Game_NotInAnyLibraryBalloon"), nullptr);
    // The requested state is checked as well as the state after an update, so a pause that was
    // asked for but not yet carried out would show up too.
    EXPECT_EQ(board->GetRequestedState(), kBoardPlaying);
    board->Update();
    EXPECT_EQ(board->GetState(), kBoardPlaying);
}

TEST_F(BalloonTest, AnOpenLetterHoldsBalloonsBack) {
    board->ShowMessagePopup(u"hall_letter");
    EXPECT_EQ(board->GetOpenMessages(), 1);
    ASSERT_NE(OpenScreenNamed(u"hall_letter"), nullptr);
    // With the board playing again, the refusal below can only come from the open letter, and the
    // balloon is not marked as shown.
    board->Resume();
    EXPECT_FALSE(board->ShowTutorialBalloon(u"Game_UseHintBalloon", -1, -1, 20, true));
    EXPECT_FALSE(info->IsTutorialShown(u"Game_UseHintBalloon"));
    // Its OK closes it and brings the scene's entering balloon.
    hall->m_CentralPanel = u"ISpyCentralPanel";
    board->Pause();
    // The count of open messages has to fall to zero before the entering balloon is asked for, or
    // the letter would hold that one back as well.
    Press(*OpenScreenNamed(u"hall_letter"), u"close_bttn");
    EXPECT_EQ(board->GetOpenMessages(), 0);
    EXPECT_NE(OpenScreenNamed(u"Game_EnterSNFLevelBalloon"), nullptr);
}

} // namespace

namespace {

TEST_F(ConsoleTest, ADeletedBoardLeavesNoCommandsBehind) {
    game->SetCurrentBoard(nullptr);
    // Switched on explicitly so that the deletion has commands to take away. One left registered
    // would still point at a board that is gone.
    board->SetConsoleCommandsEnabled(true);
    board->Delete(true);
    // Cleared so that nothing in the fixture uses the deleted board.
    board = nullptr;
    root->Update(0);
    level->m_TimeLeft = 5.0f;
    console->Execute(u"board.addtime 15");
    EXPECT_FLOAT_EQ(level->m_TimeLeft, 5.0f);
}

} // namespace
