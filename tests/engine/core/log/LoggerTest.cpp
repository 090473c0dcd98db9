/*
 * Checks that console commands change the logger's channel mask and text filter, and that both
 * decide which lines get through. Some tests hand ready-made tokens to the logger with Run; others
 * send whole lines through a Console, which also covers registration, splitting and the parameter
 * count. The logger belongs to the fixture, so its mask and filter carry over from one command to
 * the next within a test.
 */
#include "engine/core/log/Logger.h"

#include "engine/core/Log.h"
#include "engine/core/console/Console.h"

#include <gtest/gtest.h>

using namespace TolvEngine;

namespace {

using Tokens = std::vector<WString>;

class LoggerTest : public ::testing::Test {
protected:
    void Run(const std::vector<Tokens>& lines) {
        // The first token is the command name and the rest are its arguments, as the cases below
        // spell out.
        for (const Tokens& tokens : lines) m_logger.OnConsoleCommand(tokens, InstanceHandle());
    }
    Logger m_logger;
};

} // namespace

TEST_F(LoggerTest, StartsWithEverythingOn) {
    // Constructing the fixture's logger is enough to make it the global instance.
    EXPECT_EQ(Logger::GetInstance(), &m_logger);
    EXPECT_EQ(m_logger.GetChannelMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(m_logger.GetFilter().empty());
}

TEST_F(LoggerTest, ChannelCommands) {
    struct Case {
        std::vector<Tokens> lines;
        uint32_t mask;
    };
    // A group channel covers several bits. Enabling engine from zero sets all but 0x4047, giving
    // 0xFFFFBFB8, and disabling rendering then clears 0x8, which leaves 0xFFFFBFB0.
    const Case cases[] = {
        {{{u"log.disableall"}, {u"log.enableall"}}, 0xFFFFFFFFu},
        {{{u"log.enableall"}, {u"log.disable", u"engine"}}, 0x4047u},
        {{{u"log.disableall"}, {u"log.enable", u"LUA"}}, 0x8000u},
        {{{u"log.disableall"}, {u"log.enable", u"rendering"}}, 0x8u},
        {{{u"log.disableall"}, {u"log.enable", u"instances"}, {u"log.enable", u"Fs"}}, 0x2200u},
        {{{u"log.enableall"}, {u"log.disable", u"Xml"}}, 0xFFFFFBFFu},
        {{{u"log.disableall"}, {u"log.enable", u"engine"}, {u"log.disable", u"rendering"}}, 0xFFFFBFB0u},
        // Unknown channels, unknown or mis-cased commands and missing arguments change nothing.
        {{{u"log.disableall"}, {u"log.enable", u"time"}, {u"log.enable", u"nochannel"}}, 0x20u},
        {{{u"log.disableall"}, {u"log.enable", u"time"}, {u"log.disable", u"nochannel"}}, 0x20u},
        {{{u"log.disableall"}, {u"LOG.ENABLEALL"}, {u"log.enable"}, {}, {u"log.other", u"x"}}, 0u},
    };
    // All cases share one logger, so each list begins by switching everything on or off to discard
    // the mask of the case before.
    for (const Case& c : cases) {
        Run(c.lines);
        EXPECT_EQ(m_logger.GetChannelMask(), c.mask) << WideToUtf8(c.lines.back().empty() ? u"" : c.lines.back()[0]);
    }
}

TEST_F(LoggerTest, FilterCommands) {
    Run({{u"log.filteron", u"two words"}});
    EXPECT_EQ(m_logger.GetFilter(), u"two words");
    Run({{u"log.filteroff"}});
    EXPECT_EQ(m_logger.GetFilter(), u"");
}

TEST_F(LoggerTest, RegistersItsCommands) {
    Console console(nullptr);
    m_logger.RegisterConsoleCommands(console);
    std::vector<std::pair<WString, int>> registered;
    // The functions are stored under their short names, so the log prefix is put back for the
    // comparison. at() throws if the namespace was not registered.
    for (const auto& [name, f] : console.GetRootNamespace().children.at(u"log")->functions) {
        EXPECT_EQ(f.handler, &m_logger);
        registered.emplace_back(u"log." + name, f.parameterCount);
    }
    const std::vector<std::pair<WString, int>> expected = {
        {u"log.disable", 1},  {u"log.disableall", 0}, {u"log.enable", 1},
        {u"log.enableall", 0}, {u"log.filteroff", 0}, {u"log.filteron", 1},
    };
    // The order counts too: iteration has to give the names alphabetically.
    EXPECT_EQ(registered, expected);
}

TEST_F(LoggerTest, ConsoleLinesReachTheLogger) {
    Console console(nullptr);
    m_logger.RegisterConsoleCommands(console);
    // The command takes one parameter, so the rest of the line arrives as a single argument with
    // both spaces intact.
    console.Execute(u"log.filteron two  words");
    EXPECT_EQ(m_logger.GetFilter(), u"two  words");
    console.Execute(u"log.disableall");
    console.Execute(u"log.enable LUA");
    EXPECT_EQ(m_logger.GetChannelMask(), 0x8000u);
    // Without its argument the command never reaches the logger.
    console.Execute(u"log.filteron");
    EXPECT_EQ(m_logger.GetFilter(), u"two  words");
    EXPECT_EQ(console.GetOutput().back(), u"Invalid Param Count - Function \"log.filteron\" uses 1 parameters");
}

TEST_F(LoggerTest, LogLinesPassMaskAndFilter) {
    std::vector<WString> lines;
    m_logger.SetLineSink([&](const WString& line) { lines.push_back(line); });
    Log(kLogXml, "XML: \"%ls\" does not parse", u"a.xml");
    // From here the xml channel is off, so the next xml line is dropped while the fs line passes.
    Run({{u"log.disable", u"xml"}});
    Log(kLogXml, "XML: dropped");
    Log(kLogFs, "FS: kept");
    // The filter ignores case: CACHE lets "FS: cache miss" through and holds back "FS: no match".
    Run({{u"log.filteron", u"CACHE"}});
    Log(kLogFs, "FS: no match");
    Log(kLogFs, "FS: cache miss");
    const std::vector<WString> expected = {u"XML: \"a.xml\" does not parse", u"FS: kept", u"FS: cache miss"};
    EXPECT_EQ(lines, expected);
    // A line needs both its channel and the filter. The xml text matches but its channel is off;
    // the game channel is on but "x" lacks the filter text.
    EXPECT_TRUE(m_logger.Accepts(kLogEngine, "x cache"));
    EXPECT_FALSE(m_logger.Accepts(kLogXml, "x cache"));
    EXPECT_FALSE(m_logger.Accepts(kLogGame, "x"));
}
