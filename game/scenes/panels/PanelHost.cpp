/*
 * Gives the panels one point of access to the board, its puzzle and the running game. Most methods
 * check that the object they need exists, forward the call, and otherwise do nothing or return a
 * neutral value such as null, false, 0 or -1, so callers can pass a null board. GetPanelHost picks
 * the host in use, and GetMaxFontReduce reads its setting through that same host.
 */
#include "game/scenes/panels/PanelHost.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlNode.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/items/Item.h"
#include "game/scenes/panels/CounterCentralPanels.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameUiLink.h"

using namespace TolvEngine;

namespace {
PanelHost s_defaultHost;
PanelHost* s_host = nullptr;

// The scene's puzzle when it is the real one.
Puzzle* ScenePuzzleOf(Board* board) { return board ? dynamic_cast<Puzzle*>(board->GetPuzzle()) : nullptr; }

// Each step of font reduction is a text child looked up by number; more
// than this is a broken configuration, not a font family.
constexpr int32_t kMaxFontReduceCap = 16;
} // namespace

// The host is looked up again on each call, so a change made by SetPanelHost applies from the next
// call on.
PanelHost& GetPanelHost() { return s_host ? *s_host : s_defaultHost; }

// Only the pointer is kept, so the host must stay alive while it is set. Passing null brings back
// the default host.
void SetPanelHost(PanelHost* host) { s_host = host; }

InstanceHandle PanelHost::GetInstance(Board* board) { return board ? board->GetMovieHandle() : InstanceHandle(); }

SceneInfo* PanelHost::GetScene(Board* board) { return board ? board->GetScene() : nullptr; }

// The board's panel may be of another class; the cast then gives null, just as a missing board
// does.
GamePanel* PanelHost::GetGamePanel(Board* board) {
    return board ? dynamic_cast<GamePanel*>(board->GetGamePanel()) : nullptr;
}

// -1 means that there is no board.
int32_t PanelHost::GetState(Board* board) { return board ? board->GetState() : -1; }

int32_t PanelHost::GetRequestedState(Board* board) { return board ? board->GetRequestedState() : -1; }

bool PanelHost::IsInputReady(Board* board) { return board && board->IsInputReady(); }

bool PanelHost::CancelDrag(Board* board) { return board && board->CancelDrag(); }

void PanelHost::AskPanic(Board* board) {
    if (board) board->AskPanic();
}

void PanelHost::CloseZoom(Board* board) {
    if (board) board->CloseZoom();
}

void PanelHost::UseHint(Board* board) {
    if (board) board->UseHint();
}

// The number is reduced to a flag: 1 and 2 both arrive as true, 0 as false.
void PanelHost::OpenDialog(Board* board, const WString& name, int32_t argument) {
    if (board) board->OpenDialog(name, argument != 0);
}

bool PanelHost::IsPerfectMatchScene(Board* board) { return board && board->IsPerfectMatchScene(); }

bool PanelHost::IsClearingScene(Board* board) { return board && board->IsClearingScene(); }

bool PanelHost::HasHintTarget(Board* board) { return board && board->HasHintTarget(); }

// The casts cut off the fraction towards zero, so 10.9 becomes 10 and -10.9 becomes -10.
void PanelHost::ShowTutorialBalloon(Board* board, const WString& name, float x, float y, int32_t delay, bool flag) {
    if (board) board->ShowTutorialBalloon(name, int32_t(x), int32_t(y), delay, flag);
}

bool PanelHost::IsPuzzleFindingEnabled(Board* board) {
    const Puzzle* puzzle = ScenePuzzleOf(board);
    return puzzle && puzzle->IsSnfEnabled();
}

bool PanelHost::HasHintableZones(Board* board) {
    Puzzle* puzzle = ScenePuzzleOf(board);
    return puzzle && puzzle->HasHintableZones();
}

// The group is written only when the zone is found. True means just that the zone exists; its
// group id may still be empty, so callers have to check that the group is usable.
bool PanelHost::FindZoneGroup(Board* board, const WString& zone, WString& group) {
    const Puzzle* puzzle = ScenePuzzleOf(board);
    const PopupActiveZone* found = puzzle ? puzzle->FindZone(zone, true) : nullptr;
    if (!found) return false;
    group = found->GetGroupId();
    return true;
}

