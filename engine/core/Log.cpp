#include "engine/core/Log.h"

#include "engine/core/WString.h"
#include "engine/core/log/Logger.h"

#include <cstdio>

namespace TolvEngine {

void Log(uint32_t channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = FormatAV(format, args);
    va_end(args);
    // Before the Logger exists (and after it is gone) every line goes out.
    if (Logger* logger = Logger::GetInstance()) {
        logger->Write(channel, line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace TolvEngine
