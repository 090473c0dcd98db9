/*
 * Tests how scenes, locations and translations are read from XML. The first group hands single
 * elements to ReadSceneElement and checks defaults, attribute forms, nested scenes and the
 * elements that are refused. The second group runs BookRecords on whole documents that a cache
 * loads from a map in memory, so a test sets the text, calls a read method and looks at the
 * records. A refused scene comes back as null, whereas a document that fails part-way returns
 * false and keeps what was read before the failure. The last test puts the game's own data files
 * through the same path.
 */
#include "game/shell/locations/LocationsFile.h"

#include "engine/core/xml/XmlDocumentCache.h"
#include "game/shell/locations/BookRecords.h"
#include "game/shell/records/SceneInfo.h"
#include "tests/game/shell/records/RecordsTestSupport.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

using namespace TolvEngine;
using recordstest::ParseXml;

namespace {

// Returns null when the reader refuses the element. The text itself must be well-formed, since the
// parsed element is dereferenced unchecked. No location is passed, so the scene has no owner to
// point back to.
std::unique_ptr<SceneInfo> ReadScene(const std::string& xml) {
    auto element = ParseXml(xml.c_str());
    return std::unique_ptr<SceneInfo>(ReadSceneElement(nullptr, *element));
}

// The tag is left open on purpose: callers append attributes and then "/>", or ">" with children
// and the closing tag. It holds the three attributes a scene cannot do without.
const std::string kScene = "<SCENE name=\"hall\" package=\"hall_pkg\" number=\"7\" ";

TEST(SceneElementTest, DefaultsOfAPlainScene) {
    auto scene = ReadScene(kScene + "/>");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->m_Name, u"hall");
    EXPECT_EQ(scene->m_Package, u"hall_pkg");
    EXPECT_EQ(scene->m_Number, 7u);
    // 999 stands in all four counts when items_to_win is absent, and it comes back below when the
    // attribute has an unusable form.
    EXPECT_EQ(scene->m_ItemsToWin, 999u);
    EXPECT_EQ(scene->m_SeasonedItemsToWin, 999u);
    EXPECT_EQ(scene->m_InitialItemsToWin, 999u);
    EXPECT_EQ(scene->m_SeasonedInitialItemsToWin, 999u);
    // 5 is also the result for an icon word that is not known, so the two cases cannot be told
    // apart afterwards.
    EXPECT_EQ(scene->m_CircleIcon, 5);
    EXPECT_EQ(scene->m_CircleAfterLetterIcon, 5);
    EXPECT_EQ(scene->m_CompleteMessageType, 1);
    EXPECT_EQ(scene->m_ButtonsUpperPanel, u"DefaultButtonsUpperPanel");
    EXPECT_EQ(scene->m_ButtonsDownPanel, u"DefaultButtonsDownPanel");
    EXPECT_TRUE(scene->m_DicesAllow);
    EXPECT_TRUE(scene->m_CouponsAllow);
    EXPECT_FALSE(scene->m_HintAllow);
    EXPECT_FALSE(scene->m_NeedToShowLetter);
    EXPECT_FALSE(scene->m_HasEscape);
    EXPECT_EQ(scene->GetLocation(), nullptr);
}

