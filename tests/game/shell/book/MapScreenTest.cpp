// The book of locations over a real game: its states, the level shown and
// its signs, a scene entered from a sign, completed levels and the next
// level, travel pages, the "map." console commands.
#include "tests/game/shell/book/MapScreenFixture.h"

#include "engine/core/console/Console.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "game/shell/records/HighScores.h"

using namespace booktest;

namespace {

using MapScreenTest = BookGameTest;

// A pending player keeps the book on its first page: it lets the mouse through and does not start
// the timer that looks for completed levels.
TEST_F(MapScreenTest, WithoutAPlayerTheBookWaitsOnTheNewPlayerPage) {
    game->SetNewPlayerPending(true);
    MakeBook();
    EXPECT_EQ(book->GetState(), kBookNewPlayer);
    EXPECT_FALSE(book->BlocksMouse());
    EXPECT_EQ(book->GetCompletionTimer(), MapScreen::kCompletionTimerOff);
}

TEST_F(MapScreenTest, AKnownPlayersBookTurnsInTheFirstLevelAndBindsItsSigns) {
    AddAnn();
    MakeBook();
    ASSERT_NE(GetProfileInfo(), nullptr) << "the book gave the player its records";
    EXPECT_EQ(GetCurrentLevelNumber(), 1);
    EXPECT_EQ(book->GetChildByName(u"pages").GetMovie<Instance_Movie>()->GetCurrentFrame(), 1);
    EXPECT_EQ(locations->GetFrameLabel(), u"normal");
    EXPECT_EQ(book->GetState(), kBookShowing);
    // Zero or below means that the turn has been asked for or has just begun, so loading the book
    // starts a page turn by itself.
    EXPECT_LE(book->GetTurnTime(), 0.0) << "the first page turns in";
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"ui_12_book_page_turns"));

    const std::vector<LocationView*> signs = book->GetSigns();
    ASSERT_EQ(signs.size(), 2u);
    LocationView* hall = Sign(u"sign_hall");
    ASSERT_NE(hall->GetScene(), nullptr);
    // Compares pointers, not contents. The sign must hold the scene from the player's own records,
    // because that is where progress is written, while the location beside it comes from the
    // book's shared records.
    EXPECT_EQ(hall->GetScene(), GetProfileLocations()->FindScene(u"Hall", u"hall_1")) << "the player's copy";
    EXPECT_EQ(hall->GetLocation(), book->GetRecords().GetLocations().FindLocationByTitle(u"Hall"));
    EXPECT_EQ(hall->GetItemsCounter()->GetValue(), 12);
    EXPECT_TRUE(hall->GetItemsCounter()->IsVisible());

    // One update moves the book from showing to idle even though the page is still turning, and
    // going idle is what sets the completion timer.
    book->UpdateBook();
    EXPECT_EQ(book->GetState(), kBookIdle) << "a shown book becomes idle on the next update";
    EXPECT_EQ(book->GetCompletionTimer(), MapScreen::kCompletionDelay);
    FinishTurn();
    EXPECT_EQ(book->GetState(), kBookIdle);
    // The turn time ends one above the reported value: the album reports the end, and the book
    // marks it as taken so that it is handled once.
    EXPECT_EQ(book->GetTurnTime(), PhotoAlbum::kTurnReported + 1.0);
    EXPECT_TRUE(book->IsInputEnabled());
}

