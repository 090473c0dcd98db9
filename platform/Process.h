#pragma once
// The process: its command line, program file, version, working folder and exit.
// Texts are UTF-8 here; the engine converts them to its wide text.
#include <cstdint>
#include <string>

namespace platform {

// The whole command line as one text, the program first (GetCommandLineW).
std::string GetCommandLine();
// Rebuilds the command line from main's arguments, quoting those with blanks.
void SetCommandLineFromArgs(int argc, const char* const* argv);
void SetCommandLine(const std::string& commandLine);

// Full path of the program file; empty when unknown.
std::string GetModulePath();

// The program file's version (the four numbers of a file version resource);
// present is false for a program without one. The program sets it at start
// from its build, since ELF files carry no version resource.
struct FileVersion {
    bool present = false;
    uint16_t major = 0, minor = 0, build = 0, revision = 0;
};
FileVersion GetProgramFileVersion();
void SetProgramFileVersion(const FileVersion& version);

bool SetWorkingDirectory(const std::string& folder);
std::string GetWorkingDirectory();

// True when the program runs in a remote session that the game refuses.
// Linux has no terminal-services sessions; tests inject one.
bool IsRefusedRemoteSession();
void SetRefusedRemoteSessionForTest(bool refused);

// Ends the process at once with the exit code (8 bits survive on POSIX).
[[noreturn]] void ExitProcess(int code);

} // namespace platform
