#pragma once
// The engine's log switchboard: a channel mask and a filter text, set from
// the developer console. While a Logger exists, Log lines pass only for
// channels it has on and, with a filter, only when they contain the filter
// text (ignoring case); they go to standard error and the console's output.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/core/console/IConsoleHandler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TolvEngine {

class Console;

class Logger : public Singleton<Logger>, public IConsoleHandler {
public:
    struct ConsoleCommand {
        const char16_t* name;
        int parameterCount;
    };
    // Receives each line that passes (the console's output buffer).
    using LineSink = std::function<void(const WString& line)>;

    Logger();
    ~Logger() override;

    // The channel's bit (names ignore case); 0 for an unknown name.
    static uint32_t ChannelBit(WStringView channel);
    static const std::vector<ConsoleCommand>& ConsoleCommands();

    // "log.enable", "log.enableall", "log.disable", "log.disableall",
    // "log.filteron", "log.filteroff", handled by this logger.
    void RegisterConsoleCommands(Console& console);
    // tokens[0] is the command, tokens[1] its argument.
    void OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle& instance) override;

    uint32_t GetChannelMask() const { return m_channelMask; }
    const WString& GetFilter() const { return m_filter; }
    void SetLineSink(LineSink sink) { m_sink = std::move(sink); }

    bool Accepts(uint32_t channel, const std::string& line) const;
    // Writes the line when it passes the mask and the filter.
    void Write(uint32_t channel, const std::string& line);

private:
    uint32_t m_channelMask = 0xFFFFFFFFu;
    WString m_filter;
    LineSink m_sink;
};

} // namespace TolvEngine
