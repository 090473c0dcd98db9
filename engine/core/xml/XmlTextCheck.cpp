/*
 * Finds or replaces what XML cannot hold in UTF-8 and wide text, and measures how deep elements
 * nest before TinyXML parses a document. On the UTF-8 side GoodSequenceLength judges one sequence
 * at a time; FindBadUtf8 calls it behind a fast path for plain ASCII, and ReplaceBadUtf8 carries
 * on from the place FindBadUtf8 reports. NestingScan walks zero-terminated text with a stack of
 * open tag names instead of recursion. Bad UTF-8 has to be replaced before that walk, because it
 * steps over some characters by their lead byte alone.
 */
#include "engine/core/xml/XmlTextCheck.h"

#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace TolvEngine {

// Judges one value: a decoded code point from the UTF-8 check, or a single UTF-16 unit from the
// wide-text functions. Surrogates are refused, so UTF-16 callers must recognise a valid pair
// before they ask.
bool IsCharXmlCannotHold(char32_t c) {
    if (c < 0x20) return c != u'\t' && c != u'\n' && c != u'\r';
    return c == 0xFFFE || c == 0xFFFF || (c >= 0xD800 && c <= 0xDFFF);
}

namespace {

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

// Length of the well-formed sequence at text[i] holding a character XML can
// hold, or 0.
size_t GoodSequenceLength(std::string_view text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) return IsCharXmlCannotHold(c) ? 0 : 1;
    size_t len;
    char32_t v;
    // C0 and C1 could only begin an overlong form, and bytes above F4 would lead past U+10FFFF, so
    // no branch takes them. A stray continuation byte (80 to BF) ends in the last else too.
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2;
        v = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        v = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        v = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text fails here, before a byte past the end is read.
    if (text.size() - i < len) return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        v = (v << 6) | (cc & 0x3F);
    }
    // Refuses forms longer than needed: E0 80 AF decodes to 0x2F, below 0x800. The next test also
    // drops F4 90 80 80 (0x110000) and ED A0 80 (the surrogate 0xD800).
    const char32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
    if (v < minimum || v > 0x10FFFF || IsCharXmlCannotHold(v)) return 0;
    return len;
}

} // namespace

size_t FindBadUtf8(std::string_view text) {
    constexpr uint64_t kEach = 0x0101010101010101u;
    const char* data = text.data();
    const size_t size = text.size();
    for (size_t i = 0, len; i < size; i += len) {
        // Eight printable ASCII bytes at a time: no high bit, none below 0x20.
        if (size - i >= 8) {
            uint64_t word;
            // memcpy allows a read at any alignment. Byte order does not matter, since the test
            // only asks whether some byte is flagged.
            std::memcpy(&word, data + i, 8);
            // A byte below 0x20 borrows in the subtraction and gets its high bit set: a tab, 0x09,
            // becomes 0xE9. The borrow may also flag a 0x20 next to it, which merely sends the
            // walk to the single-byte path below.
            if (((word | ((word - 0x20 * kEach) & ~word)) & (0x80 * kEach)) == 0) {
                len = 8;
                continue;
            }
        }
        const unsigned char c = static_cast<unsigned char>(data[i]);
        if (c >= 0x20 && c < 0x80) {
            len = 1;
            continue;
        }
        // Tabs, line ends and multi-byte characters come here and may well be good. A length of 0
        // has to return, as the loop could not advance by it.
        if ((len = GoodSequenceLength(text, i)) == 0) return i;
    }
    return std::string_view::npos;
}

size_t ReplaceBadUtf8(std::string& text) {
    // Most text is fine: it is not copied.
    size_t i = FindBadUtf8(text);
    if (i == std::string_view::npos) return 0;
    // The part before i is known to be good and is copied in one piece. A second string is needed
    // because one bad byte can turn into three.
    std::string out(text, 0, i);
    out.reserve(text.size() + 16);
    size_t replaced = 0;
    while (i < text.size()) {
        const size_t len = GoodSequenceLength(text, i);
        // Counts broken sequences, not bytes: in 61 E2 82 62 the E2 fails, 82 is dropped with it,
        // and the result is a, U+FFFD, b with a count of 1.
        if (len == 0) {
            out += kReplacementUtf8;
            ++replaced;
            ++i;
            // The continuation bytes of a broken sequence go with it.
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80 &&
                   GoodSequenceLength(text, i) == 0)
                ++i;
        } else {
            out.append(text, i, len);
            i += len;
        }
    }
    text.swap(out);
    return replaced;
}

