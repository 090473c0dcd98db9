#pragma once
// Walks the entries of one disk folder ("." and ".." are never reported).
#include "engine/core/WString.h"
#include "platform/FileSystem.h"
#include "platform/NoCaseLookup.h"

#include <vector>

namespace TolvEngine {

class CIoPhysicalEnumerator {
public:
    // A path ending in a separator lists that folder; otherwise its last
    // component is a pattern ('*', '?', matched without regard to case).
    // With a cache the folder is found without regard to case and listed once.
    explicit CIoPhysicalEnumerator(const WString& path, platform::NoCaseFolderCache* cache = nullptr);
    virtual ~CIoPhysicalEnumerator() = default;

    virtual bool Next();
    virtual WString GetName() const;
    virtual bool IsFolder() const;
    virtual bool IsFile() const { return !IsFolder(); }
    void Close();

private:
    WString m_path;
    platform::NoCaseFolderCache* m_cache;
    bool m_started = false;
    std::vector<platform::FolderEntry> m_entries;
    size_t m_next = 0;
    const platform::FolderEntry* m_current = nullptr;
};

} // namespace TolvEngine
