// The log file for content authors: every line, the early ones first, kept
// under its size.
#include "engine/core/Log.h"

#include "engine/core/log/Logger.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace TolvEngine;

namespace {

namespace fs = std::filesystem;

struct QuietLog {
    QuietLog() { SetLogWriter([](uint32_t, const std::string&) {}); }
    ~QuietLog() {
        SetLogFile(std::string());
        SetLogWriter(nullptr);
    }
};

} // namespace

TEST(LogFile, TakesEveryLineAndTheEarlyOnesFirst) {
    tolvtest::TempDir dir;
    const fs::path file = dir / "engine.log";
    // Whatever the tests before logged goes elsewhere first.
    SetLogFile(dir / "before.log");
    SetLogFile(std::string());
    {
        Logger logger;
        logger.OnConsoleCommand({u"log.disableall"}, InstanceHandle());
        Log(kLogXml, "early line %d", 1);
        SetLogFile(file.string());
        Log(kLogXml, "later line %ls", u"two"); // the console's switches do not hold it back
        SetLogFile(std::string());
    }
    const std::string text = tolvtest::ReadFileBytes(file);
    const size_t early = text.find("early line 1\n"), later = text.find("later line two\n");
    ASSERT_NE(early, std::string::npos) << text;
    ASSERT_NE(later, std::string::npos) << text;
    EXPECT_LT(early, later);
}

TEST(LogFile, AFullFileBecomesTheOldOneAndANewOneBegins) {
    tolvtest::TempDir dir;
    const fs::path file = dir / "engine.log";
    QuietLog quiet;
    SetLogFile(file.string());
    const std::string filler(200, 'x');
    const uint64_t lines = kMaxLogFileBytes / filler.size() + 10;
    for (uint64_t i = 0; i < lines; ++i) Log(kLogXml, "%s", filler.c_str());
    Log(kLogXml, "the newest line");
    SetLogFile(std::string());
    EXPECT_LE(fs::file_size(file), kMaxLogFileBytes);
    EXPECT_LE(fs::file_size(file.string() + ".old"), kMaxLogFileBytes);
    EXPECT_NE(tolvtest::ReadFileBytes(file).find("the newest line"), std::string::npos);
    // Starting again on a full file moves it aside first.
    tolvtest::WriteFileBytes(file, std::string(kMaxLogFileBytes, 'y'));
    SetLogFile(file.string());
    Log(kLogXml, "after the start");
    SetLogFile(std::string());
    EXPECT_EQ(tolvtest::ReadFileBytes(file).substr(0, 15), "after the start");
}
