#pragma once
// Parsed data files by exact file name, so that each is read and parsed once.
// Roots handed out are shared: callers read them and never delete them.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/core/xml/XmlNode.h"

#include <functional>
#include <utility>
#include <vector>

namespace TolvEngine {

class XmlDocumentCache : public Singleton<XmlDocumentCache> {
public:
    // The whole content of a file; false when it cannot be read.
    using ContentReader = std::function<bool(const WString& name, std::vector<uint8_t>& content)>;

    // Largest document taken (UTF-8 or UTF-16 bytes as stored).
    static constexpr size_t kMaxDocumentSize = 64u * 1024 * 1024;

    // Without a reader, files come from the file manager.
    explicit XmlDocumentCache(ContentReader reader = {});
    ~XmlDocumentCache();

    // The cached root of that exact name, else the file loaded and cached;
    // null (nothing cached) when it cannot be read or parsed.
    XmlNode* Get(const WString& fileName, bool keepWhiteSpace = false);
    // Forgets the document; the next Get reads the file again.
    void Remove(const WString& fileName);

    XmlNode* LoadDocument(const WString& fileName, bool keepWhiteSpace);
    // Decodes stored bytes (UTF-16LE with byte-order mark, else 8-bit/UTF-8)
    // and parses them; null with one log line naming the file on failure.
    static XmlNode* ParseContent(const WString& fileName, const std::vector<uint8_t>& content,
                                 bool keepWhiteSpace);

    size_t GetCount() const { return m_entries.size(); }

private:
    ContentReader m_reader;
    std::vector<std::pair<WString, XmlNode*>> m_entries;
};

} // namespace TolvEngine