TEST_F(MapScreenTest, ACompletedLevelIsNoticedAfterTheDelayAndTheNextOneTurnsIn) {
    AddAnn();
    MakeBook();
    FinishTurn();
    ASSERT_EQ(book->GetState(), kBookIdle);
    Level* level = GetCurrentLevel();
    // Level 1 starts with 10 minutes, or 600 seconds, so 550 left must add 50 to the player's
    // overall time when the level is completed.
    level->m_LevelInfo->m_TimeLeft = 550;
    // Both scenes of the level have to be completed. The name is compared through a WString
    // because scene is a plain pointer, and comparing pointers would not compare the text.
    for (const char16_t* scene : {u"hall_1", u"garden_1"}) GetProfileLocations()->FindScene(
        scene == WString(u"hall_1") ? u"Hall" : u"Garden", scene)->m_Status = kSceneCompleted;
    // Two seconds later nothing has happened yet.
    for (int i = 0; i < 50; ++i) Tree(40), book->UpdateBook();
    EXPECT_EQ(GetCurrentLevelNumber(), 1);
    // The 50 updates before this make 2 seconds and these 20 add 0.8, so the level must change
    // somewhere between 2 and 2.8 seconds after the scenes were completed.
    for (int i = 0; i < 20; ++i) Tree(40), book->UpdateBook();
    EXPECT_EQ(GetCurrentLevelNumber(), 2);
    EXPECT_EQ(GetProfileInfo()->m_OverallTime, 50) << "600 s on the clock, 550 left";
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"ui_28_level_unlocks"));
    EXPECT_EQ(book->GetState(), kBookTurning);
    EXPECT_EQ(locations->GetFrameLabel(), u"crisis");
    FinishTurn();
    EXPECT_EQ(book->GetState(), kBookIdle);
    EXPECT_EQ(Sign(u"sign_hall")->GetScene()->m_Name, u"hall_2") << "the signs are bound for the new level";
}

TEST_F(MapScreenTest, TheNextLevelDependsOnTheGameModeAndEndsAtTheLastAlbumPage) {
    AddAnn();
    MakeBook();
    ProfileInfo* info = GetProfileInfo();
    struct Case {
        int32_t mode, from, to;
    };
    // Level 53 belongs to mode 2 alone: the other modes go from 52 straight to 54. The last case
    // starts on 59, the end of the album, and must stay there instead of reaching 60.
    for (const Case& c : {Case{0, 52, 54}, Case{1, 52, 54}, Case{2, 52, 53}, Case{1, 58, 59}, Case{1, 59, 59}}) {
        info->m_GameMode = c.mode;
        book->SetCurrentLevel(c.from, false);
        book->GoToNextLevel();
        EXPECT_EQ(GetCurrentLevelNumber(), c.to) << "mode " << c.mode << " from " << c.from;
    }
}

TEST_F(MapScreenTest, ASignClickEntersItsSceneThroughTheEnteringEffect) {
    AddAnn();
    MakeBook();
    FinishTurn();
    game->RemoveLoadingAnimation();
    ASSERT_EQ(book->GetState(), kBookIdle);
    LocationView* hall = Sign(u"sign_hall");
    // Calls the handler directly with the sign's own handle, so the click does not depend on where
    // the sign lies or on the mouse.
    hall->OnClick(hall->GetHandle());
    EXPECT_TRUE(hall->IsMarked());
    EXPECT_EQ(book->GetState(), kBookEnteringScene);
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"ui_47_regular_SF_icon_on_mouse_click"));
    Location* location = hall->GetLocation();
    // The click only leaves the scene pending at its location. It starts later, when the entering
    // effect has died.
    EXPECT_EQ(location->GetPendingScene(), GetProfileLocations()->FindScene(u"Hall", u"hall_1"));
    // Searched by the beginning of its name, so the test does not depend on what the book may add
    // to it.
    InstanceHandle effect = book->GetChildByPartialName(u"zpk6_enter_lvl_leaf_1");
    ASSERT_TRUE(effect.IsValid()) << "the entering effect plays in the book";

    // When the effect has run out the scene starts; no board class is known
    // here, so the game does not stay in the board state (the road back to
    // the game's own book is GameBoardTest's).
    for (int i = 0; i < 100 && effect.IsValid(); ++i) Tree(40);
    // The loop before this allows 100 steps of 40 ms, 4 seconds, for an effect with a lifetime of
    // 1, and stops early when the handle goes invalid.
    EXPECT_FALSE(effect.IsValid());
    EXPECT_NE(game->GetState(), eGameBoard);
}