TEST(SceneElementTest, AttributeValues) {
    struct Case {
        const char* attributes;
        std::function<void(const SceneInfo&)> check;
    };
    // Each case is read into a fresh scene on top of the three required attributes, so a case sees
    // only its own values and the defaults.
    const Case cases[] = {
        {"items_to_win=\"12,15\"",
         [](const SceneInfo& s) {
             // In a pair the first number is the normal value and the second the seasoned one. The
             // initial counts start out equal to them.
             EXPECT_EQ(s.m_ItemsToWin, 12u);
             EXPECT_EQ(s.m_InitialItemsToWin, 12u);
             EXPECT_EQ(s.m_SeasonedItemsToWin, 15u);
             EXPECT_EQ(s.m_SeasonedInitialItemsToWin, 15u);
         }},
        {"items_to_win=\"1,2,3\"",
         [](const SceneInfo& s) {
             // Three parts are neither a single value nor a pair, so the default stays. A category
             // count treats the same text differently, as the test of categories shows.
             EXPECT_EQ(s.m_ItemsToWin, 999u);
             EXPECT_EQ(s.m_SeasonedItemsToWin, 999u);
         }},
        {"easy=\"0x10\" hard=\"010\"",
         [](const SceneInfo& s) {
             // The prefix sets the base: 0x10 is 16 and 010 is octal, hence 8. A leading zero in a
             // data file therefore changes the value. A single number serves both the normal and
             // the seasoned field.
             EXPECT_EQ(s.m_Easy, 16u);
             EXPECT_EQ(s.m_SeasonedEasy, 16u);
             EXPECT_EQ(s.m_Hard, 8u);
             EXPECT_EQ(s.m_SeasonedHard, 8u);
         }},
        {"hard=\"2, 5\" normal=\"4\" objectiveFrame=\"3\" max_inventory=\"6\"",
         [](const SceneInfo& s) {
             // The blank after the comma does no harm: "2, 5" still splits into 2 and 5.
             EXPECT_EQ(s.m_Hard, 2u);
             EXPECT_EQ(s.m_SeasonedHard, 5u);
             EXPECT_EQ(s.m_Normal, 4u);
             EXPECT_EQ(s.m_ObjectiveFrame, 3u);
             EXPECT_EQ(s.m_MaxInventory, 6);
         }},
        {"icon=\"rainbow\" type=\"BaI\"",
         [](const SceneInfo& s) {
             EXPECT_EQ(s.m_CircleIcon, 5);
             EXPECT_EQ(s.m_Type, 3);
         }},
        {"icon=\"BaI\" type=\"Minigame\"",
         [](const SceneInfo& s) {
             // Icon and type have separate word lists: "BaI" is 4 as an icon here but 3 as a type
             // in the case before.
             EXPECT_EQ(s.m_CircleIcon, 4);
             EXPECT_EQ(s.m_Type, 0) << "words are case-sensitive";
         }},
        {"gameMode=\"ordered\" encryptMode=\"jumble\" completeMessageType=\"none\" win_progress=\"by_condition\" "
         "status=\"completed\"",
         [](const SceneInfo& s) {
             EXPECT_EQ(s.m_OrderMode, 1);
             EXPECT_EQ(s.m_EncryptMode, 2);
             EXPECT_EQ(s.m_CompleteMessageType, 0);
             EXPECT_EQ(s.m_WinProgress, 1);
             EXPECT_EQ(s.m_Status, 3);
         }},
        {"locationTitle=\"Hall\"",
         [](const SceneInfo& s) {
             // Without a title of its own the finished state takes over the plain title; the next
             // case gives both.
             EXPECT_EQ(s.m_LocationTitle, u"Hall");
             EXPECT_EQ(s.m_LocationTitleFinished, u"Hall");
         }},
        {"locationTitle=\"Hall\" locationTitleFinished=\"Hall, done\" ambient=\"amb\" puzzleName=\"p.xml\" "
         "boardClass=\"PipesBoard\" centralPanel=\"Central\" bttnUpperPanel=\"Up\" bttnDownPanel=\"Down\"",
         [](const SceneInfo& s) {
             EXPECT_EQ(s.m_LocationTitleFinished, u"Hall, done");
             EXPECT_EQ(s.m_AmbientFile, u"amb");
             EXPECT_EQ(s.m_PuzzleName, u"p.xml");
             EXPECT_EQ(s.m_BoardClass, u"PipesBoard");
             EXPECT_EQ(s.m_CentralPanel, u"Central");
             EXPECT_EQ(s.m_ButtonsUpperPanel, u"Up");
             EXPECT_EQ(s.m_ButtonsDownPanel, u"Down");
         }},
        {"hintAllow=\"true\" dicesAllow=\"yes\" couponsAllow=\"TRUE\" snfItemsInPopup=\"true\" timeOff=\"true\" "
         "hideInactiveItems=\"Yes\" hideInactiveTokens=\"0\"",
         [](const SceneInfo& s) {
             EXPECT_TRUE(s.m_HintAllow);
             // An unrecognised word is not the same as a missing attribute: dicesAllow defaults to
             // true, yet "yes" turns it off.
             EXPECT_FALSE(s.m_DicesAllow) << "only \"true\" is true";
             EXPECT_FALSE(s.m_CouponsAllow);
             EXPECT_TRUE(s.m_HasSNFItemsInPopup);
             EXPECT_TRUE(s.m_TimeOff);
             // The two hideInactive flags follow a looser rule than the flags above: "Yes" counts
             // as true here.
             EXPECT_TRUE(s.m_HideInactiveItems);
             EXPECT_FALSE(s.m_HideInactiveTokens);
         }},
        {"showLetter=\"true\" letter=\"letter_1\" icon_after_letter=\"puzzle\"",
         [](const SceneInfo& s) {
             EXPECT_TRUE(s.m_NeedToShowLetter);
             EXPECT_EQ(s.m_Letter, u"letter_1");
             EXPECT_EQ(s.m_CircleAfterLetterIcon, 2);
         }},
        {"showLetter=\"no\" letter=\"letter_1\" icon_after_letter=\"odd\"",
         [](const SceneInfo& s) {
             // The letter and the icon are read even when showLetter is not true. The unknown word
             // "odd" falls back to 5 without failing the scene.
             EXPECT_FALSE(s.m_NeedToShowLetter);
             EXPECT_EQ(s.m_Letter, u"letter_1");
             EXPECT_EQ(s.m_CircleAfterLetterIcon, 5);
         }},
    };
    for (const Case& c : cases) {
        auto scene = ReadScene(kScene + c.attributes + "/>");
        ASSERT_TRUE(scene) << c.attributes;
        SCOPED_TRACE(c.attributes);
        c.check(*scene);
    }
}

