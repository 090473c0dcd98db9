// The game's road through its states: splash, intro, book with its
// new-player page, the book, a board and back, and the restart from the intro.
#include "tests/game/shell/game/GameTestBoard.h"
#include "tests/game/shell/game/GameTestSupport.h"

#include "game/shell/game/MusicMgr.h"
#include "game/shell/locations/LocationHost.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/records/HighScores.h"
#include "game/shell/records/RecordsHost.h"
#include "game/shell/records/SceneInfo.h"

using namespace gametest;

namespace {

// Does not call Start, because several tests must first change what the new game meets: the stored
// players, config.xml or the link's switches.
class GameStatesTest : public GameTest {};

TEST_F(GameStatesTest, CreationOpensTheStoreWithDefaultScoresAndWaitsInTheSplash) {
    Game& g = Start();
    EXPECT_EQ(Game::GetInstance(), &g);
    EXPECT_EQ(g.GetState(), eGameSplash);
    EXPECT_TRUE(g.IsNewPlayerPending());
    ASSERT_EQ(g.GetProfileMgr()->GetGlobalInfos().size(), 1u);
    EXPECT_NE(dynamic_cast<HighScores*>(g.GetProfileMgr()->GetGlobalInfos()[0].get()), nullptr);
    EXPECT_NE(library.Find(u"SplashScreen", -1), nullptr);
    EXPECT_EQ(root->GetEventHandler(), &g);
    // The root is the registry's one global handler and the game is the root's event handler;
    // together they bring the root's events to the game.
    EXPECT_EQ(registry->GetGlobalHandlers(), std::vector<InstanceHandle>{root->GetMovieHandle()});
    EXPECT_EQ(m_audio->GetCallbackHandler(), static_cast<IAudioCallbackHandler*>(g.GetMusicMgr()));
    ASSERT_NE(g.GetConfig(), nullptr);
    EXPECT_NE(g.GetConfig()->FindChild(u"MAX_FONT_REDUCE"), nullptr);
    EXPECT_TRUE(GetRecordsHost().HasBook() == false);

    // Nothing moves until the screen manager has its dialog layer.
    g.Update();
    g.Update();
    EXPECT_EQ(g.GetState(), eGameSplash);

    // The root and the sound service outlive the game, so its destructor must take its pointers
    // out of both, or they would call into a deleted object.
    game.reset();
    EXPECT_EQ(Game::GetInstance(), nullptr);
    EXPECT_EQ(root->GetEventHandler(), nullptr) << "the root no longer reports to the deleted game";
    EXPECT_EQ(m_audio->GetCallbackHandler(), nullptr);
}

TEST_F(GameStatesTest, AFirstStartRunsTheIntroThenTheNewPlayerPageThenTheBook) {
    Game& g = Start();
    link.dialogsLoaded = true;
    g.Update();
    ASSERT_EQ(g.GetState(), eGameIntro);
    // The intro video on the splash image, scaled to the virtual screen.
    Instance_Movie* splash = Child(u"SplashScreenContainer.SplashScreen");
    ASSERT_NE(splash, nullptr);
    // The entry gives the image, then the colour source, then the alpha source, which is empty
    // here.
    EXPECT_EQ(link.Take(), "video:SplashScreen/..\\intro.ogv/\n");
    EXPECT_EQ(g.GetIntroVideo(), &link.video);
    EXPECT_TRUE(link.video.open);
    // FakeVideo starts with looped set to true, so false proves that the game opened it without
    // looping.
    EXPECT_FALSE(link.video.looped);
    // The video is 512 by 384, so a scale of 2 makes it 1024 by 768 and fills the logical screen.
    EXPECT_FLOAT_EQ(splash->ScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(splash->ScaleY(), 2.0f);
    // The music: its class at a new profile's volume, the main theme fading in.
    EXPECT_FLOAT_EQ(m_audio->GetClassVolume(u"Music"), 0.5f);
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"Main_Theme"));
    EXPECT_FALSE(m_audio->IsSoundPlaying(u"album_music"));
    Instance_Movie* fade = g.GetIntroFade().GetMovie<Instance_Movie>();
    ASSERT_NE(fade, nullptr);
    // The front of the draw list is the bottom. The fade waits there during the intro and is
    // brought to the back of the list, on top, once the book is shown.
    EXPECT_EQ(root->DrawList().front(), fade);