// i must be in range on entry and is left on the last unit consumed, so a caller's own ++i is
// right after a single unit and after a pair.
void AppendXmlChar(WString& out, const WString& text, size_t& i) {
    const char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        out += c;
        out += text[++i];
    } else {
        // A surrogate without its partner also gets here and is replaced.
        out += IsCharXmlCannotHold(c) ? kReplacementChar : c;
    }
}

// One unit replaces one unit, so the work is done in place and the length and the other positions
// stay as they were.
size_t ReplaceBadChars(WString& text) {
    size_t replaced = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c >= 0x20 && c < 0xD800) continue;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        // Units from 0xE000 up reach this test as well, and only 0xFFFE and 0xFFFF among them fail
        // it.
        if (IsCharXmlCannotHold(c)) {
            text[i] = kReplacementChar;
            ++replaced;
        }
    }
    return replaced;
}

namespace {

// TinyXML's character classes in the "C" locale, as a table: the walk looks
// at every byte. Bytes from 127 up count as letters.
enum : uint8_t { kSpace = 1, kNameStart = 2, kNameChar = 4 };
// Filled at compile time, with classes as bits so that a byte can have several: 'a' holds 6 (name
// start and name character), '-' holds 4. A ':' may continue a name but not begin one.
struct CharClasses {
    uint8_t of[256] = {};
    constexpr CharClasses() {
        for (int c = 0; c < 256; ++c) {
            const bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 127;
            const bool digit = c >= '0' && c <= '9';
            if (c == ' ' || (c >= '\t' && c <= '\r')) of[c] |= kSpace;
            if (alpha || c == '_') of[c] |= kNameStart;
            if (alpha || digit || c == '_' || c == '-' || c == '.' || c == ':') of[c] |= kNameChar;
        }
    }
};
constexpr CharClasses kClasses;

// A walk over the text as TinyXML reads it. Every helper returns where
// TinyXML would go on, or null where it would stop with an error.
class NestingScan {
public:
    // Keeps the pointer, not a copy: the text must outlive the scan.
    NestingScan(const char* text, int limit) : m_text(text), m_limit(limit) {}

    // Walks the top-level nodes. The result is the deepest level reached, even if an error ends
    // the walk early, or limit + 1 once the limit is passed: with limit 2, <a><b><c> gives 3.
    int Run() {
        const char* p = m_text;
        if (std::strncmp(p, "\xEF\xBB\xBF", 3) == 0) m_utf8 = true;
        bool encodingKnown = m_utf8;
        p = SkipWhiteSpace(p);
        while (p && *p) {
            p = SkipWhiteSpace(p);
            if (*p != '<') break;
            const Kind kind = Identify(p);
            std::string encoding;
            switch (kind) {
            case Kind::Declaration: p = Declaration(p, &encoding); break;
            case Kind::Element: p = Element(p); break;
            default: p = Other(kind, p); break;
            }
            // Element returns null both for an error and for passing the limit. m_depth tells them
            // apart, so this test must come before the one for null.
            if (m_depth > m_limit) return m_depth;
            // The first declaration at the top fixes how the rest is read.
            if (kind == Kind::Declaration && !encodingKnown) {
                encodingKnown = true;
                // Read as a C string, as TinyXML does: a decoded zero ends it.
                const char* name = encoding.c_str();
                // No encoding name means UTF-8. Names are compared as prefixes, and another one,
                // such as ISO-8859-1, leaves m_utf8 false.
                m_utf8 = !*name || StartsNoCase(name, "UTF-8") || StartsNoCase(name, "UTF8");
            }
            if (!p) break;
            p = SkipWhiteSpace(p);
        }
        return m_maxDepth;
    }

private:
    enum class Kind { Declaration, Comment, CData, Unknown, Element };

    static bool Is(char c, uint8_t kind) { return (kClasses.of[static_cast<unsigned char>(c)] & kind) != 0; }
    static bool IsWhiteSpace(char c) { return Is(c, kSpace); }
    static bool Starts(const char* p, const char* tag) { return std::strncmp(p, tag, std::strlen(tag)) == 0; }
    static bool StartsNoCase(const char* p, const char* tag) {
        for (; *tag; ++p, ++tag) {
            if (!*p || std::tolower(static_cast<unsigned char>(*p)) != std::tolower(static_cast<unsigned char>(*tag)))
                return false;
        }
        return true;
    }

