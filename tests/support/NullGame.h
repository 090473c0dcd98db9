#pragma once
// A game that starts and does nothing: for tests that run the engine itself.
// Derive to watch a call.
#include "engine/core/ITolvGame.h"

namespace tolvtest {

class NullGame : public TolvEngine::ITolvGame {
public:
    bool StartGame() override { return true; }
    bool QuitGame() override { return true; }
    void Resume() override {}
    void Pause() override {}
    void OnEvent(const std::vector<TolvEngine::WString>&, const std::vector<TolvEngine::WString>&) override {}
    void Shutdown() override {}
    void Update() override {}
    virtual ~NullGame() = default;
};

} // namespace tolvtest
