// libFuzzer target: any bytes through the document decoder and the XML tree,
// then every accessor and the writer over the tree.
#include "engine/core/Log.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"

#include <algorithm>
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

static int Depth(const XmlNode* node) {
    int deepest = 0;
    for (const XmlNode* child : node->GetChildren()) deepest = std::max(deepest, Depth(child));
    return deepest + 1;
}

// The same names, attributes, children and (where there are no children) text.
static bool SameTree(const XmlNode* a, const XmlNode* b) {
    if (a->GetName() != b->GetName() || a->GetAttributes() != b->GetAttributes()) return false;
    if (a->GetChildren().size() != b->GetChildren().size()) return false;
    if (a->GetChildren().empty()) return a->GetText() == b->GetText();
    for (size_t i = 0; i < a->GetChildren().size(); ++i) {
        if (!SameTree(a->GetChildren()[i], b->GetChildren()[i])) return false;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        SetLogWriter([](uint32_t, const std::string&) {});
        // White space is kept in every run of the game (the string table asks for it first).
        XmlNode warmup;
        warmup.Parse("<a/>", true);
        return true;
    }();
    (void)quiet;
    const std::vector<uint8_t> content(data, data + size);
    XmlNode* root = XmlDocumentCache::ParseContent(u"fuzz.xml", content, true);
    if (!root) return 0;
    if (Depth(root) > kMaxXmlDepth) __builtin_trap();
    WString sink;
    Walk(root, sink);
    // What the writer makes parses back to the same tree.
    const std::string written = WideToUtf8(root->ToString());
    XmlNode again;
    if (!again.Parse(written.c_str(), true) || !SameTree(root, &again)) __builtin_trap();
    root->SetCacheOwned(false);
    delete root;
    return 0;
}