TEST(SceneElementTest, CategoriesAndSubScenes) {
    // One scene with every kind of child: counts as a pair, as a single number and with three
    // parts, an escape scene with its own zoom scene, and two zoom scenes directly below.
    auto scene = ReadScene(kScene + "><CATEGORY name=\"keys\" count=\"2,4\"/><CATEGORY name=\"cups\" count=\"3\"/>"
                                    "<CATEGORY name=\"odd\" count=\"1,2,3\"/>"
                                    "<SCENE_ESCAPE name=\"esc\" package=\"esc_pkg\" number=\"8\" icon=\"crisis\">"
                                    "<SCENE_ZOOM name=\"deep\" package=\"d\" number=\"9\"/></SCENE_ESCAPE>"
                                    "<SCENE_ZOOM name=\"z1\" package=\"z\" number=\"10\"/>"
                                    "<SCENE_ZOOM name=\"z2\" package=\"z\" number=\"11\"/></SCENE>");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->m_Categories.at(u"keys"), 2u);
    EXPECT_EQ(scene->m_SeasonedCategories.at(u"keys"), 4u);
    EXPECT_EQ(scene->m_Categories.at(u"cups"), 3u);
    EXPECT_EQ(scene->m_SeasonedCategories.at(u"cups"), 3u);
    // Reading stops at the first comma, so "1,2,3" gives 1, where items_to_win would fall back to
    // 999.
    EXPECT_EQ(scene->m_Categories.at(u"odd"), 1u) << "three parts: the whole text as one number";
    ASSERT_TRUE(scene->m_HasEscape);
    ASSERT_TRUE(scene->GetEscapeInfo());
    // The flag marks the nested scene; the scene that owns it has m_HasEscape instead.
    EXPECT_TRUE(scene->GetEscapeInfo()->m_IsEscape);
    EXPECT_FALSE(scene->m_IsEscape);
    EXPECT_EQ(scene->GetEscapeInfo()->m_CircleIcon, 3);
    EXPECT_TRUE(scene->GetEscapeInfo()->FindZoomInfo(u"deep"));
    // Only the two direct zoom scenes are listed, in document order. "deep" belongs to the escape
    // scene and is not passed up.
    ASSERT_EQ(scene->m_ZoomInfos.size(), 2u);
    EXPECT_EQ(scene->m_ZoomInfos[1]->m_Name, u"z2");
}

