// libFuzzer target: any bytes through the document decoder and the XML tree,
// then every accessor and the writer over the tree.
#include "engine/core/Log.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"

#include <cstddef>
#include <cstdint>

using namespace TolvEngine;

static void Walk(const XmlNode* node, WString& sink) {
    for (const auto& [name, value] : node->GetAttributes()) {
        node->GetAttributeBool(name, false);
        node->GetAttributeUInt(name);
        node->GetAttributeDouble(name, 0);
        node->GetAttributePoint(name, 0, 0);
        node->FindChild(value);
        node->FindChildByName(value);
    }
    std::vector<XmlNode*> found;
    node->FindChildren(node->GetName(), found);
    for (const XmlNode* child : node->GetChildren()) Walk(child, sink);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        SetLogWriter([](uint32_t, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::vector<uint8_t> content(data, data + size);
    XmlNode* root = XmlDocumentCache::ParseContent(u"fuzz.xml", content, size > 0 && (data[0] & 1));
    if (!root) return 0;
    WString sink;
    Walk(root, sink);
    // What the writer makes must parse again.
    const std::string written = WideToUtf8(root->ToString());
    XmlNode again;
    if (!again.Parse(written.c_str(), true)) __builtin_trap();
    root->SetCacheOwned(false);
    delete root;
    return 0;
}
