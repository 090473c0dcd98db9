/*
 * Builds the per-user folder paths in backslash form and checks or creates them on disk. Platform
 * paths come in through AsFolder and go back through ToSystemPath for the disk queries. The save
 * and local-data lookups differ only in suffix and fallback; GetUserFolderWithFallback chooses
 * between base and fallback, and EnsureDirectory decides whether the choice may be returned.
 */
#include "engine/core/files/UserFolders.h"

#include "engine/core/EngineManager.h"
#include "engine/core/PathUtil.h"
#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/UserFolders.h"

namespace TolvEngine {

namespace {
WString EngineApplicationName() {
    const EngineManager* engine = EngineManager::GetInstance();
    return engine ? engine->GetApplicationName() : WString();
}

WString AsFolder(const std::string& systemPath) {
    if (systemPath.empty()) return {};
    WString folder = FromSystemPath(systemPath);
    if (folder.back() != u'\\') folder.push_back(u'\\');
    return folder;
}

WString WorkingFolderFallback(WStringView name) {
    const WString cwd = AsFolder(platform::GetWorkingDirectory());
    // An unknown working folder gives an empty fallback, which EnsureDirectory rejects, rather
    // than a relative path.
    return cwd.empty() ? WString() : cwd + WString(name) + u"\\";
}

// Stops at one character, so a path that is only the root separator keeps it.
WString WithoutTrailingSeparator(WString path) {
    while (path.size() > 1 && (path.back() == u'\\' || path.back() == u'/')) path.pop_back();
    return path;
}
} // namespace

bool IsExistingFile(WStringView path) { return !path.empty() && platform::IsExistingFile(ToSystemPath(path)); }

bool IsExistingFolder(WStringView path) {
    return !path.empty() && platform::IsExistingFolder(ToSystemPath(path));
}

bool CreateDirectoryRecursive(WStringView path) {
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != u'\\' && path[i] != u'/') continue;
        if (i == 0) continue; // the root
        // Here i is the length of the prefix, so 4095 characters pass and 4096 are refused;
        // shorter parents made earlier in the loop stay on disk.
        if (i > kMaxFolderPathLength) return false;
        const std::string prefix = ToSystemPath(path.substr(0, i));
        switch (platform::GetFileKind(prefix)) {
        case platform::FileKind::kFolder:
            continue;
        case platform::FileKind::kNone:
            if (!platform::CreateFolder(prefix)) return false;
            continue;
        default:
            return false;
        }
    }
    return true;
}

bool EnsureDirectory(WStringView path, bool create) {
    if (path.empty()) return false;
    return create ? CreateDirectoryRecursive(path) : IsExistingFolder(path);
}

WString GetUserFolderWithFallback(bool create, const WString& base, WStringView suffix,
                                  WStringView applicationName, const WString& fallback) {
    WString folder;
    if (!base.empty() && CreateDirectoryRecursive(AppendBackslash(WithoutTrailingSeparator(base))))
        folder = WithoutTrailingSeparator(base) + WString(suffix) + WString(applicationName) + u"\\";
    else
        folder = fallback;
    return EnsureDirectory(folder, create) ? folder : WString();
}

WString GetSaveFolder(bool create, WStringView applicationName) {
    return GetUserFolderWithFallback(create, AsFolder(platform::GetDataHomeFolder()), u"\\Saved Games\\Tolvar Games\\",
                                     applicationName, WorkingFolderFallback(u"Saved Games"));
}

WString GetLocalDataFolder(bool create, WStringView applicationName) {
    return GetUserFolderWithFallback(create, AsFolder(platform::GetDataHomeFolder()), u"\\Tolvar Games\\",
                                     applicationName, WorkingFolderFallback(u"Local Data"));
}

WString GetSaveFolder(bool create) { return GetSaveFolder(create, EngineApplicationName()); }
WString GetLocalDataFolder(bool create) { return GetLocalDataFolder(create, EngineApplicationName()); }

WString GetFontsFolder() { return AsFolder(platform::GetFontsFolder()); }

} // namespace TolvEngine
