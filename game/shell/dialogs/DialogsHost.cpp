/*
 * Carries the dialogs' requests to the book, the board and the desktop through one replaceable
 * object. Callers fetch it with GetDialogsHost when they handle a request instead of keeping it,
 * so a newly installed host serves the next one. The default methods accept a null book or board:
 * actions then do nothing and questions answer false.
 */
#include "game/shell/dialogs/DialogsHost.h"

#include "engine/core/Log.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/hud/Hud.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace TolvEngine;

namespace {
DialogsHost s_defaultHost;
DialogsHost* s_host = nullptr;
} // namespace

DialogsHost& GetDialogsHost() { return s_host ? *s_host : s_defaultHost; }

// The pointer is only borrowed, so null must be set before an installed host is destroyed.
void SetDialogsHost(DialogsHost* host) { s_host = host; }

void DialogsHost::EnterProfile(MapScreen* book, bool entering) {
    if (book) book->EnterProfile(entering);
}

void DialogsHost::OpenPhonePopup(MapScreen* book, const WString& name) {
    if (book) book->OpenPhonePopup(name);
}

void DialogsHost::UpdateHudClock(MapScreen* book) {
    if (Hud* hud = book ? book->GetHudPanel() : nullptr) hud->UpdateClock();
}

void DialogsHost::Resume(Board* board) {
    if (board) board->Resume();
}

bool DialogsHost::IsPerfectMatchScene(Board* board) { return board && board->IsPerfectMatchScene(); }

bool DialogsHost::IsClearingScene(Board* board) { return board && board->IsClearingScene(); }

void DialogsHost::OpenDialog(Board* board, const WString& name, int32_t mode) {
    if (board) board->OpenDialog(name, mode != 0);
}

void DialogsHost::UpdatePauseButton(Board* board) {
    if (GamePanel* panel = board ? dynamic_cast<GamePanel*>(board->GetGamePanel()) : nullptr) panel->UpdatePauseButton();
}

bool DialogsHost::OpenLink(const WString& address) {
    // A short-lived shell starts the desktop's opener in the background and
    // is waited for, so no child is left behind; the address reaches the
    // opener as one quoted argument and is never parsed by the shell.
    const std::string text = WideToUtf8(address);
    // After -c and the script, the shell takes the next word as $0 and the one after it as $1, so
    // name merely fills the first place and text arrives as $1.
    char shell[] = "/bin/sh", flag[] = "-c", script[] = "xdg-open \"$1\" >/dev/null 2>&1 &", name[] = "sh";
    char* argv[] = {shell, flag, script, name, const_cast<char*>(text.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    // The status tested is that of the shell, which exits once the opener is in the background, so
    // the wait does not last as long as the browser runs.
    if (posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log(kLogUi, "cannot open the link %s: the desktop opener did not start", text.c_str());
        return false;
    }
    return true;
}
