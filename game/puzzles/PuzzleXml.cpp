/*
 * Turns puzzle data into XML attribute text and back, so that what the Set functions write can be
 * read by the parsers here. Numbers pass through UTF-8 and the C library. On top of this it fills
 * template parameters into whole trees, stores messages with an optional place, and makes copied
 * or parsed trees that the caller owns.
 */
#include "game/puzzles/PuzzleXml.h"

#include "engine/core/StringUtil.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace PuzzleXml {

bool Has(const XmlNode& node, const char16_t* name) { return node.FindAttribute(name) != nullptr; }

WString Get(const XmlNode& node, const char16_t* name, const WString& fallback) {
    const WString* value = node.FindAttribute(name);
    return value ? *value : fallback;
}

bool IsTrue(const XmlNode& node, const char16_t* name) {
    const WString* value = node.FindAttribute(name);
    return value && *value == u"true";
}

bool FlagOr(const XmlNode& node, const char16_t* name, bool fallback) {
    const WString* value = node.FindAttribute(name);
    return value ? *value == u"true" : fallback;
}

// Base 0 lets the prefix choose: "0x10" reads 16, "010" reads 8 and "10" reads 10. Parsing stops
// at the first character that does not fit; text without a number gives 0.
int32_t ParseInt(const WString& text) {
    const std::string narrow = TolvEngine::WideToUtf8(text);
    return static_cast<int32_t>(std::strtol(narrow.c_str(), nullptr, 0));
}

uint32_t ParseUInt(const WString& text) {
    const std::string narrow = TolvEngine::WideToUtf8(text);
    return static_cast<uint32_t>(std::strtoul(narrow.c_str(), nullptr, 0));
}

float ParseFloat(const WString& text) {
    const std::string narrow = TolvEngine::WideToUtf8(text);
    return std::strtof(narrow.c_str(), nullptr);
}

float FloatOr(const XmlNode& node, const char16_t* name, float fallback) {
    const WString* value = node.FindAttribute(name);
    // Text that is present but no number, such as "abc", parses to 0 and does not give the
    // fallback.
    return value && !value->empty() ? ParseFloat(*value) : fallback;
}

int32_t IntOr(const XmlNode& node, const char16_t* name, int32_t fallback) {
    const WString* value = node.FindAttribute(name);
    return value && !value->empty() ? ParseInt(*value) : fallback;
}

void SetBool(XmlNode& node, const char16_t* name, bool value) { node.SetAttribute(name, value ? u"true" : u"false"); }

void SetInt(XmlNode& node, const char16_t* name, int32_t value) {
    node.SetAttribute(name, TolvEngine::Utf8ToWide(std::to_string(value)));
}

void SetFloat(XmlNode& node, const char16_t* name, float value) {
    // The longest finite float in %f takes 47 characters and the ending zero, so it fits.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    node.SetAttribute(name, TolvEngine::Utf8ToWide(buffer));
}

// "last-2" gives k = 2; k stays untouched when the result is false.
bool ParseLastRelative(const WString& text, int32_t& k) {
    if (text.compare(0, 4, u"last") != 0) return false;
    k = 0;
    const size_t minus = text.find(u'-', 4);
    if (minus != WString::npos) k = ParseInt(text.substr(minus + 1));
    return true;
}

// Only a value that is one whole "$name$" is replaced: "$param_1$" looks up "param_1", while
// "a$param_1$", "$$" and unknown names come back unchanged.
WString Substitute(const WString& value, const std::map<WString, WString>& params) {
    if (value.size() < 3 || value.front() != u'$' || value.back() != u'$') return value;
    auto it = params.find(value.substr(1, value.size() - 2));
    return it == params.end() ? value : it->second;
}

void SubstituteTree(XmlNode& node, const std::map<WString, WString>& params) {
    // The loop runs over a copy, because SetAttribute changes the node's own attributes meanwhile.
    for (const auto& [name, value] : TolvEngine::XmlAttributes(node.GetAttributes()))
        node.SetAttribute(name, Substitute(value, params));
    // Parsed trees are bounded in depth (kMaxXmlDepth), so is this walk.
    for (XmlNode* child : node.GetChildren()) SubstituteTree(*child, params);
}

void Message::Read(const XmlNode& message) {
    text1 = Get(message, u"text1");
    text2 = Get(message, u"text2");
    id = Get(message, u"id");
    // One set coordinate is enough to keep the earlier place, though the texts and id are already
    // replaced.
    if (HasPosition()) return;
    x = FloatOr(message, u"x", kUnsetMessagePos);
    y = FloatOr(message, u"y", kUnsetMessagePos);
}

void Message::Write(XmlNode& parent) const {
    XmlNode* message = XmlNode::CreateChild(u"MESSAGE", &parent);
    message->SetAttribute(u"text1", text1);
    message->SetAttribute(u"text2", text2);
    if (HasPosition()) {
        // Fractions are cut, 12.7 becoming 12. If just one coordinate is set, the other is written
        // as -1000, which Read takes as unset again.
        SetInt(*message, u"x", static_cast<int32_t>(x));
        SetInt(*message, u"y", static_cast<int32_t>(y));
    }
    if (!id.empty()) message->SetAttribute(u"id", id);
}

XmlNode* Clone(const XmlNode& node) {
    auto* copy = new XmlNode(node.GetName());
    for (const auto& [name, value] : node.GetAttributes()) copy->SetAttribute(name, value);
    if (!node.GetText().empty()) copy->SetText(node.GetText());
    for (const XmlNode* child : node.GetChildren()) copy->AddChild(Clone(*child));
    return copy;
}

XmlNode* ParseElement(const WString& text) {
    // The unique_ptr frees a partly parsed node on failure; the result is never null.
    auto node = std::make_unique<XmlNode>();
    const std::string narrow = TolvEngine::WideToUtf8(text);
    if (!node->Parse(narrow.c_str(), false)) return new XmlNode();
    return node.release();
}

} // namespace PuzzleXml