    g.Update();
    EXPECT_EQ(g.GetState(), eGameIntro) << "the video still plays";
    link.video.Close(); // played to its end
    g.Update();

    // The book is made, hidden, set to its start state, and shown on its
    // new-player page.
    EXPECT_EQ(g.GetState(), eGameProfile);
    ASSERT_NE(g.GetBook(), nullptr);
    EXPECT_TRUE(GetRecordsHost().HasBook());
    EXPECT_EQ(link.Take(), "screen:BookScreen/BookScreen/open/modal\n");
    EXPECT_EQ(g.GetBook(), link.book);
    EXPECT_EQ(g.GetBook()->GetState(), kBookNewPlayer);
    EXPECT_FALSE(Child(u"SplashScreenContainer")->IsVisible());
    Instance_Movie* book = link.book;
    EXPECT_TRUE(book->IsVisible());
    EXPECT_EQ(Child(u"_dialogs.BookScreen.pages")->GetCurrentFrame(), 0);
    EXPECT_EQ(root->DrawList().back(), fade) << "the intro fade plays on top";
    EXPECT_TRUE(fade->IsPlaying());

    // The page's widgets: the first profile field takes the focus once, the
    // main-menu button stays disabled every frame.
    book->CreateEmptyInstance(u"profile1");
    book->CreateEmptyInstance(u"main_menu_bttn");
    book->CreateEmptyInstance(u"Intro_dialog_bg");
    // The backdrop is made under the root as well as under the book; the check after the page is
    // left looks at the one under the root.
    root->CreateEmptyInstance(u"Intro_dialog_bg");
    g.Update();
    g.Update();
    EXPECT_EQ(link.Take(), "focus:profile1\nenable:main_menu_bttn/0\nenable:main_menu_bttn/0\n");
    EXPECT_EQ(g.GetState(), eGameProfile);

    // The page makes the player and clears the pending flag: the book opens.
    AddPlayer(u"Ann");
    g.SetNewPlayerPending(false);
    g.Update();
    EXPECT_EQ(g.GetState(), eGameBook);
    EXPECT_EQ(Child(u"Intro_dialog_bg"), nullptr) << "leaving the page removes its backdrop";
    EXPECT_TRUE(book->IsInputEnabled());
    EXPECT_EQ(g.GetBook()->GetState(), kBookNewPlayer) << "a book still starting keeps its state";
    ASSERT_NE(g.GetCursor(), nullptr) << "the end of loading makes the cursor";
    EXPECT_EQ(g.GetCursor()->GetCurrentKind(), kCursorBook);
    // The game runs the book's state machine: a shown book becomes idle.
    g.GetBook()->SetState(kBookShowing);
    g.Update();
    EXPECT_EQ(g.GetBook()->GetState(), kBookIdle);
}

TEST_F(GameStatesTest, AClickDuringTheIntroReachesTheBookAtOnce) {
    Game& g = Start();
    link.dialogsLoaded = true;
    g.Update();
    ASSERT_EQ(g.GetState(), eGameIntro);
    // The whole change happens inside the call: the video is closed and the profile state reached
    // without an Update in between. The handle is the root's, as for a click that arrives through
    // the global handler.
    g.OnMouseDown(root->GetMovieHandle(), 0);
    EXPECT_FALSE(link.video.open);
    EXPECT_EQ(g.GetState(), eGameProfile) << "through the book, which is made";
    EXPECT_EQ(root->DrawList().back(), g.GetIntroFade().GetMovie<Instance_Movie>());
}

TEST_F(GameStatesTest, MissingIntroVideoAndConfigurationAreNoObstacle) {
    // Both must be arranged before Start and the first Update. ReplaceMovieVideo then returns
    // null, so the intro has no video to wait for and ends at the next Update.
    link.videoAvailable = false;
    m_files.erase(u"config.xml");
    Game& g = Start();
    EXPECT_EQ(g.GetConfig(), nullptr);
    link.dialogsLoaded = true;
    g.Update();
    ASSERT_EQ(g.GetState(), eGameIntro);
    g.Update();
    EXPECT_EQ(g.GetState(), eGameProfile);
}

