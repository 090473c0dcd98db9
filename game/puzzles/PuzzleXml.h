#pragma once
// Value rules shared by every element of a puzzle file and of the saved
// puzzle state: "true" is the exact lower-case word, integers are C integers
// with automatic base, unset positions and sizes are sentinels.
#include "engine/core/WString.h"
#include "engine/core/xml/XmlNode.h"

#include <cstdint>
#include <map>

namespace PuzzleXml {

using TolvEngine::WString;
using TolvEngine::XmlNode;

// Unset popup placement values and unset message positions.
constexpr float kUnsetPlacement = -999.999f;
constexpr float kUnsetMessagePos = -1000.0f;
// Template parameters "param_1" .. "param_16".
constexpr int kMaxZoneParams = 16;

bool Has(const XmlNode& node, const char16_t* name);
WString Get(const XmlNode& node, const char16_t* name, const WString& fallback = WString());
// "true" only; missing or any other text gives false.
bool IsTrue(const XmlNode& node, const char16_t* name);
// Missing gives fallback; present, only "true" is true.
bool FlagOr(const XmlNode& node, const char16_t* name, bool fallback);
int32_t ParseInt(const WString& text);
uint32_t ParseUInt(const WString& text);
float ParseFloat(const WString& text);
// An empty or missing value gives fallback.
float FloatOr(const XmlNode& node, const char16_t* name, float fallback);
int32_t IntOr(const XmlNode& node, const char16_t* name, int32_t fallback);

void SetBool(XmlNode& node, const char16_t* name, bool value);
void SetInt(XmlNode& node, const char16_t* name, int32_t value);
void SetFloat(XmlNode& node, const char16_t* name, float value);

// "last", optionally followed by '-' and k: true with k (0 without a minus).
bool ParseLastRelative(const WString& text, int32_t& k);

// "$name$" becomes params[name] when the zone has that parameter.
WString Substitute(const WString& value, const std::map<WString, WString>& params);
// Substitute over every attribute of node and its descendants.
void SubstituteTree(XmlNode& node, const std::map<WString, WString>& params);

// A MESSAGE element's texts and place, as frames, zones and items keep them.
struct Message {
    WString text1, text2, id;
    float x = kUnsetMessagePos, y = kUnsetMessagePos;

    bool HasPosition() const { return x != kUnsetMessagePos || y != kUnsetMessagePos; }
    bool HasText() const { return !text1.empty() || !text2.empty(); }
    // The texts and id; the place only while it is unset.
    void Read(const XmlNode& message);
    // A MESSAGE child of parent with both texts, the place when set and the id when not empty.
    void Write(XmlNode& parent) const;
};

// A detached deep copy; the caller owns it.
XmlNode* Clone(const XmlNode& node);
// The element parsed from its saved text; an empty element when it does not parse.
XmlNode* ParseElement(const WString& text);

} // namespace PuzzleXml
