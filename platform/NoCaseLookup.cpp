/*
 * Resolves a path one part at a time against folder listings held in memory, so a spelling that
 * differs just in ASCII case still finds the entry on disk. Resolve walks the parts and asks
 * GetListing for each parent; GetListing reads a folder on first use and keeps the result in
 * m_folders, a failed read included. Changes on disk stay unseen until Clear, which also ends the
 * life of the pointers List returned.
 */
#include "platform/NoCaseLookup.h"

namespace platform {

std::string FoldAsciiCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c + 32);
    return text;
}

const NoCaseFolderCache::Listing& NoCaseFolderCache::GetListing(const std::string& folder) {
    const auto found = m_folders.find(folder);
    if (found != m_folders.end()) return found->second;
    Listing listing;
    listing.readable = ListFolder(folder.empty() ? "." : folder, listing.entries);
    for (size_t i = 0; i < listing.entries.size(); ++i) {
        listing.exact.emplace(listing.entries[i].name, i);
        // Sorted entries: the first spelling in byte order keeps the slot.
        listing.folded.emplace(FoldAsciiCase(listing.entries[i].name), i);
    }
    // The map is node-based, so a reference to a kept listing stays valid when later folders are
    // added.
    return m_folders.emplace(folder, std::move(listing)).first->second;
}

const std::vector<FolderEntry>* NoCaseFolderCache::List(const std::string& resolvedFolder) {
    std::string key = resolvedFolder;
    while (key.size() > 1 && key.back() == '/') key.pop_back();
    // GetListing keys the working folder as "", so "." would be listed and stored a second time.
    if (key == ".") key.clear();
    const Listing& listing = GetListing(key);
    return listing.readable ? &listing.entries : nullptr;
}

std::string NoCaseFolderCache::Resolve(const std::string& path, bool* isFolder) {
    if (isFolder) *isFolder = false;
    if (path.empty()) return {};
    // The resolved folder so far: "" the working folder, "/" the root.
    std::string current = path[0] == '/' ? "/" : "";
    bool folder = true;
    size_t start = 0;
    bool any = false;
    for (size_t i = 0; i <= path.size(); ++i) {
        // The extra step at i == size closes the last part: "ab/C" yields "ab" at i = 2 and "C" at
        // i = 4.
        if (i < path.size() && path[i] != '/') continue;
        const std::string part = path.substr(start, i - start);
        start = i + 1;
        if (part.empty() || part == ".") continue;
        if (!folder) return {}; // a file in the middle of the path
        // Taken before the slash is added, because cache keys carry no trailing slash except for
        // the root.
        const std::string parent = current;
        if (!current.empty() && current.back() != '/') current.push_back('/');
        any = true;
        if (part == "..") { // above the start folder: not listed, taken as it is
            current += part;
            folder = true;
            continue;
        }
        const Listing& listing = GetListing(parent);
        size_t index;
        if (const auto exact = listing.exact.find(part); exact != listing.exact.end()) {
            index = exact->second;
        } else {
            const auto folded = listing.folded.find(FoldAsciiCase(part));
            if (folded == listing.folded.end()) return {};
            index = folded->second;
        }
        const FolderEntry& entry = listing.entries[index];
        current += entry.name;
        folder = entry.isFolder;
    }
    if (!any) {
        if (isFolder) *isFolder = true;
        return current.empty() ? "." : current;
    }
    if (isFolder) *isFolder = folder;
    return current;
}

} // namespace platform