// Returns the frame indices in the order of the zones in the popup's current frame. A missing
// puzzle, popup or frame gives an empty list, which looks the same as a frame without zones.
std::vector<int32_t> PanelHost::GetZoneFrames(Board* board, const WString& popup) {
    const Puzzle* puzzle = ScenePuzzleOf(board);
    const Popup* found = puzzle ? puzzle->FindPopup(popup) : nullptr;
    const PopupFrame* frame = found ? found->CurrentFrame() : nullptr;
    std::vector<int32_t> frames;
    if (frame)
        for (const auto& zone : frame->GetZones()) frames.push_back(zone->GetFrameIndex());
    return frames;
}

// Has three results, so that a caller can tell a board without a puzzle from a puzzle that had no
// hover to show.
PanelHost::Hover PanelHost::OfferPuzzleHover(Board* board, bool keep) {
    Puzzle* puzzle = ScenePuzzleOf(board);
    if (!puzzle) return Hover::kNoPuzzle;
    return puzzle->OfferHover(keep) ? Hover::kShown : Hover::kNotShown;
}

// Works only for boards that implement CountingBoard; others, and a null board, give 0, the same
// answer as a finished count.
int32_t PanelHost::GetPairsLeft(Board* board) {
    const auto* counting = dynamic_cast<const CountingBoard*>(board);
    return counting ? counting->GetCountLeft() : 0;
}

// Pairs and strands share the one counter of CountingBoard.
int32_t PanelHost::GetStrandsLeft(Board* board) { return GetPairsLeft(board); }

// Both outputs are left untouched when no item has this id, so read them only after a true result.
bool PanelHost::FindItem(Board* board, const WString& id, bool& inPopup, WString& name) {
    const Item* item = board ? board->FindItemById(id) : nullptr;
    if (!item) return false;
    inPopup = item->m_inPopup;
    name = item->GetName();
    return true;
}

Board* PanelHost::GetCurrentBoard() {
    const Game* game = Game::GetInstance();
    return game ? game->GetCurrentBoard() : nullptr;
}

void PanelHost::CloseCurrentBoard() {
    if (Game* game = Game::GetInstance()) game->CloseCurrentBoard(false);
}

void PanelHost::PauseGame() {
    if (Game* game = Game::GetInstance()) game->Pause();
}

void PanelHost::ResumeGame() {
    if (Game* game = Game::GetInstance()) game->Resume();
}

bool PanelHost::IsGamePaused() {
    const Game* game = Game::GetInstance();
    return game && game->IsPaused();
}

void PanelHost::OpenMainMenuDialog(bool fromScene) {
    if (Game* game = Game::GetInstance()) game->OpenMainMenuDialog(fromScene);
}

void PanelHost::OpenObjectiveDialog(int32_t page) {
    if (Game* game = Game::GetInstance()) game->OpenObjectiveDialog(page);
}

// Looks for the open screen by name through the interface link, not through Game as the
// neighbouring methods do, so the screen name here must match the dialog's.
bool PanelHost::IsMainMenuOpen() { return GetGameUiLink().FindOpenScreen(u"MainMenuDialog").IsValid(); }

XmlNode* PanelHost::GetConfig() {
    const Game* game = Game::GetInstance();
    return game ? game->GetConfig() : nullptr;
}

// The setting is read from the configuration on each call. A missing element, attribute or value
// gives 0 without a log entry, and with 0 a row whose FitText result is positive is shortened at
// once.
int32_t GetMaxFontReduce() {
    const XmlNode* config = GetPanelHost().GetConfig();
    const XmlNode* element = config ? config->FindChildByName(u"MAX_FONT_REDUCE") : nullptr;
    WString value;
    if (!element || !element->GetAttribute(u"value", value) || value.empty()) return 0;
    const int32_t reduce = ParseInt(value, 0);
    // An out-of-range value is not clamped: 16 is accepted, but 17 is logged and gives 0, as does
    // -1.
    if (reduce < 0 || reduce > kMaxFontReduceCap) {
        Log(kLogFs, "config.xml: MAX_FONT_REDUCE %s is outside 0 to %d; 0 is used", WideToUtf8(value).c_str(),
            kMaxFontReduceCap);
        return 0;
    }
    return reduce;
}
