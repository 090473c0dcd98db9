#pragma once
// What the menu dialogs ask of the book of locations, of the scene board and
// of the system that are not yet reachable from here. The default host does
// nothing and answers "no" (links open through the desktop's opener), so the
// dialogs work in the book and in tests until the program installs a host
// that forwards to the real classes.
#include "engine/core/WString.h"

#include <cstdint>

class Board;
class MapScreen;

class DialogsHost {
public:
    virtual ~DialogsHost() = default;

    // The book: after a profile switch, and its popups and HUD.
    virtual void EnterProfile(MapScreen* /*book*/, bool /*entering*/) {}
    virtual void OpenPhonePopup(MapScreen* /*book*/, const TolvEngine::WString& /*name*/) {}
    virtual void UpdateHudClock(MapScreen* /*book*/) {}

    // The scene board that is being played.
    virtual void Resume(Board* /*board*/) {}
    virtual bool IsPerfectMatchScene(Board* /*board*/) { return false; }
    virtual bool IsClearingScene(Board* /*board*/) { return false; }
    virtual void OpenDialog(Board* /*board*/, const TolvEngine::WString& /*name*/, int32_t /*mode*/) {}
    // The board's game panel shows the pause button of the game mode.
    virtual void UpdatePauseButton(Board* /*board*/) {}

    // Opens an address in the user's browser; false when it cannot be started.
    virtual bool OpenLink(const TolvEngine::WString& address);
};

// The installed host, or the default one.
DialogsHost& GetDialogsHost();
// Null restores the default; the caller keeps ownership.
void SetDialogsHost(DialogsHost* host);
