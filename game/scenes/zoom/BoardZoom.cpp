// The boards that play as parts of a scene: zoom close-ups (made at set-up,
// prepared hidden in the background, zoomed into and out of) and the escape
// scene (a second board beside this one, reached and left by puzzle actions).
#include "game/scenes/board/Board.h"

#include "engine/core/Log.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/render/audio/Audio.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/board/IBoardPuzzle.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/zoom/IZoomZone.h"
#include "game/scenes/zoom/SubBoardLinks.h"
#include "game/shell/ambient/aAmbientSoundSystem.h"
#include "game/shell/game/Game.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>

using namespace TolvEngine;

namespace {

constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;

// Null when the handle no longer leads to an instance or leads to one that is no board, so callers
// test the result each time instead of keeping raw pointers.
Board* BoardOf(const InstanceHandle& handle) { return CastToBoard(handle.GetMovie<Instance_Base>()); }

void ShowWithInput(Instance_Base* instance, bool on) {
    if (!instance) return;
    instance->SetVisible(on);
    instance->SetInputEnabled(on);
}

// Comes last wherever boards and panels have been moved to the front, so that the dialogs do not
// end up behind them.
void BringDialogsForward() {
    if (_ScreenMgr* screens = _ScreenMgr::GetInstance())
        if (Instance_Base* dialogs = screens->GetDialogs().GetMovie<Instance_Base>()) dialogs->MoveToFront();
}

void MakeCurrent(Board* board) {
    if (Game* game = Game::GetInstance()) game->SetCurrentBoard(board);
}

// A scene's board made for another record: loaded once, named after package and scene.
Board* MakeLinkedBoard(const SceneInfo& scene, MapScreen* book) {
    if (Game* game = Game::GetInstance()) game->LoadResourceGroupOnce(scene.m_Package);
    Instance_Movie* root = UiRoot();
    if (!root) return nullptr;
    // FindRootBoard looks for the bare package name, so it does not find a board under this longer
    // name; such a board is reached through the handles in SubBoardLinks.
    const WString name = scene.m_Package + u"_" + scene.m_Name;
    const InstanceHandle made = scene.m_BoardClass.empty()
                                    ? root->CreateInstance(scene.m_Package, name)
                                    : CreateInstanceOfClass(root, scene.m_Package, name, scene.m_BoardClass);
    Board* board = BoardOf(made);
    if (!board) {
        Log(kLogUi, "Board: the package %s gives no board for scene %s", WideToUtf8(scene.m_Package).c_str(),
            WideToUtf8(scene.m_Name).c_str());
        return nullptr;
    }
    board->SetBook(book);
    return board;
}

// A root child named by the package that is already a board.
Board* FindRootBoard(const WString& package) {
    Instance_Movie* root = UiRoot();
    return root ? BoardOf(root->GetChildByName(package)) : nullptr;
}

// Searches the locations of the current profile and stops at the first scene that claims the
// escape; null also when there are no locations.
SceneInfo* FindEscapeOwner(const WString& escapeName) {
    const Locations* locations = GetProfileLocations();
    if (!locations) return nullptr;
    for (const auto& location : locations->m_Locations)
        if (SceneInfo* owner = location->FindSceneByEscape(escapeName)) return owner;
    return nullptr;
}

} // namespace

// Creates the links on first use. The getters below test m_links instead of calling this, so that
// merely asking a board for its parent or escape board does not allocate anything.
SubBoardLinks& Board::Links() {
    if (!m_links) m_links = std::make_unique<SubBoardLinks>();
    return *m_links;
}

Board* Board::GetParentBoard() const { return m_links ? BoardOf(m_links->parentBoard) : nullptr; }
Board* Board::GetEscapeBoard() const { return m_links ? BoardOf(m_links->escapeBoard) : nullptr; }
Board* Board::GetEscapeParent() const { return m_links ? BoardOf(m_links->escapeParent) : nullptr; }

// Returns a fresh list of the boards that still exist, so a caller can update boards while walking
// it without depending on the stored vector.
std::vector<Board*> Board::GetZoomBoards() const {
    std::vector<Board*> boards;
    if (m_links)
        for (const InstanceHandle& handle : m_links->zoomBoards)
            if (Board* board = BoardOf(handle)) boards.push_back(board);
    return boards;
}

