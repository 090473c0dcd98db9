/*
 * Finds the user's folders by trying sources in order, with an empty string when none serves.
 * GetDataHomeFolder falls back on GetHomeFolder, and both cut trailing slashes through
 * TrimSlashes. GetFontsFolder keeps its first answer for the whole run.
 */
#include "platform/UserFolders.h"

#include "platform/Environment.h"
#include "platform/FileSystem.h"

#include <fontconfig/fontconfig.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {
// The size test keeps the root: "/srv/x//" becomes "/srv/x", while "/" stays.
std::string TrimSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string LookUpFontsFolder() {
    std::string found;
    if (FcConfig* config = FcInitLoadConfig()) {
        if (FcStrList* dirs = FcConfigGetFontDirs(config)) {
            while (FcChar8* dir = FcStrListNext(dirs)) {
                // Copied into a string, as the path must outlive the list and the configuration
                // freed below.
                const std::string path = TrimSlashes(reinterpret_cast<const char*>(dir));
                if (!path.empty() && path[0] == '/' && IsExistingFolder(path)) {
                    found = path;
                    break;
                }
            }
            FcStrListDone(dirs);
        }
        FcConfigDestroy(config);
    }
    if (found.empty() && IsExistingFolder("/usr/share/fonts")) found = "/usr/share/fonts";
    return found;
}
} // namespace

std::string GetHomeFolder() {
    std::string home = GetSetting("TOLV_HOME", GetSetting("HOME"));
    if (home.empty()) {
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* result = nullptr;
        // A return of 0 with a null result means that the user has no entry. pw_dir points into
        // buffer, so it is copied while buffer still lives.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
            home = result->pw_dir;
    }
    if (home.empty() || home[0] != '/') return {};
    return TrimSlashes(home);
}

std::string GetDataHomeFolder() {
    // The base-directory rules ignore a relative value.
    const std::string xdg = GetSetting("XDG_DATA_HOME");
    if (!xdg.empty() && xdg[0] == '/') return TrimSlashes(xdg);
    const std::string home = GetHomeFolder();
    return home.empty() ? std::string() : home + "/.local/share";
}

std::string GetFontsFolder() {
    static const std::string folder = LookUpFontsFolder();
    return folder;
}

} // namespace platform