TEST(SceneElementTest, FailingElements) {
    // The first three each lack one of name, package and number. The next two show that the mere
    // presence of showLetter, even as "false", calls for both letter and icon_after_letter. The
    // rest have a CATEGORY without count, a second SCENE_ESCAPE, and zoom scenes lacking an
    // attribute, one of them two levels down. A fault at any depth makes the whole outer scene
    // null.
    const char* cases[] = {
        "<SCENE package=\"p\" number=\"1\"/>",
        "<SCENE name=\"a\" number=\"1\"/>",
        "<SCENE name=\"a\" package=\"p\"/>",
        "<SCENE name=\"a\" package=\"p\" number=\"1\" showLetter=\"false\"/>",
        "<SCENE name=\"a\" package=\"p\" number=\"1\" showLetter=\"true\" letter=\"l\"/>",
        "<SCENE name=\"a\" package=\"p\" number=\"1\"><CATEGORY name=\"c\"/></SCENE>",
        "<SCENE name=\"a\" package=\"p\" number=\"1\"><SCENE_ESCAPE name=\"e\" package=\"p\" number=\"2\"/>"
        "<SCENE_ESCAPE name=\"f\" package=\"p\" number=\"3\"/></SCENE>",
        "<SCENE name=\"a\" package=\"p\" number=\"1\"><SCENE_ZOOM name=\"z\" number=\"2\"/></SCENE>",
        "<SCENE name=\"a\" package=\"p\" number=\"1\"><SCENE_ESCAPE name=\"e\" package=\"p\" number=\"2\">"
        "<SCENE_ZOOM package=\"p\" number=\"3\"/></SCENE_ESCAPE></SCENE>",
    };
    for (const char* c : cases) EXPECT_FALSE(ReadScene(c)) << c;
}

// Documents from memory instead of the file manager; the profile store is
// there so that the reader's merge into the profiles runs.
class LocationsFileTest : public ::testing::Test {
protected:
    // Replaces a document. The cached copy has to go as well, or the next read would still see the
    // old text.
    void SetFile(const WString& name, std::string text) {
        files[name] = std::move(text);
        cache.Remove(name);
    }
    void SetLocations(const std::string& body) { SetFile(u"locations.xml", "<LOCATIONS>" + body + "</LOCATIONS>"); }

    std::map<WString, std::string> files;
    // Returning false tells the cache that there is no such file, and the reads then fail. The
    // loader uses files, so that map is declared before the cache.
    XmlDocumentCache cache{[this](const WString& name, std::vector<uint8_t>& content) {
        const auto it = files.find(name);
        if (it == files.end()) return false;
        content.assign(it->second.begin(), it->second.end());
        return true;
    }};
    BookRecords book;
};

