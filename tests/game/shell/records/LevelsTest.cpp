/*
 * Covers the level table from its XML source to its use in play. The reader turns documents held
 * in memory into levels with a clock, hints and entries; the level tests then complete, move and
 * restart such levels against a simple map of scenes, and the last tests cover the clock and the
 * saved form. Each level keeps two entry lists, a running one that moves on and an initial one
 * that a restart goes back to. Tests that need a current level set its number in the profile
 * store, since the lookups go through that number.
 */
#include "game/shell/records/Levels.h"

#include "engine/core/xml/XmlDocumentCache.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/LevelsFile.h"
#include "game/shell/records/SceneInfo.h"
#include "tests/game/shell/records/RecordsTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>

using namespace TolvEngine;
using recordstest::ParseXml;
using recordstest::Saved;

namespace {

// Documents from memory instead of the file manager.
class LevelsFileTest : public ::testing::Test {
protected:
    void SetFile(std::string text) { files[u"levels.xml"] = std::move(text); }
    bool Read() {
        // The cache keeps documents by name, and each test reuses the same name. Without the
        // removal a second read could get the document parsed from the earlier text.
        cache.Remove(u"levels.xml");
        return ReadLevels(levels);
    }

    std::map<WString, std::string> files;
    XmlDocumentCache cache{[this](const WString& name, std::vector<uint8_t>& content) {
        const auto it = files.find(name);
        // Returning false is how a missing file is reported, and the test that empties the map
        // relies on it.
        if (it == files.end()) return false;
        content.assign(it->second.begin(), it->second.end());
        return true;
    }};
    Levels levels;
};

TEST_F(LevelsFileTest, ClockAndHintsForBothModes) {
    struct Case {
        const char* attributes;
        float time, seasonedTime;
        int hints, seasonedHints;
    };
    // Minutes become seconds, so 7.5 gives 450. A single value serves both modes, a blank half of
    // a pair takes the other half (" 5 , " gives 300 twice), and three values count as none. Hints
    // follow C number prefixes: "010" is octal 8 and "0x10" is 16.
    const Case cases[] = {
        {"minutes=\"10\" hints=\"3\"", 600, 600, 3, 3},
        {"minutes=\"10,7.5\" hints=\"4, 2\"", 600, 450, 4, 2},
        {"minutes=\"1,2,3\" hints=\"1,2,3\"", 0, 0, 0, 0},
        {"minutes=\" 5 , \" hints=\",6\"", 300, 300, 6, 6},
        {"hints=\"010\"", 0, 0, 8, 8},
        {"hints=\"0x10,1\"", 0, 0, 16, 1},
        {"", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetFile(std::string("<LEVELS><LEVEL number=\"1\" locationsPage=\"p\" ") + c.attributes + "/></LEVELS>");
        // The list is emptied by hand so that the size check below counts this read alone.
        levels.m_Levels.clear();
        ASSERT_TRUE(Read()) << c.attributes;
        ASSERT_EQ(levels.m_Levels.size(), 1u);
        const LevelInfo& info = *levels.m_Levels[0]->m_LevelInfo;
        EXPECT_FLOAT_EQ(info.m_InitialTime, c.time) << c.attributes;
        EXPECT_FLOAT_EQ(info.m_SeasonedInitialTime, c.seasonedTime) << c.attributes;
        EXPECT_EQ(info.m_InitialHints, c.hints) << c.attributes;
        EXPECT_EQ(info.m_SeasonedInitialHints, c.seasonedHints) << c.attributes;
    }
}

TEST_F(LevelsFileTest, LevelsAndEntriesInDocumentOrder) {
    // The number is given in hexadecimal on purpose and must read as 2, both in the level and in
    // its clock record. The unknown elements OTHER and NOTE lie between known ones and must be
    // skipped without ending the read.
    SetFile("<LEVELS><LEVEL number=\"0x2\" locationsPage=\"page_a\" customization1=\"night\">"
            "<LEVEL_ENTRY locationTitle=\"Station\" sceneName=\"hall\" locationBtn=\"btn_s\"/>"
            "<OTHER/><LEVEL_ENTRY locationTitle=\"Pier\" sceneName=\"dock\" locationBtn=\"btn_p\"/></LEVEL>"
            "<NOTE/><LEVEL number=\"3\" locationsPage=\"BaI\"/></LEVELS>");
    ASSERT_TRUE(Read());
    ASSERT_EQ(levels.m_Levels.size(), 2u);
    const Level& first = *levels.m_Levels[0];
    EXPECT_EQ(first.m_Number, 2);
    EXPECT_EQ(first.m_LevelInfo->m_Number, 2);
    EXPECT_EQ(first.m_PageCustomization, u"night");
    ASSERT_EQ(first.m_LevelEntries.size(), 2u);
    ASSERT_EQ(first.m_InitialLevelEntries.size(), 2u);
    EXPECT_EQ(first.m_LevelEntries[1]->m_SceneName, u"dock");
    EXPECT_NE(first.m_LevelEntries[1].get(), first.m_InitialLevelEntries[1].get()) << "the initial entry is a copy";
    EXPECT_TRUE(levels.m_Levels[1]->m_LevelEntries.empty());
}

TEST_F(LevelsFileTest, AMissingRequiredAttributeStopsTheReader) {
    struct Case {
        const char* what;
        const char* second;
    };
    const Case cases[] = {
        {"no number", "<LEVEL locationsPage=\"p\"/>"},
        {"no page", "<LEVEL number=\"2\"/>"},
        {"entry without button",
         "<LEVEL number=\"2\" locationsPage=\"p\"><LEVEL_ENTRY locationTitle=\"A\" sceneName=\"s\"/></LEVEL>"},
        {"entry without scene",
         "<LEVEL number=\"2\" locationsPage=\"p\"><LEVEL_ENTRY locationTitle=\"A\" locationBtn=\"b\"/></LEVEL>"},
    };
    for (const Case& c : cases) {
        // The faulty level stands between two good ones. Only level 1 may remain: the faulty level
        // is not kept half read, and level 3 behind it is no longer reached.
        SetFile(std::string("<LEVELS><LEVEL number=\"1\" locationsPage=\"p\"/>") + c.second +
                "<LEVEL number=\"3\" locationsPage=\"p\"/></LEVELS>");
        levels.m_Levels.clear();
        EXPECT_FALSE(Read()) << c.what;
        ASSERT_EQ(levels.m_Levels.size(), 1u) << c.what << ": the levels before stay";
        EXPECT_EQ(levels.m_Levels[0]->m_Number, 1);
    }
    files.clear();
    levels.m_Levels.clear();
    EXPECT_FALSE(Read()) << "missing file";
    SetFile("<LEVELS><LEVEL");
    EXPECT_FALSE(Read()) << "unparsable file";
    EXPECT_TRUE(levels.m_Levels.empty());
}

TEST_F(LevelsFileTest, TheSampleTableReads) {
    // This reads the real table from the source tree, so a change to that data file must be
    // matched by the numbers below. The 900 seconds for the first level stand for 15 minutes.
    files[u"levels.xml"] = tolvtest::ReadFileBytes(std::string(TOLV_SOURCE_DIR) + "/data/game/input/levels.xml");
    ASSERT_TRUE(Read());
    ASSERT_EQ(levels.m_Levels.size(), 6u);
    EXPECT_FLOAT_EQ(levels.m_Levels[0]->m_LevelInfo->m_SeasonedInitialTime, 900.0f);
    EXPECT_EQ(levels.m_Levels[2]->m_LocationsPage, u"page_station");
    EXPECT_EQ(levels.m_Levels.back()->m_LocationsPage, u"BaI") << "the book-of-items page comes last";
}

// Locations as a map from (title, scene) to scene records.
class FakeLocations final : public LevelLocations {
public:
    SceneInfo& Add(const WString& title, const WString& name, std::vector<WString> transitions = {}) {
        // The reference is to the map slot, so adding the same title and name again replaces the
        // earlier scene. Scenes are held by pointer, and a returned reference stays valid while
        // others are added.
        auto& scene = scenes[{title, name}];
        scene = std::make_unique<SceneInfo>(name, name + u"_pkg", 1);
        scene->SetTransitions(transitions);
        return *scene;
    }
    SceneInfo* FindScene(const WString& title, const WString& name) const override {
        const auto it = scenes.find({title, name});
        return it == scenes.end() ? nullptr : it->second.get();
    }
    // Completion here is the scene's own status alone, without regard to escape scenes. An unknown
    // scene counts as not completed.
    bool IsSceneCompleted(const WString& title, const WString& name) const override {
        const SceneInfo* scene = FindScene(title, name);
        return scene && scene->m_Status == kSceneCompleted;
    }
    void CompleteScene(const WString& title, const WString& name) override {
        if (SceneInfo* scene = FindScene(title, name)) scene->m_Status = kSceneCompleted;
    }
    std::map<std::pair<WString, WString>, std::unique_ptr<SceneInfo>> scenes;
};

std::unique_ptr<Level> TwoEntryLevel(const char16_t* page = u"page") {
    auto level = std::make_unique<Level>();
    level->m_Number = 5;
    level->m_LocationsPage = page;
    level->m_LevelInfo = std::make_unique<LevelInfo>();
    level->AddEntry(new Level::LevelEntry(u"Station", u"hall", u"btn_s"));
    level->AddEntry(new Level::LevelEntry(u"Pier", u"dock", u"btn_p"));
    return level;
}

TEST(LevelTest, CompletionAndConsoleCompletion) {
    FakeLocations locations;
    locations.Add(u"Station", u"hall");
    locations.Add(u"Pier", u"dock");
    auto level = TwoEntryLevel();
    EXPECT_FALSE(level->IsCompleted(&locations));
    EXPECT_FALSE(level->IsCompleted(nullptr));
    level->CompleteAllScenes(&locations);
    EXPECT_TRUE(level->IsCompleted(&locations));
    // Both scenes are completed at this point, so the page name alone makes the answer false.
    EXPECT_FALSE(TwoEntryLevel(u"BaI")->IsCompleted(&locations)) << "a build-an-item page finishes itself";
    EXPECT_FALSE(Level().IsCompleted(&locations)) << "no entries";
}

TEST(LevelTest, EntriesMoveOnAndGoBack) {
    auto level = TwoEntryLevel();
    // The names may come in any order and may be fewer than the entries, as the single "boat"
    // below shows. Three names against two entries fail, even though each name is present.
    EXPECT_TRUE(level->HasScenes({u"dock", u"hall"}));
    EXPECT_FALSE(level->HasScenes({u"dock", u"hall", u"hall"}));
    // The move touches the running entry only. ResetEntries can therefore restore "dock" from the
    // initial list.
    level->SetEntrySceneName(u"Pier", u"boat");
    EXPECT_TRUE(level->HasScenes({u"boat"}));
    EXPECT_FALSE(level->HasScenes({u"dock"}));
    EXPECT_EQ(level->m_InitialLevelEntries[1]->m_SceneName, u"dock");
    level->ResetEntries();
    EXPECT_EQ(level->m_LevelEntries[1]->m_SceneName, u"dock");
}

TEST(LevelTest, RestartResetsTheReachableScenesAndTheClock) {
    recordstest::BookHost host;
    recordstest::ProfileStore profiles;
    FakeLocations profile, templates;
    // hall -> attic -> hall (a loop) and hall -> cellar; "roof" is held by the template only.
    for (FakeLocations* set : {&profile, &templates}) {
        // The loop between hall and attic must not keep the restart running forever. The profile
        // has no roof, so following that transition must cope with a scene that is not found
        // there.
        set->Add(u"Station", u"hall", {u"attic", u"cellar", u"roof"});
        set->Add(u"Station", u"attic", {u"hall"});
        set->Add(u"Station", u"cellar");
        set->Add(u"Pier", u"dock");
    }
    templates.Add(u"Station", u"roof");
    // All scenes start as completed, so each one found unlocked afterwards was really reached. The
    // attic and the cellar are not entries and can be reached only through the transitions of the
    // hall.
    for (auto& [key, scene] : profile.scenes) scene->m_Status = kSceneCompleted;
    profile.FindScene(u"Pier", u"dock")->m_FindList.push_back(
        std::make_unique<FindListEntry>(u"Key", u"Keys", u"key", u"", false));

    auto* level = new Level();
    level->m_Number = 5;
    level->m_LevelInfo = std::make_unique<LevelInfo>();
    level->m_LevelInfo->m_InitialTime = 600;
    level->m_LevelInfo->m_InitialHints = 3;
    level->AddEntry(new Level::LevelEntry(u"Station", u"hall", u"btn_s"));
    level->AddEntry(new Level::LevelEntry(u"Pier", u"dock", u"btn_p"));
    // Neither set has a scene named "boat". The dock can be reset below only if the restart works
    // from the initial entry and not from this running one.
    level->SetEntrySceneName(u"Pier", u"boat");
    profiles.levels->m_Levels.emplace_back(level);
    profiles.info->m_CurrentLevelNumber = 5;

    level->Restart(&profile, &templates);
    EXPECT_EQ(level->m_LevelEntries[1]->m_SceneName, u"dock");
    for (const auto& [key, scene] : profile.scenes) EXPECT_EQ(scene->m_Status, kSceneUnlocked) << WideToUtf8(key.second);
    EXPECT_TRUE(profile.FindScene(u"Pier", u"dock")->m_FindList.empty());
    EXPECT_FLOAT_EQ(level->m_LevelInfo->m_TimeLeft, 600);
    EXPECT_EQ(level->m_LevelInfo->m_Hints, 3);

    profiles.info->m_GameMode = kGameModeSeasonedTraveler;
    level->m_LevelInfo->m_SeasonedInitialTime = 450;
    // The template set may be null. In this mode the clock is refilled from the seasoned value,
    // 450 instead of 600.
    level->Restart(&profile, nullptr);
    EXPECT_FLOAT_EQ(level->m_LevelInfo->m_TimeLeft, 450);
}

TEST(LevelTest, CurrentLevelLookups) {
    recordstest::BookHost host;
    EXPECT_EQ(GetCurrentLevelInfo(), nullptr) << "no profile";
    recordstest::ProfileStore profiles;
    auto* level = TwoEntryLevel().release();
    // The two real times add up to the 123 expected below. That total is still available when the
    // book is gone, while the lookup of the current level's clock is not.
    level->m_LevelInfo->m_RealTime = 100;
    profiles.levels->m_Levels.emplace_back(level);
    auto* other = TwoEntryLevel().release();
    other->m_Number = 6;
    other->m_LevelInfo->m_RealTime = 23;
    profiles.levels->m_Levels.emplace_back(other);

    // Called without an argument, FindLevel uses the profile's current level number, which is -1
    // until a level is chosen. Level numbers that match no entry, such as 9 later on, give null
    // too.
    EXPECT_EQ(profiles.levels->FindLevel(), nullptr) << "level -1";
    EXPECT_EQ(GetCurrentLevelInfo(), nullptr);
    profiles.info->m_CurrentLevelNumber = 6;
    EXPECT_EQ(profiles.levels->FindLevel(), other);
    EXPECT_EQ(GetCurrentLevelInfo(), other->m_LevelInfo.get());
    host.hasBook = false;
    EXPECT_EQ(GetCurrentLevelInfo(), nullptr) << "not without the book";
    EXPECT_FLOAT_EQ(GetTotalRealTime(), 123.0f);
    profiles.info->m_CurrentLevelNumber = 9;
    EXPECT_EQ(profiles.levels->FindLevel(), nullptr);
}

TEST(LevelInfoTest, TheClockRunsDownExceptInCarefreeMode) {
    LevelInfo info;
    info.m_TimeLeft = 1.0f;
    info.SubtractTime(0.25f);
    EXPECT_FLOAT_EQ(info.m_TimeLeft, 0.75f) << "without a profile the clock runs";
    recordstest::ProfileStore profiles;
    // Subtracting 5 from the remaining 0.75 stops at 0 and does not go negative.
    info.SubtractTime(5.0f);
    EXPECT_FLOAT_EQ(info.m_TimeLeft, 0.0f);
    info.m_TimeLeft = 2.0f;
    profiles.info->m_GameMode = kGameModeCarefree;
    info.SubtractTime(1.0f);
    EXPECT_FLOAT_EQ(info.m_TimeLeft, 2.0f);
    info.m_PreviousHints = 4;
    std::unique_ptr<LevelInfo> copy(info.Clone());
    EXPECT_EQ(Saved(*copy), Saved(info));
    EXPECT_EQ(copy->m_PreviousHints, 4);
}

TEST(LevelsRecordTest, ATableReadsBackAsWritten) {
    Levels levels;
    levels.m_Levels.push_back(TwoEntryLevel());
    levels.m_Levels[0]->m_LevelInfo->m_TimeLeft = 12.5f;
    levels.m_Levels[0]->m_LevelInfo->m_RealTime = 77;
    levels.m_Levels[0]->m_PageCustomization = u"night";
    levels.m_Levels[0]->SetEntrySceneName(u"Pier", u"boat");
    // The two sides differ for this level after reading, since the missing clock is written as an
    // empty element and comes back as a new object. That is why the saved text is compared for the
    // first level only.
    levels.m_Levels.push_back(std::make_unique<Level>()); // no clock: an empty element
    XmlNode node(u"Record");
    levels.SaveXML(&node);
    EXPECT_TRUE(node.FindChild(u"m_Levels/m_Levels1/m_LevelInfo"));
    EXPECT_EQ(node.FindChild(u"m_Levels/m_Levels0/m_LevelInfo/m_TimeLeft")->GetAttributeOr(u"type", u""),
              u"float");
    EXPECT_TRUE(node.FindChild(u"m_Levels/m_Levels0/m_LevelEntries/m_LevelEntries1/m_SceneName"));

    Levels read;
    read.LoadXML(&node);
    ASSERT_EQ(read.m_Levels.size(), 2u);
    // The running entry "boat" and the initial entry "dock" are stored separately, so a level that
    // has moved on can still be restarted after loading.
    EXPECT_EQ(read.m_Levels[0]->m_LevelEntries[1]->m_SceneName, u"boat");
    EXPECT_EQ(read.m_Levels[0]->m_InitialLevelEntries[1]->m_SceneName, u"dock");
    ASSERT_TRUE(read.m_Levels[1]->m_LevelInfo) << "reading always gives a clock";
    EXPECT_EQ(Saved(*read.m_Levels[0]), Saved(*levels.m_Levels[0]));
    EXPECT_EQ(read.GetBook(), nullptr);
}

} // namespace
