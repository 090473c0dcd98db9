#pragma once
// The parsed process command line, the system version class and the program
// file's version.
#include "engine/core/WString.h"

#include <cstdint>
#include <vector>

namespace TolvEngine {

// Splits a command line: quotes toggle quoting and stay in the token except
// at its ends, "//" outside quotes ends the line, and everything from the
// first "-lua" on is set apart into luaText.
std::vector<WString> BuildCommandLineArgs(WStringView commandLine, WString* luaText = nullptr);

// The process-wide list, built on first use.
const std::vector<WString>& GetCommandLineArgs();
// Whatever followed "-lua" on the command line.
const WString& GetLuaCommandLineText();
// Rebuilds the list from the current process command line (tests).
void ResetCommandLineArgs();

bool HasSwitch(WStringView text, const std::vector<WString>& args);
inline bool HasSwitch(WStringView text) { return HasSwitch(text, GetCommandLineArgs()); }

// 0..5 for the Windows versions the game knows; 6 for anything else, which is
// what every other system is.
int GetWindowsVersionClass();

// The fixed part of a version resource.
struct FixedFileInfo {
    uint32_t fileVersionMS = 0; // major << 16 | minor
    uint32_t fileVersionLS = 0; // build << 16 | revision
};

class VersionInfo {
public:
    bool Load(); // the program file's version
    bool IsLoaded() const { return m_loaded; }
    const FixedFileInfo& Fixed() const { return m_fixed; }

private:
    bool m_loaded = false;
    FixedFileInfo m_fixed;
};

FixedFileInfo GetBuildVersion();
// "%u.%02u.%05u": major, minor and build number (third x 10000 + fourth, modulo 65536).
WString FormatBuildVersion(const FixedFileInfo& info);
uint16_t GetBuildNumber(const FixedFileInfo& info);
WString GetVersionString();

} // namespace TolvEngine
