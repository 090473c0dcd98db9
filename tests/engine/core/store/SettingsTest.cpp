/*
 * Checks how the engine's on/off settings are read from XML, written back and carried from one
 * start to the next. The first tests call ReadSettings and WriteSettings directly on nodes. The
 * later ones start a whole EngineManager against a temporary data home, then compare its settings
 * after Init and the System.prefs file in the local data folder. At start-up saved prefs come
 * first, then the game's defaults file, then the built-in defaults.
 */
#include "engine/core/EngineManager.h"
#include "engine/core/store/XmlFileStore.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "platform/Clock.h"
#include "platform/Messages.h"
#include "platform/Process.h"
#include "tests/engine/core/store/UserDataHome.h"
#include "tests/support/NullGame.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace TolvEngine;
namespace fs = std::filesystem;

namespace {

using Settings = std::array<bool, EngineManager::kSettingCount>;

// Gives null when the text does not parse, so callers assert on the result before using it.
std::unique_ptr<XmlNode> ParseXml(const char* text) {
    auto node = std::make_unique<XmlNode>();
    if (!node->Parse(text, false)) return nullptr;
    return node;
}

TEST(SettingsTest, ReadSettingsAcceptsOnlyCompleteVersionTwoRecords) {
    struct Case {
        const char* xml;
        bool accepted;
        Settings expected;
    };
    // The first three values are false while the refused records mostly set them to 1, so a record
    // copied in part before being refused would show up.
    const Settings untouched{false, false, false, true, true};
    // The root's name does not matter. "yes" reads as false, while 0x1 and 7 read as true. A
    // missing AutoDetectSoftware is accepted and reads as false, but a wrong or missing version,
    // or a missing or empty Widescreen, refuses the whole record and leaves the settings as they
    // were.
    const Case cases[] = {
        {"<Settings><Version>2</Version><Fullscreen>0</Fullscreen><Widescreen>1</Widescreen>"
         "<AudioEnabled>1</AudioEnabled><SoftwareDevice>1</SoftwareDevice></Settings>",
         true, {false, true, true, true, false}},
        {"<Other><Version>2</Version><Fullscreen>yes</Fullscreen><Widescreen>0x1</Widescreen>"
         "<AudioEnabled>7</AudioEnabled><SoftwareDevice>0</SoftwareDevice>"
         "<AutoDetectSoftware>1</AutoDetectSoftware></Other>",
         true, {false, true, true, false, true}},
        {"<Settings><Version>1</Version><Fullscreen>1</Fullscreen><Widescreen>1</Widescreen>"
         "<AudioEnabled>1</AudioEnabled><SoftwareDevice>1</SoftwareDevice></Settings>",
         false, untouched},
        {"<Settings><Fullscreen>1</Fullscreen><Widescreen>1</Widescreen>"
         "<AudioEnabled>1</AudioEnabled><SoftwareDevice>1</SoftwareDevice></Settings>",
         false, untouched},
        {"<Settings><Version>2</Version><Fullscreen>1</Fullscreen>"
         "<AudioEnabled>1</AudioEnabled><SoftwareDevice>1</SoftwareDevice></Settings>",
         false, untouched},
        {"<Settings><Version>2</Version><Fullscreen>1</Fullscreen><Widescreen></Widescreen>"
         "<AudioEnabled>1</AudioEnabled><SoftwareDevice>1</SoftwareDevice></Settings>",
         false, untouched},
    };
    for (const Case& c : cases) {
        const auto node = ParseXml(c.xml);
        ASSERT_TRUE(node) << c.xml;
        Settings settings = untouched;
        EXPECT_EQ(EngineManager::ReadSettings(node.get(), settings), c.accepted) << c.xml;
        EXPECT_EQ(settings, c.expected) << c.xml;
    }
    Settings settings = untouched;
    EXPECT_FALSE(EngineManager::ReadSettings(nullptr, settings));
}

TEST(SettingsTest, WriteSettingsWritesVersionAndFourSettings) {
    const std::unique_ptr<XmlNode> node{EngineManager::WriteSettings({true, false, true, false, true})};
    ASSERT_TRUE(node);
    EXPECT_EQ(node->GetName(), u"Settings");
    std::vector<std::pair<WString, WString>> children;
    for (const XmlNode* child : node->GetChildren()) children.emplace_back(child->GetName(), child->GetText());
    // A list of pairs also fixes the order of the children and shows extra ones. The fifth value
    // passed in is true, yet it must not appear here.
    const std::vector<std::pair<WString, WString>> expected{
        {u"Version", u"2"}, {u"Fullscreen", u"1"}, {u"Widescreen", u"0"}, {u"AudioEnabled", u"1"},
        {u"SoftwareDevice", u"0"}};
    EXPECT_EQ(children, expected);
}

// Each written setting, flipped on its own from the defaults, reads back as
// written; the auto-detect choice is never written, so it reads as false.
TEST(SettingsTest, EachWrittenSettingReadsBackOnItsOwn) {
    // The auto-detect index doubles as the end of the written settings, so any setting that is to
    // be saved has to be numbered below it.
    for (int flipped = 0; flipped < EngineManager::kAutoDetectSoftware; ++flipped) {
        SCOPED_TRACE(flipped);
        Settings written = EngineManager::kDefaultSettings;
        written[flipped] = !written[flipped];
        // Set to true so that the false read back below shows it was left out of the node.
        written[EngineManager::kAutoDetectSoftware] = true;
        const std::unique_ptr<XmlNode> node{EngineManager::WriteSettings(written)};
        ASSERT_TRUE(node);
        Settings read; // every value the other way: each one must be read
        for (int i = 0; i < EngineManager::kSettingCount; ++i) read[i] = !written[i];
        ASSERT_TRUE(EngineManager::ReadSettings(node.get(), read));
        for (int i = 0; i < EngineManager::kAutoDetectSoftware; ++i) EXPECT_EQ(read[i], written[i]) << i;
        EXPECT_FALSE(read[EngineManager::kAutoDetectSoftware]);
    }
}

using tolvtest::NullGame;

// The engine's start-up and shutdown with the settings files.
class SettingsStartupTest : public ::testing::Test {
protected:
    SettingsStartupTest() {
        // Remembered so that the destructor can put the process back where it was before the
        // engine ran.
        workingDir = platform::GetWorkingDirectory();
        platform::SetClock(&clock);
        platform::ResetMessages();
        config.applicationName = u"Settings Test";
        config.workingFolder = Utf8ToWide(workingDir);
    }
    ~SettingsStartupTest() override {
        // The clock is a member of this fixture, so the platform must let go of it before it is
        // destroyed.
        platform::SetClock(nullptr);
        platform::ResetMessages();
        platform::SetWorkingDirectory(workingDir);
    }
    fs::path LocalData() { return user.LocalDataFolder(); }
    // Saves into the local data folder and enciphered, the same form in which the engine keeps
    // this file. A failed assertion leaves only this helper, not the calling test.
    void WritePrefs(const char* xml) {
        const auto node = ParseXml(xml);
        ASSERT_TRUE(node);
        ASSERT_TRUE(XmlFileStore::SaveToFile(node.get(), &user.storage, u"System.prefs", true, true));
    }
    // The game's files lie in the loose "input" folder of a fresh working folder.
    Settings StartAndStop(std::map<WString, std::string> gameFiles = {}) {
        // The game folder lasts for one call, while the user's data home belongs to the fixture.
        // Prefs saved by one call are therefore found by the next. The engine is declared later
        // and so is destroyed before the folder is removed.
        tolvtest::TempDir game_dir;
        for (const auto& [name, bytes] : gameFiles)
            tolvtest::WriteFileBytes(game_dir.Path() / "input" / WideToUtf8(name), bytes);
        config.workingFolder = Utf8ToWide(game_dir.Path().string());
        EngineManager engine;
        EXPECT_TRUE(engine.Init(config, &game));
        Settings settings{};
        for (int i = 0; i < EngineManager::kSettingCount; ++i)
            settings[i] = engine.GetSetting(EngineManager::Setting(i));
        // The settings have been read by now, so the result shows what the start produced, and
        // this call then leaves System.prefs behind for the next start.
        engine.SaveAndShutdown();
        return settings;
    }
    std::unique_ptr<XmlNode> SavedPrefs() {
        return std::unique_ptr<XmlNode>(XmlFileStore::LoadFromFile(&user.storage, u"System.prefs", true));
    }