    // Null passes through, so a helper's result can be handed in before it is checked.
    const char* SkipWhiteSpace(const char* p) const {
        if (!p) return p;
        for (;;) {
            if (IsWhiteSpace(*p)) {
                ++p;
                continue;
            }
            // Read as UTF-8, the byte-order mark and U+FFFE, U+FFFF count as white space.
            if (m_utf8 && static_cast<unsigned char>(*p) == 0xEF &&
                (Starts(p, "\xEF\xBB\xBF") || Starts(p, "\xEF\xBF\xBE") || Starts(p, "\xEF\xBF\xBF"))) {
                p += 3;
                continue;
            }
            return p;
        }
    }

    static const char* ReadName(const char* p) {
        if (!Is(*p, kNameStart)) return nullptr;
        while (Is(*p, kNameChar)) ++p;
        return p;
    }

    // Only prefixes are compared, so <?xml-stylesheet is a Declaration too. An end tag would come
    // out as Unknown, which is why Element looks for "</" first.
    static Kind Identify(const char* p) {
        switch (p[1]) {
        case '?': return StartsNoCase(p, "<?xml") ? Kind::Declaration : Kind::Unknown;
        case '!':
            if (Starts(p, "<!--")) return Kind::Comment;
            if (Starts(p, "<![CDATA[")) return Kind::CData;
            return Kind::Unknown;
        default: return Is(p[1], kNameStart) ? Kind::Element : Kind::Unknown;
        }
    }