TEST_F(MapScreenTest, WithoutItsEnteringEffectASceneStartsOnTheNextUpdateNotInsideTheClick) {
    AddAnn();
    MakeBook();
    FinishTurn();
    game->RemoveLoadingAnimation();
    GetProfileInfo()->m_CurrentLevelNumber = 2; // the hall's crisis scene: its effect file is missing
    // The number was written straight into the records, which turns no page, so the signs are
    // bound and refreshed by hand to give the hall its scene of level 2.
    book->CreateLocationSigns(locations->GetHandle());
    book->RefreshLocationSigns();
    LocationView* hall = Sign(u"sign_hall");
    hall->OnClick(hall->GetHandle());
    // Even without an effect to wait for, the start is put off to the next update, so that the
    // sign's click handler can return before the book changes under it.
    EXPECT_EQ(book->GetState(), kBookEnteringScene) << "the click finished first";
    EXPECT_NE(game->GetState(), eGameBoard);
    Tree();
    EXPECT_NE(book->GetState(), kBookEnteringScene) << "the scene could not start: the book does not wait";
}

TEST_F(MapScreenTest, APageShowsOnlyTheSignsItsLevelBinds) {
    AddAnn();
    MakeBook();
    FinishTurn();
    EXPECT_TRUE(Sign(u"sign_hall")->IsVisible());
    EXPECT_TRUE(Sign(u"sign_garden")->IsVisible());
    // Writing the number directly avoids the page turn of SetCurrentLevel and leaves only the
    // binding of the signs under test.
    GetProfileInfo()->m_CurrentLevelNumber = 2;
    book->CreateLocationSigns(locations->GetHandle());
    EXPECT_TRUE(Sign(u"sign_hall")->IsVisible());
    EXPECT_FALSE(Sign(u"sign_garden")->IsVisible()) << "level 2 has no garden";
    // Both views still exist on the page, but the book lists just those that the current level has
    // bound.
    EXPECT_EQ(book->GetSigns().size(), 1u);
    GetProfileInfo()->m_CurrentLevelNumber = 1;
    book->CreateLocationSigns(locations->GetHandle());
    EXPECT_TRUE(Sign(u"sign_garden")->IsVisible()) << "bound again, shown again";
}

TEST_F(MapScreenTest, TheMainMenuButtonIsTheBooksEscapeOnceAPageIsShown) {
    game->SetNewPlayerPending(true);
    MakeBook();
    auto* menu = book->GetChildByName(u"main_menu_bttn").GetMovie<Button>();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsCancelButton()) << "not on the new-player page";
    // Enters the game-mode page without a player. The button already becomes the cancel button
    // there but stays disabled, so the two properties are checked apart.
    book->SetState(kBookGameMode);
    EXPECT_TRUE(menu->IsCancelButton());
    EXPECT_FALSE(menu->IsEnabled()) << "the game mode is chosen first";
    AddAnn();
    // Takes the book from the game-mode page to the new player's page; the update after it is
    // needed to go from showing to idle, which enables the button.
    book->EnterProfile(true);
    book->UpdateBook();
    ASSERT_EQ(book->GetState(), kBookIdle);
    EXPECT_TRUE(menu->IsCancelButton());
    EXPECT_TRUE(menu->IsEnabled());
    book->SetState(kBookEnteringScene);
    EXPECT_TRUE(menu->IsCancelButton()) << "leaving the idle page keeps it";
    EXPECT_FALSE(menu->IsEnabled());
}

TEST_F(MapScreenTest, ANewLayoutOfTheLocationsRefreshesTheHud) {
    AddAnn();
    MakeBook(true);
    ASSERT_NE(hudName, nullptr);
    FinishTurn();
    // A text that the book would never write, so finding Ann afterwards proves that the name was
    // written again.
    hudName->SetText(u"stale");
    locations->SetFrame(2);
    // The handler is called by hand, as the frame change alone is not relied on to reach the book
    // within this test.
    book->OnFrameChanged(locations->GetHandle());
    EXPECT_EQ(hudName->GetDisplayText(), u"Ann");
}

