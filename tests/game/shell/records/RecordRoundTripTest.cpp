// Every saved member of the game's records set to a value of its own, written,
// read into a fresh record and compared member by member; the element list of
// each record is the documented member table, in order.
#include "game/shell/locations/Locations.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/HighScores.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/SceneInfo.h"
#include "game/shell/records/ScenePuzzle.h"
#include "tests/game/shell/records/RecordsTestSupport.h"
#include "tests/support/RecordRoundTrip.h"

#include <gtest/gtest.h>

using namespace TolvEngine;
using tolvtest::ExpectRoundTrip;
using tolvtest::SavedMember;

namespace {

// Compares two lists position by position, so a change of order fails as well. The size check
// comes first because it keeps read[i] within range. Three members are enough to tell entries
// apart here; the full member table of an entry has its own test. A failed assert leaves this
// helper but not the test that called it.
void ExpectSameEntries(const SceneInfo::EntryList& read, const SceneInfo::EntryList& written) {
    ASSERT_EQ(read.size(), written.size());
    ASSERT_FALSE(written.empty()) << "the fixture leaves the list empty";
    for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(read[i]->m_ID, written[i]->m_ID);
        EXPECT_EQ(read[i]->m_ViewName, written[i]->m_ViewName);
        EXPECT_EQ(read[i]->m_Count, written[i]->m_Count);
    }
}

// A find-list entry with every saved member its own value.
std::unique_ptr<FindListEntry> FullEntry(const WString& id) {
    auto entry = std::make_unique<FindListEntry>();
    entry->m_ID = id;
    // The texts are built from the id, so "key" gives "key_group", "key view" and "key views".
    // Entries with different ids then differ in these members too, and no two of the members hold
    // the same text.
    entry->m_GroupID = id + u"_group";
    entry->m_ViewName = id + u" view";
    entry->m_ViewPlural = id + u" views";
    entry->m_Found = true;
    entry->m_IsGroup = true;
    entry->m_Count = 3;
    entry->m_MaxCount = 7;
    entry->m_SuperClue = true;
    entry->m_DisplayName = u"7 " + id;
    entry->m_Params = -4;
    entry->m_JumbledName = u"ekl";
    // Holds a letter outside ASCII, so the text has to survive the save and the load as Unicode.
    entry->m_TranslatedName = u"Schl\u00fcssel";
    entry->m_IsInISpyList = true;
    return entry;
}

// The table lists names in the order in which they are saved. m_Params needs a row written by hand
// because its element is called "params", and the macro takes the name from the member.
TEST(RecordRoundTrip, FindListEntry) {
    using R = FindListEntry;
    // Saved in this order, which is not the order of the members.
    const std::vector<SavedMember<R>> table = {
        TOLV_SAVED_MEMBER(R, m_ID),          TOLV_SAVED_MEMBER(R, m_GroupID),
        TOLV_SAVED_MEMBER(R, m_ViewName),    TOLV_SAVED_MEMBER(R, m_DisplayName),
        TOLV_SAVED_MEMBER(R, m_IsInISpyList), TOLV_SAVED_MEMBER(R, m_JumbledName),
        TOLV_SAVED_MEMBER(R, m_TranslatedName), TOLV_SAVED_MEMBER(R, m_ViewPlural),
        TOLV_SAVED_MEMBER(R, m_Count),       TOLV_SAVED_MEMBER(R, m_MaxCount),
        TOLV_SAVED_MEMBER(R, m_Found),       TOLV_SAVED_MEMBER(R, m_IsGroup),
        TOLV_SAVED_MEMBER(R, m_SuperClue),
        {"params", [](const R& written, const R& read, const R&) { EXPECT_EQ(read.m_Params, written.m_Params); }},
    };
    ExpectRoundTrip(*FullEntry(u"key"), table, "find-list entry");
}

