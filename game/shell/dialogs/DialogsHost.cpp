#include "game/shell/dialogs/DialogsHost.h"

#include "engine/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

using namespace TolvEngine;

namespace {
DialogsHost s_defaultHost;
DialogsHost* s_host = nullptr;
} // namespace

DialogsHost& GetDialogsHost() { return s_host ? *s_host : s_defaultHost; }

void SetDialogsHost(DialogsHost* host) { s_host = host; }

bool DialogsHost::OpenLink(const WString& address) {
    // A short-lived shell starts the desktop's opener in the background and
    // is waited for, so no child is left behind; the address reaches the
    // opener as one quoted argument and is never parsed by the shell.
    const std::string text = WideToUtf8(address);
    char shell[] = "/bin/sh", flag[] = "-c", script[] = "xdg-open \"$1\" >/dev/null 2>&1 &", name[] = "sh";
    char* argv[] = {shell, flag, script, name, const_cast<char*>(text.c_str()), nullptr};
    pid_t pid = 0;
    int status = 0;
    if (posix_spawn(&pid, shell, nullptr, nullptr, argv, environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log(kLogUi, "cannot open the link %s: the desktop opener did not start", text.c_str());
        return false;
    }
    return true;
}
