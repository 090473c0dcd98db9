/*
 * Builds, queries, parses and writes the element tree. Parse repairs the UTF-8 and passes it to
 * ParseChecked, which limits the nesting, lets TinyXML parse, and has XmlTreeBuilder copy the
 * result into nodes, so nothing points into the TinyXML document afterwards. WriteText goes the
 * other way and chooses between escaped text and CDATA by TinyXML's current white space setting. A
 * node owns its children, and m_empty stays 1 until a child or text is added, which decides
 * between a self-closing tag and a pair of tags.
 */
#include "engine/core/xml/XmlNode.h"

#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlNames.h"
#include "engine/core/xml/XmlTextCheck.h"

#include <tinyxml.h>

#include <cstring>

namespace TolvEngine {

XmlNode::~XmlNode() {
    // A cache-owned root is released only by the cache, which clears the flag first.
    if (m_cacheOwned) return;
    for (XmlNode* child : m_children) delete child;
}

// The file name and the cache-owned flag are left as they are, so parsing into an existing root
// keeps both.
void XmlNode::Clear() {
    for (XmlNode* child : m_children) delete child;
    m_children.clear();
    m_name = &EmptyXmlName();
    if (m_extra) m_extra->text.clear();
    m_attributes.clear();
    m_empty = 1;
}

XmlNode* XmlNode::CreateChild(const WString& name, XmlNode* parent) {
    auto* child = new XmlNode(name);
    if (parent) AddChild(parent, child);
    return child;
}

// The parent takes ownership and deletes the child in its destructor or in Clear, so a child may
// have only one parent. Nothing happens when either pointer is null.
void XmlNode::AddChild(XmlNode* parent, XmlNode* child) {
    if (!parent || !child) return;
    parent->m_children.push_back(child);
    parent->m_empty = 0;
}

// Even an empty text clears m_empty: the element is then written as <a></a> instead of <a/>.
void XmlNode::SetText(WString text) {
    Extra().text = std::move(text);
    m_empty = 0;
}

static XmlNode* FirstChildNamed(const XmlNode* node, const WString& name) {
    for (XmlNode* child : node->GetChildren()) {
        if (child->GetName() == name) return child;
    }
    return nullptr;
}

XmlNode* XmlNode::FindChild(WStringView path) const {
    std::vector<WString> segments;
    SplitString(path, segments, u'/', true, -1);
    const XmlNode* node = this;
    // There is no backtracking: for "a/b" only the first a is searched, even if a later a holds a
    // b. With no segments the loop does not run and the node itself is returned.
    for (const WString& segment : segments) {
        node = FirstChildNamed(node, segment);
        if (!node) return nullptr;
    }
    return const_cast<XmlNode*>(node);
}

void XmlNode::FindChildren(WStringView path, std::vector<XmlNode*>& out) const {
    out.clear();
    std::vector<WString> segments;
    SplitString(path, segments, u'/', true, -1);
    if (segments.empty()) return;
    const XmlNode* node = this;
    // Stops before the last segment, which is matched against all children below. For "a/b/c" this
    // loop follows the first a and its first b, then each c under that b is listed.
    for (size_t i = 0; i + 1 < segments.size(); ++i) {
        node = FirstChildNamed(node, segments[i]);
        if (!node) return;
    }
    for (XmlNode* child : node->m_children) {
        if (*child->m_name == segments.back()) out.push_back(child);
    }
}

XmlNode* XmlNode::FindChildByName(WStringView name) const {
    for (XmlNode* child : m_children) {
        if (EqualsNoCase(*child->m_name, name)) return child;
    }
    return nullptr;
}

WString XmlNode::GetChildText(WStringView path) const {
    const XmlNode* child = FindChild(path);
    return child ? child->GetText() : WString();
}

const WString* XmlNode::FindAttribute(const WString& name) const { return m_attributes.Find(name); }

bool XmlNode::GetAttribute(const WString& name, WString& out) const {
    const WString* value = FindAttribute(name);
    // A missing attribute empties out, so no earlier value survives a false return.
    out = value ? *value : WString();
    return value != nullptr;
}

WString XmlNode::GetAttributeOr(const WString& name, const WString& fallback, bool* found) const {
    const WString* value = FindAttribute(name);
    if (found) *found = value != nullptr;
    return value ? *value : fallback;
}

uint32_t XmlNode::GetAttributeUInt(const WString& name, bool* found) const {
    const WString* value = FindAttribute(name);
    if (found) *found = value != nullptr;
    return value ? ParseUInt(*value, 0) : 0;
}

bool XmlNode::GetAttributeBool(const WString& name, bool fallback) const {
    const WString* value = FindAttribute(name);
    if (!value) return fallback;
    // The fallback serves only a missing attribute. One that is present but matches none of these
    // words, even an empty one, gives false.
    for (const char16_t* word : {u"true", u"t", u"yes", u"y", u"1"}) {
        if (EqualsNoCase(*value, word)) return true;
    }
    return false;
}

double XmlNode::GetAttributeDouble(const WString& name, double fallback) const {
    const WString* value = FindAttribute(name);
    return value ? ParseDouble(*value) : fallback;
}

XmlPoint XmlNode::GetAttributePoint(const WString& name, int32_t defaultX, int32_t defaultY) const {
    const WString* value = FindAttribute(name);
    if (!value) return {defaultX, defaultY};
    XmlPoint point;
    size_t used = 0;
    point.x = ParseInt(*value, 10, &used);
    // The first number ends the text: y is 0. Otherwise exactly one separator.
    if (used < value->size()) point.y = ParseInt(WStringView(*value).substr(used + 1), 10);
    return point;
}

// ---- Parsing ---------------------------------------------------------------

// Appends text widened to UTF-16. Names and values are mostly plain ASCII:
// those are widened byte by byte; anything else goes through the UTF-8
// decoder, and characters the tree does not hold (entities can still make
// them, as &#0;) become U+FFFD.
static void AppendWide(WString& out, std::string_view text) {
    const size_t start = out.size();
    const size_t size = text.size();
    out.resize(start + size);
    char16_t* wide = out.data() + start;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    unsigned outside = 0; // any byte below 0x20 or above 0x7F
    for (size_t i = 0; i < size; ++i) {
        wide[i] = bytes[i];
        // The unsigned wrap makes one comparison cover both ends: 0x09 - 0x20 becomes 0xE9 and
        // 0x80 - 0x20 is 0x60, both caught, while 'A' gives 0x21. Collecting the result without a
        // branch keeps this loop simple for the common ASCII case.
        outside |= static_cast<unsigned char>(bytes[i] - 0x20) >= 0x60;
    }
    if (!outside) return;
    bool bad = false;
    // Tab, line feed and carriage return also set outside but are already widened correctly, so
    // only other control bytes and non-ASCII bytes lead to the decoder.
    for (size_t i = 0; i < size && !bad; ++i) {
        const unsigned char c = bytes[i];
        bad = c >= 0x80 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r');
    }
    if (!bad) return;
    // Drops the byte-by-byte result but keeps what out held before the call, since callers append
    // several pieces to one string.
    out.resize(start);
    WString decoded = Utf8ToWide(text);
    ReplaceBadChars(decoded);
    out += decoded;
}

// Copies a TinyXML element and everything below it into XmlNode form. It is a friend of the node
// and attribute classes so that it can fill their vectors directly, without a search per
// attribute.
class XmlTreeBuilder {
public:
    static bool Build(XmlNode* node, const TiXmlElement* element) {
        node->m_name = &InternXmlNameUtf8(element->ValueStr(), AppendWide);
        // The first few attributes and children are kept on the way past, so
        // that sizing the vectors does not walk TinyXML's lists twice.
        constexpr size_t kKept = 8;
        const TiXmlAttribute* attributes[kKept];
        size_t kept = 0, total = 0;
        const TiXmlAttribute* a = element->FirstAttribute();
        for (; a && kept < kKept; a = a->Next()) attributes[kept++] = a;
        // a stays at the first attribute that did not fit the array, so this count and the second
        // adding loop both start there. With 10 attributes kept is 8 and total is 2.
        for (const TiXmlAttribute* rest = a; rest; rest = rest->Next()) ++total;
        node->m_attributes.m_items.reserve(kept + total);
        for (size_t i = 0; i < kept; ++i) AddAttribute(node, attributes[i]);
        for (; a; a = a->Next()) AddAttribute(node, a);

        constexpr size_t kKeptChildren = 16;
        const TiXmlNode* children[kKeptChildren];
        size_t elements = 0;
        kept = 0;
        const TiXmlNode* child = element->FirstChild();
        for (; child && kept < kKeptChildren; child = child->NextSibling()) {
            children[kept++] = child;
            // Only elements become child nodes, so text and comments are left out of the reserved
            // size.
            elements += child->Type() == TiXmlNode::TINYXML_ELEMENT;
        }
        for (const TiXmlNode* rest = child; rest; rest = rest->NextSibling())
            elements += rest->Type() == TiXmlNode::TINYXML_ELEMENT;
        node->m_children.reserve(elements);
        for (size_t i = 0; i < kept; ++i) {
            // On failure the children already attached stay with node, and are released when its
            // owner deletes or clears it.
            if (!AddChild(node, children[i])) return false;
        }
        for (; child; child = child->NextSibling()) {
            if (!AddChild(node, child)) return false;
        }
        return true;
    }

private:
    // An insertion sort step from the back: attributes that arrive in name order need one
    // comparison each, and the vector stays sorted as XmlAttributes::Find requires for its binary
    // search.
    static void AddAttribute(XmlNode* node, const TiXmlAttribute* a) {
        auto& items = node->m_attributes.m_items;
        XmlAttribute item(InternXmlNameUtf8(a->NameTStr(), AppendWide), WString());
        AppendWide(item.m_value, a->ValueStr());
        // Into name order; a repeated name (TinyXML refuses them) keeps the last value.
        auto at = items.end();
        while (at != items.begin() && *item.m_name < *(at - 1)->m_name) --at;
        // The loop stops behind the last name that is not greater, so an equal name can only be
        // directly before at. Both names are interned, so comparing pointers is enough.
        if (at != items.begin() && (at - 1)->m_name == item.m_name) {
            (at - 1)->m_value = std::move(item.m_value);
        } else {
            items.insert(at, std::move(item));
        }
    }