TEST_F(LocationsFileTest, LocationsInOrderWithTheirScenes) {
    // The number may be hexadecimal here too, and the unknown NOTE element between the scenes is
    // skipped without failing the read.
    SetLocations("<LOCATION title=\"Station\" number=\"0x1\" viewName=\"sign_s\">"
                 "<SCENE name=\"hall\" package=\"h\" number=\"1\"/><NOTE/><SCENE name=\"roof\" package=\"r\" "
                 "number=\"2\"/></LOCATION><LOCATION title=\"Pier\" number=\"2\" viewName=\"sign_p\"/>");
    ASSERT_TRUE(book.ReadLocations());
    const Locations& locations = book.GetLocations();
    ASSERT_EQ(locations.m_Locations.size(), 2u);
    const Location& station = *locations.m_Locations[0];
    EXPECT_EQ(station.m_Title, u"Station");
    EXPECT_EQ(station.m_Number, 1u);
    EXPECT_EQ(station.m_ViewName, u"sign_s");
    ASSERT_EQ(station.m_Scenes.size(), 2u);
    EXPECT_EQ(station.m_Scenes[1]->m_Name, u"roof");
    // Read as part of a location, a scene points back to it, unlike the scenes read alone above.
    EXPECT_EQ(station.m_Scenes[1]->GetLocation(), &station);
    EXPECT_EQ(locations.FindLocationOfScene(u"roof"), &station);
    EXPECT_EQ(locations.FindLocationByTitle(u"Pier"), locations.m_Locations[1].get());
}

TEST_F(LocationsFileTest, ALocationNumberIsTakenOnce) {
    // The second location with number 1 is dropped, but the read still succeeds: a duplicate is
    // not a failure.
    SetLocations("<LOCATION title=\"Station\" number=\"1\" viewName=\"a\"/>"
                 "<LOCATION title=\"Again\" number=\"1\" viewName=\"b\"/>");
    ASSERT_TRUE(book.ReadLocations());
    ASSERT_EQ(book.GetLocations().m_Locations.size(), 1u);
    EXPECT_EQ(book.GetLocations().m_Locations[0]->m_Title, u"Station");
}

TEST_F(LocationsFileTest, AFailureKeepsTheLocationsBefore) {
    // The bad location stands between A and C. It is dropped whole, even in the last case where
    // its first scene is fine, and C is never reached, so only A is left.
    const char* cases[] = {
        "<LOCATION number=\"2\" viewName=\"b\"/>",
        "<LOCATION title=\"B\" viewName=\"b\"/>",
        "<LOCATION title=\"B\" number=\"2\"/>",
        "<LOCATION title=\"B\" number=\"2\" viewName=\"b\"><SCENE name=\"ok\" package=\"p\" number=\"1\"/>"
        "<SCENE name=\"bad\" package=\"p\" number=\"2\" showLetter=\"false\"/></LOCATION>",
    };
    for (const char* c : cases) {
        // Emptied so that a location left by the previous case cannot pass for one that this read
        // added.
        book.GetLocations().m_Locations.clear();
        SetLocations(std::string("<LOCATION title=\"A\" number=\"1\" viewName=\"a\"/>") + c +
                     "<LOCATION title=\"C\" number=\"3\" viewName=\"c\"/>");
        EXPECT_FALSE(book.ReadLocations()) << c;
        ASSERT_EQ(book.GetLocations().m_Locations.size(), 1u) << c;
        EXPECT_EQ(book.GetLocations().m_Locations[0]->m_Title, u"A");
    }
    files.clear();
    // Clearing the map is not enough: the cached document must go too, so that the loader is asked
    // again and reports the file as missing.
    cache.Remove(u"locations.xml");
    EXPECT_FALSE(book.ReadLocations()) << "missing file";
    SetFile(u"locations.xml", "<LOCATIONS><LOCATION");
    EXPECT_FALSE(book.ReadLocations()) << "unparsable file";
}

