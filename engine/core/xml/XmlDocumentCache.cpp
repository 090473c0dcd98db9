/*
 * Hands out shared XML trees by exact file name, parsing a document on first request and keeping
 * it until Remove or destruction. Get searches the entries; on a miss LoadDocument has the reader
 * fill a byte buffer and ParseContent builds the tree from it. A root flagged as cache-owned does
 * not free its children when deleted, so the flag is cleared before each delete here.
 */
#include "engine/core/xml/XmlDocumentCache.h"

#include "engine/core/Log.h"
#include "engine/core/files/FileManager.h"

namespace TolvEngine {

static bool ReadThroughFileManager(const WString& name, std::vector<uint8_t>& content);

XmlDocumentCache::XmlDocumentCache(ContentReader reader) : m_reader(std::move(reader)) {
    if (!m_reader) m_reader = &ReadThroughFileManager;
}

XmlDocumentCache::~XmlDocumentCache() {
    for (auto& [name, root] : m_entries) {
        root->SetCacheOwned(false);
        delete root;
    }
}

// keepWhiteSpace counts only on a miss: a hit returns the tree as it was first parsed. The root
// stays valid until Remove or the cache's end.
XmlNode* XmlDocumentCache::Get(const WString& fileName, bool keepWhiteSpace) {
    for (auto& [name, root] : m_entries) {
        if (name == fileName) return root;
    }
    XmlNode* root = LoadDocument(fileName, keepWhiteSpace);
    if (root) m_entries.emplace_back(fileName, root);
    return root;
}

void XmlDocumentCache::Remove(const WString& fileName) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->first == fileName) {
            it->second->SetCacheOwned(false);
            delete it->second;
            m_entries.erase(it);
            return;
        }
    }
}

// ParseContent flags the root as cache-owned although nothing has stored it yet; a caller that
// bypasses Get has to clear the flag before deleting it.
XmlNode* XmlDocumentCache::LoadDocument(const WString& fileName, bool keepWhiteSpace) {
    std::vector<uint8_t> content;
    // The reader says why it failed (a missing file is not always a fault).
    if (!m_reader(fileName, content)) return nullptr;
    return ParseContent(fileName, content, keepWhiteSpace);
}

static bool ReadThroughFileManager(const WString& name, std::vector<uint8_t>& content) {
    content.clear();
    FileManager* files = FileManager::GetInstance();
    if (!files) {
        Log(kLogXml, "XML: cannot read \"%ls\": no file manager", name.c_str());
        return false;
    }
    StreamRef source = files->OpenSource(name);
    if (!source || !source->IsOpen()) {
        Log(kLogXml, "XML: cannot open \"%ls\"", name.c_str());
        return false;
    }
    const uint32_t size = source->GetSize();
    if (size > XmlDocumentCache::kMaxDocumentSize) {
        Log(kLogXml, "XML: \"%ls\" is larger than %zu bytes", name.c_str(), XmlDocumentCache::kMaxDocumentSize);
        return false;
    }
    if (const uint8_t* data = source->GetData()) {
        content.assign(data, data + size);
        return true;
    }
    content.resize(size);
    uint32_t read = 0;
    // Size 0 skips the read and succeeds; ParseContent then refuses the content as too short.
    if (size && (!source->Read(0, content.data(), size, &read) || read != size)) {
        Log(kLogXml, "XML: cannot read \"%ls\"", name.c_str());
        content.clear();
        return false;
    }
    return true;
}

} // namespace TolvEngine
