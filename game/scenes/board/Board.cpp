// The board's life cycle: set-up, the states from prepare to completed,
// lost and the transitions, closing, completion and the move to the next
// scene. Finding items lives in BoardFind.cpp.
#include "game/scenes/board/Board.h"

#include "engine/core/Log.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/render/audio/Audio.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/board/IBoardPuzzle.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/items/Item.h"
#include "game/scenes/rules/RewardManager.h"
#include "game/scenes/zoom/SubBoardLinks.h"
#include "game/shell/ambient/aAmbientSoundSystem.h"
#include "game/shell/game/Game.h"
#include "game/shell/locations/LocationHost.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"
#include "game/shell/records/ScenePuzzle.h"

#include <algorithm>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(Board, "Board", Panel, &CreateNew<Board>, u"Board")

const LuaClassSpec& Board::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Board", {&Panel::GetLuaClassName}, {}, &LuaClass<Board>::ConstructFromLua};
    return desc;
}

namespace {

constexpr const char16_t* kGamePanelDefinition = u"GamePanel";
constexpr const char16_t* kParticlesLayer = u"Particles";
constexpr const char16_t* kTransitionMovie = u"transition_movie";
constexpr const char16_t* kTransitionDefinition = u"loading_anim1";
constexpr int32_t kTransitionFrame = 4;
constexpr const char16_t* kFlyingTimeReward = u"zpk6_add_time_3";
constexpr float kHintSeconds = 1.0f;

void PlaySound(const char16_t* name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

void SaveProfiles() {
    if (Game* game = Game::GetInstance())
        if (IProfileMgr* profiles = game->GetProfileMgr()) profiles->Save();
}

// Instances newly made under the root can cover open dialogs, so the scene hand-over calls this
// after adding a board and again when the transition movie goes.
void BringDialogsToFront() {
    if (_ScreenMgr* screens = _ScreenMgr::GetInstance())
        if (Instance_Base* dialogs = screens->GetDialogs().GetMovie<Instance_Base>()) dialogs->MoveToFront();
}

// Works from the user-interface root down, so it reaches the effects of every board there, not
// just the caller's.
void SetEffectsPaused(bool paused) {
    if (Instance_Movie* root = UiRoot()) root->SetEffectsPausedRecursive(paused);
}

bool StartsWith(const WString& text, const WString& head) { return text.compare(0, head.size(), head) == 0; }
bool EndsWith(const WString& text, const WString& tail) {
    // The size test must come first: with a shorter text the unsigned subtraction would wrap and
    // compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The screens a board opens: its dialogs, casino dialogs and phone popups.
bool IsBoardScreen(const WString& name) {
    return StartsWith(name, u"Game_") || StartsWith(name, u"Casino_") || EndsWith(name, u"_phone_popup") ||
           name == u"phone_popups";
}

void ShowAndEnable(Instance_Base* instance, bool on) {
    if (!instance) return;
    instance->SetVisible(on);
    instance->SetInputEnabled(on);
}

} // namespace

Board::Board() = default;

// The rules are released while the items still exist, since members such as m_hintTarget and
// m_clickedItems hold plain pointers into m_items, which owns them.
Board::~Board() {
    RestoreLightSpotPixels();
    ReleaseRules();
    m_items.clear();
    for (auto& [name, sounds] : m_ambientSounds)
        if (sounds) sounds->Stop();
    m_ambientSounds.clear();
    m_clickedItems.clear();
}

void Board::Init(const WString& name) {
    Panel::Init(name);
    SetEventHandler(this);
    SetState(kBoardStart);
}

void Board::OnMessage(const WString&, Container*) {}

bool Board::IsCurrentBoard() const {
    const Game* game = Game::GetInstance();
    return game && game->GetCurrentBoard() == this;
}

// Null when there is no panel or the movie is of another class, so callers test the result each
// time. The board keeps the handle, not the pointer.
IGamePanel* Board::GetGamePanel() const { return dynamic_cast<IGamePanel*>(m_gamePanel.GetMovie<Instance_Base>()); }

ScenePuzzle* Board::GetPuzzle() const { return m_scene ? m_scene->GetPuzzle() : nullptr; }

// Null without a scene, without a puzzle, or when the puzzle lacks this interface; a board then
// runs on its items alone.
IBoardPuzzle* Board::Puzzle() const { return dynamic_cast<IBoardPuzzle*>(GetPuzzle()); }

void Board::SetPanelShown(bool shown) {
    ShowAndEnable(this, shown);
    ShowAndEnable(m_gamePanel.GetMovie<Instance_Base>(), shown);
}

void Board::ShowCoupid(bool shown) {
    if (IGamePanel* panel = GetGamePanel()) panel->SetCouponMarkVisible(shown);
}

// Set-up and start ---------------------------------------------------------

void Board::Setup(SceneInfo* scene, int32_t mode) {
    m_scene = scene;
    m_mode = mode;
    if (Instance_Movie* root = UiRoot(); root && scene) {
        const InstanceHandle panel = root->CreateInstance(kGamePanelDefinition, u"GamePanel_" + scene->m_Name);
        // A movie that is no game panel leaves an empty handle, so the later lookups through
        // GetGamePanel give null.
        m_gamePanel = dynamic_cast<IGamePanel*>(panel.GetMovie<Instance_Base>()) ? panel : InstanceHandle();
        if (!m_gamePanel.IsValid())
            Log(kLogUi, "Board: the definition \"GamePanel\" gives no game panel for scene %s",
                WideToUtf8(scene->m_Name).c_str());
        if (IGamePanel* gamePanel = GetGamePanel()) {
            gamePanel->SetSceneClasses(scene->m_CentralPanel, scene->m_ButtonsUpperPanel, scene->m_ButtonsDownPanel);
            gamePanel->SetBoard(this);
        }
    }
    // A zoom sub-board has no ambient sounds; an escape board keeps its own stopped.
    if (mode != kBoardZoom && scene && !scene->m_AmbientFile.empty()) {
        AddAmbientSound(scene->m_AmbientFile, false);
        StartAmbientSounds(WString());
    }
    if (mode == kBoardEscape)
        for (auto& [name, sounds] : m_ambientSounds) sounds->Stop();
    // Hidden until OnStart decides: a zoom or escape board stays hidden, others are shown once the
    // panel and the popups are ready.
    SetPanelShown(false);
    m_clickedItems.clear();
    CreateZoomBoards();
    LinkEscapeBoard();
    // Replaces the start state set by Init, so that PrepareScene attaches the puzzle before
    // kBoardStart asks for it.
    SetState(kBoardPrepare);
}

void Board::PrepareScene() {
    InstanceHandle particles = GetChildByName(kParticlesLayer);
    // A Particles layer that comes with the scene's movie is used as it is; an empty one is made
    // only when none exists.
    if (!particles.IsValid()) particles = CreateEmptyInstance(kParticlesLayer);
    m_particlesLayer = particles;
    if (m_scene) m_scene->AttachPuzzle(this);
    const ProfileInfo* info = GetProfileInfo();
    // Skipping is turned off in the seasoned traveler mode; without a profile it stays on.
    if (IGamePanel* panel = GetGamePanel())
        panel->SetSkipEnabled(!(info && info->m_GameMode == kGameModeSeasonedTraveler));
    SetState(kBoardStart);
}

// Runs once the popups are ready. Its order matters: items first, then visibility, then the
// restored inventory, so that the panel refresh and the win check see the finished scene.
void Board::OnStart() {
    ActivateItems();
    if (m_mode == kBoardZoom || m_mode == kBoardEscape) {
        // It waits hidden and without input: a sub-board loaded over the scene must not take its clicks.
        SetPanelShown(false);
        // Set directly, not through Pause, so m_returnState keeps its value, at first
        // kBoardPlaying, and a later Resume starts play.
        SetState(kBoardPaused);
    } else
        SetPanelShown(true);
    m_started = true;
    if (IBoardPuzzle* puzzle = Puzzle()) puzzle->RestoreInventoryItems();
    if (IGamePanel* panel = GetGamePanel()) panel->RefreshAll();
    // After a transition the win check waits for FinishTransition, so a scene that is already won
    // does not complete under the fading movie.
    if (m_mode == kBoardNextScene)
        SetState(kBoardFadeOut);
    else
        CheckWinCondition();
    // Play begins only if nothing above asked for another state; otherwise this would overwrite
    // the pause of a sub-board, the fade-out or a completion.
    if (GetState() == kBoardStart && GetRequestedState() == kBoardStart) SetState(kBoardPlaying);
    CreateRewardManager();
    if (Game* game = Game::GetInstance()) game->SetLoading(false, true);
}

// Updates ------------------------------------------------------------------

bool Board::IsClockRunning() const {
    if (!m_scene || m_scene->m_TimeOff) return false;
    const ProfileInfo* info = GetProfileInfo();
    return !(info && info->IsCASScene(m_scene));
}

void Board::Update() {
    // Sub-boards prepare in the background first, also those of a board that is not current.
    UpdateSubBoards();
    StateMachine::Update();
    // Tested after the state update, because that update may have run OpenNextScene and made
    // another board current.
    if (!IsCurrentBoard()) return;
    if (GetState() != kBoardPaused)
        for (const auto& item : m_items) item->Update();
    // Real time also counts while a hint is shown, whereas the time left falls only in
    // UpdatePlaying and so stands still during the hint.
    if (IsInPlayState() && IsClockRunning()) {
        m_realTimeAccumulator += BoardFrameSeconds();
        if (m_realTimeAccumulator > 1.0f) {
            // Only whole seconds are booked and the rest is carried over: 1.02 adds 1 and keeps
            // 0.02, and a slow frame reaching 2.3 adds 2 and keeps 0.3.
            const int32_t whole = int32_t(m_realTimeAccumulator);
            if (LevelInfo* level = GetCurrentLevelInfo()) level->m_RealTime += whole;
            m_realTimeAccumulator -= float(whole);
        }
    }
    if (IGamePanel* panel = GetGamePanel()) panel->UpdateTimeDisplay();
}

void Board::UpdatePlaying(float seconds) {
    // Counts playing updates only. From kStartFrames = 2 the first gives 1, the second gives 0 and
    // makes input ready; -1 then ends the count.
    if (m_startFrames > 0 && --m_startFrames == 0) {
        m_startFrames = -1;
        m_inputReady = true;
    }
    if (IGamePanel* panel = GetGamePanel()) panel->UpdateCentralPanel();
    if (IBoardPuzzle* puzzle = Puzzle()) {
        puzzle->FireStoryEventConditions();
        puzzle->TickGlowCountdown();
        puzzle->ClearHover();
        puzzle->UpdateCursorShape();
    }
    LevelInfo* level = GetCurrentLevelInfo();
    if (level && IsClockRunning()) level->SubtractTime(seconds);
    // Only requests the loss; the rest of this update still runs. CheckWinCondition looks at the
    // requested state too, so a win can no longer replace it.
    if (level && level->m_TimeLeft <= 0.0f) SetState(kBoardLost);
    UpdateRules(seconds);
    // Cleared last, so everything called earlier in this update still sees what was set since the
    // previous one.
    m_itemFound = false;
    m_purposefulExtra = false;
}

void Board::OnUpdateState(int32_t state) {
    const float seconds = BoardFrameSeconds();
    switch (state) {
    case kBoardPrepare:
        // Tried again at each update until the panel has loaded.
        if (IGamePanel* panel = GetGamePanel(); panel && panel->IsLoaded()) PrepareScene();
        break;
    case kBoardStart:
        if (IBoardPuzzle* puzzle = Puzzle()) {
            // Leaves the board in the start state and asks again at the next update, so OnStart
            // never runs with popups still missing their flag. A board without a puzzle starts at
            // once.
            if (!puzzle->AllPopupsFlagged()) break;
            puzzle->RaiseGamePanel();
            puzzle->LinkAfterLoad();
            puzzle->ResumePopupAnimations();
        }
        OnStart();
        break;
    case kBoardPlaying:
        UpdatePlaying(seconds);
        break;
    case kBoardHintShown:
        if (m_hintTimer > 0) m_hintTimer -= seconds;
        if (m_hintTimer <= 0) SetState(kBoardPlaying);
        break;
    case kBoardZoomIn:
    case kBoardZoomOut:
        UpdateZoomState(state);
        break;
    case kBoardFadeIn:
        if (m_transitionProgress > 1.0f) break;
        // The next scene is opened one update after the movie reached full opacity, so the costly
        // change happens behind a fully drawn cover.
        if (m_transitionProgress == 1.0f) {
            OpenNextScene();
            break;
        }
        // The fixed 0.01 gets the progress off zero, and the 5 percent growth then speeds it up.
        // At 60 updates a second it goes 0.01, 0.0205, 0.0315 and reaches 1 after 37 steps. The
        // cap makes the equality test above exact.
        m_transitionProgress =
            std::min(1.0f, m_transitionProgress + m_transitionProgress * 0.05f * seconds * 60.0f + 0.01f);
        if (auto* movie = m_transitionMovie.GetMovie<Instance_Base>()) movie->SetOpacity(m_transitionProgress);
        break;
    case kBoardFadeOut:
        if (m_transitionProgress > 1.0f) break;
        if (m_transitionProgress == 1.0f) {
            FinishTransition();
            break;
        }
        m_transitionProgress =
            std::min(1.0f, m_transitionProgress + (m_transitionProgress * 0.05f + 0.01f) * seconds * 60.0f);
        // The same progress runs from 0 to 1 here, but the movie's opacity is its complement, so
        // the cover thins out over the new scene.
        if (auto* movie = m_transitionMovie.GetMovie<Instance_Base>()) movie->SetOpacity(1.0f - m_transitionProgress);
        break;
    default:
        break;
    }
}

// State entry and exit -------------------------------------------------------

void Board::OnEnterState(int32_t state) {
    IGamePanel* panel = GetGamePanel();
    switch (state) {
    case kBoardPlaying:
        SetEffectsPaused(false);
        if (panel) panel->UpdateHintButton();
        ShowCoupid(true);
        ShowEnterLevelBalloon();
        break;
    case kBoardPaused:
        // Effects are paused from the root, so a sub-board waiting in the background must not do
        // it: it would freeze the effects of the board being played.
        if (IsCurrentBoard()) SetEffectsPaused(true);
        if (panel) panel->SetHintEnabled(false);
        SetPuzzlePaused(true);
        break;
    case kBoardHintShown:
        // Coming back from a pause, the hint is not shown afresh and the timer goes on with what
        // was left. Paused after 0.4 seconds, it has 0.6 to run.
        if (GetPreviousState() != kBoardPlaying) break;
        ShowHintEffect();
        m_hintTimer = kHintSeconds;
        ShowCoupid(false);
        break;
    case kBoardCompleted:
        OpenCompleteMessage();
        if (panel) panel->UpdateTimeDisplay();
        SetPuzzlePaused(true);
        if (IBoardPuzzle* puzzle = Puzzle()) puzzle->PlayFoundOnPopups();
        // Completion can follow a pause directly, so the effects are set going again here too.
        SetEffectsPaused(false);
        break;
    case kBoardLost:
        PlaySound(m_scene && m_scene->m_Type == 1 ? u"mg_13_minigame_lost" : u"ui_28_level_failed");
        OpenDialog(GetLoseDialogName(), false);
        break;
    case kBoardZoomIn:
    case kBoardZoomOut:
        EnterZoomState(state);
        break;
    case kBoardFadeIn:
    case kBoardFadeOut: {
        m_transitionProgress = 0;
        Instance_Movie* root = UiRoot();
        m_transitionMovie = root ? root->GetChildByName(kTransitionMovie) : InstanceHandle();
        // Only the fade-in makes the movie. The fade-out runs on the next board, which finds the
        // same movie under the root by name and must not bring up a second cover.
        if (!m_transitionMovie.IsValid() && root && state == kBoardFadeIn)
            m_transitionMovie = root->CreateInstance(kTransitionDefinition, kTransitionMovie);
        if (auto* movie = m_transitionMovie.GetMovie<Instance_Movie>()) {
            movie->SetFrame(kTransitionFrame);
            movie->SetPlaying(false);
        }
        break;
    }
    default:
        break;
    }
}

void Board::OnExitState(int32_t state) {
    switch (state) {
    case kBoardPlaying:
        if (IGamePanel* panel = GetGamePanel()) panel->UpdateHintButton();
        // While leaving a state the requested one is already the state to come. A drag ends on a
        // pause, hint or loss, but is left alone on completion.
        if (GetRequestedState() != kBoardCompleted) CancelDrag();
        break;
    case kBoardPaused:
        SetPuzzlePaused(false);
        break;
    case kBoardHintShown:
        PlaySound(u"ui_52_hint_heart");
        // Runs however the hint ends, by its timer or by a pause.
        ClearHintTargets();
        break;
    case kBoardFadeIn:
    case kBoardFadeOut:
        m_transitionProgress = 0;
        break;
    default:
        break;
    }
}

// Pause ------------------------------------------------------------------------

void Board::Pause() {
    // A change still waiting wins over the current state: if a hint was just requested during
    // play, Resume goes to the hint.
    int32_t back = GetRequestedState() != GetState() ? GetRequestedState() : GetState();
    // Preparation and start are not returned to; the board resumes in play.
    if (back == kBoardPrepare || back == kBoardStart) back = kBoardPlaying;
    m_returnState = back;
    SetState(kBoardPaused);
}

void Board::Resume() {
    // Ignored in any other state, so a stray call cannot put a lost or completed board back into
    // play.
    if (GetState() == kBoardPaused) SetState(m_returnState);
}

void Board::SetPuzzlePaused(bool paused) {
    if (IBoardPuzzle* puzzle = Puzzle()) puzzle->SetPaused(paused);
}

// Leaving --------------------------------------------------------------------

void Board::Close(bool toAnotherBoard) {
    if (Instance_Movie* root = UiRoot()) {
        // Flying time rewards, one after the other; one that cannot go stops the sweep.
        Instance_Base* last = nullptr;
        for (;;) {
            auto* reward = FindChildHandleByName(root, kFlyingTimeReward).GetMovie<Instance_Base>();
            // Meeting the same reward twice means the deletion did not take it out of the tree;
            // without this test the loop would never end.
            if (!reward || reward == last) break;
            last = reward;
            reward->Delete(true);
        }
    }
    if (IBoardPuzzle* puzzle = Puzzle()) puzzle->StopLoopedSounds();
    CancelDrag();
    SetLightSpot(WString(), InstanceHandle());
    CloseCompleteMessage();
    // Must come before SaveProfiles, so that what the pending rewards credit is part of the save.
    CreditPendingRewards();
    CloseGameScreens();
    // On the way to another board CompleteAndGoTo has already saved, and the book stays untouched
    // because the next board takes it over.
    if (!toAnotherBoard) SaveProfiles();
    SetPanelShown(false);
    for (auto& [name, sounds] : m_ambientSounds) sounds->Stop();
    if (!toAnotherBoard) GetLocationHost().SetBookState(m_book, kBookStateIdle);
}

void Board::CloseGameScreens() {
    if (_ScreenMgr* screens = _ScreenMgr::GetInstance()) {
        // Removed at once, last opened first, so none runs its closing on a board that is going.
        std::vector<Screen*> open = screens->GetOpenScreens();
        // The list is a copy, so removing screens cannot upset the walk. Screens already closing
        // or closed are left to finish by themselves.
        for (auto it = open.rbegin(); it != open.rend(); ++it) {
            Screen* screen = *it;
            const int32_t state = screen->GetScreenState();
            if (!IsBoardScreen(screen->GetName()) || state == kScreenClosing || state == kScreenClosed) continue;
            screen->SetInputEnabled(false);
            screens->RemoveScreen(screen);
        }
    }
    if (Instance_Movie* root = UiRoot()) root->DeleteAllParticles();
}

void Board::DeletePanelsAndSubBoards() {
    // The game panel is a child of the root, not of this board, so it would outlive the board if
    // it were not deleted here.
    if (auto* panel = m_gamePanel.GetMovie<Instance_Base>()) panel->Delete(true);
    m_gamePanel = InstanceHandle();
    DeleteSubBoards();
}

// Winning ----------------------------------------------------------------------

void Board::CompleteScene() {
    // The status guards against completing twice, which would repeat the message and the sound.
    if (!m_scene || m_scene->m_Status == kSceneCompleted) return;
    if (m_scene->m_Name == u"hotel_lobby_scene_2")
        if (ProfileInfo* info = GetProfileInfo()) info->SetTransmitedInfo(u"TI_IsKeyForBridesRoomTaken", true);
    // The key note above is made even for a board that is not current; state, status and sounds
    // change only on the current one.
    if (!IsCurrentBoard()) return;
    SetState(kBoardCompleted);
    if (IGamePanel* panel = GetGamePanel()) {
        panel->SetSkipEnabled(false);
        panel->SetHintEnabled(false);
    }
    // The linked escape scene counts as done with its parent, even when the parent was completed
    // by another way than its escape.
    if (m_scene->m_HasEscape && m_scene->GetEscapeInfo()) m_scene->GetEscapeInfo()->m_Status = kSceneCompleted;
    m_scene->m_Status = kSceneCompleted;
    if (IBoardPuzzle* puzzle = Puzzle()) {
        puzzle->AdvanceCompletePopup();
        puzzle->StopLoopedSounds();
    }
    // An escape board hands control back to its parent and ends here, without a finishing sound or
    // the zoom step.
    if (m_scene->m_IsEscape) {
        ReturnFromEscapeBoard();
        return;
    }
    const char16_t* sound = nullptr;
    switch (m_scene->m_Type) {
    case 0: sound = u"ui_27_level_finished"; break;
    case 1: sound = u"ui_31_minigame_finished"; break;
    case 2: sound = u"ui_29_adventure_puzzle_finished"; break;
    default: break;
    }
    Audio* audio = Audio::GetInstance();
    if (sound && audio && !audio->IsSoundPlaying(sound)) audio->PlaySound(sound, false);
    CompleteZoomBoard();
}

// Called after anything that may finish the scene. With m_WinProgress 0 the items decide, together
// with the escape scene or the sub-boards; with 1 the puzzle's conditions decide. Finding nothing
// to complete is normal and leaves the state alone.
void Board::CheckWinCondition() {
    if (GetState() == kBoardLost || GetRequestedState() == kBoardLost) return;
    if (m_scene && m_scene->m_WinProgress == 0 && m_scene->GetItemsToWin() == 0) {
        const SceneInfo* escape = m_scene->m_HasEscape ? m_scene->GetEscapeInfo() : nullptr;
        // With no items left, a scene without an escape still waits for its sub-boards, while one
        // with an escape waits for the escape scene to be completed.
        if (!m_scene->m_HasEscape) {
            if (AreSubBoardsCompleted()) CompleteScene();
        } else if (escape && escape->m_Status == kSceneCompleted && GetState() != kBoardCompleted) {
            CompleteScene();
        }
    } else if (m_scene && m_scene->m_WinProgress == 1) {
        if (IBoardPuzzle* puzzle = Puzzle()) {
            puzzle->EvaluateProgressConditions();
            // The conditions just evaluated may have completed the scene, so the popup panels hear
            // of progress only if neither the current nor the requested state is completed.
            if (GetState() != kBoardCompleted && GetRequestedState() != kBoardCompleted) puzzle->NotifyPopupPanels();
        }
    }
    if (IGamePanel* panel = GetGamePanel()) panel->UpdateHintButton();
}

// Moving on --------------------------------------------------------------------

void Board::CompleteAndGoTo(const WString& sceneName) {
    if (!m_scene) return;
    m_nextSceneName = sceneName;
    Location* location = nullptr;
    m_nextScene = FindSceneInfo(sceneName, GetProfileLocations(), &location);
    if (!m_nextScene || !location) {
        // Nothing leads on: the scene is simply won here.
        Log(kLogUi, "Board: no location holds the next scene %s; scene %s completes in place",
            WideToUtf8(sceneName).c_str(), WideToUtf8(m_scene->m_Name).c_str());
        // The scene may have been found without a location, so the pointer is cleared before
        // completing in place.
        m_nextScene = nullptr;
        CompleteScene();
        return;
    }
    if (Levels* levels = GetProfileLevels())
        if (Level* level = levels->FindLevel()) level->SetEntrySceneName(location->m_Title, sceneName);
    // Each target is noted once, however often the same way is taken.
    if (std::find(m_scene->m_Transitions.begin(), m_scene->m_Transitions.end(), sceneName) ==
        m_scene->m_Transitions.end())
        m_scene->m_Transitions.push_back(sceneName);
    m_scene->m_Status = kSceneCompleted;
    m_nextScene->m_Status = kSceneInProgress;
    // Saved before the fade, so quitting during the transition does not lose the progress.
    SaveProfiles();
    SetState(kBoardFadeIn);
}

void Board::OpenNextScene() {
    // Closing deletes this board at the parent's next update: keep what the next one needs.
    SceneInfo* next = m_nextScene;
    MapScreen* book = m_book;
    const InstanceHandle transition = m_transitionMovie;
    Game* game = Game::GetInstance();
    // Passing true skips the save and the book's idle state in Close, as play goes on.
    if (game) game->CloseCurrentBoard(true);
    if (!next) return;
    // The package must be loaded before the board is built from it.
    if (game) game->LoadResourceGroupOnce(next->m_Package);
    Board* board = CreateSceneBoard(UiRoot(), *next, true);
    if (!board) {
        Log(kLogUi, "Board: no board could be made for the next scene %s", WideToUtf8(next->m_Name).c_str());
        // The old board has already been closed as if another followed, so the book is set idle
        // here to give the player a way on.
        GetLocationHost().SetBookState(book, kBookStateIdle);
        if (game) game->CloseCurrentBoard(false);
        return;
    }
    // The new board is made above the movie; moved behind it, it loads unseen until its own
    // fade-out.
    if (transition.IsValid()) board->MoveBehind(transition);
    board->SetBook(book);
    board->Setup(next, kBoardNextScene);
    if (game) game->SetCurrentBoard(board);
    BringDialogsToFront();
}

void Board::FinishTransition() {
    // Play is requested first, so that a completion found by the check below replaces it and not
    // the other way round.
    SetState(kBoardPlaying);
    if (auto* movie = m_transitionMovie.GetMovie<Instance_Base>()) movie->Delete(true);
    m_transitionMovie = InstanceHandle();
    CheckWinCondition();
    BringDialogsToFront();
}