// Checks the list first and then a single entry with its own table. The list's row can't compare
// the pointers it holds, since the loaded entries are new objects, so it compares what they point
// to.
TEST(RecordRoundTrip, HighScores) {
    HighScores written;
    written.m_ScoreList.clear();
    // Out of order on purpose: reading keeps the order it finds.
    written.m_ScoreList.push_back(std::make_unique<HighScoreEntry>(u"Ada", u"Seasoned Traveler", 90000));
    written.m_ScoreList.push_back(std::make_unique<HighScoreEntry>(u"Bo", u"Carefree", 12));
    const std::vector<SavedMember<HighScores>> table = {
        {"m_ScoreList", [](const HighScores& w, const HighScores& r, const HighScores&) {
             // The assert protects the loop, which indexes both lists up to 2 without looking at
             // their sizes.
             ASSERT_EQ(r.m_ScoreList.size(), 2u);
             for (size_t i = 0; i < 2; ++i) {
                 EXPECT_EQ(r.m_ScoreList[i]->m_Name, w.m_ScoreList[i]->m_Name);
                 EXPECT_EQ(r.m_ScoreList[i]->m_GameMode, w.m_ScoreList[i]->m_GameMode);
                 EXPECT_EQ(r.m_ScoreList[i]->m_Time, w.m_ScoreList[i]->m_Time);
             }
         }},
    };
    HighScores read;
    // Emptied like the written list, so the two entries the check expects can come only from the
    // saved form. This is why the records are passed in by hand instead of leaving the helper to
    // make them.
    read.m_ScoreList.clear();
    const HighScores fresh;
    ExpectRoundTrip(written, read, fresh, table, "high scores");

    using E = HighScoreEntry;
    const std::vector<SavedMember<E>> entry = {TOLV_SAVED_MEMBER(E, m_Name), TOLV_SAVED_MEMBER(E, m_GameMode),
                                              TOLV_SAVED_MEMBER(E, m_Time)};
    // Uses the first entry of the written list, which is still owned by that list; the round trip
    // above did not take it.
    ExpectRoundTrip(*written.m_ScoreList[0], entry, "high-score entry");
}

// Fills a level info with distinct numbers. The fractions 61.5 and 420.25 are exact in binary
// floating point, so the tests can compare them for plain equality. The number 17 is looked for
// again by the level test.
std::unique_ptr<LevelInfo> FullLevelInfo() {
    auto info = std::make_unique<LevelInfo>();
    info->m_TimeLeft = 61.5f;
    info->m_InitialTime = 600.0f;
    info->m_SeasonedInitialTime = 420.25f;
    info->m_InitialHints = 5;
    info->m_SeasonedInitialHints = 2;
    info->m_Hints = 4;
    info->m_Number = 17;
    info->m_RealTime = 3601;
    return info;
}

