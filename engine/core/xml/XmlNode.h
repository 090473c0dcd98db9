#pragma once
// The engine's XML element tree: every configuration, definition and save
// file is read into it (TinyXML parses, the tree is copied out at once) and
// every written XML file is made from it.
#include "engine/core/WString.h"
#include "engine/core/xml/XmlAttributes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TolvEngine {

struct XmlPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// Deeper documents are refused before TinyXML sees them (it parses
// recursively, and so do the tree's own walks).
constexpr int kMaxXmlDepth = 256;

class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(WStringView name) : m_name(&InternXmlName(name)) {}
    ~XmlNode();
    XmlNode(const XmlNode&) = delete;
    XmlNode& operator=(const XmlNode&) = delete;

    // Building.
    static XmlNode* CreateChild(const WString& name, XmlNode* parent);
    static void AddChild(XmlNode* parent, XmlNode* child);
    void AddChild(XmlNode* child) { AddChild(this, child); }
    void SetAttribute(const WString& name, const WString& value) { m_attributes.Set(name, value); }

    // Path of tags separated by '/', exact case; the first match at each level.
    XmlNode* FindChild(WStringView path) const;
    // Walks the path to its next-to-last segment, then lists every child named
    // by the last one.
    void FindChildren(WStringView path, std::vector<XmlNode*>& out) const;
    // First direct child whose tag equals name ignoring case.
    XmlNode* FindChildByName(WStringView name) const;
    WString GetChildText(WStringView path) const;

    const WString& GetName() const { return *m_name; }
    WString GetText() const { return m_extra ? m_extra->text : WString(); }
    void SetText(WString text);
    const std::vector<XmlNode*>& GetChildren() const { return m_children; }
    const XmlAttributes& GetAttributes() const { return m_attributes; }
    bool IsEmpty() const { return m_empty != 0; }

    const WString* FindAttribute(const WString& name) const;
    bool GetAttribute(const WString& name, WString& out) const;
    WString GetAttributeOr(const WString& name, const WString& fallback, bool* found = nullptr) const;
    uint32_t GetAttributeUInt(const WString& name, bool* found = nullptr) const;
    bool GetAttributeBool(const WString& name, bool fallback) const;
    double GetAttributeDouble(const WString& name, double fallback) const;
    XmlPoint GetAttributePoint(const WString& name, int32_t defaultX, int32_t defaultY) const;

    // Replaces this node's content by the first element of text (UTF-8 or
    // 8-bit). keepWhiteSpace turns TinyXML's condensing off for the rest of
    // the run. error (when given) receives the reason of a failure.
    bool Parse(const char* text, bool keepWhiteSpace, std::string* error = nullptr);

    void WriteText(WString& buffer, int depth) const;
    WString ToString() const;

    const WString& GetFileName() const { return m_extra ? m_extra->fileName : EmptyXmlName(); }
    void SetFileName(WString name) { Extra().fileName = std::move(name); }
    bool IsCacheOwned() const { return m_cacheOwned != 0; }
    void SetCacheOwned(bool owned) { m_cacheOwned = owned ? 1 : 0; }

private:
    void Clear();
    // Parse for text that has been through ReplaceBadUtf8 (the document
    // cache checks stored bytes itself): the check is not made twice.
    bool ParseChecked(const char* text, bool keepWhiteSpace, std::string* error);

    // Text and a file name are rare (most elements hold attributes and
    // children, only roots have a file): they live apart, so a node is small.
    struct Rare {
        WString text;
        WString fileName;
    };
    Rare& Extra() {
        if (!m_extra) m_extra = std::make_unique<Rare>();
        return *m_extra;
    }

    std::vector<XmlNode*> m_children;
    const WString* m_name = &EmptyXmlName();
    XmlAttributes m_attributes;
    std::unique_ptr<Rare> m_extra;
    uint8_t m_empty = 1;
    uint8_t m_cacheOwned = 0;

    friend class XmlTreeBuilder;
    friend class XmlDocumentCache;
};

} // namespace TolvEngine
