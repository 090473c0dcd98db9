/*
 * Lists one folder and steps through the entries whose names match a pattern. The disk or the
 * cache is asked in the first Next, not in the constructor; later calls only walk the stored
 * matches. Running out of entries closes the walk, and since Close drops the path and the matches
 * but not the started flag, it cannot be restarted.
 */
#include "engine/core/files/CIoPhysicalEnumerator.h"

#include "engine/core/PathUtil.h"

namespace TolvEngine {

CIoPhysicalEnumerator::CIoPhysicalEnumerator(const WString& path, platform::NoCaseFolderCache* cache)
    : m_path(path), m_cache(cache) {
    if (!m_path.empty() && (m_path.back() == u'\\' || m_path.back() == u'/')) m_path += u'*';
}

bool CIoPhysicalEnumerator::Next() {
    if (!m_started) {
        m_started = true;
        if (m_path.empty()) return false;
        const auto namePart = GetFileNamePart(m_path);
        const WString folder = namePart ? m_path.substr(0, *namePart) : m_path;
        const WString pattern = namePart ? m_path.substr(*namePart) : WString(u"*");
        const std::string systemFolder = folder.empty() ? std::string(".") : ToSystemPath(folder);
        std::vector<platform::FolderEntry> own;
        const std::vector<platform::FolderEntry>* all = nullptr;
        if (m_cache) {
            bool isFolder = false;
            const std::string resolved = m_cache->Resolve(systemFolder, &isFolder);
            if (!resolved.empty() && isFolder) all = m_cache->List(resolved);
        } else if (platform::ListFolder(systemFolder, own)) {
            all = &own;
        }
        // A folder that was not found leaves this null and the walk simply ends. Matches are
        // copied, so the walk does not depend on the cache's list afterwards.
        if (all)
            for (const auto& entry : *all)
                if (WildcardMatch(Utf8ToWide(entry.name), pattern, false)) m_entries.push_back(entry);
    }
    if (m_next >= m_entries.size()) {
        Close();
        return false;
    }
    // Points into m_entries, which is filled before the first pointer is taken and not changed
    // until Close.
    m_current = &m_entries[m_next++];
    return true;
}

WString CIoPhysicalEnumerator::GetName() const { return m_current ? Utf8ToWide(m_current->name) : WString(); }

bool CIoPhysicalEnumerator::IsFolder() const { return m_current && m_current->isFolder; }

void CIoPhysicalEnumerator::Close() {
    m_path.clear();
    m_current = nullptr;
    m_entries.clear();
    m_next = 0;
}

} // namespace TolvEngine
