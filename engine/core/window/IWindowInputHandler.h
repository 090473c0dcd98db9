#pragma once
// What the game window hands its mouse and keyboard messages to: the input
// dispatcher (UserInterface) implements it and registers itself with the
// engine. Buttons are 0 left, 1 right, 2 middle; flags are the MK_ key flags;
// positions are client coordinates.
#include <cstdint>

namespace TolvEngine {

class IWindowInputHandler {
public:
    virtual void OnMouseDown(int button, uintptr_t flags) = 0;
    virtual void OnMouseUp(int button, uintptr_t flags) = 0;
    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnKeyDown(int virtualKey) = 0;
    virtual void OnKeyUp(int virtualKey) = 0;
    virtual void OnChar(char16_t character) = 0;
    // The pointer left the client area: a hover pass that hits nothing, so
    // every hovered instance is left.
    virtual void UpdateHover() = 0;
    // The pointer left the client area: the custom cursor is no longer shown
    // and the system cursor is made visible again.
    virtual void OnMouseLeftWindow() = 0;
    // Whether that button was pressed and not yet released.
    virtual bool IsButtonHeld(int button) const = 0;

protected:
    ~IWindowInputHandler() = default;
};

} // namespace TolvEngine
