#pragma once
// Log lines for content authors and developers: one line per event, naming
// the file and the reason. Lines go to standard error (and, once the Logger
// exists, only for the channels it has on).
#include <cstddef>
#include <cstdint>
#include <string>

namespace TolvEngine {

enum LogChannel : uint32_t {
    kLogRendering = 0x8,
    kLogResources = 0x10,
    kLogTime = 0x20,
    kLogLibrary = 0x80,
    kLogEvent = 0x100,
    kLogFs = 0x200,
    kLogXml = 0x400,
    kLogUi = 0x800,
    kLogAudio = 0x1000,
    kLogInstances = 0x2000,
    kLogGame = 0x4000,
    kLogLua = 0x8000,
    kLogEngine = 0xFFFFBFB8,
};

// printf-style (see FormatA: %s narrow UTF-8, %ls wide UTF-16).
void Log(uint32_t channel, const char* format, ...);

// Where lines go instead of standard error: the Logger sets itself while it
// exists (null restores standard error).
using LogWriter = void (*)(uint32_t channel, const std::string& line);
void SetLogWriter(LogWriter writer);

// Every line also goes to this file (system path; empty closes it). Lines
// logged before it is set are kept (up to a count) and written first. The
// file is kept below a size: a full one is renamed with ".old" added.
constexpr uint64_t kMaxLogFileBytes = 1024 * 1024;
constexpr size_t kMaxEarlyLogLines = 512;
constexpr const char16_t* kLogFileName = u"engine.log";
void SetLogFile(const std::string& path);

} // namespace TolvEngine
