#pragma once
// A panel the developer console can show over the game, drawn on a movie's
// canvas; while current it may take mouse presses and keys.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>

namespace TolvEngine {

class UserInterface;

class IConsoleOverlay {
public:
    virtual ~IConsoleOverlay() = default;
    // The overlay's title.
    virtual WString GetName() const = 0;
    virtual void OnOpen() = 0;
    // Draws on the movie's canvas inside the rectangle (UI coordinates).
    virtual void Draw(UserInterface& ui, const InstanceHandle& movie, float left, float top, float right,
                      float bottom) = 0;
    // The press values the console was given; true when the press was taken.
    virtual bool OnMouse(UserInterface& ui, const InstanceHandle& movie, int button, uintptr_t flags,
                         int32_t extra) = 0;
    // True when the key was taken.
    virtual bool OnKey(UserInterface& ui, const InstanceHandle& movie, uint32_t keyCode) = 0;
    // Made current / no longer current.
    virtual void OnEnter(UserInterface& ui, const InstanceHandle& movie) = 0;
    virtual void OnLeave(UserInterface& ui, const InstanceHandle& movie) = 0;
};

} // namespace TolvEngine
