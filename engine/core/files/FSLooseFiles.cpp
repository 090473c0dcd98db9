/*
 * Serves game files from a folder on disk. Resolve joins the root and the name and lets the folder
 * cache find the real path without regard to case; reading and existence checks both go through
 * it. Enumeration walks the folder with the same cache, so it sees the same listing as single
 * lookups.
 */
#include "engine/core/files/FSLooseFiles.h"

#include "engine/core/Log.h"
#include "engine/core/PathUtil.h"
#include "engine/core/files/CIoPhysicalEnumerator.h"

#include <algorithm>

namespace TolvEngine {

FSLooseFiles::FSLooseFiles(WString root, WString groupName)
    : m_root(std::move(root)), m_groupName(std::move(groupName)) {}

std::string FSLooseFiles::Resolve(const WString& name, bool* isFolder) {
    if (isFolder) *isFolder = false;
    // An empty name would otherwise resolve to the root folder itself.
    if (name.empty()) return {};
    return m_cache.Resolve(ToSystemPath(m_root + name), isFolder);
}

bool FSLooseFiles::ReadFile(const WString& name, std::vector<uint8_t>& data) {
    data.clear();
    bool isFolder = false;
    const std::string path = Resolve(name, &isFolder);
    if (path.empty() || isFolder) return false;
    if (!platform::ReadWholeFile(path, data, FileManager::kMaxGameFileSize)) {
        // The kind is asked only after a failed read, to choose the message; any other kind, such
        // as a file that has gone, fails silently.
        const platform::FileKind kind = platform::GetFileKind(path);
        if (kind == platform::FileKind::kFile)
            Log(kLogFs, "%s: cannot be read whole (or is larger than %u bytes)", path.c_str(),
                unsigned(FileManager::kMaxGameFileSize));
        else if (kind == platform::FileKind::kOther)
            Log(kLogFs, "%s: not a regular file (a pipe or a device); not read", path.c_str());
        return false;
    }
    return true;
}

bool FSLooseFiles::FileExists(const WString& name) {
    bool isFolder = false;
    return !Resolve(name, &isFolder).empty() && !isFolder;
}

uint32_t FSLooseFiles::EnumerateFiles(const WString& pattern, std::vector<WString>* files,
                                      std::vector<WString>* folders) {
    uint32_t added = 0;
    CIoPhysicalEnumerator walk(m_root + pattern, &m_cache);
    while (walk.Next()) {
        std::vector<WString>* list = walk.IsFolder() ? folders : files;
        // A null list means the caller does not want that sort of entry.
        if (!list) continue;
        WString name = ToLowerCopy(walk.GetName());
        // Compared in lower case, so a name that an earlier source already added is not counted
        // twice.
        if (std::find(list->begin(), list->end(), name) != list->end()) continue;
        list->push_back(std::move(name));
        ++added;
    }
    return added;
}

} // namespace TolvEngine
