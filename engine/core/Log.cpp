#include "engine/core/Log.h"

#include "engine/core/WString.h"

#include <cstdio>
#include <vector>

namespace TolvEngine {

static LogWriter g_writer = nullptr;

void SetLogWriter(LogWriter writer) { g_writer = writer; }

namespace {

// The log file for content authors: every line, whatever the console's
// channel switches say. Lines logged before its folder is known wait here.
struct LogFile {
    std::FILE* file = nullptr;
    std::string path;
    uint64_t size = 0;
    std::vector<std::string> early;
    bool earlyDropped = false;
};

LogFile& TheLogFile() {
    static LogFile logFile;
    return logFile;
}

// A full file (or one the next line would overfill) becomes the ".old" one,
// replacing the one before, and a new one starts.
void OpenLogFile(LogFile& log, uint64_t nextLine) {
    log.file = std::fopen(log.path.c_str(), "ab");
    if (!log.file) return;
    std::fseek(log.file, 0, SEEK_END);
    const long at = std::ftell(log.file);
    log.size = at > 0 ? uint64_t(at) : 0;
    if (log.size < kMaxLogFileBytes && log.size + nextLine <= kMaxLogFileBytes) return;
    std::fclose(log.file);
    std::rename(log.path.c_str(), (log.path + ".old").c_str());
    log.file = std::fopen(log.path.c_str(), "wb");
    log.size = 0;
}

void WriteToLogFile(const std::string& line) {
    LogFile& log = TheLogFile();
    if (log.path.empty()) {
        if (log.early.size() < kMaxEarlyLogLines)
            log.early.push_back(line);
        else
            log.earlyDropped = true;
        return;
    }
    if (!log.file) return;
    if (log.size + line.size() + 1 > kMaxLogFileBytes) {
        std::fclose(log.file);
        log.file = nullptr;
        OpenLogFile(log, line.size() + 1);
        if (!log.file) return;
    }
    std::fwrite(line.data(), 1, line.size(), log.file);
    std::fputc('\n', log.file);
    std::fflush(log.file); // the lines before a crash are the ones wanted most
    log.size += line.size() + 1;
}

} // namespace

void SetLogFile(const std::string& path) {
    LogFile& log = TheLogFile();
    if (log.file) std::fclose(log.file);
    log.file = nullptr;
    log.path = path;
    if (path.empty()) return;
    OpenLogFile(log, 0);
    std::vector<std::string> early;
    early.swap(log.early);
    for (const std::string& line : early) WriteToLogFile(line);
    if (log.earlyDropped) WriteToLogFile("(earlier lines of the start were dropped)");
    log.earlyDropped = false;
}

void Log(uint32_t channel, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string line = FormatAV(format, args);
    va_end(args);
    WriteToLogFile(line);
    if (g_writer) {
        g_writer(channel, line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
}

} // namespace TolvEngine