TEST_F(GameStatesTest, AKnownPlayerGoesFromTheSplashToTheBookWithTheProfilePreferences) {
    // There is no game yet, so the player is written to the file through a store of its own, and
    // Start reads it back from there.
    AddPlayer(u"Ann");
    Game& g = Start();
    EXPECT_FALSE(g.IsNewPlayerPending());
    // Made here by hand because the end of loading, which otherwise makes the cursor, has not
    // happened yet, and the preference needs a cursor to act on.
    g.CreateCursor();
    g.GetCursor()->SetKind(kCursorEntering, true);
    // The player was added before the game existed, where AddPlayer returns null, so the live
    // record is fetched from the game's current profile.
    ProfileInfo* info = GetProfileInfo();
    ASSERT_NE(info, nullptr);
    // A new cursor is disabled, so finding it enabled after the update shows that the profile
    // state applied this preference.
    info->m_CustomCursor = true;
    link.dialogsLoaded = true;
    g.Update();
    // Splash, book (made), profile preferences.
    EXPECT_EQ(g.GetState(), eGameProfile);
    EXPECT_TRUE(g.GetCursor()->IsEnabled());
    EXPECT_EQ(link.Take(), "screen:BookScreen/BookScreen/open/modal\n");
    ASSERT_NE(g.GetBook(), nullptr);
    EXPECT_EQ(g.GetBook()->GetState(), kBookNewPlayer);
    EXPECT_FALSE(g.GetBook()->IsVisible()) << "the book waits hidden";
    g.Update();
    EXPECT_EQ(g.GetState(), eGameBook);
    EXPECT_EQ(g.GetCursor()->GetCurrentKind(), kCursorBook);
}

TEST_F(GameStatesTest, APlayerWithoutGameRecordsStartsAsANewOne) {
    // The player exists in the store but has no records, which must count the same as no player at
    // all.
    AddPlayer(u"Ann", false);
    Game& g = Start();
    EXPECT_TRUE(g.IsNewPlayerPending());
    link.dialogsLoaded = true;
    g.Update();
    EXPECT_EQ(g.GetState(), eGameIntro);
}

TEST_F(GameStatesTest, AScreenThatIsNoBookStillLeadsToTheProfileState) {
    // The screen is still created, but AsMapScreen returns null for it, so the game has a screen
    // and no book.
    link.bookIsMapScreen = false;
    Game& g = Start();
    g.SetState(eGameBook);
    EXPECT_EQ(g.GetState(), eGameProfile);
    EXPECT_EQ(g.GetBook(), nullptr);
    // The profile state has to cope with the null book: the screen entry stays the single one,
    // with no focus or enable calls after it.
    g.Update();
    EXPECT_EQ(link.Take(), "screen:BookScreen/BookScreen/open/modal\n") << "no components without a book";
}

// In the book with a known player, as after a start.
class GameBoardTest : public GameTest {
protected:
    // The player is stored before Start, so the game does not wait for a new one. The first update
    // goes from the splash to the profile state, the second to the book. The log is emptied last,
    // so each test compares its own entries alone.
    void SetUp() override {
        GameTest::SetUp();
        AddPlayer(u"Ann");
        Start();
        link.dialogsLoaded = true;
        game->SetLoading(true, true);
        game->CreateCursor();
        game->Update();
        game->Update();
        ASSERT_EQ(game->GetState(), eGameBook);
        // A freshly made book is still in its starting state; the tests need the one it has when
        // ready for clicks.
        game->GetBook()->SetState(kBookIdle);
        link.Take();
    }
};

