/*
 * Splits the process command line into arguments once, on first request, and keeps them with the
 * script text after "-lua" in one shared state until a reset. Switch tests compare whole arguments
 * against that list, ignoring case. The version functions are separate: they pack the program
 * file's four version numbers into two words, from which the build number and the display string
 * are derived.
 */
#include "engine/core/CommandLine.h"

#include "platform/Process.h"

#include <optional>

namespace TolvEngine {

namespace {
struct ArgsState {
    // Unset means not parsed yet; an empty list is a valid result.
    std::optional<std::vector<WString>> args;
    WString luaText;
};
ArgsState& State() {
    static ArgsState s;
    return s;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
} // namespace

std::vector<WString> BuildCommandLineArgs(WStringView line, WString* luaText) {
    // Matches anywhere, even inside quotes or a longer word: "-a -lua f()" gives the argument "-a"
    // and the text " f()", space included.
    const size_t lua = line.find(u"-lua");
    if (luaText) *luaText = lua == WStringView::npos ? WString() : WString(line.substr(lua + 4));
    if (lua != WStringView::npos) line = line.substr(0, lua);

    std::vector<WString> args;
    size_t i = 0;
    while (i < line.size() && IsBlank(line[i])) ++i;
    while (i < line.size()) {
        WString token;
        bool quoted = false;
        bool comment = false;
        while (i < line.size()) {
            const char16_t c = line[i];
            if (c == u'"') {
                quoted = !quoted;
                token.push_back(c);
                ++i;
            } else if (!quoted && c == u'/' && i + 1 < line.size() && line[i + 1] == u'/') {
                comment = true;
                break;
            } else if (!quoted && IsBlank(c)) {
                break;
            } else {
                token.push_back(c);
                ++i;
            }
        }
        if (!token.empty() && token.front() == u'"') token.erase(token.begin());
        if (!token.empty() && token.back() == u'"') token.pop_back();
        // A pair of quotes with nothing inside still counts as an empty argument, but a comment at
        // the start of a token adds none; "a//b" adds "a".
        if (!token.empty() || !comment) args.push_back(token);
        if (comment) break;
        while (i < line.size() && IsBlank(line[i])) ++i;
    }
    return args;
}

const std::vector<WString>& GetCommandLineArgs() {
    ArgsState& s = State();
    if (!s.args) s.args = BuildCommandLineArgs(Utf8ToWide(platform::GetCommandLine()), &s.luaText);
    return *s.args;
}

const WString& GetLuaCommandLineText() {
    // Called for its side effect: the parse fills luaText.
    GetCommandLineArgs();
    return State().luaText;
}

// References returned earlier by GetCommandLineArgs are invalid after this.
void ResetCommandLineArgs() { State() = ArgsState{}; }

bool HasSwitch(WStringView text, const std::vector<WString>& args) {
    for (const WString& a : args)
        if (EqualsNoCase(a, text)) return true;
    return false;
}

int GetWindowsVersionClass() { return 6; }

bool VersionInfo::Load() {
    const platform::FileVersion v = platform::GetProgramFileVersion();
    m_loaded = v.present;
    m_fixed = m_loaded ? FixedFileInfo{uint32_t(v.major) << 16 | v.minor, uint32_t(v.build) << 16 | v.revision}
                       : FixedFileInfo{};
    return m_loaded;
}

FixedFileInfo GetBuildVersion() {
    VersionInfo info;
    info.Load();
    return info.Fixed();
}

uint16_t GetBuildNumber(const FixedFileInfo& info) {
    // Build 2, revision 345 gives 20345; build 7, revision 1 gives 70001, which wraps to 4465.
    return uint16_t((info.fileVersionLS >> 16) * 10000u + (info.fileVersionLS & 0xFFFF));
}

WString FormatBuildVersion(const FixedFileInfo& info) {
    return FormatW(u"%u.%02u.%05u", unsigned(info.fileVersionMS >> 16), unsigned(info.fileVersionMS & 0xFFFF),
                   unsigned(GetBuildNumber(info)));
}

WString GetVersionString() { return FormatBuildVersion(GetBuildVersion()); }

} // namespace TolvEngine
