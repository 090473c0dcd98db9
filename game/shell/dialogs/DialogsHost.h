#pragma once
// What the menu dialogs ask of the book of locations, of the scene board and
// of the system. The default host forwards to the real book, HUD, board and
// game panel (links open through the desktop's opener); tests install a host
// of their own to record the calls.
#include "engine/core/WString.h"

#include <cstdint>

class Board;
class MapScreen;

class DialogsHost {
public:
    virtual ~DialogsHost() = default;

    // The book: after a profile switch, and its popups and HUD.
    virtual void EnterProfile(MapScreen* book, bool entering);
    virtual void OpenPhonePopup(MapScreen* book, const TolvEngine::WString& name);
    virtual void UpdateHudClock(MapScreen* book);

    // The scene board that is being played.
    virtual void Resume(Board* board);
    virtual bool IsPerfectMatchScene(Board* board);
    virtual bool IsClearingScene(Board* board);
    // A mode other than 0 pauses the board while the dialog is open.
    virtual void OpenDialog(Board* board, const TolvEngine::WString& name, int32_t mode);
    // The board's game panel shows the pause button of the game mode.
    virtual void UpdatePauseButton(Board* board);

    // Opens an address in the user's browser; false when it cannot be started.
    virtual bool OpenLink(const TolvEngine::WString& address);
};

// The installed host, or the default one.
DialogsHost& GetDialogsHost();
// Null restores the default; the caller keeps ownership.
void SetDialogsHost(DialogsHost* host);
