/*
 * Finds game files by name in an ordered list of sources and hands out views of one shared copy
 * per name. A disk path goes straight to a system file; another name is first looked up among the
 * shared copies, then read from the first source that has it, deciphered if protected, and entered
 * in the table. The last view to go calls back to take its copy out of the table. Selecting a
 * group narrows the sources that are searched, but not the copies already shared.
 */
#include "engine/core/files/FileManager.h"

#include "engine/core/Log.h"
#include "engine/core/PathUtil.h"
#include "engine/core/files/GameFileSource.h"
#include "engine/core/files/ProtectedFile.h"
#include "engine/core/files/SystemFileSource.h"

#include <algorithm>

namespace TolvEngine {

FileManager::FileManager() = default;

FileManager::~FileManager() {
    // Views that outlive the manager keep their bytes; they no longer report back.
    for (auto& [name, content] : m_sharedContents) content->owner = nullptr;
    m_sharedContents.clear();
    m_groupSources.clear();
    m_allSources.clear();
    m_sources.clear();
}

bool FileManager::AddSource(std::unique_ptr<IFSSource> source) {
    if (!source || !source->Open()) return false;
    // The plain pointer must be taken before the move empties the source; m_sources stays the
    // owner.
    m_allSources.push_back(source.get());
    m_sources.push_back(std::move(source));
    return true;
}

bool FileManager::HasGroup(const WString& group) const {
    return std::any_of(m_sources.begin(), m_sources.end(),
                       [&](const auto& s) { return s->GetGroupName() == group; });
}

bool FileManager::IsDiskPath(WStringView name) { return IsAbsolutePath(name); }

StreamRef FileManager::OpenSource(const WString& name, int mode) {
    if (name.empty()) return {};
    if (IsDiskPath(name)) return OpenSystemFile(name, mode == 1);
    return OpenGameFile(name);
}

CountedRef<SystemFileSource> FileManager::OpenSystemFile(const WString& path, bool write) {
    CountedRef<SystemFileSource> source(new SystemFileSource(path, write));
    if (!source->IsOpen()) return {};
    return source;
}

CountedRef<GameFileSource> FileManager::OpenGameFile(const WString& name) {
    if (name.empty()) return {};
    // The table is keyed by the name exactly as given, so two spellings of one file get separate
    // copies. A hit returns before any source is asked, even if another group has been selected
    // since the copy was read.
    if (const auto found = m_sharedContents.find(name); found != m_sharedContents.end())
        return CountedRef<GameFileSource>(new GameFileSource(found->second, name));

    auto content = std::make_shared<SharedContent>();
    bool read = false;
    // The first source that reads the file wins, so the order of adding decides which of two equal
    // names is served. A source that fails to read it does not end the search.
    for (IFSSource* source : SearchedSources()) {
        if (source->ReadFile(name, content->bytes)) {
            read = true;
            break;
        }
        content->bytes.clear();
    }
    if (!read) return {};
    if (content->bytes.size() > kMaxGameFileSize) {
        Log(kLogFs, "%ls: %u bytes is more than a game file may hold", name.c_str(), unsigned(content->bytes.size()));
        return {};
    }
    // Deciphered in place once, before any view exists. The vector keeps its full length, so
    // readers must go by size.
    content->size = DecodeProtectedFile(content->bytes.data(), uint32_t(content->bytes.size()));
    content->owner = this;
    // The table takes its own reference here, before the move below gives the local one to the
    // view.
    m_sharedContents.emplace(name, content);
    return CountedRef<GameFileSource>(new GameFileSource(std::move(content), name));
}

void FileManager::ReleaseSharedContent(const WString& name, const SharedContent* content) {
    const auto found = m_sharedContents.find(name);
    // The pointer is compared as well as the name, so a view of one copy cannot remove a different
    // copy entered under the same name.
    if (found != m_sharedContents.end() && found->second.get() == content) m_sharedContents.erase(found);
}

const std::vector<FileManager::IFSSource*>& FileManager::SearchedSources() {
    return m_groupSources.empty() ? m_allSources : m_groupSources;
}

bool FileManager::FileExists(const WString& name) {
    const auto& sources = SearchedSources();
    return std::any_of(sources.begin(), sources.end(), [&](IFSSource* s) { return s->FileExists(name); });
}

bool FileManager::SelectGroup(const WString& group) {
    // An unknown group leaves this list empty, which SearchedSources takes as no restriction.
    m_groupSources.clear();
    for (const auto& source : m_sources)
        if (source->GetGroupName() == group) m_groupSources.push_back(source.get());
    return !m_groupSources.empty();
}

uint32_t FileManager::EnumerateFiles(const WString& pattern, std::vector<WString>& files) {
    uint32_t total = 0;
    // All sources add to the same vector, so each can skip what earlier ones reported, and the
    // total counts only new names.
    for (IFSSource* source : SearchedSources()) total += source->EnumerateFiles(pattern, &files, nullptr);
    return total;
}

WString FileManager::MapPackageName(const WString& group) {
    return group.find(u'.') == WString::npos ? group + u".dat" : group;
}

} // namespace TolvEngine
