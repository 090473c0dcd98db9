#pragma once
// The game object's answers to what the locations and the saved records ask
// of the running game; installed while the game exists. The book's
// operations go to the book itself; boards are made and set up here.
#include "game/shell/locations/LocationHost.h"
#include "game/shell/records/RecordsHost.h"

class Game;

class GameHosts final : public LocationHost, public RecordsHost {
public:
    explicit GameHosts(Game& game);
    ~GameHosts() override;
    GameHosts(const GameHosts&) = delete;
    GameHosts& operator=(const GameHosts&) = delete;

    bool IsLoadingShown() const override;
    void SetLoading(bool shown, bool animate) override;
    void SetGameState(int state) override;
    void SetCursorKind(int kind) override;
    int GetNewGameMode() const override;
    void SetNewGameMode(int mode) override;
    void LoadResourceGroupOnce(const TolvEngine::WString& package) override;
    void SetCurrentBoard(Board* board) override;
    Board* CreateBoard(const SceneInfo& scene) override;
    void SetupBoard(Board* board, MapScreen* book, SceneInfo* scene, int mode) override;
    int GetBookState(const MapScreen* book) const override;
    void SetBookState(MapScreen* book, int state) override;
    void HideBook(MapScreen* book) override;
    void OpenLetter(MapScreen* book, const TolvEngine::WString& screen) override;
    bool GetSignBounds(const TolvEngine::InstanceHandle& sign, SignBounds& bounds) const override;
    void StartOldPhotoSign(const TolvEngine::InstanceHandle& sign, float speed) override;
    void CreateEnteringEffect(MapScreen* book, const TolvEngine::WString& effect, float x, float y,
                              Location* receiver) override;
    void AbandonSceneStart(MapScreen* book) override;
    void RestartCurrentLevel(MapScreen* book) override;

    bool HasBook() const override;
    void OnItemsToWinDecremented() override;

private:
    Game& m_game;
};
