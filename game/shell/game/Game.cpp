/*
 * Leads the player from the splash to the book and the boards as a state machine, with loading and
 * pause animations laid over it. The splash waits for the dialog layer, then goes to the book for
 * a known player and to the intro otherwise; the intro ends in the book state too. Entering that
 * state without a book builds one and moves to the profile state, whose update returns to the book
 * once a player is known. The current profile and m_newPlayerPending together decide that. The
 * book, root and animations are held by handle and resolved at each use.
 */
#include "game/shell/game/Game.h"

#include "engine/core/profiles/IProfileMgr.h"
#include "engine/core/random/Random.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/time/TimeManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/render/RenderManager.h"
#include "engine/render/audio/Audio.h"
#include "engine/render/audio/SoundFadeMgr.h"
#include "engine/render/video/IImageSource.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/Board.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/game/GameHosts.h"
#include "game/shell/game/GameScreens.h"
#include "game/shell/game/GameUiLink.h"
#include "game/shell/game/MusicMgr.h"
#include "game/shell/records/HighScores.h"
#include "game/shell/records/ProfileInfo.h"
#include "platform/Clock.h"

#include <algorithm>

using namespace TolvEngine;

namespace {

constexpr const char16_t* kLoadingAnimation = u"loading_anim1";
constexpr const char16_t* kPauseAnimation = u"paused_anim1";
constexpr const char16_t* kIntroFade = u"IntroFade";
constexpr const char16_t* kSplashContainer = u"SplashScreenContainer";
constexpr const char16_t* kSplashImage = u"SplashScreen";
constexpr const char16_t* kBookScreen = u"BookScreen";
constexpr const char16_t* kMainMenuDialog = u"MainMenuDialog";
constexpr const char16_t* kObjectiveDialog = u"Game_ObjectiveDialog";

// Book states the game leaves alone when it returns to the book.
constexpr bool BookStateKept(int32_t state) {
    return state == kBookTurning || state == kBookNewPlayer || state == kBookGameMode;
}

// Dialogs opened from a scene stand right of its left panel.
constexpr float kSceneDialogLeft = 200.0f;

GameUiLink& Link() { return GetGameUiLink(); }

Instance_Movie* RootMovie() { return Link().GetRoot(); }

Instance_Movie* RootChild(const char16_t* name) {
    Instance_Movie* root = RootMovie();
    return root ? root->GetChildByName(name).GetMovie<Instance_Movie>() : nullptr;
}

void PurgeUnusedResources() {
    if (ResourceManager* resources = ResourceManager::GetInstance()) resources->PurgeUnused();
}

void SetClocksPaused(bool paused) {
    if (TimeManager* time = TimeManager::GetInstance()) {
        time->SetPaused(kSystemTime, paused);
        time->SetPaused(kGameTime, paused);
    }
}

// A movie's last frame; 0 for one without frames.
int32_t LastFrame(const Instance_Movie& movie) { return std::max(0, movie.GetNumFrames() - 1); }

} // namespace

Game::Game(StorageRoot* storage, IProfileHost* host) {
    // Without a root m_root stays empty, and the destructor's DetachFrom then finds nothing to
    // undo.
    if (Instance_Movie* root = RootMovie()) {
        m_root = root->GetMovieHandle();
        root->SetEventHandler(this);
        if (InstanceRegistry* registry = InstanceRegistry::GetInstance()) registry->AddGlobalHandler(m_root);
    }
    if (ResourceManager* resources = ResourceManager::GetInstance())
        resources->AddPersistentPrefix(u"particles_particles");

    m_music = std::make_unique<MusicMgr>(1.0f);
    m_music->Install();

    m_profiles = std::make_unique<IProfileMgr>(kProfileFile, uint8_t(0), kProfileFileVersion, storage, host);
    // Default scores go only into a store that has no global infos; loaded ones are kept.
    if (m_profiles->GetGlobalInfos().empty()) {
        auto scores = std::make_unique<HighScores>();
        scores->SetDefaults();
        m_profiles->GetGlobalInfos().push_back(std::move(scores));
    }
    // Without profile info the player counts as new, so HasKnownPlayer is false even if the store
    // has a current profile.
    m_newPlayerPending = GetProfileInfo() == nullptr;

    m_hosts = std::make_unique<GameHosts>(*this);
    SetState(eGameSplash);
    // The tick count gives different runs different random tables.
    SeedRandomTable(platform::Clock().TickCount());
    if (XmlDocumentCache* cache = XmlDocumentCache::GetInstance()) m_config = cache->Get(u"config.xml");
}

