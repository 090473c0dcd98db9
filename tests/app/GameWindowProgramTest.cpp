// Whole-program runs of the game window: the headless run opens its window,
// presents frames until the frame limit closes it, and the choice between
// window and full screen follows the switches and the keys held at start.
#include "engine/core/files/StorageRoot.h"
#include "engine/core/store/StorageKey.h"
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/xml/XmlNode.h"
#include "tests/support/ProgramRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace TolvEngine;

namespace {

const WString kApplicationName = u"Vowmere - Orvenna";

// Reads one enciphered per-user file of the local-data folder below a run's home.
std::unique_ptr<XmlNode> LoadLocalFile(const tolvtest::ProgramResult& result, const WString& name) {
    setenv("TOLV_HOME", result.home->Path().c_str(), 1);
    SetStorageKeyName(kApplicationName);
    StorageRoot storage(kApplicationName);
    std::unique_ptr<XmlNode> node{XmlFileStore::LoadFromFile(&storage, name, true)};
    unsetenv("TOLV_HOME");
    return node;
}

void RemoveLocalFile(const tolvtest::ProgramResult& result, const std::string& name) {
    setenv("TOLV_HOME", result.home->Path().c_str(), 1);
    SetStorageKeyName(kApplicationName);
    StorageRoot storage(kApplicationName);
    storage.EnsureLocalDataFolder(true);
    std::filesystem::remove(WideToUtf8(storage.GetLocalDataFolder()) + "/" + name);
    unsetenv("TOLV_HOME");
}

TEST(GameWindowProgram, TheFrameLimitClosesTheWindowWhichSavesItsPositionInWindowMode) {
    tolvtest::ProgramOptions options;
    options.args = {"-windowed"};
    options.frameLimit = 20;
    const auto result = tolvtest::RunProgram(options);
    ASSERT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const auto prefs = LoadLocalFile(result, u"Window.prefs");
    ASSERT_NE(prefs, nullptr) << "the window never received the close";
    EXPECT_EQ(prefs->GetName(), u"Root");
    // Centred on the headless 1920 by 1080 monitor with a 1030 by 797 frame.
    EXPECT_EQ(prefs->GetChildText(u"WindowX"), u"445");
    EXPECT_EQ(prefs->GetChildText(u"WindowY"), u"142");
}

TEST(GameWindowProgram, WindowOrFullScreenFollowsTheSwitchesAndTheKeysHeld) {
    struct Case {
        std::vector<std::string> args;
        const char* keysHeld; // virtual-key numbers: 16 Shift, 17 Ctrl
        bool fullScreenSetting; // the first-run defaults' "Fullscreen"
        bool window;
    };
    const Case cases[] = {
        {{}, "", false, true},
        {{}, "", true, false},
        {{"-windowed"}, "", true, true},
        {{"-window"}, "16,17", true, true},
        {{"-fullscreen"}, "16", true, true}, // Shift alone beats the switch and the setting
        {{"-fullscreen"}, "", false, false},
        {{}, "16,17", false, false},
        {{}, "17", false, true},             // Ctrl alone changes nothing
        {{}, "17", true, false},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& a : c.args) name += a + " ";
        SCOPED_TRACE(name + "keys " + c.keysHeld + (c.fullScreenSetting ? " full-screen setting" : ""));
        tolvtest::ProgramOptions options;
        options.args = c.args;
        options.frameLimit = 5;
        options.env["TOLV_KEYS_HELD"] = c.keysHeld;
        const bool full = c.fullScreenSetting;
        options.prepare = [full](const std::filesystem::path& tree) {
            tolvtest::WriteFileBytes(tree / "game/input/DefaultSystemPreferences.xml",
                                     std::string("<Settings><Version>2</Version><Fullscreen>") + (full ? "1" : "0") +
                                         "</Fullscreen><Widescreen>1</Widescreen><AudioEnabled>1</AudioEnabled>"
                                         "<SoftwareDevice>0</SoftwareDevice></Settings>");
        };
        const auto result = tolvtest::RunProgram(options);
        ASSERT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // Only a window saves its position; the choice is saved with the settings.
        EXPECT_EQ(LoadLocalFile(result, u"Window.prefs") != nullptr, c.window);
        const auto settings = LoadLocalFile(result, u"System.prefs");
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->GetChildText(u"Fullscreen"), c.window ? u"0" : u"1");
    }
}

TEST(GameWindowProgram, AWindowChosenOnceStaysAWindowAtTheNextStart) {
    tolvtest::ProgramOptions options;
    options.frameLimit = 5;
    options.env["TOLV_KEYS_HELD"] = "16";
    options.prepare = [](const std::filesystem::path& tree) {
        tolvtest::WriteFileBytes(tree / "game/input/DefaultSystemPreferences.xml",
                                 "<Settings><Version>2</Version><Fullscreen>1</Fullscreen><Widescreen>1</Widescreen>"
                                 "<AudioEnabled>1</AudioEnabled><SoftwareDevice>0</SoftwareDevice></Settings>");
    };
    auto first = tolvtest::RunProgram(options);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // The second run starts with the first one's home and no key held.
    options.env.erase("TOLV_KEYS_HELD");
    options.env["TOLV_HOME"] = first.home->Path().string();
    options.env["HOME"] = first.home->Path().string();
    // Only a window saves its position: without the first run's file, a
    // second one proves the second run played in a window too.
    const auto firstPosition = LoadLocalFile(first, u"Window.prefs");
    ASSERT_NE(firstPosition, nullptr);
    RemoveLocalFile(first, "Window.prefs");
    const auto second = tolvtest::RunProgram(options);
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(LoadLocalFile(first, u"Window.prefs"), nullptr) << "the second run was not in a window";
    const auto settings = LoadLocalFile(first, u"System.prefs");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetChildText(u"Fullscreen"), u"0");
}

} // namespace
