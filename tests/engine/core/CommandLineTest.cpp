/*
 * Checks how a command line is split into arguments and searched for switches, and how a file
 * version becomes text. Most tests hand BuildCommandLineArgs a literal line and pass the list to
 * HasSwitch. The last of the command-line tests goes through the platform's line instead, and the
 * version tests use both literal and platform values.
 */
#include "engine/core/CommandLine.h"

#include "platform/Process.h"

#include <gtest/gtest.h>

using namespace TolvEngine;

namespace {

TEST(CommandLine, SwitchesIgnoreCaseAndQuotes) {
    const auto args = BuildCommandLineArgs(u"\"C:\\Games\\vowmere.exe\" -Windowed \"-nosplash\"");
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], u"C:\\Games\\vowmere.exe");
    EXPECT_TRUE(HasSwitch(u"-windowed", args));
    EXPECT_TRUE(HasSwitch(u"-nosplash", args));
    // A switch has to match a whole argument, so the beginning of "-windowed" is not enough.
    EXPECT_FALSE(HasSwitch(u"-window", args));
}

TEST(CommandLine, CommentEndsTheLine) {
    const auto args = BuildCommandLineArgs(u"game.exe -x // -nosplash");
    EXPECT_EQ(args, (std::vector<WString>{u"game.exe", u"-x"}));
    EXPECT_FALSE(HasSwitch(u"-nosplash", args));
    // Inside quotes "//" is text.
    EXPECT_EQ(BuildCommandLineArgs(u"a \"b//c\""), (std::vector<WString>{u"a", u"b//c"}));
}

TEST(CommandLine, EverythingFromLuaIsSetApart) {
    WString lua;
    const auto args = BuildCommandLineArgs(u"game.exe -x -lua print('hi') -nosplash", &lua);
    EXPECT_EQ(args, (std::vector<WString>{u"game.exe", u"-x"}));
    // The remainder is kept raw, with its leading space and the later switch.
    EXPECT_EQ(lua, u" print('hi') -nosplash");
    EXPECT_FALSE(HasSwitch(u"-nosplash", args));
    // The search is case-sensitive and finds "-lua" inside a word too.
    BuildCommandLineArgs(u"game.exe -LUA x", &lua);
    // The text left from the previous call is replaced by an empty one when "-lua" is not found.
    EXPECT_EQ(lua, u"");
    EXPECT_EQ(BuildCommandLineArgs(u"game.exe -luafile", &lua).size(), 1u);
    EXPECT_EQ(lua, u"file");
}

TEST(CommandLine, InnerQuotesStayAndEmptyLineHasNoSwitches) {
    // Quotes that open inside a word still hold the space together, but they stay in the argument.
    EXPECT_EQ(BuildCommandLineArgs(u"a\"b c\"d"), (std::vector<WString>{u"a\"b c\"d"}));
    EXPECT_TRUE(BuildCommandLineArgs(u"").empty());
    EXPECT_TRUE(BuildCommandLineArgs(u"   ").empty());
    EXPECT_FALSE(HasSwitch(u"-windowed", {}));
}

TEST(CommandLine, ProcessListComesFromThePlatform) {
    platform::SetCommandLine("vowmere -FullScreen");
    // The list has to be reset after each change of the platform's line, or the one-argument
    // HasSwitch could answer from the earlier one.
    ResetCommandLineArgs();
    EXPECT_TRUE(HasSwitch(u"-fullscreen"));
    platform::SetCommandLine("");
    ResetCommandLineArgs();
    EXPECT_FALSE(HasSwitch(u"-fullscreen"));
}

TEST(BuildVersion, FormatsMajorMinorAndBuildNumber) {
    const FixedFileInfo v2{(2u << 16) | 3u, (1u << 16) | 45u};
    // The build number is the third word times 10,000 plus the fourth: 1 * 10,000 + 45 = 10045.
    EXPECT_EQ(FormatBuildVersion(v2), u"2.03.10045");
    EXPECT_EQ(GetBuildNumber(v2), 10045);
    const FixedFileInfo v1{(1u << 16) | 2u, (7u << 16) | 5000u};
    EXPECT_EQ(FormatBuildVersion(v1), u"1.02.09464"); // 75,000 modulo 65,536
    EXPECT_EQ(FormatBuildVersion(FixedFileInfo{}), u"0.00.00000");
}

TEST(BuildVersion, ProgramWithoutVersionGivesZeros) {
    platform::SetProgramFileVersion({});
    EXPECT_EQ(GetVersionString(), u"0.00.00000");
    platform::SetProgramFileVersion({true, 1, 0, 0, 1});
    EXPECT_EQ(GetVersionString(), u"1.00.00001");
    platform::SetProgramFileVersion({});
}

} // namespace
