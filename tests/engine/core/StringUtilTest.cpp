/*
 * Fixes the exact behaviour of the text helpers: number parsing, printf-like formatting,
 * splitting, joining, comparing, unescaping and conversion between UTF-8 and UTF-16. Most cases
 * sit at the edges, such as overflow, missing digits, empty parts and malformed bytes. The tests
 * are independent except for the numeric locale, which belongs to the whole process, so a test
 * that changes it has to put it back.
 */
#include "engine/core/StringUtil.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>

using namespace TolvEngine;

namespace {

// The used count covers all that was read, leading blanks and sign included: "  -17" uses 5. With
// no digits at all it is 0, even if a sign was seen.
struct IntCase {
    const char16_t* text;
    int32_t expected;
    size_t used;
};

TEST(ParseInt, BehavesAsA32BitWcstolWithBaseZero) {
    const IntCase cases[] = {
        {u"42", 42, 2},
        {u"  -17", -17, 5},
        {u"+8", 8, 2},
        {u"0x1F", 31, 4},
        {u"0X10", 16, 4},
        {u"010", 8, 3},
        {u"09", 0, 1},            // octal stops at 9
        {u"12abc", 12, 2},        // trailing text ignored
        {u"abc", 0, 0},
        {u"", 0, 0},
        {u"-", 0, 0},
        {u"0x", 0, 1},            // "0x" without digits is the number 0
        {u"2147483647", INT32_MAX, 10},
        {u"2147483648", INT32_MAX, 10},   // clamps
        {u"-2147483648", INT32_MIN, 11},
        {u"-2147483649", INT32_MIN, 11},
        {u"99999999999999999999999", INT32_MAX, 23},
        {u"\t\n 7", 7, 4},
    };
    for (const auto& c : cases) {
        // No case expects 99, so a parser that left the count unwritten would fail the check.
        size_t used = 99;
        EXPECT_EQ(ParseInt(c.text, 0, &used), c.expected) << WideToUtf8(c.text);
        EXPECT_EQ(used, c.used) << WideToUtf8(c.text);
    }
}

// A minus sign negates modulo 2 to the 32nd, so "-2" gives 4294967296 - 2 = 4294967294. Positive
// values too large clamp to the maximum instead.
TEST(ParseUInt, ClampsAndWrapsNegativesLikeWcstoul) {
    const struct {
        const char16_t* text;
        uint32_t expected;
    } cases[] = {
        {u"4294967295", 4294967295u},
        {u"4294967296", 4294967295u},
        {u"0xFFFFFFFF", 0xFFFFFFFFu},
        {u"0x100000000", 4294967295u},
        {u"-1", 4294967295u},
        {u"-2", 4294967294u},
        {u"017", 15u},
        {u"16", 16u},
        {u"x", 0u},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseUInt(c.text), c.expected) << WideToUtf8(c.text);
}

TEST(ParseFloat, ReadsLikeWcstodWhateverTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // The text is copied because a later setlocale call may overwrite the buffer behind the
    // returned pointer.
    const std::string saved = previous ? previous : "C";
    // A locale with a decimal comma, when the machine has one.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    // The last case is the telling one: "1,5" must stop at the comma and give 1.0, although a
    // German locale would read one and a half. If that locale is not installed, setlocale changes
    // nothing and the cases still hold.
    const struct {
        const char16_t* text;
        double expected;
    } cases[] = {
        {u"0.5", 0.5}, {u"  -2.25e2", -225.0}, {u"3.", 3.0}, {u".5x", 0.5}, {u"1e-3", 0.001},
        {u"abc", 0.0}, {u"", 0.0}, {u"+7", 7.0}, {u"1,5", 1.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(ParseDouble(c.text), c.expected) << WideToUtf8(c.text);
    EXPECT_FLOAT_EQ(ParseFloat(u"0.1"), 0.1f);
    // Overflow yields infinity and underflow yields zero; neither is reported as an error.
    EXPECT_TRUE(std::isinf(ParseDouble(u"1e999")));
    EXPECT_EQ(ParseDouble(u"1e-999"), 0.0);
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Format, FixedPointIsLocaleIndependent) {
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(FormatW(u"%f", 0.5), u"0.500000");
    EXPECT_EQ(FormatA("%.2f|%g", 1.25, 0.75), "1.25|0.75");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Format, WideStringsAndIntegers) {
    // In the wide formatter a plain %s takes UTF-16 text and %hs takes narrow text; in the narrow
    // one %s is narrow and %ls is wide. The double minus in the result is the literal dash
    // followed by the sign of -3.
    EXPECT_EQ(FormatW(u"%s-%d-%02u-%x", u"\u00e9t\u00e9", -3, 7u, 255u), u"\u00e9t\u00e9--3-07-ff");
    EXPECT_EQ(FormatW(u"%hs|%5s|%%", "narrow", u"ab"), u"narrow|   ab|%");
    EXPECT_EQ(FormatA("%s %ls", "a", u"b"), "a b");
    EXPECT_EQ(FormatW(u"%u.%02u.%05u", 2u, 3u, 10045u), u"2.03.10045");
}

TEST(SplitString, CutsTrimsAndLimits) {
    std::vector<WString> parts;
    // The return value is the number of parts, and -1 sets no limit. The empty part between the
    // two commas is kept and counted.
    EXPECT_EQ(SplitString(u" a , b,,c ", parts, u',', true, -1), 4);
    EXPECT_EQ(parts, (std::vector<WString>{u"a", u"b", u"", u"c"}));

    parts.clear(); // an empty first part is skipped, later ones kept
    EXPECT_EQ(SplitString(u",x,", parts, u',', false, -1), 2);
    EXPECT_EQ(parts, (std::vector<WString>{u"x", u""}));

    parts.clear(); // the n-th part takes the rest
    EXPECT_EQ(SplitString(u"log.filteron some words here", parts, u' ', true, 2), 2);
    EXPECT_EQ(parts, (std::vector<WString>{u"log.filteron", u"some words here"}));

    parts.clear();
    // With a limit of one nothing is cut, but the text is still trimmed at both ends.
    EXPECT_EQ(SplitString(u"  whole, text ", parts, u',', true, 1), 1);
    EXPECT_EQ(parts, (std::vector<WString>{u"whole, text"}));

    parts.clear();
    // A separator of 0 means no separator, so the whole text is the single part.
    EXPECT_EQ(SplitString(u"a/b", parts, 0, true, -1), 1);
    EXPECT_EQ(parts.front(), u"a/b");
}

TEST(TextHelpers, JoinPrefixSuffixAndCase) {
    EXPECT_EQ(JoinLines({u"a", u"b", u"c"}), u"a\nb\nc");
    EXPECT_EQ(JoinLines({}), u"");
    EXPECT_TRUE(StartsWith(u"zpk6_find_item", u"zpk6_"));
    EXPECT_FALSE(StartsWith(u"zpk6", u"ZPK6"));
    EXPECT_TRUE(EndsWith(u"main.luc", u".luc"));
    EXPECT_FALSE(EndsWith(u"c", u"luc"));
    EXPECT_TRUE(EqualsNoCase(u"-Windowed", u"-windowed"));
    EXPECT_FALSE(EqualsNoCase(u"abc", u"abcd"));
    EXPECT_FALSE(EqualsNoCase(u"\u00c9", u"\u00e9")); // only ASCII letters fold
    // Raw code units would put "Banana" first, since B is 66 and a is 97; folding the case puts a
    // before b.
    EXPECT_LT(CompareNoCase(u"apple", u"Banana"), 0);
}

TEST(TextHelpers, UnescapeString) {
    // The known escapes are decoded. An unknown one, \q, vanishes together with its letter, and a
    // lone backslash at the end is dropped.
    EXPECT_EQ(UnescapeString(u"a\\nb\\tc\\\\d\\re\\qf\\"), u"a\nb\tc\\d\ref");
}

TEST(Utf, RoundTripsAndReplacesBadBytes) {
    const std::string text = "Vowmere \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    const WString wide = Utf8ToWide(text);
    // Eight units for "Vowmere " with its blank, one each for the accented letter and the euro
    // sign, and a surrogate pair for the emoji: 12 in all.
    EXPECT_EQ(wide.size(), 8u + 1 + 1 + 2);
    EXPECT_EQ(WideToUtf8(wide), text);
    // The literal is split in two because b is a hex digit and would otherwise join the \xFF
    // escape.
    EXPECT_EQ(Utf8ToWide("a\xFF" "b"), u"a\uFFFDb");
    EXPECT_EQ(Utf8ToWide("\xC0\x80"), u"\uFFFD\uFFFD"); // overlong
    // Half a surrogate pair has no UTF-8 form, so it comes out as the three bytes of U+FFFD.
    EXPECT_EQ(WideToUtf8(WString(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

} // namespace