    // Pieces of text are joined in document order: <a>x<b/>y</a> gives a the text "xy" and one
    // child. Nodes that are neither element nor text, such as comments, are skipped and still
    // count as success.
    static bool AddChild(XmlNode* node, const TiXmlNode* child) {
        if (const TiXmlElement* childElement = child->ToElement()) {
            auto* childNode = new XmlNode();
            if (!Build(childNode, childElement)) {
                delete childNode;
                return false;
            }
            XmlNode::AddChild(node, childNode);
        } else if (const TiXmlText* text = child->ToText()) {
            AppendWide(node->Extra().text, text->ValueStr());
            node->m_empty = 0;
        }
        return true;
    }
};

bool XmlNode::Parse(const char* text, bool keepWhiteSpace, std::string* error) {
    if (!text) {
        Clear();
        if (error) *error = "no text";
        return false;
    }
    // TinyXML is given only well-formed UTF-8: it reads past the end of a cut sequence.
    std::string checked;
    // The text is copied only when something must be replaced. The copy is declared outside this
    // block because text points into it until ParseChecked returns.
    if (FindBadUtf8(text) != std::string_view::npos) {
        checked = text;
        ReplaceBadUtf8(checked);
        text = checked.c_str();
    }
    return ParseChecked(text, keepWhiteSpace, error);
}

bool XmlNode::ParseChecked(const char* text, bool keepWhiteSpace, std::string* error) {
    // Clearing comes first, so a failed parse leaves an empty node and never the old content.
    Clear();
    // Process-wide and never switched back on.
    if (keepWhiteSpace) TiXmlBase::SetCondenseWhiteSpace(false);
    // Only documents TinyXML can nest without running out of stack.
    if (TinyXmlNestingDepth(text, kMaxXmlDepth) > kMaxXmlDepth) {
        if (error) *error = FormatA("elements nested deeper than %d", kMaxXmlDepth);
        return false;
    }
    TiXmlDocument document;
    document.Parse(text, nullptr, TIXML_DEFAULT_ENCODING);
    if (document.Error()) {
        if (error) {
            *error = FormatA("%s at line %d, column %d", document.ErrorDesc(), document.ErrorRow(),
                             document.ErrorCol());
        }
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        if (error) *error = "no element";
        return false;
    }
    // Build recurses once per level, which the depth check above keeps within kMaxXmlDepth.
    if (!XmlTreeBuilder::Build(this, root)) {
        Clear();
        if (error) *error = "element could not be built";
        return false;
    }
    return true;
}

// ---- Writing ---------------------------------------------------------------

// The engine's own format escapes the double quote; &, < and > are escaped
// too so that any value or text reads back as written. Characters XML cannot
// hold become U+FFFD, as they do when a document is read.
static void AppendEscaped(WString& buffer, const WString& value) {
    for (size_t i = 0; i < value.size(); ++i) {
        const char16_t c = value[i];
        switch (c) {
        case u'"': buffer += u"&quot;"; break;
        case u'&': buffer += u"&amp;"; break;
        case u'<': buffer += u"&lt;"; break;
        case u'>': buffer += u"&gt;"; break;
        default: AppendXmlChar(buffer, value, i); break;
        }
    }
}

static bool IsTinyXmlSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }

