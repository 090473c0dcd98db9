// The game's records through the profile store's file, and their classes.
#include "engine/core/classes/RClass.h"
#include "game/shell/records/HighScores.h"
#include "game/shell/records/SceneInfo.h"
#include "tests/game/shell/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

using namespace TolvEngine;
using recordstest::Saved;

namespace {

// Looks each class up by its text name, the way a loader has to when a saved file gives nothing
// but a type name. Both asserts stop the test before a null class or object would be dereferenced.
TEST(RecordClassesTest, SavedRecordsAreKnownByNameUnderRObject) {
    for (const char* name : {"ProfileInfo", "Levels", "HighScores"}) {
        RClass* record = RClass::FindClass(name);
        ASSERT_TRUE(record) << name;
        EXPECT_EQ(record->GetParent(), RObject::GetStaticClass()) << name;
        std::unique_ptr<RObject> object(record->CreateObject());
        ASSERT_TRUE(object) << name;
        EXPECT_EQ(object->GetClass(), record) << name;
    }
}

TEST(ProfileFileTest, TheGameRecordsSurviveTheStoresFile) {
    WString savedInfo, savedLevels, savedScores;
    recordstest::ProfileStore profiles;
    {
        profiles.info->m_CurrentLevelNumber = 3;
        profiles.info->SetTutorialShown(u"intro", true);
        auto* level = new Level();
        level->m_Number = 3;
        level->m_LevelInfo = std::make_unique<LevelInfo>();
        level->m_LevelInfo->m_RealTime = 321;
        level->AddEntry(new Level::LevelEntry(u"Station", u"hall", u"btn"));
        profiles.levels->m_Levels.emplace_back(level);
        auto scores = std::make_unique<HighScores>();
        scores->SetDefaults();
        // The text is taken before the move two steps on, because scores is null once the store's
        // list has taken it over.
        savedScores = Saved(*scores);
        profiles.store->GetGlobalInfos().push_back(std::move(scores));
        savedInfo = Saved(*profiles.info);
        savedLevels = Saved(*profiles.levels);
        profiles.store->Save();
        // The first store is gone before the second opens, so the comparisons below can rest only
        // on what Save wrote and on the texts kept in the three strings.
        profiles.store.reset();
    }
    // Uses the same storage and host as the fixture's store, which is how it finds the saved
    // profile.
    IProfileMgr store(u"zpk6.save", 0, 125, &profiles.user.storage, &profiles.host);
    ASSERT_EQ(store.GetProfiles().size(), 1u);
    ASSERT_EQ(store.GetCurrentProfile(), store.GetProfiles()[0].get());
    ProfileInfo* info = GetProfileInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(Saved(*info), savedInfo);
    ASSERT_TRUE(GetProfileLevels());
    EXPECT_EQ(Saved(*GetProfileLevels()), savedLevels);
    // 321 is the m_RealTime given to the level above, so the total also shows that the level's
    // nested info came back.
    EXPECT_FLOAT_EQ(GetTotalRealTime(), 321.0f);
    EXPECT_EQ(store.GetCurrentProfile()->m_ProfileInfos[0], nullptr) << "the missing record keeps its place";
    ASSERT_EQ(store.GetGlobalInfos().size(), 1u);
    ASSERT_TRUE(store.GetGlobalInfos()[0]->IsKindOf(HighScores::GetStaticClass()));
    EXPECT_EQ(Saved(*store.GetGlobalInfos()[0]), savedScores);
}

} // namespace