// A record whose board cannot be made is skipped and leaves no handle behind, so
// AreSubBoardsCompleted does not wait for it.
void Board::CreateZoomBoards() {
    if (!m_scene) return;
    for (const auto& record : m_scene->m_ZoomInfos) {
        Board* zoom = MakeLinkedBoard(*record, m_book);
        if (!zoom) continue;
        zoom->Setup(record.get(), kBoardZoom);
        zoom->Links().parentBoard = GetHandle();
        Links().zoomBoards.push_back(zoom->GetHandle());
    }
}

// Works from either side of the pair. A scene with an escape finds or makes the escape board and
// links both ways; an escape scene finds or makes the board of the scene that owns it. An existing
// board is preferred to making a second one.
void Board::LinkEscapeBoard() {
    if (!m_scene) return;
    if (m_scene->m_HasEscape && m_scene->GetEscapeInfo()) {
        SceneInfo* escape = m_scene->GetEscapeInfo();
        if (Game* game = Game::GetInstance()) game->LoadResourceGroupOnce(escape->m_Package);
        // An escape scene that made this board has linked itself already.
        Board* board = GetEscapeBoard();
        if (!board) board = FindRootBoard(escape->m_Package);
        // The search by package can return this very board, and a board linked to itself would be
        // switched to and deleted as its own partner.
        if (board == this) board = nullptr;
        if (!board) {
            board = MakeLinkedBoard(*escape, m_book);
            if (!board) return;
            board->Setup(escape, kBoardEscape);
            // Marks the side that made the other board. UpdateSubBoards drives a partner only
            // under this flag, so a board that was merely found is not updated from here.
            Links().ownsEscapeBoard = true;
        }
        board->Links().escapeParent = GetHandle();
        Links().escapeBoard = board->GetHandle();
    } else if (m_scene->m_IsEscape) {
        SceneInfo* owner = FindEscapeOwner(m_scene->m_Name);
        if (!owner) {
            Log(kLogUi, "Board: no scene owns the escape scene %s", WideToUtf8(m_scene->m_Name).c_str());
            return;
        }
        if (Game* game = Game::GetInstance()) game->LoadResourceGroupOnce(owner->m_Package);
        if (Board* found = FindRootBoard(owner->m_Package); found && found != this) {
            Links().escapeParent = found->GetHandle();
            return;
        }
        // The owner's own set-up must not make this board a second time.
        Links().escapeParent = InstanceHandle();
        Board* board = MakeLinkedBoard(*owner, m_book);
        if (!board) return;
        // Linked before Setup, so that a LinkEscapeBoard call on the new board gets this one from
        // GetEscapeBoard and skips both the search and the making.
        board->Links().escapeBoard = GetHandle();
        board->Setup(owner, kBoardEscape);
        Links().ownsEscapeParent = true;
        Links().escapeParent = board->GetHandle();
    }
}

// Prepares the hidden boards: each gets updates from here only until it reports itself started.
void Board::UpdateSubBoards() {
    if (!m_links) return;
    for (Board* zoom : GetZoomBoards())
        if (!zoom->IsStarted()) zoom->Update();
    if (Board* escape = m_links->ownsEscapeBoard ? GetEscapeBoard() : nullptr; escape && !escape->IsStarted())
        escape->Update();
    if (Board* parent = m_links->ownsEscapeParent ? GetEscapeParent() : nullptr; parent && !parent->IsStarted())
        parent->Update();
}

// Runs on the owner. The zone is stored twice: zoomZone here serves the zoom in, while openingZone
// on the close-up serves its zoom out and is switched off by CompleteZoomBoard. An unknown scene
// name changes nothing, and if names repeat the last match is opened.
void Board::OpenZoom(const WString& sceneName, IZoomZone* zone) {
    Board* target = nullptr;
    for (Board* zoom : GetZoomBoards())
        if (zoom->GetScene() && zoom->GetScene()->m_Name == sceneName) target = zoom;
    if (!target) return;
    SubBoardLinks& links = Links();
    links.currentZoomBoard = target->GetHandle();
    links.zoomZone = zone;
    target->Links().openingZone = zone;
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(u"ui_32_zoomed_area_opens", false);
    // The links are filled before the state changes because EnterZoomState measures zoomZone and
    // FinishZoomIn shows currentZoomBoard.
    SetState(kBoardZoomIn);
}

// Runs on the close-up, not on the owner: the state change and the zoom progress belong to the
// board being left.
void Board::CloseZoom() {
    SubBoardLinks& links = Links();
    links.currentZoomBoard = links.parentBoard;
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(u"ui_33_zoomed_area_closes", false);
    SetState(kBoardZoomOut);
}

