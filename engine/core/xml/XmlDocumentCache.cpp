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

XmlNode* XmlDocumentCache::ParseContent(const WString& fileName, const std::vector<uint8_t>& content,
                                        bool keepWhiteSpace) {
    if (content.size() <= 2) {
        Log(kLogXml, "XML: \"%ls\" is empty or too short", fileName.c_str());
        return nullptr;
    }
    if (content.size() > kMaxDocumentSize) {
        Log(kLogXml, "XML: \"%ls\" is larger than %zu bytes", fileName.c_str(), kMaxDocumentSize);
        return nullptr;
    }
    std::string text;
    if (content[0] == 0xFE && content[1] == 0xFF) {
        Log(kLogXml, "XML: \"%ls\" is big-endian UTF-16, which is not read", fileName.c_str());
        return nullptr;
    }
    if (content[0] == 0xFF && content[1] == 0xFE) {
        WString wide((content.size() - 2) / 2, u'\0');
        for (size_t i = 0; i < wide.size(); ++i) {
            wide[i] = static_cast<char16_t>(content[2 + 2 * i] | (content[3 + 2 * i] << 8));
        }
        text = WideToUtf8(wide);
    } else {
        text.assign(content.begin(), content.end());
    }
    auto* root = new XmlNode();
    std::string error;
    if (!root->Parse(text.c_str(), keepWhiteSpace, &error)) {
        Log(kLogXml, "XML: \"%ls\" does not parse: %s", fileName.c_str(), error.c_str());
        delete root;
        return nullptr;
    }
    root->SetFileName(fileName);
    root->SetCacheOwned(true);
    return root;
}

static bool ReadThroughFileManager(const WString& name, std::vector<uint8_t>& content) {
    (void)name;
    content.clear();
    return false;
}

} // namespace TolvEngine