    // The name has to match config.applicationName: the folders and the cipher key are both set up
    // from it, so with another name the test and the engine would not share System.prefs.
    storetest::UserDataHome user{u"Settings Test"};
    std::string workingDir;
    platform::ManualClock clock{1'000'000};
    StartupConfig config;
    NullGame game;
};

TEST_F(SettingsStartupTest, PrefsOfAnotherVersionAreDeletedAndTheDefaultsApply) {
    user.SaveFolder(); // both folders known: the rejected file may be deleted
    WritePrefs("<Settings><Version>1</Version><Fullscreen>0</Fullscreen><Widescreen>0</Widescreen>"
               "<AudioEnabled>0</AudioEnabled><SoftwareDevice>1</SoftwareDevice></Settings>");
    {
        EngineManager engine;
        ASSERT_TRUE(engine.Init(config, &game));
        // Checked while the engine is still running, because an exit that saves would write the
        // file again.
        EXPECT_FALSE(fs::exists(LocalData() / "System.prefs"));
        for (int i = 0; i < EngineManager::kSettingCount; ++i)
            EXPECT_EQ(engine.GetSetting(EngineManager::Setting(i)), EngineManager::kDefaultSettings[i]) << i;
        engine.Shutdown();
    }
}

TEST_F(SettingsStartupTest, SavedPrefsWinOverTheDefaultsFileAndAreWrittenAtExit) {
    const std::map<WString, std::string> defaults{
        {u"DefaultSystemPreferences.xml",
         "<Settings><Version>2</Version><Fullscreen>0</Fullscreen><Widescreen>0</Widescreen>"
         "<AudioEnabled>1</AudioEnabled><SoftwareDevice>0</SoftwareDevice>"
         "<AutoDetectSoftware>1</AutoDetectSoftware></Settings>"}};
    // First start: the defaults file, auto-detection included.
    EXPECT_EQ(StartAndStop(defaults), (Settings{false, false, true, false, true}));
    // Written enciphered at exit, without the auto-detection.
    ASSERT_TRUE(fs::exists(LocalData() / "System.prefs"));
    // FF FE is the mark at the start of a plain file, so its absence tells the two forms apart.
    EXPECT_NE(tolvtest::ReadFileBytes(LocalData() / "System.prefs").substr(0, 2), "\xFF\xFE");
    // Loading succeeds only with the right key, so this also shows that the engine enciphered
    // under the application's name.
    auto saved = SavedPrefs();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->GetChildText(u"Version"), u"2");
    EXPECT_FALSE(saved->FindChild(u"AutoDetectSoftware"));
    EXPECT_FALSE(fs::exists(LocalData() / "System.prefs.tmp"));
    // Next start: "System.prefs" first.
    EXPECT_EQ(StartAndStop(defaults), (Settings{false, false, true, false, false}));

    // A refused defaults file gives the defaults.
    fs::remove(LocalData() / "System.prefs");
    EXPECT_EQ(StartAndStop({{u"DefaultSystemPreferences.xml", "<Settings><Version>3</Version></Settings>"}}),
              EngineManager::kDefaultSettings);
}

} // namespace
