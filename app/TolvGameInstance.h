#pragma once
// The game's side of the engine's game interface: loads the game's packages,
// creates the game object, runs the main script and loads the translations;
// then forwards the frames, pauses and resumes to the game object.
#include "engine/core/ITolvGame.h"

#include <memory>

class Game;
class EngineUiLink;

class TolvGameInstance final : public TolvEngine::ITolvGame {
public:
    TolvGameInstance();
    ~TolvGameInstance();
    TolvGameInstance(const TolvGameInstance&) = delete;
    TolvGameInstance& operator=(const TolvGameInstance&) = delete;

    bool StartGame() override;
    bool QuitGame() override;
    void Resume() override;
    void Pause() override;
    void OnEvent(const std::vector<TolvEngine::WString>& names,
                 const std::vector<TolvEngine::WString>& values) override;
    void Shutdown() override;
    void Update() override;

    // Null until StartGame has created it.
    Game* GetGame() const { return m_game.get(); }

private:
    std::unique_ptr<EngineUiLink> m_uiLink;
    std::unique_ptr<Game> m_game;
};
