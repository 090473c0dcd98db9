#pragma once
// Checks on document text before TinyXML sees it. TinyXML trusts its input:
// a cut UTF-8 sequence makes it read past the end of the text, and it
// recurses once per nested element, so a deep document overflows the stack.
#include "engine/core/WString.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace TolvEngine {

// U+FFFD, the stand-in for every character the tree does not hold.
constexpr char16_t kReplacementChar = 0xFFFD;

// Replaces every byte sequence that is not well-formed UTF-8, every zero
// byte and every character XML cannot hold (C0 controls other than tab, line
// feed and carriage return, U+FFFE, U+FFFF) by U+FFFD. Returns how many were
// replaced; text that needs nothing is left untouched.
size_t ReplaceBadUtf8(std::string& text);
// Where the first such sequence starts, or npos.
size_t FindBadUtf8(std::string_view text);

// The same characters in wide text (lone surrogates included).
size_t ReplaceBadChars(WString& text);
bool IsCharXmlCannotHold(char32_t c);
// Appends text[i] (a surrogate pair whole, moving i past it), a character XML
// cannot hold as U+FFFD.
void AppendXmlChar(WString& out, const WString& text, size_t& i);

// How deep TinyXML will nest elements when it parses text (well-formed
// UTF-8, zero-terminated): its own tokenising of tags, attributes, entities,
// declarations, comments and CDATA is followed, up to where it would stop
// with an error. Counting stops as soon as limit is passed.
int TinyXmlNestingDepth(const char* text, int limit);

} // namespace TolvEngine
