#pragma once
// Small wide-text helpers shared by the XML code and its users. Number parsing
// behaves as the C run-time's wcstol/wcstoul/wcstod with a 32-bit long, and
// never depends on the locale.
#include "engine/core/WString.h"

#include <cstdint>
#include <vector>

namespace TolvEngine {

// White space as iswspace has it in the "C" locale.
constexpr bool IsSpace(char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r'); }
WString Trim(WStringView text);

// Cuts text at each separator (none: the whole text is one part); with trim
// each part loses its white space; an empty first part is skipped, later
// empty parts are kept; with a maximum n (not -1) the n-th part takes the rest.
// Returns the number of parts appended.
int SplitString(WStringView text, std::vector<WString>& out, char16_t separator = u',', bool trim = true,
                int maximum = -1);
WString JoinLines(const std::vector<WString>& lines);
bool StartsWith(WStringView text, WStringView prefix);
bool EndsWith(WStringView text, WStringView suffix);

// Base 0 means: "0x" hexadecimal, a leading 0 octal, else decimal. end (when
// given) receives the number of characters used; 0 when nothing was a number.
int32_t ParseInt(WStringView text, int base = 0, size_t* end = nullptr);   // clamps to INT32_MIN/MAX
uint32_t ParseUInt(WStringView text, int base = 0, size_t* end = nullptr); // clamps to UINT32_MAX; "-1" wraps
double ParseDouble(WStringView text, size_t* end = nullptr);
float ParseFloat(WStringView text, size_t* end = nullptr);

WString Utf8ToCString(std::string_view utf8);
// "\\" a backslash, "\n" LF, "\r" CR, "\t" TAB; any other escaped character is dropped with its backslash.
WString UnescapeString(WStringView text);

} // namespace TolvEngine