// Works from the inside out: level info, level entry, level, then the list of levels. When an
// inner part breaks, its own check fails first and points at the cause, while the outer tables
// look at just a few values of each part.
TEST(RecordRoundTrip, LevelsAndTheirParts) {
    using I = LevelInfo;
    const std::vector<SavedMember<I>> info = {
        TOLV_SAVED_MEMBER(I, m_TimeLeft),     TOLV_SAVED_MEMBER(I, m_InitialTime),
        TOLV_SAVED_MEMBER(I, m_SeasonedInitialTime), TOLV_SAVED_MEMBER(I, m_InitialHints),
        TOLV_SAVED_MEMBER(I, m_SeasonedInitialHints), TOLV_SAVED_MEMBER(I, m_Hints),
        TOLV_SAVED_MEMBER(I, m_Number),       TOLV_SAVED_MEMBER(I, m_RealTime),
    };
    ExpectRoundTrip(*FullLevelInfo(), info, "level info");

    using E = Level::LevelEntry;
    const std::vector<SavedMember<E>> entry = {TOLV_SAVED_MEMBER(E, m_LocationTitle),
                                              TOLV_SAVED_MEMBER(E, m_SceneName),
                                              TOLV_SAVED_MEMBER(E, m_LocationBtn)};
    ExpectRoundTrip(E(u"Harbour", u"harbour_2", u"btn_harbour"), entry, "level entry");

    // Both entry lists of a level share this comparison. The table's rows capture it by reference,
    // which holds because the table is used up within this test. The check for an empty list keeps
    // a forgotten fixture from passing unnoticed.
    auto sameEntries = [](const Level::EntryList& read, const Level::EntryList& written) {
        ASSERT_EQ(read.size(), written.size());
        ASSERT_FALSE(written.empty());
        for (size_t i = 0; i < written.size(); ++i) {
            EXPECT_EQ(read[i]->m_LocationTitle, written[i]->m_LocationTitle);
            EXPECT_EQ(read[i]->m_SceneName, written[i]->m_SceneName);
            EXPECT_EQ(read[i]->m_LocationBtn, written[i]->m_LocationBtn);
        }
    };
    using L = Level;
    const std::vector<SavedMember<L>> level = {
        TOLV_SAVED_MEMBER(L, m_Number),
        {"m_InitialLevelEntries",
         [&](const L& w, const L& r, const L&) { sameEntries(r.m_InitialLevelEntries, w.m_InitialLevelEntries); }},
        {"m_LevelEntries", [&](const L& w, const L& r, const L&) { sameEntries(r.m_LevelEntries, w.m_LevelEntries); }},
        {"m_LevelInfo",
         [](const L&, const L& r, const L&) {
             // Compares with the constants from FullLevelInfo instead of the written record, after
             // making sure that the nested record exists at all.
             ASSERT_TRUE(r.m_LevelInfo);
             EXPECT_EQ(r.m_LevelInfo->m_Number, 17);
             EXPECT_EQ(r.m_LevelInfo->m_SeasonedInitialTime, 420.25f);
         }},
        TOLV_SAVED_MEMBER(L, m_LocationsPage),
        TOLV_SAVED_MEMBER(L, m_PageCustomization),
    };
    Levels written;
    auto* one = new Level();
    one->m_Number = 17;
    // The initial list gets two entries and the current list one, with a different scene name for
    // the harbour. If the save or the load swapped the two lists, the sizes would already
    // disagree.
    one->m_InitialLevelEntries.push_back(std::make_unique<E>(u"Harbour", u"harbour_1", u"btn_harbour"));
    one->m_InitialLevelEntries.push_back(std::make_unique<E>(u"Mill", u"mill_1", u"btn_mill"));
    one->m_LevelEntries.push_back(std::make_unique<E>(u"Harbour", u"harbour_3", u"btn_harbour"));
    one->m_LevelInfo = FullLevelInfo();
    one->m_LocationsPage = u"BaI";
    one->m_PageCustomization = u"evening";
    // From here the list owns the level, and the raw pointer stays usable below as long as written
    // lives.
    written.m_Levels.emplace_back(one);
    ExpectRoundTrip(*one, level, "level");

    const std::vector<SavedMember<Levels>> levels = {
        {"m_Levels", [](const Levels&, const Levels& r, const Levels&) {
             ASSERT_EQ(r.m_Levels.size(), 1u);
             EXPECT_EQ(r.m_Levels[0]->m_Number, 17);
             EXPECT_EQ(r.m_Levels[0]->m_PageCustomization, u"evening");
         }}};
    ExpectRoundTrip(written, levels, "levels");
    XmlNode node(u"Record");
    written.SaveXML(&node);
    // Elements of a list are named after the list with their index added, so the single level
    // becomes "m_Levels0". Map entries differ: they repeat the map's name and carry a key
    // attribute.
    EXPECT_EQ(tolvtest::ChildNames(*node.FindChildByName(u"m_Levels")), std::vector<std::string>{"m_Levels0"});
}