Game::~Game() {
    // The scene tree may outlive the game: nothing in it may call back here.
    if (InstanceRegistry::GetInstance()) {
        DetachFrom(m_loadingAnimation);
        DetachFrom(m_pauseAnimation);
        DetachFrom(m_root);
    }
    // The hosts were built on a reference to this game, so they go before the objects it owns. The
    // explicit resets also set the order of the rest: the profile store goes before the music,
    // while plain member destruction would do it the other way round.
    m_hosts.reset();
    if (m_cursor) m_cursor->ShowSystemCursor(true);
    m_cursor.reset();
    m_profiles.reset();
    m_music.reset();
}

void Game::DetachFrom(const InstanceHandle& handle) {
    Instance_Movie* movie = handle.GetMovie<Instance_Movie>();
    // Clears the handler only if it is still this game, so one that another object has installed
    // since stays in place.
    if (movie && movie->GetEventHandler() == this) movie->SetEventHandler(nullptr);
}

// Both parts are needed: after RestartFromIntro the old profile may still be current, and only the
// pending flag keeps the game on the new player's path.
bool Game::HasKnownPlayer() const { return m_profiles->GetCurrentProfile() && !m_newPlayerPending; }

// State entry --------------------------------------------------------------

void Game::OnEnterState(int32_t state) {
    switch (state) {
    case eGameSplash:
        // Registers the image under the name from which GetSplashScreen later creates its
        // instance.
        if (DefinitionLibrary* library = Link().GetDefinitionLibrary())
            library->AddImageDefinition(kSplashImage, u"..\\for_video.png");
        break;

    case eGameProfile:
        if (HasKnownPlayer()) {
            ProfileInfo* info = GetProfileInfo();
            // The cursor may not exist yet, since SetLoading makes it when loading first ends.
            if (info && m_cursor) {
                m_cursor->SetEnabled(info->m_CustomCursor);
                m_cursor->Refresh();
            }
            const IProfile* profile = m_profiles->GetCurrentProfile();
            RenderManager* render = RenderManager::GetInstance();
            // The device is reset only when the profile's setting differs from the renderer's. The
            // new setting must be in place before the reset, and the bars are updated after it.
            if (render && profile->m_Widescreen != render->GetWidescreen()) {
                render->SetWidescreen(profile->m_Widescreen);
                render->ResetDevice();
                Link().UpdateWidescreenBars();
            }
        } else if (MapScreen* book = GetBook()) {
            book->SetVisible(true);
            if (auto* pages = book->GetChildByName(u"pages").GetMovie<Instance_Movie>()) pages->SetFrame(0);
        }
        PurgeUnusedResources();
        break;

    case eGameIntro: {
        m_introImage = GetSplashScreen();
        m_introVideo = ReplaceMovieVideo(m_introImage, u"..\\intro.ogv", WString());
        if (m_introVideo) {
            m_introVideo->Open(false);
            Instance_Base* image = m_introImage.GetMovie<Instance_Base>();
            // A size of 0 would divide by zero, so the scale is then left alone. Width and height
            // are scaled separately to fill the virtual screen: a video 640 wide on a screen 1280
            // wide gets an x scale of 2.
            const uint32_t w = m_introVideo->GetWidth(), h = m_introVideo->GetHeight();
            if (image && w && h)
                image->SetScaleXY(Link().GetVirtualWidth() / float(w), Link().GetVirtualHeight() / float(h));
        }
        if (Audio* audio = Audio::GetInstance()) audio->SetClassVolume(u"Music", kIntroMusicVolume);
        if (SoundFadeMgr* fades = SoundFadeMgr::GetInstance()) {
            fades->FadeOut(u"album_music", 1.0f, -1.0f, 0.0f, true, false);
            fades->FadeIn(u"Main_Theme", 1.0f, 0.0f, 1.0f, true, true, true);
        }
        // The fade is made once and reused when RestartFromIntro plays the intro again.
        if (!m_introFade.IsValid()) {
            if (Instance_Movie* fade = GetOrCreateRootMovie(kIntroFade)) m_introFade = fade->GetHandle();
        }
        // It waits behind the other root movies until EndIntro brings it to the front.
        if (Instance_Base* fade = m_introFade.GetMovie<Instance_Base>()) fade->MoveToBack();
        break;
    }

    case eGameBook:
        EnterBook();
        break;

    default:
        break;
    }
}

MapScreen* Game::GetBook() const { return m_book.GetMovie<MapScreen>(); }

