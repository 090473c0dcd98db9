#include "engine/core/Log.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlTextCheck.h"

// Decoding stored bytes apart from the cache, so that it needs no file layer.
namespace TolvEngine {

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
    // Zero bytes and broken sequences would reach the tree (and every file
    // written from it); they are read as U+FFFD.
    if (const size_t replaced = ReplaceBadUtf8(text)) {
        Log(kLogXml, "XML: \"%ls\" holds %zu bytes or sequences that are not UTF-8 text; read as U+FFFD",
            fileName.c_str(), replaced);
    }
    auto* root = new XmlNode();
    std::string error;
    if (!root->ParseChecked(text.c_str(), keepWhiteSpace, &error)) {
        Log(kLogXml, "XML: \"%ls\" does not parse: %s", fileName.c_str(), error.c_str());
        delete root;
        return nullptr;
    }
    root->SetFileName(fileName);
    root->SetCacheOwned(true);
    return root;
}

} // namespace TolvEngine
