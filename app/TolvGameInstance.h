#pragma once
// The game's side of the engine's game interface.
#include "engine/core/ITolvGame.h"

class TolvGameInstance final : public TolvEngine::ITolvGame {
public:
    TolvGameInstance() = default;
    ~TolvGameInstance() = default;

    bool StartGame() override;
    bool QuitGame() override;
    void Resume() override;
    void Pause() override;
    void OnEvent(const std::vector<TolvEngine::WString>& names,
                 const std::vector<TolvEngine::WString>& values) override;
    void Shutdown() override;
    void Update() override;

    unsigned UpdateCount() const { return m_updates; }

private:
    unsigned m_updates = 0;
};