void Board::MeasureZoomZone(IZoomZone* zone) {
    SubBoardLinks& links = Links();
    // Restarted even when there is no zone movie, so that UpdateZoomState still runs its course
    // and reaches the finishing step.
    links.zoomProgress = 0;
    Instance_Base* movie = zone ? zone->GetZoneMovie().GetMovie<Instance_Base>() : nullptr;
    if (!movie) return;
    const float width = movie->GetWidth(true), height = movie->GetHeight(true);
    // Stored as the growth beyond 1, so that a share t of the zoom is simply 1 + scale * t. A zone
    // 256 wide gives 1024 / 256 - 1 = 3, four times the size at full zoom. A zone without width
    // gives 0, no growth, instead of a division by zero.
    links.zoomScaleX = width > 0 ? kScreenWidth / width - 1.0f : 0.0f;
    links.zoomScaleY = height > 0 ? kScreenHeight / height - 1.0f : 0.0f;
    // The movie's position is relative to its parent, so the parent converts it; without a parent
    // it is used as it is.
    Point2 at{movie->GetLocalX(), movie->GetLocalY()};
    if (Instance_Movie* parent = movie->GetParent()) parent->LocalToGlobalPoint(at, at);
    links.zoomX = at.x;
    links.zoomY = at.y;
}

// A zoom in is entered by the owner and a zoom out by the close-up, so each measures the zone held
// in its own links.
void Board::EnterZoomState(int32_t state) {
    if (state == kBoardZoomIn) {
        MeasureZoomZone(Links().zoomZone);
        if (IBoardPuzzle* puzzle = Puzzle()) puzzle->PlayFoundOnPopups();
    } else {
        MeasureZoomZone(Links().openingZone);
        if (Board* parent = GetParentBoard()) {
            // The owner is what shrinks during a zoom out, so it has to be visible and above the
            // close-up from the start.
            parent->SetVisible(true);
            parent->MoveInFrontOf(GetHandle());
        }
    }
    // Input stays off during the movement; the finishing step turns it on for the board that takes
    // over, not for this one.
    SetInputEnabled(false);
    if (auto* panel = m_gamePanel.GetMovie<Instance_Base>()) panel->SetInputEnabled(false);
}

void Board::UpdateZoomState(int32_t state) {
    SubBoardLinks& links = Links();
    if (links.zoomProgress > 1.0f) return;
    // The exact comparison holds because the step below is capped with std::min at exactly 1. The
    // full value is drawn in one update and the finish follows in the next.
    if (links.zoomProgress == 1.0f) {
        // Set before the finishing step, which sets the other board playing; this board stays
        // paused behind it.
        SetState(kBoardPaused);
        if (state == kBoardZoomIn)
            FinishZoomIn();
        else
            FinishZoomOut();
        return;
    }
    // Zooming in grows this board; zooming out shrinks the owner back.
    Board* target = state == kBoardZoomIn ? this : GetParentBoard();
    const float t = state == kBoardZoomIn ? links.zoomProgress : 1.0f - links.zoomProgress;
    if (target) {
        // The zone's corner slides evenly to the screen's corner while the board grows. For a zone
        // at x = 200 with zoomScaleX = 3, t = 0.5 gives scale 2.5 and position -400, so the corner
        // lies at 200 * 2.5 - 400 = 100; t = 1 gives 4 and -800, which puts it at 0.
        target->SetScaleXY(1.0f + links.zoomScaleX * t, 1.0f + links.zoomScaleY * t);
        target->SetPosition(-(links.zoomX * t) * (1.0f + links.zoomScaleX),
                            -(links.zoomY * t) * (1.0f + links.zoomScaleY));
    }
    // The step grows with the progress, so the movement starts slowly and speeds up. With frames
    // of 1/60 second it is 0.008 at progress 0 and 0.028 at 0.5; the frame time keeps the speed
    // alike at other frame rates.
    links.zoomProgress =
        std::min(1.0f, links.zoomProgress + (links.zoomProgress * 0.05f + 0.01f) * 0.8f * BoardFrameSeconds() * 60.0f);
}

void Board::FinishZoomIn() {
    Board* zoom = BoardOf(Links().currentZoomBoard);
    // The owner must be back at the origin and unscaled before the close-up is left, since the
    // zoom out measures the zone's global position on it again.
    SetPosition(0, 0);
    SetScaleXY(1.0f, 1.0f);
    SetPanelShown(false);
    if (!zoom) return;
    MakeCurrent(zoom);
    zoom->SetInputEnabled(true);
    zoom->SetState(kBoardPlaying);
    zoom->SetVisible(true);
    zoom->MoveToFront();
    if (auto* panel = zoom->m_gamePanel.GetMovie<Instance_Base>()) {
        ShowWithInput(panel, true);
        panel->MoveToFront();
    }
    zoom->CheckWinCondition();
    BringDialogsForward();
}