void Game::EnterBook() {
    GameUiLink& link = Link();
    MapScreen* book = GetBook();
    // First pass: the book is built hidden on its new-player page, and control goes to the profile
    // state. With a known player that state's update calls ReturnToBook, which leads here again
    // and on to the code below. If the screen could not be made, m_book stays empty and that
    // second pass tries again.
    if (!book) {
        if (Instance_Movie* splash = RootChild(kSplashContainer)) splash->SetVisible(false);
        book = link.GetOrCreateScreen(kBookScreen, kBookScreen, true, true).GetMovie<MapScreen>();
        m_book = book ? book->GetHandle() : InstanceHandle();
        if (book) {
            book->RegisterConsoleCommands(true);
            book->SetVisible(false);
            book->SetState(kBookNewPlayer);
        }
        SetState(eGameProfile);
        return;
    }
    // A book exists but the player is still to be entered, so the splash moves out of the way and
    // the profile state takes over.
    if (m_newPlayerPending) {
        if (Instance_Movie* splash = RootChild(kSplashContainer)) splash->MoveToBack();
        SetState(eGameProfile);
        return;
    }
    // The book was made hidden; a returning player comes here straight from
    // the splash, with no new-player page to show it.
    book->SetVisible(true);
    book->SetInputEnabled(true);
    // A book that is turning a page, taking a new player or choosing a game mode keeps its state;
    // otherwise it is set to showing.
    if (!BookStateKept(book->GetState())) book->SetState(kBookShowing);
    // Sets the cursor, creating it if needed, but leaves the loading animation alone. Update
    // deletes that one when it has run back to frame 0.
    SetLoading(false, false);
}

void Game::OnExitState(int32_t state) {
    if (state != eGameProfile) return;
    if (Instance_Movie* root = RootMovie()) root->RemoveChild(u"Intro_dialog_bg");
}

// Per-frame state work ------------------------------------------------------

void Game::OnUpdateState(int32_t state) {
    GameUiLink& link = Link();
    switch (state) {
    case eGameSplash:
        // Screens cannot be opened before the dialog layer is there, so the splash just waits for
        // a later frame.
        if (!link.IsDialogLayerLoaded()) return;
        if (HasKnownPlayer())
            ReturnToBook();
        else
            SetState(eGameIntro);
        break;

    case eGameProfile: {
        // Checked on each update, so the book opens as soon as there is a current profile and the
        // pending flag is cleared.
        if (HasKnownPlayer()) {
            ReturnToBook();
            return;
        }
        if (!GetBook()) return;
        const InstanceHandle book = m_book;
        const InstanceHandle profile = link.FindComponentByName(book, u"profile1");
        // The first name field gets the focus back whenever it is lost. The HasFocus test avoids
        // sending a focus change on each frame.
        if (profile.IsValid() && !link.HasFocus(profile)) link.SetFocus(profile);
        const InstanceHandle menu = link.FindComponentByName(book, u"main_menu_bttn");
        // The main menu stays out of reach for as long as no player is known.
        if (menu.IsValid()) link.SetEnabled(menu, false);
        break;
    }

    case eGameIntro:
        // The image owns the video, so its handle must be tested before the video pointer is used.
        // A missing, closed or orphaned video ends the intro.
        if (m_introVideo && m_introImage.IsValid() && m_introVideo->IsOpen()) return;
        EndIntro();
        break;

    case eGameBook:
        if (MapScreen* book = GetBook()) book->UpdateBook();
        break;

    case eGameBoard:
        if (m_currentBoard) m_currentBoard->Update();
        break;

    default:
        break;
    }
}

void Game::EndIntro() {
    // Reached both when the video stops and when a press skips it. The fade is rewound and played
    // in front while the state already changes to the book.
    if (auto* fade = m_introFade.GetMovie<Instance_Movie>()) {
        fade->MoveToFront();
        fade->SetFrame(0);
        fade->SetPlaying(true);
    }
    ReturnToBook();
}

void Game::Update() {
    StateMachine::Update();
    if (m_cursor) m_cursor->Update();
    // The loading animation goes once it has run backwards to its start.
    auto* loading = m_loadingAnimation.GetMovie<Instance_Movie>();
    if (loading && loading->IsReverse() && loading->GetCurrentFrame() == 0) {
        loading->Delete(true);
        m_loadingAnimation = InstanceHandle();
    }
}

// Loading and pause ----------------------------------------------------------