TEST_F(MapScreenTest, TravelPagesPlayTheirAnimationOrJumpToTheAlbum) {
    AddAnn();
    MakeBook();
    // OnMouseUp brings no position of its own, so the place of the mouse has to be set before the
    // click.
    registry->SetMousePosition(500, 300);
    book->SetCurrentLevel(11, false);
    book->SetState(kBookIdle);
    book->OnMouseUp(book->GetHandle(), 0);
    EXPECT_EQ(book->GetState(), kBookTurning);
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"book_transition_train"));
    auto* travel = book->GetChildByName(u"zpk6_transition").GetMovie<Instance_Effect>();
    ASSERT_NE(travel, nullptr);
    // Reports the end of the travel effect at once instead of playing it through. The book takes
    // that as the sign to go on from 11 to 12.
    book->OnEffectDeath(travel);
    EXPECT_EQ(GetCurrentLevelNumber(), 12) << "the end of the travel moves on";

    book->SetCurrentLevel(48, false);
    book->SetState(kBookIdle);
    // The same click is made twice on level 48. At y = 720 it lies below the pages and is ignored;
    // at y = 300 it is taken and leads to 55, the first album page, not to 49.
    registry->SetMousePosition(500, 720);
    book->OnMouseUp(book->GetHandle(), 0);
    EXPECT_EQ(GetCurrentLevelNumber(), 48) << "the strip below the pages is not the page";
    registry->SetMousePosition(500, 300);
    book->OnMouseUp(book->GetHandle(), 0);
    EXPECT_EQ(GetCurrentLevelNumber(), 55);
}

TEST_F(MapScreenTest, TheConsoleCommandsWinTheLevelAndGoToALevel) {
    AddAnn();
    MakeBook();
    Console console(nullptr);
    book->RegisterConsoleCommands(console, true);
    // Numbers outside the book, 0 below and 60 above, leave the level as it is instead of being
    // moved to the nearest valid one.
    console.Execute(u"map.gotolevel 0");
    console.Execute(u"map.gotolevel 60");
    EXPECT_EQ(GetCurrentLevelNumber(), 1);
    console.Execute(u"map.gotolevel 12");
    EXPECT_EQ(GetCurrentLevelNumber(), 12);
    EXPECT_EQ(book->GetState(), kBookIdle);
    EXPECT_EQ(book->GetTurnTime(), PhotoAlbum::kTurnRequested) << "with a page turn";

    console.Execute(u"map.gotolevel 1");
    // Completes the scenes of the level and moves on at once, without the completion delay that a
    // played level waits for.
    console.Execute(u"map.winlevel");
    EXPECT_EQ(GetProfileLocations()->FindScene(u"Hall", u"hall_1")->m_Status, kSceneCompleted);
    EXPECT_EQ(GetCurrentLevelNumber(), 2);
    console.Execute(u"map.changeHoneymoon");
    EXPECT_EQ(GetCurrentLevelNumber(), 2);

    // Passing false takes the commands out again, so the console no longer reaches the book and
    // the level stays at 2.
    book->RegisterConsoleCommands(console, false);
    console.Execute(u"map.gotolevel 12");
    EXPECT_EQ(GetCurrentLevelNumber(), 2);

    // A book that goes while its commands are registered takes them along.
    book->RegisterConsoleCommands(console, true);
    // The update after this finishes the deletion, and book must not be used from here on. The
    // command has to be gone from the console by then, or it would call into a deleted book.
    book->Delete(true);
    root->Update(0.016f);
    console.Execute(u"map.winlevel");
    EXPECT_EQ(console.GetOutput().back(), u"Function \"map.winlevel\" wasn't found");
}