TEST_F(GameBoardTest, ASceneRunsItsBoardAndClosingItReturnsToTheIdleBook) {
    Game& g = *game;
    // The road into a scene, as the locations take it.
    LocationHost& host = GetLocationHost();
    // SetUp turned loading on and its animation is still there, so it has to go before the host
    // reports that no loading is shown.
    g.RemoveLoadingAnimation();
    EXPECT_FALSE(host.IsLoadingShown()) << "a sign click is taken only now";
    host.SetLoading(true, true);
    EXPECT_TRUE(host.IsLoadingShown());
    host.SetGameState(kGameStateBoard);
    host.LoadResourceGroupOnce(u"hall");
    LoggingBoard* board = MakeBoard(link);
    ASSERT_NE(board, nullptr);
    // Taken while the board is alive: after the close the handle can still be asked whether the
    // board exists, the plain pointer cannot.
    const InstanceHandle boardHandle = board->GetHandle();
    board->SetBook(g.GetBook());
    host.SetCurrentBoard(board);
    g.SetLoading(false, true);
    EXPECT_EQ(g.GetState(), eGameBoard);
    EXPECT_EQ(g.GetCurrentBoard(), board);
    EXPECT_FALSE(g.GetLoadingAnimation().IsValid());
    // The state decides the cursor at the end of loading: the scene's kind with a board, the
    // book's kind in the book.
    EXPECT_EQ(g.GetCursor()->GetCurrentKind(), kCursorScene);
    g.Update();
    g.Update();
    // LoggingBoard counts its updates instead of running them, so two updates of the game give
    // exactly 2.
    EXPECT_EQ(board->updates, 2);
    // The name hall is used as both group and folder; the digits say that libraries are loaded and
    // the last flag is off.
    EXPECT_EQ(link.Take(), "package:hall/hall/1/0\nboard commands on\n");

    g.CloseCurrentBoard(false);
    EXPECT_EQ(link.Take(), "board close/back\nboard commands off\n");
    EXPECT_EQ(g.GetCurrentBoard(), nullptr);
    EXPECT_FALSE(boardHandle.IsValid()) << "the board left the tree";
    EXPECT_EQ(g.GetState(), eGameBook);
    EXPECT_EQ(g.GetBook()->GetState(), kBookShowing) << "the idle book is shown";
    EXPECT_EQ(g.GetCursor()->GetCurrentKind(), kCursorBook);
    // The loading animation stays for the book to remove.
    EXPECT_TRUE(g.GetLoadingAnimation().IsValid());
}

TEST_F(GameBoardTest, ASceneWithoutItsPackageReturnsToTheIdleBook) {
    Game& g = *game;
    MapScreen* book = g.GetBook();
    Location location(book);
    auto* scene = new SceneInfo();
    scene->m_Name = u"hall_scene_1";
    // The library has no definition of this name, and TestLink's LoadPackage reports success
    // without adding one, so there is nothing to make a board from.
    scene->m_Package = u"no_such_package";
    location.AddScene(scene);
    // Put into the entering state by hand. When no board comes, StartScene has to lead the book
    // out of it, to kBookShowing, from where the next update makes it idle.
    book->SetState(kBookStateEnteringScene);
    location.StartScene(scene);
    EXPECT_EQ(g.GetState(), eGameBook) << "not left waiting in the board state";
    EXPECT_EQ(g.GetCurrentBoard(), nullptr);
    EXPECT_TRUE(book->IsVisible());
    EXPECT_TRUE(book->IsInputEnabled());
    EXPECT_FALSE(g.GetLoadingAnimation().IsValid());
    EXPECT_EQ(g.GetCursor()->GetCurrentKind(), kCursorBook);
    EXPECT_EQ(book->GetState(), kBookShowing);
    g.Update();
    EXPECT_EQ(book->GetState(), kBookIdle) << "the book takes clicks again";
}

TEST_F(GameBoardTest, AFindOutsideTheBoardsClickStillRestartsItsIdleAndGlowTimers) {
    Game& g = *game;
    g.SetState(eGameBoard);
    LoggingBoard* board = MakeBoard(link);
    g.SetCurrentBoard(board);
    board->RunRules(3.0f);
    // The glow timer counts down, so after 3 seconds it stands 3 below its full value; adding 3
    // gives the value a restart must bring back. The idle timer counts up, so its restart value is
    // 0.
    const float glowRest = board->GetZoneGlowTimer() + 3.0f;
    ASSERT_GT(board->GetIdleTimerA(), 0.0f);
    SceneInfo scene;
    scene.m_ItemsToWin = 4;
    // The scene is not tied to this board by the test; the decrement finds the board through the
    // running game.
    scene.DecrementItemsToWin();
    EXPECT_EQ(scene.m_ItemsToWin, 3u);
    EXPECT_EQ(board->GetIdleTimerA(), 0.0f);
    EXPECT_EQ(board->GetZoneGlowTimer(), glowRest);
    g.SetCurrentBoard(nullptr);
    scene.DecrementItemsToWin();
    EXPECT_EQ(scene.m_ItemsToWin, 2u) << "without a board the counter alone moves";
}