void Game::SetLoading(bool loading, bool removeAnimation) {
    if (loading) {
        Instance_Movie* movie = GetOrCreateRootMovie(kLoadingAnimation);
        // If the movie cannot be made, the handle is emptied so that no earlier animation is taken
        // for the current one.
        m_loadingAnimation = movie ? movie->GetHandle() : InstanceHandle();
        if (!movie) return;
        movie->MoveToFront();
        movie->SetFrame(0);
        // The movie may be an existing one still running backwards; left reversed, it would be
        // deleted by Update on reaching frame 0.
        movie->SetReverse(false);
        movie->SetPlayingRecursive(true);
        movie->SetEatingMouse(true);
        movie->SetEventHandler(this);
        // Ends on the last frame: with 10 frames it goes to 0 above and then to 9 here.
        movie->SetFrame(LastFrame(*movie));
        return;
    }
    // The first end of loading creates the cursor, with the book's kind whether or not a board is
    // current.
    if (!m_cursor) {
        CreateCursor();
        m_cursor->SetKind(kCursorBook, true);
    } else {
        const int32_t kind = m_currentBoard ? kCursorScene : kCursorBook;
        // Compared before the kinds are overwritten, so that Refresh runs only on a real change.
        const bool changed = m_cursor->GetCurrentKind() != kind;
        m_cursor->SetRequestedKind(kind);
        m_cursor->SetCurrentKind(kind);
        if (changed) m_cursor->Refresh();
    }
    if (removeAnimation) RemoveLoadingAnimation();
}

void Game::RemoveLoadingAnimation() {
    if (Instance_Movie* loading = m_loadingAnimation.GetMovie<Instance_Movie>()) loading->Delete(true);
    m_loadingAnimation = InstanceHandle();
}

void Game::PauseRootMovies(bool paused) {
    Instance_Movie* root = RootMovie();
    if (!root) return;
    std::vector<InstanceHandle> children;
    root->GetChildren(children, true);
    for (const InstanceHandle& child : children) {
        // The pause animation must go on playing while the others stand still, so Pause stores its
        // handle before it calls this.
        if (child == m_pauseAnimation) continue;
        if (Instance_Movie* movie = child.AsMovie().GetMovie<Instance_Movie>()) movie->SetPausedRecursive(paused);
    }
}

void Game::Pause() {
    if (m_paused) return;
    if (m_cursor) {
        m_cursor->SetCurrentKind(kCursorSystem);
        m_cursor->Refresh();
    }
    // A drag in progress is dropped before the board's movies are stopped.
    if (m_currentBoard) m_currentBoard->CancelDrag();
    Instance_Movie* movie = GetOrCreateRootMovie(kPauseAnimation);
    m_pauseAnimation = movie ? movie->GetHandle() : InstanceHandle();
    if (movie) {
        movie->SetEventHandler(this);
        movie->SetPlayingRecursive(true);
        movie->SetEatingMouse(true);
    }
    PauseRootMovies(true);
    if (Audio* audio = Audio::GetInstance()) audio->SetPaused(true);
    m_paused = true;
}

void Game::Resume() {
    if (!m_paused) return;
    if (Audio* audio = Audio::GetInstance()) audio->SetPaused(false);
    m_paused = false;
    if (Instance_Movie* movie = m_pauseAnimation.GetMovie<Instance_Movie>()) movie->Delete(true);
    m_pauseAnimation = InstanceHandle();
    PauseRootMovies(false);
    // The release above takes no account of a pause the board holds itself, so that one is put
    // back.
    if (m_currentBoard && m_currentBoard->GetState() == kBoardStatePaused) m_currentBoard->SetPuzzlePaused(true);
    // Undoes the stop made in OnFrameChanged. It also runs when the player resumes before the
    // animation got that far.
    SetClocksPaused(false);
    PurgeUnusedResources();
}

// Boards and the book -------------------------------------------------------

void Game::SetCurrentBoard(Board* board) {
    // Console commands move from the old board to the new one; with null no board has them.
    if (m_currentBoard) m_currentBoard->SetConsoleCommandsEnabled(false);
    m_currentBoard = board;
    if (board) board->SetConsoleCommandsEnabled(true);
}

void Game::CloseCurrentBoard(bool goingOn) {
    SetLoading(true, true);
    if (Board* board = m_currentBoard) {
        board->Close(goingOn);
        board->DeletePanelsAndSubBoards();
        board->Delete(true);
        SetCurrentBoard(nullptr);
    }
    // When going on, the loading animation stays up and the next scene sets its own board.
    // Otherwise the way back through EnterBook ends the loading, provided a book exists and no new
    // player is pending.
    if (!goingOn) {
        ReturnToBook();
        PurgeUnusedResources();
    }
}

