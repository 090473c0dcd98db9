/*
 * Trims, splits, joins and unescapes UTF-16 text and parses numbers from it without using the
 * locale. Both integer parsers share one scan, which yields a 64-bit magnitude, a sign and an
 * overflow mark; each then clamps to its own 32-bit range. Floating-point text is narrowed to
 * ASCII for std::from_chars, with the sign, the hexadecimal prefix and range errors handled around
 * that call. Nothing is kept between calls, and SplitString appends to the caller's vector without
 * clearing it.
 */
#include "engine/core/StringUtil.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace TolvEngine {

WString Trim(WStringView text) {
    // The two ends close in on each other; on text that is all white space they meet and the
    // result is empty.
    size_t b = 0, e = text.size();
    while (b < e && IsSpace(text[b])) ++b;
    while (e > b && IsSpace(text[e - 1])) --e;
    return WString(text.substr(b, e - b));
}

int SplitString(WStringView text, std::vector<WString>& out, char16_t separator, bool trim, int maximum) {
    auto add = [&](WStringView part) { out.push_back(trim ? Trim(part) : WString(part)); };
    // Here the whole text is appended even when it is empty, so the result is 1. The loop below
    // would skip an empty text and return 0.
    if (separator == 0 || maximum == 1) {
        add(text);
        return 1;
    }
    int count = 0;
    size_t start = 0;
    bool first = true;
    for (;;) {
        // count holds the parts kept, not the separators passed, so a skipped first part does not
        // use up the maximum. With maximum 2, ",a,b,c" gives "a" and "b,c".
        const bool last = maximum > 0 && count == maximum - 1;
        const size_t pos = last ? WStringView::npos : text.find(separator, start);
        WStringView part = text.substr(start, pos == WStringView::npos ? WStringView::npos : pos - start);
        const bool emptyFirst = first && (trim ? Trim(part).empty() : part.empty());
        if (!emptyFirst) {
            add(part);
            ++count;
        }
        first = false;
        if (pos == WStringView::npos) break;
        // After a trailing separator start equals text.size(), which substr accepts; that yields
        // the empty last part, so "a," gives "a" and "".
        start = pos + 1;
    }
    return count;
}

WString JoinLines(const std::vector<WString>& lines) {
    WString out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i) out.push_back(u'\n');
        out += lines[i];
    }
    return out;
}

// substr shortens the length to what is there, so a text shorter than the prefix simply compares
// unequal.
bool StartsWith(WStringView text, WStringView prefix) { return text.substr(0, prefix.size()) == prefix; }

bool EndsWith(WStringView text, WStringView suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

namespace {

int DigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'z') return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z') return c - u'A' + 10;
    // 99 lies above the largest base, 36, so the test "value < base" also ends the scan at a
    // character that is no digit.
    return 99;
}

// The shared scan of wcstol/wcstoul: magnitude (saturated at 2^64-1), sign, overflow.
struct Scan {
    uint64_t magnitude = 0;
    bool negative = false;
    bool overflow = false;
    size_t end = 0;
};

Scan ScanInteger(WStringView s, int base) {
    Scan r;
    size_t i = 0;
    while (i < s.size() && IsSpace(s[i])) ++i;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) r.negative = s[i++] == u'-';
    if (base < 0 || base == 1 || base > 36) return r;
    // The prefix is taken only when a hexadecimal digit follows it. Otherwise "0xg" is read as the
    // number 0, with one character used.
    if ((base == 0 || base == 16) && i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X') &&
        i + 2 < s.size() && DigitValue(s[i + 2]) < 16) {
        i += 2;
        base = 16;
    } else if (base == 0) {
        // The leading 0 is not skipped, so it counts as a digit itself: "0" is a valid number, and
        // "08" reads as 0 and stops before the 8.
        base = (i < s.size() && s[i] == u'0') ? 8 : 10;
    }
    const size_t digitsStart = i;
    while (i < s.size() && DigitValue(s[i]) < base) {
        const uint64_t next = r.magnitude * uint64_t(base) + uint64_t(DigitValue(s[i]));
        // The test divides because next may already have wrapped. After an overflow the mark stays
        // set and the scan goes on, so that end still covers all the digits.
        if (r.magnitude > (std::numeric_limits<uint64_t>::max() - uint64_t(DigitValue(s[i]))) / uint64_t(base))
            r.overflow = true;
        else
            r.magnitude = next;
        ++i;
    }
    // Without digits the sign is forgotten too, and end goes back to 0 even if white space or a
    // sign was passed.
    if (i == digitsStart) {
        r = Scan{};
        return r;
    }
    r.end = i;
    return r;
}

} // namespace