    // An entity reference: a numeric one runs to the next ';' when every
    // character back to its 'x' (or '#') is a digit.
    static const char* Entity(const char* p, char* value) {
        if (p[1] == '#' && p[2]) {
            const bool hex = p[2] == 'x';
            if (hex && !p[3]) return nullptr;
            const char* end = std::strchr(p + (hex ? 3 : 2), ';');
            if (!end) return nullptr;
            unsigned long code = 0, scale = 1;
            // Digits are read from right to left while scale grows: &#65; gives 5, then 60 more.
            // The search for ';' began after the '#' or 'x', so the loop is sure to meet that
            // mark.
            for (const char* q = end - 1; *q != (hex ? 'x' : '#'); --q, scale *= hex ? 16 : 10) {
                const char c = *q;
                if (c >= '0' && c <= '9')
                    code += scale * unsigned(c - '0');
                else if (hex && c >= 'a' && c <= 'f')
                    code += scale * unsigned(c - 'a' + 10);
                else if (hex && c >= 'A' && c <= 'F')
                    code += scale * unsigned(c - 'A' + 10);
                else
                    return nullptr;
            }
            if (value) *value = static_cast<char>(code);
            return end + 1;
        }
        static const struct {
            const char* text;
            char c;
        } kNamed[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (const auto& e : kNamed) {
            if (Starts(p, e.text)) {
                if (value) *value = e.c;
                return p + std::strlen(e.text);
            }
        }
        // A bare '&' or an unknown name is no error: it stands for itself and the walk moves on
        // one byte.
        if (value) *value = '&';
        return p + 1;
    }

    // One character of text as TinyXML takes it (entities included).
    const char* Char(const char* p, char* value) const {
        if (*p == '&') return Entity(p, value);
        if (value) *value = *p;
        const unsigned char c = static_cast<unsigned char>(*p);
        if (m_utf8 && c >= 0xC0) return p + (c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4); // the text is well-formed
        return p + 1;
    }

    // Text up to end; past it, or null at the end of the text.
    const char* TextUntil(const char* p, const char* end, std::string* value = nullptr) const {
        if (!value && end[0] && !end[1]) {
            // One end character (a quote, '<'): the bytes of a multi-byte
            // character are never ASCII, so only '&' needs a closer look.
            const char stop = end[0];
            for (;;) {
                const char c = *p;
                if (c == stop || !c) break;
                if (c == '&') {
                    if (!(p = Entity(p, nullptr))) return nullptr;
                } else {
                    ++p;
                }
            }
            if (*p) ++p;
            // An end mark that is the last thing in the text also gives null, just as a missing
            // one does.
            return *p ? p : nullptr;
        }
        while (*p && !Starts(p, end)) {
            char c;
            if (!(p = Char(p, &c))) return nullptr;
            if (value) value->push_back(c);
        }
        if (*p) p += std::strlen(end);
        return *p ? p : nullptr;
    }

    const char* Attribute(const char* p, std::string* value = nullptr) const {
        p = SkipWhiteSpace(p);
        if (!*p) return nullptr;
        p = ReadName(p);
        if (!p || !*p) return nullptr;
        p = SkipWhiteSpace(p);
        if (*p != '=') return nullptr;
        p = SkipWhiteSpace(p + 1);
        if (!*p) return nullptr;
        if (*p == '\'' || *p == '"') {
            const char quote[2] = {*p, 0};
            return TextUntil(p + 1, quote, value);
        }
        // A value without quotes runs to white space, '/' or '>'; a quote inside it is an error.
        for (; *p && !IsWhiteSpace(*p) && *p != '/' && *p != '>'; ++p) {
            if (*p == '\'' || *p == '"') return nullptr;
            if (value) value->push_back(*p);
        }
        return p;
    }

    const char* Declaration(const char* p, std::string* encoding) const {
        // Identify has matched the five characters of "<?xml". The closing '?' gets no test of its
        // own: the last branch below skips it like any unknown word.
        p += 5;
        while (p && *p) {
            if (*p == '>') return p + 1;
            p = SkipWhiteSpace(p);
            if (!*p) return nullptr;
            if (StartsNoCase(p, "version") || StartsNoCase(p, "standalone")) {
                p = Attribute(p);
            } else if (StartsNoCase(p, "encoding")) {
                // With several encoding attributes the last one counts.
                encoding->clear();
                p = Attribute(p, encoding);
            } else {
                while (*p && *p != '>' && !IsWhiteSpace(*p)) ++p;
            }
        }
        return nullptr;
    }

    const char* Other(Kind kind, const char* p) const {
        switch (kind) {
        case Kind::Comment: {
            // An unclosed comment runs to the terminating zero rather than giving null, whereas
            // unclosed CDATA below is an error.
            const char* end = std::strstr(p + 4, "-->");
            return end ? end + 3 : p + std::strlen(p);
        }
        case Kind::CData: {
            const char* end = std::strstr(p + 9, "]]>");
            return end && end[3] ? end + 3 : nullptr;
        }
        default: {
            const char* end = std::strchr(p + 1, '>');
            return end ? end + 1 : p + std::strlen(p);
        }
        }
    }

    // An element and everything in it, without recursion: the names of the
    // open elements are kept for their end tags.
    const char* Element(const char* p) {
        std::vector<std::string_view> open;
        for (;;) {
            // p is at the '<' of a start tag.
            const char* name = SkipWhiteSpace(p + 1);
            p = ReadName(name);
            if (!p || !*p) return nullptr;
            // The view points into the text itself, so keeping it on the stack copies no
            // characters.
            const std::string_view tag(name, size_t(p - name));
            bool hasContent = false;
            for (;;) {
                p = SkipWhiteSpace(p);
                if (!*p) return nullptr;
                if (*p == '/') {
                    if (p[1] != '>') return nullptr;
                    p += 2;
                    break;
                }
                if (*p == '>') {
                    ++p;
                    hasContent = true;
                    break;
                }
                p = Attribute(p);
                if (!p || !*p) return nullptr;
            }
            // Only a tag with content is pushed and counted; <a><b/></a> reaches depth 1. After an
            // empty tag the walk goes on in the parent's content.
            if (hasContent) {
                open.push_back(tag);
                m_depth = int(open.size());
                if (m_depth > m_maxDepth) m_maxDepth = m_depth;
                if (m_depth > m_limit) return nullptr;
            } else if (open.empty()) {
                return p;
            }
            // The content of the innermost open element, to its end tag or the next child element.
            for (;;) {
                const char* withWhiteSpace = p;
                p = SkipWhiteSpace(p);
                if (!*p) return nullptr;
                if (*p != '<') {
                    p = TextUntil(withWhiteSpace, "<");
                    if (!p) return nullptr;
                    // TextUntil stops one past the '<', so step back for the tag to be seen.
                    --p;
                    continue;
                }
                if (p[1] == '/') {
                    const std::string_view last = open.back();
                    // Compares only as many characters as the open name has. For an open a, </ab>
                    // passes here but fails below, where 'b' stands in place of '>'.
                    if (std::strncmp(p + 2, last.data(), last.size()) != 0) return nullptr;
                    p = SkipWhiteSpace(p + 2 + last.size());
                    if (*p != '>') return nullptr;
                    ++p;
                    open.pop_back();
                    m_depth = int(open.size());
                    if (open.empty()) return p;
                    continue;
                }
                const Kind kind = Identify(p);
                if (kind == Kind::Element) break;
                // An encoding declared inside an element is dropped and leaves m_utf8 alone.
                std::string ignored;
                p = kind == Kind::Declaration ? Declaration(p, &ignored) : Other(kind, p);
                if (!p) return nullptr;
            }
        }
    }

    const char* m_text;
    int m_limit;
    bool m_utf8 = false;
    int m_depth = 0;
    int m_maxDepth = 0;
};

} // namespace

int TinyXmlNestingDepth(const char* text, int limit) {
    if (!text) return 0;
    return NestingScan(text, limit).Run();
}

} // namespace TolvEngine