TEST_F(LocationsFileTest, Translations) {
    // "key" appears twice to show which entry wins. The Item named "bad" lacks its translation and
    // ends the read, so "cup" before it is kept and "late" after it is never seen.
    SetFile(u"locations_translation.xml",
            "<T><SCENE name=\"hall\"><Item name=\"key\" translation=\"Old key\"/>"
            "<Item name=\"key\" translation=\"Brass key\"/></SCENE><SCENE name=\"empty\"/>"
            "<SCENE name=\"roof\"><Item name=\"cup\" translation=\"Cup\"/><Item name=\"bad\"/>"
            "<Item name=\"late\" translation=\"Late\"/></SCENE></T>");
    EXPECT_FALSE(book.ReadTranslations()) << "an Item without translation";
    EXPECT_EQ(book.GetTranslation(u"hall", u"key"), u"Brass key") << "a later entry replaces";
    EXPECT_EQ(book.GetTranslation(u"roof", u"cup"), u"Cup") << "entries before the failure stay";
    EXPECT_EQ(book.GetTranslation(u"roof", u"late"), u"");
    EXPECT_EQ(book.GetTranslation(u"hall", u"Key"), u"") << "names are exact";
    // Must come before the lookup on the next line, because GetTranslation itself adds the scene
    // it is asked for.
    EXPECT_FALSE(book.GetTranslations().count(u"nowhere"));
    EXPECT_EQ(book.GetTranslation(u"nowhere", u"key"), u"");
    EXPECT_TRUE(book.GetTranslations().count(u"nowhere")) << "an unknown scene is entered empty";

    SetFile(u"locations_translation.xml", "<T><SCENE><Item name=\"a\" translation=\"b\"/></SCENE></T>");
    EXPECT_FALSE(book.ReadTranslations()) << "a SCENE without name";
    files.erase(u"locations_translation.xml");
    cache.Remove(u"locations_translation.xml");
    EXPECT_FALSE(book.ReadTranslations()) << "missing file";
}

TEST_F(LocationsFileTest, TheSampleFilesRead) {
    // The files are read from the source tree into the map, so they take the same way through the
    // cache as the texts above. No cached copy needs removing, as each test gets a new fixture.
    const std::string folder = std::string(TOLV_SOURCE_DIR) + "/data/game/input/";
    for (const char* name : {"locations.xml", "locations_translation.xml", "levels.xml"})
        files[Utf8ToWide(name)] = tolvtest::ReadFileBytes(folder + name);
    // Reads locations, translations and levels in one call. The counts and lookups below show
    // whether each of them arrived.
    book.ReadFiles();
    ASSERT_EQ(book.GetLevels().m_Levels.size(), 6u);
    const Locations& locations = book.GetLocations();
    ASSERT_EQ(locations.m_Locations.size(), 3u);
    // Every level entry names a scene of the locations.
    for (const auto& level : book.GetLevels().m_Levels)
        for (const auto& entry : level->m_LevelEntries)
            EXPECT_TRUE(locations.FindScene(entry->m_LocationTitle, entry->m_SceneName))
                << WideToUtf8(entry->m_SceneName);
    EXPECT_EQ(book.GetTranslation(u"station_hall", u"ticket"), u"Train ticket");
    const SceneInfo* platform = locations.FindScene(u"Station", u"station_platform");
    // Asserted together, since the escape scene is dereferenced on the next line.
    ASSERT_TRUE(platform && platform->GetEscapeInfo());
    EXPECT_EQ(platform->GetEscapeInfo()->m_Type, 2);
    // The harbour at level 1 is a plain hidden-object scene with its crate's close-up.
    const SceneInfo* pier = locations.FindScene(u"Harbour", u"harbour_pier");
    ASSERT_TRUE(pier);
    EXPECT_FALSE(pier->m_NeedToShowLetter);
    EXPECT_EQ(pier->m_ItemsToWin, 16u);
    ASSERT_EQ(pier->m_ZoomInfos.size(), 1u);
    EXPECT_EQ(pier->m_ZoomInfos[0]->m_Name, u"harbour_pier_crate");
    // The close-up sets this itself: a scene that says nothing gets 1.
    EXPECT_EQ(pier->m_ZoomInfos[0]->m_CompleteMessageType, 0);
    // The market's two boards are made by their classes.
    EXPECT_EQ(locations.FindScene(u"Market", u"market_square")->m_BoardClass, u"PipesBoard");
    EXPECT_EQ(locations.FindScene(u"Market", u"ftm_rings_scene")->m_BoardClass, u"FTMBoard");
}

} // namespace
