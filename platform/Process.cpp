/*
 * Keeps the process-wide values and wraps a few system calls. The command line and version are
 * plain variables without a lock: set them at start, before other threads read them. Until then
 * the getters give an empty text and a version with present false.
 */
#include "platform/Process.h"

#include "platform/Environment.h"

#include <climits>
#include <unistd.h>

namespace platform {

namespace {
std::string g_commandLine;
FileVersion g_version;
bool g_refusedSession = false;
} // namespace

std::string GetCommandLine() { return g_commandLine; }
void SetCommandLine(const std::string& commandLine) { g_commandLine = commandLine; }

void SetCommandLineFromArgs(int argc, const char* const* argv) {
    std::string line;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i] ? argv[i] : "";
        if (i) line += ' ';
        // An empty argument is quoted so that it keeps its place: game, an empty one and my file
        // become game "" "my file".
        if (arg.empty() || arg.find_first_of(" \t") != std::string::npos)
            line += '"' + arg + '"';
        else
            line += arg;
    }
    g_commandLine = line;
}

std::string GetModulePath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf);
    // readlink cuts a long path without an error, so a full buffer counts as unknown.
    if (n <= 0 || size_t(n) >= sizeof buf) return {};
    return std::string(buf, size_t(n));
}

FileVersion GetProgramFileVersion() { return g_version; }
void SetProgramFileVersion(const FileVersion& version) { g_version = version; }

bool SetWorkingDirectory(const std::string& folder) { return chdir(folder.c_str()) == 0; }

std::string GetWorkingDirectory() {
    char buf[PATH_MAX];
    return getcwd(buf, sizeof buf) ? std::string(buf) : std::string();
}

bool IsRefusedRemoteSession() { return g_refusedSession || GetSetting("TOLV_REMOTE_SESSION") == "1"; }
void SetRefusedRemoteSessionForTest(bool refused) { g_refusedSession = refused; }

// _exit runs no atexit handlers or static destructors and flushes no stdio buffers.
void ExitProcess(int code) { _exit(code); }

} // namespace platform
