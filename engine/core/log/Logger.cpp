/*
 * Stands between the engine's log calls and their outputs. The constructor installs a writer that
 * hands each line to the current Logger, and the destructor removes it. Write asks Accepts, which
 * tests the channel mask before the filter, then prints the line and passes it to the sink if one
 * is set. Console commands change the mask and the filter, so they affect only later lines.
 */
#include "engine/core/log/Logger.h"

#include "engine/core/Log.h"
#include "engine/core/console/Console.h"

#include <cstdio>

namespace TolvEngine {

namespace {

struct Channel {
    const char16_t* name;
    uint32_t bit;
};

// The last entry is a mask rather than one bit. It covers the other named channels except game
// (0x4000), so disabling engine with everything on leaves 0x4047.
constexpr Channel kChannels[] = {
    {u"rendering", 0x8},  {u"resources", 0x10}, {u"time", 0x20},    {u"library", 0x80},
    {u"event", 0x100},    {u"fs", 0x200},       {u"xml", 0x400},    {u"ui", 0x800},
    {u"audio", 0x1000},   {u"Instances", 0x2000}, {u"game", 0x4000}, {u"lua", 0x8000},
    {u"engine", 0xFFFFBFB8u},
};

bool ContainsNoCase(WStringView text, WStringView part) {
    if (part.size() > text.size()) return false;
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        if (EqualsNoCase(text.substr(i, part.size()), part)) return true;
    }
    return false;
}

} // namespace

static void WriteThroughLogger(uint32_t channel, const std::string& line) {
    if (Logger* logger = Logger::GetInstance()) {
        logger->Write(channel, line);
    } else {
        // With no instance registered the line is printed without mask or filter.
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

Logger::Logger() { SetLogWriter(&WriteThroughLogger); }

Logger::~Logger() { SetLogWriter(nullptr); }

uint32_t Logger::ChannelBit(WStringView channel) {
    for (const Channel& c : kChannels) {
        if (EqualsNoCase(channel, c.name)) return c.bit;
    }
    return 0;
}

const std::vector<Logger::ConsoleCommand>& Logger::ConsoleCommands() {
    static const std::vector<ConsoleCommand> commands = {
        {u"log.enable", 1},   {u"log.enableall", 0}, {u"log.disable", 1},
        {u"log.disableall", 0}, {u"log.filteron", 1}, {u"log.filteroff", 0},
    };
    return commands;
}

void Logger::RegisterConsoleCommands(Console& console) {
    for (const ConsoleCommand& command : ConsoleCommands())
        console.RegisterFunction(command.name, command.parameterCount, this);
}

void Logger::OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle&) {
    if (tokens.empty()) return;
    const WString& command = tokens[0];
    const WString argument = tokens.size() > 1 ? tokens[1] : WString();
    if (command == u"log.enable") {
        // An unknown or missing name gives bit 0, which leaves the mask as it is, both here and in
        // the disable branch.
        m_channelMask |= ChannelBit(argument);
    } else if (command == u"log.enableall") {
        m_channelMask = 0xFFFFFFFFu;
    } else if (command == u"log.disable") {
        m_channelMask &= ~ChannelBit(argument);
    } else if (command == u"log.disableall") {
        m_channelMask = 0;
    } else if (command == u"log.filteron") {
        // Without an argument the filter becomes empty, which Accepts takes as no filter.
        m_filter = argument;
    } else if (command == u"log.filteroff") {
        m_filter.clear();
    }
}

bool Logger::Accepts(uint32_t channel, const std::string& line) const {
    // One common bit is enough to pass. A line with channel 0 is dropped even when the mask is
    // full.
    if ((m_channelMask & channel) == 0) return false;
    return m_filter.empty() || ContainsNoCase(Utf8ToWide(line), m_filter);
}

void Logger::Write(uint32_t channel, const std::string& line) {
    if (!Accepts(channel, line)) return;
    std::fprintf(stderr, "%s\n", line.c_str());
    if (m_sink) m_sink(Utf8ToWide(line));
}

} // namespace TolvEngine
