#include "engine/core/Log.h"

#include "engine/core/WString.h"

#include <cstdio>

namespace TolvEngine {

static LogWriter g_writer = nullptr;

void SetLogWriter(LogWriter writer) { g_writer = writer; }

void Log(uint32_t channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = FormatAV(format, args);
    va_end(args);
    if (g_writer) {
        g_writer(channel, line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace TolvEngine
