#include "engine/core/xml/XmlDocumentCache.h"

#include "engine/core/Log.h"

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

XmlNode* XmlDocumentCache::LoadDocument(const WString& fileName, bool keepWhiteSpace) {
    std::vector<uint8_t> content;
    if (!m_reader(fileName, content)) {
        Log(kLogXml, "XML: cannot read \"%ls\"", fileName.c_str());
        return nullptr;
    }
    return ParseContent(fileName, content, keepWhiteSpace);
}

static bool ReadThroughFileManager(const WString& name, std::vector<uint8_t>& content) {
    (void)name;
    content.clear();
    return false;
}

} // namespace TolvEngine