TEST_F(MapScreenTest, Level47WaitsForAClickOnThePage) {
    AddAnn();
    MakeBook();
    book->SetCurrentLevel(47, false);
    GetProfileLocations()->FindScene(u"Garden", u"garden_1")->m_Status = kSceneCompleted;
    // The check finds the level's only scene completed and still does not move on. Level 47 is
    // left by a click on the page, which then leads to 48.
    book->CheckLevelComplete();
    EXPECT_EQ(GetCurrentLevelNumber(), 47);
    registry->SetMousePosition(500, 300);
    book->OnMouseUp(book->GetHandle(), 0);
    EXPECT_EQ(GetCurrentLevelNumber(), 48);
}

} // namespace

namespace {

TEST_F(MapScreenTest, ACrisisPageIsCheckedAsSoonAsItIsIdle) {
    AddAnn();
    MakeBook();
    book->SetCurrentLevel(2, false);
    GetProfileLocations()->FindScene(u"Hall", u"hall_2")->m_Status = kSceneCompleted;
    // Going idle runs the check itself when the page is a crisis page. The scene is therefore
    // completed before this line, and no update is needed for the level to change.
    book->SetState(kBookIdle);
    EXPECT_EQ(GetCurrentLevelNumber(), 3) << "no waiting on a crisis page";
    EXPECT_EQ(book->GetCompletionTimer(), MapScreen::kCompletionTimerOff);
}

TEST_F(MapScreenTest, TheFinalPageEntersTheHighScoreOnce) {
    AddAnn();
    MakeBook();
    auto* scores = dynamic_cast<HighScores*>(game->GetProfileMgr()->GetGlobalInfos()[0].get());
    ASSERT_NE(scores, nullptr);
    // Starts with an empty list, so that the single entry found later must come from this game.
    scores->m_ScoreList.clear();
    // The score adds up the real time of all levels, so equal times make the sum easy to tell: 100
    // for each level in the player's list.
    for (const auto& level : GetProfileLevels()->m_Levels) level->m_LevelInfo->m_RealTime = 100;
    book->SetCurrentLevel(54, false);
    book->SetState(kBookIdle);
    ASSERT_EQ(scores->m_ScoreList.size(), 1u);
    EXPECT_EQ(scores->m_ScoreList[0]->m_Name, u"Ann");
    EXPECT_EQ(scores->m_ScoreList[0]->m_Time, 100u * GetProfileLevels()->m_Levels.size());
    EXPECT_TRUE(GetProfileInfo()->m_IsGameCompleted);
    EXPECT_TRUE(GetProfileInfo()->m_HighScoreSet);
    // Reaches the same state a second time. The score was marked as set by the first, so the list
    // must not grow.
    book->SetState(kBookIdle);
    EXPECT_EQ(scores->m_ScoreList.size(), 1u);
}

TEST_F(MapScreenTest, ARestartResetsTheLevelsScenesAndItsSignsTakeClicksAgain) {
    AddAnn();
    MakeBook();
    FinishTurn();
    SceneInfo* hall = GetProfileLocations()->FindScene(u"Hall", u"hall_1");
    hall->m_Status = kSceneCompleted;
    // A value that differs from the template's 12, so the restart has to restore more than the
    // status.
    hall->m_ItemsToWin = 3;
    book->RefreshLocationSigns();
    EXPECT_FALSE(Sign(u"sign_hall")->IsEnabled());
    // Resets the scene records in place: hall, fetched before the restart, still points to the
    // player's record and shows the new values.
    book->RestartCurrentLevel();
    EXPECT_EQ(GetCurrentLevelNumber(), 1);
    EXPECT_EQ(hall->m_Status, kSceneUnlocked) << "reset from the template";
    EXPECT_EQ(hall->m_ItemsToWin, 12u);
    // The sign was disabled while its scene was completed. With the status reset, it takes clicks
    // again as soon as the book is idle.
    book->SetState(kBookIdle);
    EXPECT_TRUE(Sign(u"sign_hall")->IsEnabled());
}

} // namespace
