/*
 * Tests the ProfileInfo record alone, in its saved XML form, and as one entry in a profile's
 * record list. The first tests build a record directly, change it, save it to a node and load that
 * node into a second record or inspect its elements. The later ones go through a ProfileStore
 * fixture, because the free lookup functions find their record through the current profile. Those
 * lookups go by position: index 0 is empty in the fixture, the ProfileInfo sits at 1 and the
 * Levels at 2, so saving and loading must never close a gap.
 */
#include "game/shell/records/ProfileInfo.h"

#include "game/shell/records/SceneInfo.h"
#include "tests/game/shell/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

using namespace TolvEngine;
using recordstest::ParseXml;
using recordstest::Saved;

namespace {

// A new record starts with level -1 and with four flags already in its map, one of them true.
// Other tests here count on those four entries, so a change to the defaults shows up in them as
// well.
TEST(ProfileInfoTest, DefaultsOfANewRecord) {
    ProfileInfo info;
    EXPECT_EQ(info.m_CurrentLevelNumber, -1);
    EXPECT_EQ(info.m_GameMode, kGameModeFirstTimeVisitor);
    EXPECT_TRUE(info.m_IsSeasonedTravelerLocked);
    EXPECT_TRUE(info.m_TutorialBalloonsEnable);
    const std::map<WString, bool> flags = {{u"TI_IsKeyForBridesRoomTaken", false},
                                           {u"TI_IsNumberOfBridesRoomShown", false},
                                           {u"TI_IsWasInstructionToVisitBridesRoom", true},
                                           {u"TI_IsSNFDisabled", false}};
    EXPECT_EQ(info.m_TransmitedInfo, flags);
    EXPECT_TRUE(info.m_Tutorial.empty());
}

// Sets members to values that differ from the defaults where those are known, for example false
// for m_TutorialBalloonsEnable, which starts as true. A member that the loader skipped would then
// keep its default and fail its own check.
TEST(ProfileInfoTest, EveryMemberSurvivesASaveAndALoad) {
    ProfileInfo info;
    info.m_CurrentLevelNumber = 12;
    info.m_BluebirdsFound = 3;
    info.m_ShowCAS = true;
    // Adds a fifth flag beside the four defaults. The checks below look for this one and for a
    // default that is true, so both kinds must come through the load.
    info.SetTransmitedInfo(u"TI_Story", true);
    info.m_GameMode = kGameModeSeasonedTraveler;
    info.m_GameModeForHighScores = kGameModeCarefree;
    info.m_IsSeasonedTravelerLocked = false;
    info.m_GameStarted = true;
    info.SetTutorialShown(u"balloon_zoom", true);
    info.m_LockMessages = info.m_CustomCursor = true;
    info.m_TutorialBalloonsEnable = false;
    info.m_SceneCASName = u"hall_scene";
    info.m_OverallTime = 4711;
    info.m_BaIInfo.info21 = -7;
    info.m_IsFirstPMSceneCompleted = info.m_IsSecondPMSceneCompleted = true;
    info.m_IsGameCompleted = info.m_HighScoreSet = true;

    XmlNode node(u"Record");
    info.SaveXML(&node);
    ProfileInfo read;
    read.LoadXML(&node);
    EXPECT_EQ(Saved(read), Saved(info));
    // Each member on its own, against the values set above (not against the
    // writer's output, which would miss a member it leaves out).
    EXPECT_EQ(read.m_CurrentLevelNumber, 12);
    EXPECT_EQ(read.m_BluebirdsFound, 3);
    EXPECT_TRUE(read.m_ShowCAS);
    EXPECT_TRUE(read.m_TransmitedInfo.at(u"TI_Story"));
    EXPECT_TRUE(read.m_TransmitedInfo.at(u"TI_IsWasInstructionToVisitBridesRoom"));
    EXPECT_EQ(read.m_GameMode, kGameModeSeasonedTraveler);
    EXPECT_EQ(read.m_GameModeForHighScores, kGameModeCarefree);
    EXPECT_FALSE(read.m_IsSeasonedTravelerLocked);
    EXPECT_TRUE(read.m_GameStarted);
    EXPECT_EQ(read.m_Tutorial, (std::map<WString, bool>{{u"balloon_zoom", true}}));
    EXPECT_TRUE(read.m_LockMessages);
    EXPECT_TRUE(read.m_CustomCursor);
    EXPECT_FALSE(read.m_TutorialBalloonsEnable);
    EXPECT_EQ(read.m_SceneCASName, u"hall_scene");
    EXPECT_EQ(read.m_OverallTime, 4711);
    EXPECT_EQ(read.m_BaIInfo.info21, -7);
    // info00 was left alone while info21 was set to -7, so this catches a value that lands in the
    // wrong field of the group.
    EXPECT_EQ(read.m_BaIInfo.info00, 0);
    EXPECT_TRUE(read.m_IsFirstPMSceneCompleted);
    EXPECT_TRUE(read.m_IsSecondPMSceneCompleted);
    EXPECT_TRUE(read.m_IsGameCompleted);
    EXPECT_TRUE(read.m_HighScoreSet);
    // The saved form holds the record's whole member table, in its order.
    std::vector<WString> names;
    for (const XmlNode* child : node.GetChildren()) names.push_back(child->GetName());
    EXPECT_EQ(names, (std::vector<WString>{
                         u"m_CurrentLevelNumber", u"m_BluebirdsFound", u"m_ShowCAS", u"m_TransmitedInfo",
                         u"m_GameMode", u"m_GameModeForHighScores", u"m_IsSeasonedTravelerLocked", u"m_GameStarted",
                         u"m_Tutorial", u"m_LockMessages", u"m_CustomCursor", u"m_TutorialBalloonsEnable",
                         u"m_SceneCASName", u"m_OverallTime", u"m_BaIInfo", u"m_IsFirstPMSceneCompleted",
                         u"m_IsSecondPMSceneCompleted", u"m_IsGameCompleted", u"m_HighScoreSet"}));
}

// Pins the layout of the XML itself, which a save followed by a load can't do: a writer and a
// reader that changed together would still agree with each other.
TEST(ProfileInfoTest, SavedFormOfMapsAndTheBuildAnItemChoices) {
    ProfileInfo info;
    XmlNode node(u"Record");
    info.SaveXML(&node);
    // Elements in member order, the maps in key order.
    std::vector<WString> names;
    for (const XmlNode* child : node.GetChildren()) names.push_back(child->GetName());
    ASSERT_EQ(names.size(), 19u);
    // Positions count from 0, so index 3 is the fourth element and index 14 the fifteenth of the
    // 19.
    EXPECT_EQ(names[3], u"m_TransmitedInfo");
    EXPECT_EQ(names[14], u"m_BaIInfo");
    const XmlNode* flags = node.FindChildByName(u"m_TransmitedInfo");
    ASSERT_EQ(flags->GetChildren().size(), 4u);
    const XmlNode* first = flags->GetChildren()[0];
    EXPECT_EQ(first->GetName(), u"m_TransmitedInfo");
    // The map sorts by key, and after the shared start "TI_Is" the letter K comes before N, S and
    // W. This flag is therefore written first, whatever the order of insertion.
    EXPECT_EQ(first->GetAttributeOr(u"key", u""), u"TI_IsKeyForBridesRoomTaken");
    EXPECT_EQ(first->GetAttributeOr(u"type", u""), u"bool");
    EXPECT_EQ(first->GetAttributeOr(u"value", u""), u"0");
    const XmlNode* bai = node.FindChildByName(u"m_BaIInfo");
    EXPECT_EQ(bai->GetAttributeOr(u"type", u""), u"RObject");
    std::vector<WString> order;
    for (const XmlNode* child : bai->GetChildren()) order.push_back(child->GetName());
    // The second digit is the outer step and the first digit the inner one: 00, 10, 20, 30, then
    // 01, 11, 21, 31. Sorting the names would give a different order.
    EXPECT_EQ(order, (std::vector<WString>{u"info00", u"info10", u"info20", u"info30", u"info01", u"info11",
                                           u"info21", u"info31"}));
}

// Loads a record that has just two of its elements. A member without an element keeps the value it
// had before the load, such as -1 for the level, and a map entry without a key is dropped while
// its neighbour is still read.
TEST(ProfileInfoTest, MissingOrDamagedPartsKeepTheirValues) {
    auto node = ParseXml("<Record><m_GameMode value=\"2\" type=\"int\"/>"
                         "<m_Tutorial><m_Tutorial value=\"1\" type=\"bool\"/>"
                         "<m_Tutorial value=\"1\" type=\"bool\" key=\"intro\"/></m_Tutorial></Record>");
    ProfileInfo info;
    info.m_BaIInfo.info00 = 0;
    info.LoadXML(node.get());
    EXPECT_EQ(info.m_GameMode, kGameModeSeasonedTraveler);
    EXPECT_EQ(info.m_CurrentLevelNumber, -1);
    EXPECT_EQ(info.m_Tutorial, (std::map<WString, bool>{{u"intro", true}})) << "an entry without key is skipped";
    // The XML has no m_TransmitedInfo element, so the four default flags must not be cleared by
    // the load.
    EXPECT_EQ(info.m_TransmitedInfo.size(), 4u);
    for (int32_t value : {info.m_BaIInfo.info00, info.m_BaIInfo.info01, info.m_BaIInfo.info10,
                          info.m_BaIInfo.info11, info.m_BaIInfo.info20, info.m_BaIInfo.info21,
                          info.m_BaIInfo.info30, info.m_BaIInfo.info31})
        EXPECT_EQ(value, 0);
}

// Asking for an unknown name is not a pure read: both getters insert the name with false. A caller
// that merely queries a flag therefore changes what the next save contains.
TEST(ProfileInfoTest, UnknownFlagsAndBalloonsAreAddedAsFalse) {
    ProfileInfo info;
    EXPECT_FALSE(info.GetTransmitedInfo(u"TI_New"));
    EXPECT_EQ(info.m_TransmitedInfo.count(u"TI_New"), 1u);
    EXPECT_TRUE(info.GetTransmitedInfo(u"TI_IsWasInstructionToVisitBridesRoom"));
    EXPECT_FALSE(info.IsTutorialShown(u"balloon"));
    EXPECT_EQ(info.m_Tutorial.count(u"balloon"), 1u);
    XmlNode node(u"Record");
    info.SaveXML(&node);
    // Four default flags plus TI_New make five. The balloon went into m_Tutorial, a map of its
    // own, and does not count here.
    EXPECT_EQ(node.FindChildByName(u"m_TransmitedInfo")->GetChildren().size(), 5u) << "the next save writes it";
}

// IsCASScene needs both the flag and a matching scene name, so the hall answers true after the
// call and the attic stays false. A null scene is accepted by both methods and gives false here.
TEST(ProfileInfoTest, MultipleChoiceSceneFollowsTheFlag) {
    ProfileInfo info;
    SceneInfo hall(u"hall", u"hall_pkg", 1);
    SceneInfo attic(u"attic", u"attic_pkg", 2);
    EXPECT_FALSE(info.IsCASScene(&hall));
    info.SetShowCAS(true, &hall);
    EXPECT_TRUE(info.IsCASScene(&hall));
    EXPECT_FALSE(info.IsCASScene(&attic));
    EXPECT_FALSE(info.IsCASScene(nullptr));
    info.SetShowCAS(true, nullptr);
    EXPECT_EQ(info.m_SceneCASName, u"hall") << "no scene: only the flag changes";
    // Switching off empties the stored name even though a scene is passed; the attic's name must
    // not be kept.
    info.SetShowCAS(false, &attic);
    EXPECT_FALSE(info.m_ShowCAS);
    EXPECT_TRUE(info.m_SceneCASName.empty());
}

// The order of the steps matters. The lookups are first tried with no store at all, and
// constructing the fixture is what makes a current profile available to them.
TEST(ProfileInfoTest, LookupsThroughTheCurrentProfile) {
    EXPECT_EQ(GetProfileInfo(), nullptr);
    EXPECT_FALSE(IsSeasonedTravelerMode()) << "no store, no profile";
    recordstest::ProfileStore profiles;
    EXPECT_EQ(GetProfileInfo(), profiles.info);
    EXPECT_FALSE(IsSeasonedTravelerMode());
    profiles.info->m_GameMode = kGameModeSeasonedTraveler;
    EXPECT_TRUE(IsSeasonedTravelerMode());
    // Shrinking to one entry drops the record at index 1, the one profiles.info refers to, so that
    // pointer must not be used after this step.
    profiles.store->GetCurrentProfile()->m_ProfileInfos.resize(1);
    EXPECT_EQ(GetProfileInfo(), nullptr) << "fewer than two records";
}

// Saves a whole profile and reads it into a separate one. The empty first place is written as an
// element of type NULL, which keeps the ProfileInfo at index 1 and the Levels at index 2.
TEST(ProfileInfoTest, ProfileRecordsKeepTheirPlacesThroughTheFile) {
    recordstest::ProfileStore profiles;
    IProfile* profile = profiles.store->GetCurrentProfile();
    profiles.info->m_CurrentLevelNumber = 7;
    XmlNode node(u"Profile");
    profile->SaveXML(&node);
    const XmlNode* list = node.FindChildByName(u"m_ProfileInfos");
    ASSERT_EQ(list->GetChildren().size(), 3u);
    EXPECT_EQ(list->GetChildren()[0]->GetAttributeOr(u"type", u""), u"NULL");
    EXPECT_EQ(list->GetChildren()[1]->GetAttributeOr(u"type", u""), u"ProfileInfo");
    EXPECT_EQ(list->GetChildren()[2]->GetAttributeOr(u"type", u""), u"Levels");

    IProfile read;
    read.LoadXML(&node);
    ASSERT_EQ(read.m_ProfileInfos.size(), 3u);
    EXPECT_EQ(read.m_ProfileInfos[0], nullptr);
    ASSERT_TRUE(read.m_ProfileInfos[1]);
    // The class is checked before the static_cast below, which does no check of its own.
    ASSERT_TRUE(read.m_ProfileInfos[1]->IsKindOf(ProfileInfo::GetStaticClass()));
    EXPECT_EQ(static_cast<ProfileInfo*>(read.m_ProfileInfos[1].get())->m_CurrentLevelNumber, 7);
    EXPECT_TRUE(read.m_ProfileInfos[2]->IsKindOf(Levels::GetStaticClass()));
}

// A type name that can't be turned into an object is treated like NULL: it leaves a null entry and
// the load goes on. Dropping it would move the Levels from index 2 to a lower one, where the
// lookup would miss them.
TEST(ProfileInfoTest, ANullOrUnknownRecordStaysANullEntryInItsPlace) {
    recordstest::ProfileStore profiles;
    IProfile* profile = profiles.store->GetCurrentProfile();
    // Emptied first, so the three entries counted after the load all come from the XML.
    profile->m_ProfileInfos.clear();
    auto node = ParseXml("<Profile><m_ProfileInfos><m_ProfileInfos0 type=\"NoSuchRecord\"/>"
                         "<m_ProfileInfos1 type=\"NULL\"/><m_ProfileInfos2 type=\"Levels\"/>"
                         "</m_ProfileInfos></Profile>");
    profile->LoadXML(node.get());
    ASSERT_EQ(profile->m_ProfileInfos.size(), 3u);
    EXPECT_EQ(profile->m_ProfileInfos[0], nullptr);
    EXPECT_EQ(profile->m_ProfileInfos[1], nullptr);
    EXPECT_NE(profile->m_ProfileInfos[2], nullptr);
    // Index 1 exists but holds null, a different case from a list that is too short; the lookup
    // returns null for both.
    EXPECT_EQ(GetProfileInfo(), nullptr);
    EXPECT_NE(GetProfileLevels(), nullptr) << "the levels stay at index 2";
}

} // namespace
