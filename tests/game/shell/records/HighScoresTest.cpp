/*
 * Checks the table of best times: its default content, ranked insertion, mode names and XML form.
 * A lower time is better, a full table holds eight entries, and insertion is the step that
 * enforces this limit, while loading takes what the file has. Most checks turn the table into a
 * plain list of times in stored order, so one comparison covers content and ranking together.
 */
#include "game/shell/records/HighScores.h"

#include "game/shell/records/ProfileInfo.h"
#include "tests/game/shell/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

using namespace TolvEngine;
using recordstest::ParseXml;

namespace {

std::vector<uint32_t> Times(const HighScores& table) {
    std::vector<uint32_t> times;
    for (const auto& entry : table.m_ScoreList) times.push_back(entry->m_Time);
    return times;
}

TEST(HighScoresTest, TheDefaultTableIsSorted) {
    HighScores table;
    table.SetDefaults();
    EXPECT_EQ(Times(table), (std::vector<uint32_t>{14400, 18000, 21600, 23400, 27000, 32400, 48000, 54000}));
    EXPECT_EQ(table.m_ScoreList[0]->m_GameMode, u"Carefree");
    EXPECT_EQ(table.m_ScoreList[2]->m_GameMode, u"First Time Visitor");
    EXPECT_EQ(table.m_ScoreList[7]->m_GameMode, u"Seasoned Traveler");
}

TEST(HighScoresTest, ModeNames) {
    EXPECT_EQ(HighScores::GetModeName(kGameModeCarefree), u"Carefree");
    EXPECT_EQ(HighScores::GetModeName(kGameModeFirstTimeVisitor), u"First Time Visitor");
    EXPECT_EQ(HighScores::GetModeName(kGameModeSeasonedTraveler), u"Seasoned Traveler");
    // Values outside the known modes, below or above, fall back to the "First Time Visitor" name
    // instead of failing.
    EXPECT_EQ(HighScores::GetModeName(-3), u"First Time Visitor");
    EXPECT_EQ(HighScores::GetModeName(7), u"First Time Visitor");
}

TEST(HighScoresTest, InsertionKeepsTheEightBest) {
    HighScores table;
    table.SetDefaults();
    // The new 14400 ties with the first default entry and lands behind it at index 1. The table
    // would then have nine entries, so the slowest, 54000, drops out.
    EXPECT_TRUE(table.Insert(u"Newcomer", kGameModeSeasonedTraveler, 14400));
    EXPECT_EQ(Times(table), (std::vector<uint32_t>{14400, 14400, 18000, 21600, 23400, 27000, 32400, 48000}));
    EXPECT_EQ(table.m_ScoreList[1]->m_Name, u"Newcomer") << "an equal time ranks after";

    const std::vector<uint32_t> before = Times(table);
    EXPECT_FALSE(table.Insert(u"Slow", kGameModeCarefree, 60000));
    EXPECT_EQ(Times(table), before);

    // With seven entries there is still room, so a time equal to the last one is accepted and goes
    // to the end as the eighth entry.
    HighScores seven;
    for (uint32_t t : {10u, 20u, 30u, 40u, 50u, 60u, 70u}) seven.Insert(u"P", kGameModeCarefree, t);
    EXPECT_TRUE(seven.Insert(u"Last", kGameModeCarefree, 70));
    EXPECT_EQ(seven.m_ScoreList.back()->m_Name, u"Last");
    EXPECT_EQ(seven.m_ScoreList.size(), 8u);
}

TEST(HighScoresTest, ATableFromTheFileIsReadWholeAndTrimmedByTheNextInsertion) {
    HighScores table;
    XmlNode list(u"Record");
    XmlNode* scores = XmlNode::CreateChild(u"m_ScoreList", &list);
    for (uint32_t i = 0; i < 10; ++i) {
        // The times run downwards from 1000 to 910, the reverse of the ranking, so sorting during
        // loading would be noticed.
        HighScoreEntry entry(u"P", u"Carefree", 1000 - i * 10); // unsorted on purpose
        entry.SaveXML(XmlNode::CreateChild(SerialXMLClass::ItemName(u"m_ScoreList", i), scores));
    }
    table.LoadXML(&list);
    ASSERT_EQ(table.m_ScoreList.size(), 10u);
    EXPECT_EQ(table.m_ScoreList[0]->m_Time, 1000u) << "as read, not sorted";
    // Ten loaded entries plus this one make eleven, and the insertion cuts them to eight. The time
    // 5 beats the first entry and goes to the front.
    EXPECT_TRUE(table.Insert(u"Quick", kGameModeCarefree, 5));
    EXPECT_EQ(table.m_ScoreList.size(), 8u);
    EXPECT_EQ(table.m_ScoreList[0]->m_Name, u"Quick");
}

TEST(HighScoresTest, SavedFormAndRecreationByClassName) {
    HighScores table;
    table.SetDefaults();
    XmlNode root(u"Root");
    SerialXMLClass::WritePolymorphic(u"m_GlobalInfos0", &root, &table);
    const XmlNode* item = root.FindChildByName(u"m_GlobalInfos0");
    EXPECT_EQ(item->GetAttributeOr(u"type", u""), u"HighScores");
    const XmlNode* first = item->FindChild(u"m_ScoreList/m_ScoreList0");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->FindChildByName(u"m_Time")->GetAttributeOr(u"type", u""), u"uint");
    EXPECT_EQ(first->FindChildByName(u"m_GameMode")->GetAttributeOr(u"value", u""), u"Carefree");

    SerialXMLClass* read = nullptr;
    SerialXMLClass::ReadPolymorphic(read, u"m_GlobalInfos0", &root);
    // ReadPolymorphic creates the object from the class name in the type attribute and returns it
    // through a raw pointer, so ownership is taken before an assertion can leave the test.
    std::unique_ptr<SerialXMLClass> owned(read);
    ASSERT_TRUE(read && read->IsKindOf(HighScores::GetStaticClass()));
    EXPECT_EQ(Times(*static_cast<HighScores*>(read)), Times(table));
}

} // namespace
