#pragma once
// The program's one wide-text type: UTF-16 code units, as the data and the
// save files have them. The "ANSI" code page is UTF-8 here.
#include <cstdarg>
#include <string>
#include <string_view>

namespace TolvEngine {

using WString = std::u16string;
using WStringView = std::u16string_view;

// Ill-formed input becomes U+FFFD; nothing is dropped silently.
WString Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(WStringView wide);

// The one case rule of the program: ASCII letters fold, nothing else
// (wcsicmp in the "C" locale).
constexpr char16_t ToLowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
constexpr char16_t ToUpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
int CompareNoCase(WStringView a, WStringView b);
bool EqualsNoCase(WStringView a, WStringView b);
WString ToLowerCopy(WStringView text);

// printf-style formatting that never depends on the locale. In FormatW a %s
// takes UTF-16 text (const char16_t*) and %hs narrow UTF-8 text; in FormatA
// %s is narrow and %ls wide. Other conversions are the C ones.
WString FormatW(const char16_t* format, ...);
WString FormatWV(const char16_t* format, va_list args);
std::string FormatA(const char* format, ...);
std::string FormatAV(const char* format, va_list args);

} // namespace TolvEngine