void Game::ReturnToBook() {
    SetState(eGameBook);
    // EnterBook does not reach its cursor step when it turns off to the profile state, and
    // SetLoading picks the scene cursor while a board is set. This settles on the book's cursor in
    // both cases.
    if (m_cursor && m_cursor->GetCurrentKind() != kCursorBook) {
        m_cursor->SetRequestedKind(kCursorBook);
        m_cursor->SetCurrentKind(kCursorBook);
        m_cursor->Refresh();
    }
}

void Game::LoadResourceGroupOnce(const WString& name) {
    // Nothing here removes a name again, so later requests for the same group return at once.
    if (m_loadedGroups.count(name)) return;
    Link().LoadPackage(name, name, true, false);
    m_loadedGroups[name] = true;
}

void Game::OpenMainMenuDialog(bool fromScene) {
    GameUiLink& link = Link();
    const InstanceHandle dialog = link.GetOrCreateScreen(kMainMenuDialog, kMainMenuDialog, true, true);
    ReportScreenOpened(kMainMenuDialog);
    link.SetOpenedFromScene(dialog, fromScene);
    link.CenterInArea(dialog, fromScene ? kSceneDialogLeft : 0.0f, 0.0f);
    // Opened from the book, the dialog has no scene to hold, so a board is paused only for
    // fromScene.
    if (fromScene && m_currentBoard) m_currentBoard->Pause();
}

void Game::OpenObjectiveDialog(int32_t page) {
    GameUiLink& link = Link();
    const InstanceHandle dialog = link.GetOrCreateScreen(kObjectiveDialog, kObjectiveDialog, true, true);
    ReportScreenOpened(kObjectiveDialog);
    link.CenterInArea(dialog, kSceneDialogLeft, 0.0f);
    // With three frames, page 2 is shown as it is, while 3 and -1 both give frame 0.
    if (auto* movie = dialog.GetMovie<Instance_Movie>()) {
        // A page outside the dialog's frames shows the first one.
        movie->SetFrame(page >= 0 && page < movie->GetNumFrames() ? page : 0);
    }
    if (m_currentBoard) m_currentBoard->Pause();
}

void Game::RestartFromIntro() {
    GameUiLink& link = Link();
    if (MapScreen* book = GetBook()) book->EnsureProfileGameData();
    // The board must close while the book still exists: closing returns to the book, and EnterBook
    // would build a new one if it were already gone.
    if (m_currentBoard) CloseCurrentBoard(false);
    // Resolved again, because closing the board runs other code in between.
    if (MapScreen* book = GetBook()) {
        book->RegisterConsoleCommands(false);
        book->Delete(true);
    }
    m_book = InstanceHandle();
    const InstanceHandle menu = link.FindOpenScreen(kMainMenuDialog);
    if (menu.IsValid()) link.Close(menu, false);
    // Set only after the board has closed, since EnterBook would otherwise turn off to the profile
    // state. After the intro it leads the player to the new book's new-player page.
    m_newPlayerPending = true;
    link.CloseModalScreens();
    SetState(eGameIntro);
}

InstanceHandle Game::GetSplashScreen() {
    Instance_Movie* root = RootMovie();
    if (!root) return {};
    Instance_Movie* container = root->GetChildByName(kSplashContainer).GetMovie<Instance_Movie>();
    // An existing container is shown again and brought forward, since EnterBook hides it or sends
    // it to the back.
    if (container) {
        container->MoveToFront();
        container->SetVisible(true);
    } else {
        container = root->CreateEmptyInstance(kSplashContainer).GetMovie<Instance_Movie>();
        if (!container) return {};
        container->CreateInstance(kSplashImage, kSplashImage);
    }
    return container->GetChildByName(kSplashImage);
}

void Game::CreateCursor() {
    m_cursor = std::make_unique<GameCursor>();
    m_cursor->Create();
}

// Events of the root and the animations ------------------------------------

void Game::OnMouseDown(InstanceHandle, int32_t) {
    // The press that ends a pause still goes on to the intro test below, so during the intro it
    // can also skip the video.
    if (m_paused) Resume();
    if (GetState() == eGameIntro && m_introVideo && m_introImage.IsValid() && m_introVideo->IsOpen()) {
        m_introVideo->Close();
        EndIntro();
    }
}

void Game::OnFrameChanged(InstanceHandle instance) {
    auto* movie = instance.GetMovie<Instance_Movie>();
    // Pause leaves the clocks running; they stop only here, once the pause animation shows its
    // last frame, such as frame 9 of 10. Other movies' frame changes are ignored by name.
    if (movie && movie->GetName() == kPauseAnimation && movie->GetCurrentFrame() == movie->GetNumFrames() - 1)
        SetClocksPaused(true);
}
