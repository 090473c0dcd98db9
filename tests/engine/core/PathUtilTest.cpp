/*
 * Pins the path helpers to literal inputs and results: which names count as plain, how wildcard
 * patterns match, where a path splits into folder and file name, and how backslash paths turn into
 * system paths. The tests share no state and create none of the files they name; paths are handled
 * here purely as text.
 */
#include "engine/core/PathUtil.h"

#include <gtest/gtest.h>

using namespace TolvEngine;

namespace {

TEST(IsPlainRelativePath, KeepsNamesInsideTheirFolder) {
    // A leading dot, a leading separator, a drive prefix or a whole ".." component makes a name
    // not plain, even where the dots would cancel out, as in a\..\b. Dots within a component do no
    // harm: a..b passes.
    const struct {
        const char16_t* path;
        bool plain;
    } cases[] = {
        {u".x", false}, {u"/x", false}, {u"\\x", false}, {u"c:x", false}, {u"a\\..\\b", false},
        {u"..", false}, {u"a/..", false}, {u"a\\b", true}, {u"zpk6.save", true}, {u"a..b", true},
        {u"cache\\1.00.00001\\bg.tga", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainRelativePath(c.path), c.plain) << WideToUtf8(c.path);
}

TEST(WildcardMatch, CaseAndStars) {
    EXPECT_TRUE(WildcardMatch(u"main.lua", u"*.LUA", false));
    EXPECT_FALSE(WildcardMatch(u"main.lua", u"*.LUA", true));
    // An empty pattern accepts any text, just as a lone star does.
    EXPECT_TRUE(WildcardMatch(u"anything", u"", true));
    EXPECT_TRUE(WildcardMatch(u"any\\thing", u"*", true));
    // A question mark stands for exactly one character, so "ac" has nothing left for it.
    EXPECT_TRUE(WildcardMatch(u"abc", u"a?c", true));
    EXPECT_FALSE(WildcardMatch(u"ac", u"a?c", true));
    EXPECT_TRUE(WildcardMatch(u"a.b.c", u"*.c", true));
    EXPECT_TRUE(WildcardMatch(u"script\\x.luc", u"script\\*.luc", true));
    EXPECT_FALSE(WildcardMatch(u"x.luc.bak", u"*.luc", true));
    EXPECT_TRUE(WildcardMatch(u"aaa", u"**a", true));
    // The star must give characters back here: it takes "bx", the question mark takes the second
    // "b", and "c" meets the end.
    EXPECT_TRUE(WildcardMatch(u"abxbc", u"a*?c", true));
}

TEST(FileNameAndFolderParts, SplitAtTheLastSeparator) {
    // The result is the index of the name's first character: "Levels\" fills 0 to 6, so the name
    // starts at 7.
    EXPECT_EQ(GetFileNamePart(u"Levels\\scene.xml"), 7u);
    // The colon of a drive ends the folder part as a separator does.
    EXPECT_EQ(GetFileNamePart(u"c:file"), 2u);
    EXPECT_EQ(GetFileNamePart(u"a/b"), 2u);
    EXPECT_FALSE(GetFileNamePart(u"folder\\").has_value());
    EXPECT_FALSE(GetFileNamePart(u"a\\..").has_value());
    EXPECT_FALSE(GetFileNamePart(u".").has_value());
    EXPECT_FALSE(GetFileNamePart(u"\\\\server\\share\\").has_value());
    EXPECT_EQ(GetFileNamePart(u"\\\\server\\share\\x"), 15u);
    EXPECT_EQ(GetFolderPart(u"folder\\"), u"folder\\");
    EXPECT_EQ(GetFolderPart(u"folder\\file.txt"), u"folder\\");
    EXPECT_EQ(GetFolderPart(u"file.txt"), u"");
    EXPECT_EQ(AppendBackslash(u"x"), u"x\\");
}

TEST(ToSystemPath, MapsSeparatorsAndResolvesDotsLexically) {
    EXPECT_EQ(ToSystemPath(u"input\\Audio\\Audio.xml"), "input/Audio/Audio.xml");
    // A leading ".." has nothing before it to cancel and so stays, while "/.." below stops at the
    // root.
    EXPECT_EQ(ToSystemPath(u"..\\SplashScreens.xml"), "../SplashScreens.xml");
    EXPECT_EQ(ToSystemPath(u"a\\b\\..\\..\\c"), "c");
    EXPECT_EQ(ToSystemPath(u"a\\.\\b\\"), "a/b/");
    EXPECT_EQ(ToSystemPath(u"/home/u/../v"), "/home/v");
    EXPECT_EQ(ToSystemPath(u"/.."), "/");
    EXPECT_EQ(ToSystemPath(u""), ".");
    EXPECT_TRUE(IsAbsolutePath(u"/tmp"));
    EXPECT_TRUE(IsAbsolutePath(u"c:\\x"));
    EXPECT_FALSE(IsAbsolutePath(u"x\\y"));
    EXPECT_EQ(FromSystemPath("/a/b"), u"\\a\\b");
}

} // namespace