// A scene with every saved member its own value; numbers differ from each
// other so that two members swapped on the way are seen.
std::unique_ptr<SceneInfo> FullScene() {
    // The constructor arguments supply name, package and number, which is why the lines below
    // don't set them although the table checks all three.
    auto scene = std::make_unique<SceneInfo>(u"hall", u"hall_pkg", 4);
    scene->m_Status = kSceneInProgress;
    scene->m_WinProgress = 1;
    scene->m_CircleIcon = 2;
    scene->m_CircleAfterLetterIcon = 6;
    scene->m_OrderMode = 1;
    scene->m_EncryptMode = 2;
    scene->m_Type = 3;
    // The table gives this member a row of its own, which compares the written and the read value
    // and ignores its third argument.
    scene->m_CompleteMessageType = 0;
    scene->m_ItemsToWin = 11;
    scene->m_SeasonedItemsToWin = 12;
    scene->m_InitialItemsToWin = 13;
    scene->m_SeasonedInitialItemsToWin = 14;
    scene->m_ObjectiveFrame = 15;
    scene->m_Easy = 16;
    scene->m_SeasonedEasy = 17;
    scene->m_Hard = 18;
    scene->m_SeasonedHard = 19;
    scene->m_Normal = 20;
    scene->m_Special = 21;
    // "tools" appears in both maps with different counts, 2 here and 5 in the seasoned one, so
    // mixing up the maps can't go unnoticed.
    scene->SetCategoryCount(u"tools", 2);
    scene->SetCategoryCount(u"cups", 3);
    scene->SetSeasonedCategoryCount(u"tools", 5);
    // The four lists differ in length or in ids: key and lamp, then coin, bird and coupon. A list
    // saved under another list's name is therefore caught by ExpectSameEntries, which also rejects
    // an empty list.
    scene->m_FindList.push_back(FullEntry(u"key"));
    scene->m_FindList.push_back(FullEntry(u"lamp"));
    scene->m_FindListTokens.push_back(FullEntry(u"coin"));
    scene->m_BluebirdList.push_back(FullEntry(u"bird"));
    scene->m_CouponsList.push_back(FullEntry(u"coupon"));
    scene->SetPuzzleName(u"hall.xml");
    scene->m_HideInactiveItems = true;
    scene->m_HideInactiveTokens = true;
    scene->m_IsEscape = true;
    auto* escape = new SceneInfo(u"hall_escape", u"hall_escape_pkg", 1);
    // 9 here against 6 in the outer scene shows that the nested record's value was read, and not
    // the outer one's.
    escape->m_MaxInventory = 9;
    // The table expects m_HasEscape to be true, yet the fixture never assigns that flag directly,
    // so the escape record should keep going in through this setter.
    scene->SetEscapeInfo(escape);
    scene->m_HintAllow = true;
    scene->m_DicesAllow = true;
    scene->m_CouponsAllow = true;
    scene->m_HasSNFItemsInPopup = true;
    scene->m_IsSNFDisabled = true;
    scene->m_IsSNFCouponsDisabled = true;
    scene->m_IsSNFDiecesDisabled = true;
    scene->SetAmbientFile(u"hall_night");
    scene->m_TimeOff = true;
    scene->m_NeedToShowLetter = true;
    scene->SetLetter(u"letter_1");
    scene->m_MaxInventory = 6;
    // Two zooms are added so that their order can be checked. The table looks at the name of the
    // first and at the package and number of the second.
    scene->AddZoomInfo(new SceneInfo(u"hall_zoom", u"hall_zoom_pkg", 2));
    scene->AddZoomInfo(new SceneInfo(u"hall_zoom2", u"hall_zoom2_pkg", 3));
    scene->SetCentralPanel(u"FindListPanel");
    scene->SetButtonsUpperPanel(u"upper_buttons");
    scene->SetButtonsDownPanel(u"lower_buttons");
    scene->m_LocationTitle = u"Hall";
    scene->m_LocationTitleFinished = u"Hall (done)";
    scene->SetBoardClass(u"PipesBoard");
    scene->SetTransitions({u"attic", u"cellar"});
    return scene;
}