// TinyXML drops text that is only white space, and with condensing on it
// trims and joins white space: such text is written as CDATA, kept as it is.
static bool TextNeedsCData(const WString& text) {
    // An empty text also counts as blank and returns false here, so front() and back() below
    // always have a character to read.
    bool blank = true;
    for (char16_t c : text) blank = blank && IsTinyXmlSpace(c);
    if (blank) return !text.empty();
    // Without condensing, TinyXML keeps inner and outer white space, so only the blank texts
    // handled above need CDATA.
    if (!TiXmlBase::IsWhiteSpaceCondensed()) return false;
    if (IsTinyXmlSpace(text.front()) || IsTinyXmlSpace(text.back())) return true;
    for (size_t i = 0; i < text.size(); ++i) {
        // A single space between words survives condensing: "a b" is written plainly, while "a  b"
        // or a tab between words needs CDATA. The last character is known not to be white space,
        // so i + 1 stays inside the text.
        if (IsTinyXmlSpace(text[i]) && (text[i] != u' ' || IsTinyXmlSpace(text[i + 1]))) return true;
    }
    return false;
}

static void AppendCData(WString& buffer, const WString& text) {
    buffer += u"<![CDATA[";
    for (size_t i = 0; i < text.size(); ++i) {
        // "]]>" would end the section: it is split over two.
        if (text.compare(i, 3, u"]]>") == 0) {
            // The first section ends after "]]" and the next one begins with ">". So "a]]>b" is
            // written as <![CDATA[a]]]]><![CDATA[>b]]> and reads back unchanged. Three characters
            // are consumed: two by the step below and one by the loop.
            buffer += u"]]]]><![CDATA[>";
            i += 2;
            continue;
        }
        AppendXmlChar(buffer, text, i);
    }
    buffer += u"]]>";
}

