#pragma once
// Finds files without regard to ASCII case, as the data's authors expect
// from their own file system. Each folder is listed once and kept, so a
// lookup never rescans it: meant for read-only data folders.
#include "platform/FileSystem.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class NoCaseFolderCache {
public:
    // The existing path that equals the given one but for case (an exact name
    // wins over other spellings; among those the first in byte order), or
    // empty. The path is a system path with "." and ".." already resolved.
    std::string Resolve(const std::string& path, bool* isFolder = nullptr);
    // The entries of a folder found by Resolve (its own spelling); null when it cannot be read.
    const std::vector<FolderEntry>* List(const std::string& resolvedFolder);
    void Clear() { m_folders.clear(); }

private:
    struct Listing {
        bool readable = false;
        std::vector<FolderEntry> entries;
        std::unordered_map<std::string, size_t> exact;
        std::unordered_map<std::string, size_t> folded;
    };
    const Listing& GetListing(const std::string& folder);

    std::unordered_map<std::string, Listing> m_folders;
};

std::string FoldAsciiCase(std::string text);

} // namespace platform