// Builds the rows for a scene in the order of its saved elements, so a new saved member needs a
// row at its proper place and a value in FullScene. Plain members use the macro. Lists, nested
// records and flags that belong to them have checks of their own, because comparing pointers would
// fail for objects made anew by the load.
std::vector<SavedMember<SceneInfo>> SceneTable() {
    using R = SceneInfo;
    // Makes a row for one entry list from a pointer to the member. The inner lambda has to copy
    // that pointer, since it runs long after this call and its parameters are gone.
    auto list = [](const char* name, SceneInfo::EntryList R::*member) {
        return SavedMember<R>{name, [member](const R& w, const R& r, const R&) { ExpectSameEntries(r.*member, w.*member); }};
    };
    return {
        TOLV_SAVED_MEMBER(R, m_Name),
        TOLV_SAVED_MEMBER(R, m_Package),
        TOLV_SAVED_MEMBER(R, m_Number),
        TOLV_SAVED_MEMBER(R, m_Status),
        TOLV_SAVED_MEMBER(R, m_WinProgress),
        TOLV_SAVED_MEMBER(R, m_CircleIcon),
        TOLV_SAVED_MEMBER(R, m_CircleAfterLetterIcon),
        TOLV_SAVED_MEMBER(R, m_OrderMode),
        TOLV_SAVED_MEMBER(R, m_EncryptMode),
        TOLV_SAVED_MEMBER(R, m_Type),
        {"m_CompleteMessageType",
         [](const R& w, const R& r, const R&) { EXPECT_EQ(r.m_CompleteMessageType, w.m_CompleteMessageType); }},
        TOLV_SAVED_MEMBER(R, m_ItemsToWin),
        TOLV_SAVED_MEMBER(R, m_SeasonedItemsToWin),
        TOLV_SAVED_MEMBER(R, m_InitialItemsToWin),
        TOLV_SAVED_MEMBER(R, m_SeasonedInitialItemsToWin),
        TOLV_SAVED_MEMBER(R, m_ObjectiveFrame),
        TOLV_SAVED_MEMBER(R, m_Easy),
        TOLV_SAVED_MEMBER(R, m_SeasonedEasy),
        TOLV_SAVED_MEMBER(R, m_Hard),
        TOLV_SAVED_MEMBER(R, m_SeasonedHard),
        TOLV_SAVED_MEMBER(R, m_Normal),
        TOLV_SAVED_MEMBER(R, m_Special),
        TOLV_SAVED_MEMBER(R, m_Categories),
        TOLV_SAVED_MEMBER(R, m_SeasonedCategories),
        list("m_FindList", &R::m_FindList),
        list("m_FindListTokens", &R::m_FindListTokens),
        list("m_BluebirdList", &R::m_BluebirdList),
        list("m_CouponsList", &R::m_CouponsList),
        TOLV_SAVED_MEMBER(R, m_PuzzleName),
        {"m_Puzzle",
         [](const R&, const R& r, const R&) {
             // The puzzle's state is read back through the scene's own XML: the loaded scene is
             // saved once more and the step attribute is looked up there. The 3 comes from the
             // state that AddPuzzleAndStore loads.
             ASSERT_TRUE(r.GetPuzzle());
             XmlNode node(u"Scene");
             r.SaveXML(&node);
             EXPECT_EQ(node.FindChildByName(u"m_Puzzle")->GetAttributeOr(u"step", u""), u"3")
                 << "the puzzle's kept state";
         }},
        TOLV_SAVED_MEMBER(R, m_HideInactiveItems),
        TOLV_SAVED_MEMBER(R, m_HideInactiveTokens),
        TOLV_SAVED_MEMBER(R, m_IsEscape),
        {"m_HasEscape", [](const R&, const R& r, const R&) { EXPECT_TRUE(r.m_HasEscape); }},
        {"m_EscapeInfo",
         [](const R&, const R& r, const R&) {
             ASSERT_TRUE(r.GetEscapeInfo());
             EXPECT_EQ(r.GetEscapeInfo()->m_Name, u"hall_escape");
             EXPECT_EQ(r.GetEscapeInfo()->m_MaxInventory, 9);
         }},
        TOLV_SAVED_MEMBER(R, m_HintAllow),
        TOLV_SAVED_MEMBER(R, m_DicesAllow),
        TOLV_SAVED_MEMBER(R, m_CouponsAllow),
        TOLV_SAVED_MEMBER(R, m_HasSNFItemsInPopup),
        TOLV_SAVED_MEMBER(R, m_IsSNFDisabled),
        TOLV_SAVED_MEMBER(R, m_IsSNFCouponsDisabled),
        TOLV_SAVED_MEMBER(R, m_IsSNFDiecesDisabled),
        TOLV_SAVED_MEMBER(R, m_AmbientFile),
        TOLV_SAVED_MEMBER(R, m_TimeOff),
        TOLV_SAVED_MEMBER(R, m_NeedToShowLetter),
        TOLV_SAVED_MEMBER(R, m_Letter),
        TOLV_SAVED_MEMBER(R, m_MaxInventory),
        {"m_ZoomInfos",
         [](const R&, const R& r, const R&) {
             // The size is asserted first, because the lines below index both entries.
             ASSERT_EQ(r.m_ZoomInfos.size(), 2u);
             EXPECT_EQ(r.m_ZoomInfos[0]->m_Name, u"hall_zoom");
             EXPECT_EQ(r.m_ZoomInfos[1]->m_Package, u"hall_zoom2_pkg");
             EXPECT_EQ(r.m_ZoomInfos[1]->m_Number, 3u);
         }},
        {"m_HasDataStore", [](const R&, const R& r, const R&) { EXPECT_TRUE(r.m_HasDataStore); }},
        {"m_DataStore",
         [](const R&, const R& r, const R&) {
             ASSERT_TRUE(r.GetDataStore());
             // The store is held as a general record, so its class is confirmed before the
             // static_cast. This also proves that the load made the right class from the saved
             // type name.
             ASSERT_TRUE(r.GetDataStore()->IsKindOf(Levels::GetStaticClass()));
             const auto* store = static_cast<const Levels*>(r.GetDataStore());
             ASSERT_EQ(store->m_Levels.size(), 1u);
             EXPECT_EQ(store->m_Levels[0]->m_Number, 23);
         }},
        TOLV_SAVED_MEMBER(R, m_CentralPanel),
        TOLV_SAVED_MEMBER(R, m_ButtonsUpperPanel),
        TOLV_SAVED_MEMBER(R, m_ButtonsDownPanel),
        TOLV_SAVED_MEMBER(R, m_LocationTitle),
        TOLV_SAVED_MEMBER(R, m_LocationTitleFinished),
        TOLV_SAVED_MEMBER(R, m_BoardClass),
        TOLV_SAVED_MEMBER(R, m_Transitions),
    };
}

