#include "game/shell/game/GameHosts.h"

#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/game/GameUiLink.h"

using namespace TolvEngine;

GameHosts::GameHosts(Game& game) : m_game(game) {
    SetLocationHost(this);
    SetRecordsHost(this);
}

GameHosts::~GameHosts() {
    if (&GetLocationHost() == this) SetLocationHost(nullptr);
    if (&GetRecordsHost() == this) SetRecordsHost(nullptr);
}

bool GameHosts::IsLoadingShown() const { return m_game.GetLoadingAnimation().IsValid(); }

void GameHosts::SetLoading(bool shown, bool animate) { m_game.SetLoading(shown, animate); }

void GameHosts::SetGameState(int state) { m_game.SetState(state); }

void GameHosts::SetCursorKind(int kind) {
    GameCursor* cursor = m_game.GetCursor();
    if (!cursor) return;
    cursor->SetRequestedKind(kind);
    cursor->SetCurrentKind(kind);
    cursor->Refresh();
}

int GameHosts::GetNewGameMode() const { return m_game.GetNewGameMode(); }

void GameHosts::SetNewGameMode(int mode) { m_game.SetNewGameMode(uint8_t(mode)); }

void GameHosts::LoadResourceGroupOnce(const WString& package) { m_game.LoadResourceGroupOnce(package); }

void GameHosts::SetCurrentBoard(Board* board) { m_game.SetCurrentBoard(board); }

Board* GameHosts::CreateBoard(const SceneInfo& scene) {
    return CreateSceneBoard(GetGameUiLink().GetRoot(), scene, false);
}

void GameHosts::SetupBoard(Board* board, MapScreen* book, SceneInfo* scene, int mode) {
    if (!board) return;
    board->SetBook(book);
    board->Setup(scene, mode);
}

int GameHosts::GetBookState(const MapScreen* book) const {
    return book ? GetGameUiLink().GetState(const_cast<MapScreen*>(book)) : -1;
}

void GameHosts::SetBookState(MapScreen* book, int state) {
    if (book) GetGameUiLink().SetState(book, state);
}

bool GameHosts::HasBook() const { return m_game.GetBook() != nullptr; }
