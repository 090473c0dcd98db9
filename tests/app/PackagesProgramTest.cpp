// Whole-program runs on the sample game's packages: they load, the
// widescreen bars stand beside the picture, the splash screens run and a
// click or a key skips them.
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The main script reports what the start made of the scene root.
const char* kReportScript = R"(
local f = io.open('report.txt', 'w')
local l = root:GetChildByName('leftBack')
local r = root:GetChildByName('rightBack')
f:write(string.format('%g %g %g %s %g %s', l:GetX(), l:GetScaleX(), l:GetScaleY(), tostring(l:GetVisible()),
                      r:GetX(), tostring(root:GetChildByName('UIMarker') ~= nil)))
f:close()
)";

std::string Settings(bool fullScreen) {
    return std::string("<Settings><Version>2</Version><Fullscreen>") + (fullScreen ? "1" : "0") +
           "</Fullscreen><Widescreen>1</Widescreen><AudioEnabled>1</AudioEnabled>"
           "<SoftwareDevice>0</SoftwareDevice></Settings>";
}

std::string Report(const tolvtest::ProgramResult& result) {
    const auto file = result.runTree->Path() / "game/report.txt";
    return std::filesystem::exists(file) ? tolvtest::ReadFileBytes(file) : "(main script did not run)";
}

TEST(PackagesProgram, ThePackagesLoadAndTheBarsStandBesideTheWidePicture) {
    struct Case {
        bool fullScreen;
        const char* report;
    };
    // The headless monitor is 1920 by 1080: a letterbox offset of 240 in full screen, none in a window.
    const Case cases[] = {
        {true, "-239 2.42424 7.75758 true 1024 true"},
        {false, "1 0 7.75758 true 1024 true"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fullScreen ? "full screen" : "window");
        tolvtest::ProgramOptions options;
        options.frameLimit = 5;
        const bool full = c.fullScreen;
        options.prepare = [full](const std::filesystem::path& tree) {
            tolvtest::WriteFileBytes(tree / "game/input/DefaultSystemPreferences.xml", Settings(full));
            tolvtest::WriteFileBytes(tree / "game/input/script/main.luc", kReportScript);
        };
        const auto result = tolvtest::RunProgram(options);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(Report(result), c.report) << result.err;
    }
}

TEST(PackagesProgram, AMissingPackageEndsTheStartWithoutAMessage) {
    tolvtest::ProgramOptions options;
    options.prepare = [](const std::filesystem::path& tree) {
        std::filesystem::remove(tree / "game/book/libraries.xml");
        tolvtest::WriteFileBytes(tree / "game/input/script/main.luc", kReportScript);
    };
    const auto result = tolvtest::RunProgram(options);
    EXPECT_EQ(result.exitCode, 1) << result.err;
    EXPECT_NE(result.err.find("package book"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("message box"), std::string::npos) << result.err;
    EXPECT_EQ(Report(result), "(main script did not run)");
}

TEST(PackagesProgram, TheSplashScreenIsShownAndAClickOrAKeySkipsIt) {
    struct Case {
        const char* input; // headless input script; empty: none
        int exitCode;
    };
    // The sample splash takes 3 s (180 frames); 100 frames close the window
    // during it unless input skips it 0.3 s into its fade-in.
    const Case cases[] = {
        {"", 1},
        {"300 key 32\n", 0},
        {"300 down left 500 400\n320 up left 500 400\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.input ? c.input : "no input");
        tolvtest::TempDir scriptFolder;
        tolvtest::ProgramOptions options;
        options.splash = true;
        options.frameLimit = 100;
        if (*c.input) {
            tolvtest::WriteFileBytes(scriptFolder.Path() / "input.txt", c.input);
            options.env["TOLV_INPUT_SCRIPT"] = (scriptFolder.Path() / "input.txt").string();
        }
        options.prepare = [](const std::filesystem::path& tree) {
            tolvtest::WriteFileBytes(tree / "game/input/script/main.luc", kReportScript);
        };
        const auto result = tolvtest::RunProgram(options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        EXPECT_EQ(Report(result) != "(main script did not run)", c.exitCode == 0);
    }
}

} // namespace
