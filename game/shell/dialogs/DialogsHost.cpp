#include "game/shell/dialogs/DialogsHost.h"

#include "engine/core/Log.h"

#include <spawn.h>

extern char** environ;

using namespace TolvEngine;

namespace {
DialogsHost s_defaultHost;
DialogsHost* s_host = nullptr;
} // namespace

DialogsHost& GetDialogsHost() { return s_host ? *s_host : s_defaultHost; }

void SetDialogsHost(DialogsHost* host) { s_host = host; }

bool DialogsHost::OpenLink(const WString& address) {
    // The address is one argument of the opener: no shell sees it.
    const std::string text = WideToUtf8(address);
    char opener[] = "xdg-open";
    char* argv[] = {opener, const_cast<char*>(text.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) {
        Log(kLogUi, "cannot open the link %s: no desktop opener", text.c_str());
        return false;
    }
    return true;
}