// Gives the scene a puzzle with a kept state and, as its data store, a record
// the class registry can make again by name.
void AddPuzzleAndStore(SceneInfo& scene) {
    // The puzzle gets its state by loading a small scene fragment, the same way it would arrive
    // from a saved file. The fragment names nothing but the puzzle, and the scene's other members
    // are expected to keep the values from FullScene. The scene must already have an escape
    // record, since the next step clones it without a null check.
    auto state = recordstest::ParseXml("<Scene><m_Puzzle step=\"3\"><zone name=\"door\" open=\"1\"/></m_Puzzle></Scene>");
    // Reading makes a new escape record while the flag is set: keep ours.
    SceneInfo* escape = scene.GetEscapeInfo()->Clone();
    scene.LoadXML(state.get());
    // Must come after the load, which would otherwise replace the copy again and lose the name and
    // the 9 that the table expects.
    scene.SetEscapeInfo(escape);
    auto* store = new Levels();
    store->m_Levels.emplace_back(new Level());
    // 23 is the number the data store's row looks for, distinct from the 17 used for levels
    // elsewhere.
    store->m_Levels[0]->m_Number = 23;
    scene.SetDataStore(store);
}

// FullScene comes first because the second step needs its escape record. The puzzle state and the
// data store are added separately, so other tests can use a full scene without them.
TEST(RecordRoundTrip, SceneInfo) {
    auto written = FullScene();
    AddPuzzleAndStore(*written);
    ExpectRoundTrip(*written, SceneTable(), "scene");
}

// Checks one location with two scenes, then the list that holds it. Scenes are compared by a few
// members only, since the scene test covers the whole table; what counts here is that both arrive,
// in order, in the right location.
TEST(RecordRoundTrip, LocationsHoldTheirLocationsAndScenes) {
    using L = Location;
    const std::vector<SavedMember<L>> location = {
        TOLV_SAVED_MEMBER(L, m_Title),
        TOLV_SAVED_MEMBER(L, m_Number),
        TOLV_SAVED_MEMBER(L, m_ViewName),
        {"m_Scenes",
         [](const L& w, const L& r, const L&) {
             ASSERT_EQ(r.m_Scenes.size(), 2u);
             for (size_t i = 0; i < 2; ++i) {
                 EXPECT_EQ(r.m_Scenes[i]->m_Name, w.m_Scenes[i]->m_Name);
                 EXPECT_EQ(r.m_Scenes[i]->m_ItemsToWin, w.m_Scenes[i]->m_ItemsToWin);
             }
             // Just the first scene was given transitions, "attic" and "cellar", so this confirms
             // that a deeper part of a nested scene is saved too.
             EXPECT_EQ(r.m_Scenes[0]->m_Transitions, w.m_Scenes[0]->m_Transitions);
         }},
    };
    Locations written;
    auto* harbour = new Location();
    harbour->m_Title = u"Harbour";
    harbour->m_Number = 7;
    harbour->m_ViewName = u"harbour_view";
    harbour->m_Scenes.push_back(FullScene());
    harbour->m_Scenes.push_back(std::make_unique<SceneInfo>(u"pier", u"pier_pkg", 2));
    // 31 differs from the 11 of the full scene, so the loop above would notice if the two scenes
    // changed places or shared a value.
    harbour->m_Scenes[1]->m_ItemsToWin = 31;
    // The list takes over the location here. The pointer remains valid for the next check because
    // written outlives it.
    written.m_Locations.emplace_back(harbour);
    ExpectRoundTrip(*harbour, location, "location");

    // The outer list is checked one level further down, to the name of the second scene, which
    // shows that locations carry their scenes along when saved as a whole.
    const std::vector<SavedMember<Locations>> locations = {
        {"m_Locations", [](const Locations&, const Locations& r, const Locations&) {
             ASSERT_EQ(r.m_Locations.size(), 1u);
             EXPECT_EQ(r.m_Locations[0]->m_Title, u"Harbour");
             ASSERT_EQ(r.m_Locations[0]->m_Scenes.size(), 2u);
             EXPECT_EQ(r.m_Locations[0]->m_Scenes[1]->m_Name, u"pier");
         }}};
    ExpectRoundTrip(written, locations, "locations");
}

} // namespace