// Runs on the close-up and hands play back to the owner, which is reset to its plain place and
// size first.
void Board::FinishZoomOut() {
    Board* parent = GetParentBoard();
    SetPanelShown(false);
    if (!parent) return;
    parent->SetPosition(0, 0);
    parent->SetScaleXY(1.0f, 1.0f);
    MakeCurrent(parent);
    parent->SetInputEnabled(true);
    parent->SetState(kBoardPlaying);
    if (auto* panel = parent->m_gamePanel.GetMovie<Instance_Base>()) {
        ShowWithInput(panel, true);
        panel->MoveToFront();
    }
    // The close-up may just have been won, which can be the last thing the owner was waiting for.
    parent->CheckWinCondition();
    if (IBoardPuzzle* puzzle = parent->Puzzle()) puzzle->ApplyPopupFrames();
    BringDialogsForward();
}

// A board already completed answers false, and one without close-ups answers true. A close-up that
// is gone or has no scene counts as not completed.
bool Board::AreSubBoardsCompleted() const {
    if (GetState() == kBoardCompleted) return false;
    if (!m_links) return true;
    for (const InstanceHandle& handle : m_links->zoomBoards) {
        const Board* zoom = BoardOf(handle);
        if (!zoom || !zoom->GetScene() || zoom->GetScene()->m_Status != kSceneCompleted) return false;
    }
    return true;
}

// The target must not be null; both callers check it first. This board is closed before the target
// becomes current and starts its sounds.
void Board::SwitchToLinkedBoard(Board* target) {
    Close(true);
    MakeCurrent(target);
    for (auto& [name, sounds] : target->m_ambientSounds) sounds->Start();
    ShowWithInput(target, true);
    target->SetState(kBoardPlaying);
    target->MoveToFront();
    if (auto* panel = target->m_gamePanel.GetMovie<Instance_Base>()) {
        ShowWithInput(panel, true);
        panel->MoveToFront();
    }
    SetPanelShown(false);
}

void Board::GoToEscapeBoard() {
    Board* escape = GetEscapeBoard();
    if (!escape) return;
    SwitchToLinkedBoard(escape);
    // The status is set before the profile is saved, so that the save can include the escape scene
    // as begun.
    if (SceneInfo* record = escape->GetScene()) record->m_Status = kSceneInProgress;
    if (Game* game = Game::GetInstance())
        if (IProfileMgr* profiles = game->GetProfileMgr()) profiles->Save();
    if (IBoardPuzzle* puzzle = escape->Puzzle()) {
        puzzle->MarkChanged();
        puzzle->ApplyPopupFrames();
    }
    BringDialogsForward();
}

void Board::ReturnFromEscapeBoard() {
    Board* parent = GetEscapeParent();
    if (!parent) return;
    SwitchToLinkedBoard(parent);
    parent->CheckWinCondition();
    BringDialogsForward();
}

void Board::DeleteSubBoards() {
    if (!m_links) return;
    // The links are copied and dropped before anything is deleted, so that a nested deletion that
    // comes back to this board finds none and returns at once.
    SubBoardLinks links = *m_links;
    m_links.reset();
    for (const InstanceHandle& handle : links.zoomBoards)
        if (Board* zoom = BoardOf(handle)) {
            zoom->DeletePanelsAndSubBoards();
            zoom->Delete(true);
        }
    if (Board* escape = BoardOf(links.escapeBoard)) {
        // Without clearing this back link, the partner's own DeleteSubBoards would try to delete
        // this board. Close-ups need no such step, since parentBoard is not followed when
        // deleting.
        if (escape->m_links) escape->m_links->escapeParent = InstanceHandle();
        escape->DeletePanelsAndSubBoards();
        escape->Delete(true);
    }
    if (Board* parent = BoardOf(links.escapeParent)) {
        if (parent->m_links) parent->m_links->escapeBoard = InstanceHandle();
        parent->DeletePanelsAndSubBoards();
        parent->Delete(true);
    }
}

// Does nothing on a board without a living owner. Otherwise the zoom out starts and the zone that
// opened the close-up is switched off, so it does not open again.
void Board::CompleteZoomBoard() {
    if (!GetParentBoard()) return;
    CloseZoom();
    if (m_links && m_links->openingZone) m_links->openingZone->SetDisabled(true);
}