// Writes the element and its subtree with four spaces per level, appending to buffer so that the
// whole tree shares one string.
void XmlNode::WriteText(WString& buffer, int depth) const {
    buffer.append(static_cast<size_t>(depth) * 4, u' ');
    buffer += u'<';
    buffer += *m_name;
    for (const auto& [name, value] : m_attributes) {
        buffer += u' ';
        buffer += name;
        buffer += u"=\"";
        AppendEscaped(buffer, value);
        buffer += u'"';
    }
    if (m_empty) {
        buffer += u"/>\n";
        return;
    }
    buffer += u'>';
    // A node with children writes only those, not its own text, which leaves room for line breaks
    // and indentation between them. Text alone stays on the line of its tags, because added white
    // space would become part of it.
    if (!m_children.empty()) {
        buffer += u'\n';
        for (const XmlNode* child : m_children) child->WriteText(buffer, depth + 1);
        buffer.append(static_cast<size_t>(depth) * 4, u' ');
    } else if (const WString& text = m_extra ? m_extra->text : EmptyXmlName(); TextNeedsCData(text)) {
        AppendCData(buffer, text);
    } else {
        AppendEscaped(buffer, text);
    }
    buffer += u"</";
    buffer += *m_name;
    buffer += u">\n";
}

WString XmlNode::ToString() const {
    WString buffer;
    WriteText(buffer, 0);
    return buffer;
}

} // namespace TolvEngine
