/*
 * Answers the calls of the location and record code by passing them to the running game, its
 * cursor, its current board or the book handed in. The constructor installs the object in both
 * host slots and the destructor takes it out again. Books and boards come as arguments or are
 * asked of the game at each call, so no pointer to them is kept here.
 */
#include "game/shell/game/GameHosts.h"

#include "engine/core/StringUtil.h"

#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/game/GameUiLink.h"

using namespace TolvEngine;

// The game is held by reference and must outlive this object.
GameHosts::GameHosts(Game& game) : m_game(game) {
    SetLocationHost(this);
    SetRecordsHost(this);
}

GameHosts::~GameHosts() {
    // Each slot is cleared only while it still holds this object, so a host installed later stays
    // in place.
    if (&GetLocationHost() == this) SetLocationHost(nullptr);
    if (&GetRecordsHost() == this) SetRecordsHost(nullptr);
}

// There is no separate flag: a valid handle to the loading animation is what counts as shown.
bool GameHosts::IsLoadingShown() const { return m_game.GetLoadingAnimation().IsValid(); }

void GameHosts::SetLoading(bool shown, bool animate) { m_game.SetLoading(shown, animate); }

void GameHosts::SetGameState(int state) { m_game.SetState(state); }

void GameHosts::SetCursorKind(int kind) {
    GameCursor* cursor = m_game.GetCursor();
    if (!cursor) return;
    // Both kinds are written: with the requested one left behind, GameCursor::UpdateAt would
    // switch back to it on its next pass. Refresh runs even for an unchanged kind, where SetKind
    // would return early.
    cursor->SetRequestedKind(kind);
    cursor->SetCurrentKind(kind);
    cursor->Refresh();
}

int GameHosts::GetNewGameMode() const { return m_game.GetNewGameMode(); }

// The mode is cut to eight bits, so 256 would arrive as 0.
void GameHosts::SetNewGameMode(int mode) { m_game.SetNewGameMode(uint8_t(mode)); }

void GameHosts::LoadResourceGroupOnce(const WString& package) { m_game.LoadResourceGroupOnce(package); }

void GameHosts::SetCurrentBoard(Board* board) { m_game.SetCurrentBoard(board); }

Board* GameHosts::CreateBoard(const SceneInfo& scene) {
    return CreateSceneBoard(GetGameUiLink().GetRoot(), scene, false);
}

void GameHosts::SetupBoard(Board* board, MapScreen* book, SceneInfo* scene, int mode) {
    if (!board) return;
    // The book is attached first, so that it is already set when Setup runs.
    board->SetBook(book);
    board->Setup(scene, mode);
}

// -1 stands for no book.
int GameHosts::GetBookState(const MapScreen* book) const { return book ? book->GetState() : -1; }

void GameHosts::SetBookState(MapScreen* book, int state) {
    if (book) book->SetState(state);
}

void GameHosts::RestartCurrentLevel(MapScreen* book) {
    if (book) book->RestartCurrentLevel();
}

void GameHosts::HideBook(MapScreen* book) {
    if (!book) return;
    book->SetVisible(false);
    book->SetInputEnabled(false);
}

void GameHosts::OpenLetter(MapScreen* book, const WString& screen) {
    // A scene's message that is a call rings as the book's phone; a letter
    // screen of that name would have no phone art and no caller.
    if (book && EndsWith(screen, u"_phone_popup")) {
        book->OpenPhonePopup(screen);
        return;
    }
    _ScreenMgr* screens = _ScreenMgr::GetInstance();
    Screen* letter = screens ? screens->GetOrCreateScreen(screen, screen, true, true).GetMovie<Screen>() : nullptr;
    // Without a book the screen is still asked for, a phone name included, but it gets no
    // listener.
    if (letter && book) letter->SetButtonListener(book);
}

bool GameHosts::GetSignBounds(const InstanceHandle& sign, SignBounds& bounds) const {
    Instance_Base* instance = sign.GetMovie<Instance_Base>();
    // On false the bounds keep the values the caller passed in.
    if (!instance) return false;
    instance->GetBounds(bounds.minX, bounds.minY, bounds.maxX, bounds.maxY, false);
    return true;
}

void GameHosts::StartOldPhotoSign(const InstanceHandle& sign, float speed) {
    auto* photo = sign.GetChildByName(u"location_signs.loc_sign_Old_photo").GetMovie<Instance_Movie>();
    // Only a photo still on frame 0 is started, so a repeated call does not disturb one that has
    // moved on.
    if (!photo || photo->GetCurrentFrame() != 0) return;
    photo->SetFrameMultiplier(speed);
    photo->SetPlaying(true);
}

void GameHosts::CreateEnteringEffect(MapScreen* book, const WString& effect, float x, float y, Location* receiver) {
    if (book) book->CreateEnteringEffect(effect, x, y, receiver);
}

void GameHosts::AbandonSceneStart(MapScreen* book) {
    // The scene was never entered: the book comes back as after a board closes,
    // and entering the book state sends it through showing to idle.
    if (book) {
        book->SetVisible(true);
        book->SetInputEnabled(true);
        book->SetState(kBookStateShowing);
    }
    // These two steps run without a book as well, so the loading state ends in either case.
    m_game.SetLoading(false, true);
    m_game.ReturnToBook();
}

bool GameHosts::HasBook() const { return m_game.GetBook() != nullptr; }

void GameHosts::OnItemsToWinDecremented() {
    // A find made outside the board's own click (console, puzzle verb) is
    // still the player's progress: the hints and zone glows wait again.
    if (Board* board = m_game.GetCurrentBoard()) {
        board->ResetIdleTimers();
        board->ResetZoneGlowTimer();
    }
}
