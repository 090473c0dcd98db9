#pragma once
// What the engine calls of the game, at fixed points of its life.
#include "engine/core/WString.h"

#include <vector>

namespace TolvEngine {

class ITolvGame {
public:
    virtual bool StartGame() = 0;
    virtual bool QuitGame() = 0;
    virtual void Resume() = 0;
    virtual void Pause() = 0;
    virtual void OnEvent(const std::vector<WString>& names, const std::vector<WString>& values) = 0;
    virtual void Shutdown() = 0;
    virtual void Update() = 0;

protected:
    ~ITolvGame() = default; // the owner deletes the concrete object
};

} // namespace TolvEngine
