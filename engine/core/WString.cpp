/*
 * Converts between UTF-8 and UTF-16, compares text with ASCII-only case folding and formats
 * printf-style text. The formatting functions lead to FormatCore, which copies literal runs and
 * hands each conversion to FormatPiece. That takes the argument from the va_list and leaves the
 * layout to snprintf. The pieces are joined as UTF-8, and the wide variants convert the finished
 * text back to UTF-16 at the end.
 */
#include "engine/core/WString.h"

#include <cstdio>
#include <vector>

namespace TolvEngine {

WString Utf8ToWide(std::string_view s) {
    WString out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // These defaults are the error case: a failing sequence uses up one byte and gives one
        // U+FFFD, and decoding starts again at the next byte.
        char32_t cp = 0xFFFD;
        size_t len = 1;
        if (c < 0x80) {
            cp = c;
        } else if (c >= 0xC2 && c <= 0xF4) {
            // The lead byte alone fixes the length. Stray continuation bytes, 0xC0, 0xC1 and bytes
            // above 0xF4 cannot start a valid sequence and do not get here.
            len = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            if (i + len > s.size()) {
                len = 1;
            } else {
                // The mask keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
                // three, 0x07 for four. For E2 82 AC, v goes from 0x2 to 0x82 to 0x20AC.
                char32_t v = c & (0x3F >> (len - 1));
                bool ok = true;
                for (size_t k = 1; k < len; ++k) {
                    const unsigned char cc = static_cast<unsigned char>(s[i + k]);
                    if ((cc & 0xC0) != 0x80) { ok = false; break; }
                    v = (v << 6) | (cc & 0x3F);
                }
                // The smallest value that needs this length; anything below it is an overlong
                // form. E0 80 80 decodes to 0, is refused, and ends as three U+FFFD.
                const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
                if (ok && v >= minimum && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF))
                    cp = v;
                else
                    len = 1;
            }
        }
        i += len;
        // Code points above 0xFFFF need a surrogate pair. U+1F600 leaves 0xF600, whose upper part
        // 0x3D gives D83D and whose lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string WideToUtf8(WStringView w) {
    std::string out;
    out.reserve(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        char32_t cp = w[i];
        // A high surrogate is joined only with a low one directly after it. The bounds test has to
        // come before w[i + 1] is read, and the extra ++i below skips the second unit.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (w[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // lone surrogate
        }
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

int CompareNoCase(WStringView a, WStringView b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t x = ToLowerAscii(a[i]), y = ToLowerAscii(b[i]);
        // The order is that of the folded code units, not of any language; when one text is a
        // prefix of the other, the shorter comes first.
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(WStringView a, WStringView b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

WString ToLowerCopy(WStringView text) {
    WString out(text);
    for (auto& c : out) c = ToLowerAscii(c);
    return out;
}

namespace {

// snprintf writes the locale's decimal point; the program always wants '.'.
void FixDecimalPoint(std::string& piece, char conversion) {
    // Commas in other pieces are content and must stay, so only the floating-point conversions get
    // past this point.
    if (conversion != 'f' && conversion != 'F' && conversion != 'e' && conversion != 'E' &&
        conversion != 'g' && conversion != 'G' && conversion != 'a' && conversion != 'A')
        return;
    for (char& c : piece)
        if (c == ',') c = '.';
}

// args is a reference so that what is taken here stays taken when FormatCore goes on to the next
// conversion.
std::string FormatPiece(const std::string& desc, char conversion, va_list& args, bool wideIsDefault) {
    // desc: "%", flags, width, precision, length; conversion separate.
    std::string length;
    std::string head = desc;
    while (!head.empty() && (head.back() == 'h' || head.back() == 'l' || head.back() == 'L' ||
                             head.back() == 'z' || head.back() == 'j' || head.back() == 't' ||
                             head.back() == 'q' || head.back() == 'I')) {
        // The length modifier is split off so that each case below can add the one that matches
        // the type it reads: "%08ll" leaves the head "%08" and the length "ll".
        length.insert(length.begin(), head.back());
        head.pop_back();
    }
    const bool star = head.find('*') != std::string::npos;
    int starValue = 0, starValue2 = 0;
    size_t stars = 0;
    for (char c : head) stars += c == '*';
    if (star) {
        // Width and precision given as * are int arguments that stand before the value, so they
        // must be taken first and in this order.
        starValue = va_arg(args, int);
        if (stars > 1) starValue2 = va_arg(args, int);
    }
    // Formats one value, with zero, one or two star arguments in front of it. snprintf returns the
    // length it needs without the terminator, so a piece that does not fit in 64 bytes is written
    // again in a buffer of n + 1.
    auto emit = [&](auto value, const std::string& fmt) {
        std::vector<char> buf(64);
        for (;;) {
            int n = stars == 0   ? std::snprintf(buf.data(), buf.size(), fmt.c_str(), value)
                    : stars == 1 ? std::snprintf(buf.data(), buf.size(), fmt.c_str(), starValue, value)
                                 : std::snprintf(buf.data(), buf.size(), fmt.c_str(), starValue, starValue2, value);
            if (n < 0) return std::string();
            if (size_t(n) < buf.size()) return std::string(buf.data(), size_t(n));
            buf.resize(size_t(n) + 1);
        }
    };
    switch (conversion) {
    case 's': case 'S': {
        bool wide = wideIsDefault;
        if (length == "h") wide = false;
        if (length == "l" || length == "w") wide = true;
        // %S means the opposite of the default width and overrides a length modifier: narrow text
        // in FormatW, wide text in FormatA.
        if (conversion == 'S') wide = !wideIsDefault;
        std::string text;
        if (wide) {
            const char16_t* w = va_arg(args, const char16_t*);
            // A null pointer prints as "(null)" instead of being read.
            text = w ? WideToUtf8(w) : "(null)";
        } else {
            const char* s = va_arg(args, const char*);
            text = s ? s : "(null)";
        }
        return emit(text.c_str(), head + "s");
    }
    case 'c': case 'C': {
        const int c = va_arg(args, int);
        // The character goes out as a string because one UTF-16 unit can take up to three bytes in
        // UTF-8, more than snprintf's %c would write.
        const std::string text = WideToUtf8(WString(1, char16_t(c)));
        return emit(text.c_str(), head + "s");
    }
    case 'd': case 'i':
        // The type given to va_arg must match what the caller passed, or this and the following
        // arguments are misread. Arguments for h and hh are promoted to int, so they take the last
        // return of this case.
        if (length == "ll" || length == "I64" || length == "j" || length == "q") return emit(va_arg(args, long long), head + "lld");
        if (length == "l" || length == "z" || length == "t") return emit(va_arg(args, long), head + "ld");
        return emit(va_arg(args, int), head + conversion);
    case 'u': case 'x': case 'X': case 'o':
        if (length == "ll" || length == "I64" || length == "j" || length == "q") return emit(va_arg(args, unsigned long long), head + "ll" + conversion);
        if (length == "l" || length == "z" || length == "t") return emit(va_arg(args, unsigned long), head + "l" + conversion);
        return emit(va_arg(args, unsigned), head + conversion);
    case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': case 'a': case 'A': {
        std::string piece = emit(va_arg(args, double), head + conversion);
        FixDecimalPoint(piece, conversion);
        return piece;
    }
    case 'p':
        return emit(va_arg(args, void*), head + "p");
    default:
        // An unknown conversion is written out as text and takes no value: "%y" stays "%y".
        return desc + conversion;
    }
}

template <typename Char>
std::string FormatCore(const Char* format, va_list args, bool wideIsDefault) {
    std::string out;
    if (!format) return out;
    va_list ap;
    // Reading from a copy leaves the caller's list where it was. The copy is also needed for the
    // call: where va_list is an array type, the parameter has decayed to a pointer and could not
    // bind to the va_list& of FormatPiece.
    va_copy(ap, args);
    for (const Char* p = format; *p;) {
        if (*p != '%') {
            // Collect a literal run.
            std::basic_string<Char> run;
            while (*p && *p != '%') run.push_back(*p++);
            // Narrow text is taken over byte for byte. Wide text is converted a whole run at a
            // time, so a surrogate pair is not torn apart.
            if constexpr (sizeof(Char) == 1)
                out += run;
            else
                out += WideToUtf8(run);
            continue;
        }
        ++p;
        if (*p == '%') { out.push_back('%'); ++p; continue; }
        std::string desc = "%";
        while (*p && std::string_view("-+ #0123456789.*hlLzjtqIw").find(char(*p)) != std::string_view::npos)
            desc.push_back(char(*p++));
        // A format that ends inside a conversion stops here and the unfinished conversion is left
        // out: "abc%5" gives "abc".
        if (!*p) break;
        const char conversion = char(*p++);
        // The w modifier is turned into l, so %ws takes wide text in both families.
        if (desc.size() > 1 && desc.back() == 'w') desc.back() = 'l';
        out += FormatPiece(desc, conversion, ap, wideIsDefault);
    }
    va_end(ap);
    return out;
}

} // namespace

WString FormatWV(const char16_t* format, va_list args) {
    // true makes a plain %s read UTF-16. Since the text passes through UTF-8, a lone surrogate in
    // the format or in an argument comes out as U+FFFD.
    return Utf8ToWide(FormatCore(format, args, true));
}

WString FormatW(const char16_t* format, ...) {
    va_list args;
    va_start(args, format);
    WString out = FormatWV(format, args);
    va_end(args);
    return out;
}

std::string FormatAV(const char* format, va_list args) { return FormatCore(format, args, false); }

std::string FormatA(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string out = FormatCore(format, args, false);
    va_end(args);
    return out;
}

} // namespace TolvEngine