int32_t ParseInt(WStringView text, int base, size_t* end) {
    const Scan s = ScanInteger(text, base);
    if (end) *end = s.end;
    if (s.negative) {
        // The negative side reaches one further than the positive: "-2147483648" is still exact,
        // "-2147483649" is clamped.
        if (s.overflow || s.magnitude > uint64_t(INT32_MAX) + 1) return INT32_MIN;
        return int32_t(-int64_t(s.magnitude));
    }
    if (s.overflow || s.magnitude > uint64_t(INT32_MAX)) return INT32_MAX;
    return int32_t(s.magnitude);
}

uint32_t ParseUInt(WStringView text, int base, size_t* end) {
    const Scan s = ScanInteger(text, base);
    if (end) *end = s.end;
    if (s.overflow || s.magnitude > UINT32_MAX) return UINT32_MAX;
    const uint32_t v = uint32_t(s.magnitude);
    // The clamp comes before the sign, and the negation is modulo 2^32: "-2" gives 4294967294,
    // while "-4294967296" gives UINT32_MAX.
    return s.negative ? uint32_t(0u - v) : v;
}

double ParseDouble(WStringView text, size_t* end) {
    if (end) *end = 0;
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    // from_chars wants narrow text; numbers are ASCII.
    std::string narrow;
    // One character of text becomes one byte here, so an offset in narrow plus i is an offset in
    // text.
    for (size_t k = i; k < text.size() && text[k] < 0x80 && narrow.size() < 512; ++k) narrow.push_back(char(text[k]));
    // from_chars would accept a minus itself, so a second sign is refused here; "--1" is not a
    // number.
    if (narrow.empty() || narrow[0] == '+' || narrow[0] == '-') return 0.0;
    double value = 0.0;
    auto format = std::chars_format::general;
    size_t skip = 0;
    // from_chars expects hexadecimal digits without their prefix.
    if (narrow.size() > 2 && narrow[0] == '0' && (narrow[1] == 'x' || narrow[1] == 'X')) {
        format = std::chars_format::hex;
        skip = 2;
    }
    const char* first = narrow.data() + skip;
    auto [ptr, ec] = std::from_chars(first, narrow.data() + narrow.size(), value, format);
    if (ptr == first) {
        if (skip) { // "0x" with no hexadecimal digits reads as 0
            if (end) *end = i + 1;
            return negative ? -0.0 : 0.0;
        }
        return 0.0;
    }
    if (ec == std::errc::result_out_of_range) {
        // wcstod gives HUGE_VAL on overflow and 0 on underflow
        bool tiny = false;
        // from_chars reports the range error without storing a value, so the sign of the exponent
        // decides: "1e-400" becomes 0 and "1e400" becomes HUGE_VAL.
        for (const char* c = first; c < ptr; ++c)
            if (*c == 'e' || *c == 'E' || *c == 'p' || *c == 'P') { tiny = c + 1 < ptr && c[1] == '-'; break; }
        value = tiny ? 0.0 : HUGE_VAL;
    }
    // ptr is measured from the start of narrow, so a skipped "0x" is counted; i adds the white
    // space and the sign.
    if (end) *end = i + size_t(ptr - narrow.data());
    return negative ? -value : value;
}

float ParseFloat(WStringView text, size_t* end) { return float(ParseDouble(text, end)); }

WString Utf8ToCString(std::string_view utf8) { return Utf8ToWide(utf8); }

WString UnescapeString(WStringView text) {
    WString out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != u'\\') {
            out.push_back(text[i]);
            continue;
        }
        // A single backslash at the very end has nothing to escape and is dropped.
        if (++i >= text.size()) break;
        switch (text[i]) {
        case u'\\': out.push_back(u'\\'); break;
        case u'n': out.push_back(u'\n'); break;
        case u'r': out.push_back(u'\r'); break;
        case u't': out.push_back(u'\t'); break;
        default: break;
        }
    }
    return out;
}

} // namespace TolvEngine