TEST_F(GameBoardTest, ABoardHandingOverLeavesTheGameInTheBoardStateWithoutBoard) {
    Game& g = *game;
    g.SetState(eGameBoard);
    LoggingBoard* board = MakeBoard(link);
    g.SetCurrentBoard(board);
    // True announces that another board follows, so the game neither goes back to the book nor
    // leaves the board state.
    g.CloseCurrentBoard(true);
    EXPECT_EQ(g.GetState(), eGameBoard);
    EXPECT_EQ(g.GetCurrentBoard(), nullptr);
    // The first entry comes from SetCurrentBoard, as the log was not emptied after it.
    EXPECT_EQ(link.Take(), "board commands on\nboard close/on\nboard commands off\n");
    g.Update();
    // The board can still be read because the root has not been updated since the close.
    EXPECT_EQ(board->updates, 0) << "deleted at the root's next update, and not driven meanwhile";
}

TEST_F(GameBoardTest, RestartFromTheIntroDropsBoardBookAndDialogs) {
    Game& g = *game;
    g.SetState(eGameBoard);
    LoggingBoard* board = MakeBoard(link);
    board->SetBook(g.GetBook());
    g.SetCurrentBoard(board);
    // An open dialog, so the restart has something to cancel.
    link.Dialogs()->CreateEmptyInstance(u"MainMenuDialog");
    link.Take();
    g.RestartFromIntro();
    // The order matters: the board closes first, then the open dialog is cancelled and the modal
    // screens are closed, and only then does the intro video start.
    EXPECT_EQ(link.Take(),
              "board close/back\nboard commands off\n"
              "close:MainMenuDialog/cancel\nclose modal screens\nvideo:SplashScreen/..\\intro.ogv/\n");
    EXPECT_EQ(g.GetBook(), nullptr);
    EXPECT_FALSE(Child(u"_dialogs.BookScreen")) << "the book left the tree";
    // Ann is still in the store, yet the restart raises the flag, so the intro leads to the
    // new-player page again.
    EXPECT_TRUE(g.IsNewPlayerPending());
    EXPECT_EQ(g.GetState(), eGameIntro);
}

TEST_F(GameBoardTest, ResourceGroupsLoadOnce) {
    Game& g = *game;
    g.LoadResourceGroupOnce(u"hall");
    g.LoadResourceGroupOnce(u"hall");
    g.LoadResourceGroupOnce(u"roof");
    // Three calls leave two entries, because the second request for hall finds the group loaded.
    EXPECT_EQ(link.Take(), "package:hall/hall/1/0\npackage:roof/roof/1/0\n");
    EXPECT_TRUE(g.IsResourceGroupLoaded(u"hall"));
}

TEST_F(GameBoardTest, DialogsOpenCentredAndPauseTheBoard) {
    Game& g = *game;
    // Without a board the dialog is centred at 0,0; once a board is set, x becomes 200.
    g.OpenMainMenuDialog(false);
    EXPECT_EQ(link.Take(), "screen:MainMenuDialog/MainMenuDialog/open/modal\nfrom scene:MainMenuDialog/0\n"
                           "centre:MainMenuDialog/0,0\n");
    LoggingBoard* board = MakeBoard(link);
    g.SetCurrentBoard(board);
    board->SetState(kBoardPlaying);
    // Drops the entry that SetCurrentBoard left, so the next check sees the dialog's alone.
    link.Take();
    g.OpenMainMenuDialog(true);
    EXPECT_EQ(link.Take(), "screen:MainMenuDialog/MainMenuDialog/open/modal\nfrom scene:MainMenuDialog/1\n"
                           "centre:MainMenuDialog/200,0\n");
    EXPECT_EQ(board->GetState(), kBoardPaused);
    board->Resume();

    // Pages beyond the dialog's frames show the first.
    const struct {
        int32_t page, frame;
    } cases[] = {{1, 1}, {2, 2}, {3, 0}, {-1, 0}};
    for (const auto& c : cases) {
        g.OpenObjectiveDialog(c.page);
        EXPECT_EQ(Child(u"_dialogs.Game_ObjectiveDialog")->GetCurrentFrame(), c.frame) << c.page;
        EXPECT_EQ(link.Take(), "screen:Game_ObjectiveDialog/Game_ObjectiveDialog/open/modal\n"
                               "centre:Game_ObjectiveDialog/200,0\n");
        EXPECT_EQ(board->GetState(), kBoardPaused) << c.page;
        // Resumed in each round, so the next one shows a new pause and not the last one lingering.
        board->Resume();
    }
}

} // namespace
