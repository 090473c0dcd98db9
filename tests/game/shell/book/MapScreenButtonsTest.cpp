// The book's buttons: the new-player and game-mode pages, the album arrows,
// the final page's new game, balloons shown once, phone popup kinds.
#include "tests/game/shell/book/MapScreenFixture.h"

#include "engine/render/text/Instance_Text.h"
#include "engine/ui/widgets/RadioButton.h"

using namespace booktest;

namespace {

class MapScreenButtonsTest : public BookGameTest {
protected:
    Button* Ok() { return book->GetChildByName(u"okButton").GetMovie<Button>(); }
};

TEST_F(MapScreenButtonsTest, ANewNameLeadsToTheGameModePageAndAKnownNameToThePlayersLevel) {
    game->SetNewPlayerPending(true);
    MakeBook();
    // The name field: a widget holding the typed text.
    auto* field = MakeChild<Button>(*book, u"profile1");
    MakeChild<Instance_Text>(*field, u"typed")->SetText(u"Bea");
    Tree();
    book->OnButtonClick(Ok());
    IProfileMgr* store = game->GetProfileMgr();
    ASSERT_NE(store->GetCurrentProfile(), nullptr);
    EXPECT_EQ(store->GetCurrentProfile()->GetName(), u"Bea");
    EXPECT_FALSE(game->IsNewPlayerPending());
    EXPECT_EQ(GetCurrentLevelNumber(), 0) << "the game-mode page";

    // Another player, then Bea again: back at Bea's level without the page.
    GetProfileInfo()->m_CurrentLevelNumber = 12;
    store->CreateProfile(u"Cid");
    game->SetNewPlayerPending(true);
    book->OnButtonClick(Ok());
    EXPECT_EQ(store->GetCurrentProfile()->GetName(), u"Bea");
    EXPECT_EQ(GetCurrentLevelNumber(), 12);
    EXPECT_FALSE(Ok()->IsVisible());
    EXPECT_EQ(book->GetState(), kBookShowing);
}

TEST_F(MapScreenButtonsTest, TheGameModePageSetsTheModeAndTheClocksAndTurnsToTheFirstLevel) {
    AddAnn();
    MakeBook();
    auto* carefree = MakeChild<RadioButton>(*book, u"carefree");
    MakeChild<RadioButton>(*book, u"ftv");
    Tree();
    book->SetCurrentLevel(0, false);
    Level* first = nullptr;
    for (const auto& level : GetProfileLevels()->m_Levels)
        if (level->m_Number == 1) first = level.get();
    ASSERT_NE(first, nullptr);
    first->m_LevelInfo->m_SeasonedInitialTime = 300;

    struct Case {
        bool carefree;
        int32_t mode;
        float time;
    };
    for (const Case& c : {Case{true, 0, 600}, Case{false, 2, 300}}) {
        carefree->SetSelected(c.carefree);
        book->SetCurrentLevel(0, false);
        Ok()->SetVisible(true);
        book->OnButtonClick(Ok());
        const ProfileInfo* info = GetProfileInfo();
        EXPECT_EQ(info->m_GameMode, c.mode);
        EXPECT_EQ(info->m_GameModeForHighScores, c.mode);
        EXPECT_EQ(info->m_TutorialBalloonsEnable, c.mode != 2);
        EXPECT_FLOAT_EQ(first->m_LevelInfo->m_TimeLeft, c.time) << "mode " << c.mode;
        EXPECT_EQ(first->m_LevelInfo->m_Hints, 3);
        EXPECT_EQ(GetCurrentLevelNumber(), 1);
        EXPECT_TRUE(info->m_GameStarted);
        EXPECT_FALSE(Ok()->IsVisible());
    }
}

TEST_F(MapScreenButtonsTest, AlbumArrowsTurnThePagesAndTheLastOneReturnsByHowTheAlbumWasReached) {
    AddAnn();
    MakeBook();
    auto* next = MakeChild<Button>(*book, u"nextPageBtn");
    auto* prev = MakeChild<Button>(*book, u"prevPageBtn");
    Tree();
    book->SetCurrentLevel(58, false);
    book->SetState(kBookIdle);
    book->OnButtonClick(next);
    EXPECT_EQ(GetCurrentLevelNumber(), 59);
    book->SetState(kBookIdle);
    book->OnButtonClick(next);
    EXPECT_EQ(GetCurrentLevelNumber(), 49) << "reached from the travel page";
    book->SetCurrentLevel(59, false);
    book->SetState(kBookIdle);
    GetProfileInfo()->m_IsGameCompleted = true;
    book->OnButtonClick(next);
    EXPECT_EQ(GetCurrentLevelNumber(), 54) << "after the finished game";
    book->SetCurrentLevel(56, false);
    book->SetState(kBookIdle);
    book->OnButtonClick(prev);
    EXPECT_EQ(GetCurrentLevelNumber(), 55);
    ASSERT_EQ(book->GetState(), kBookTurning);
    book->OnButtonClick(prev);
    EXPECT_EQ(GetCurrentLevelNumber(), 55) << "not while a page turns";
}

TEST_F(MapScreenButtonsTest, ANewGameFromTheFinalPageUnlocksSeasonedTraveler) {
    AddAnn();
    MakeBook();
    auto* playEnd = MakeChild<Button>(*book, u"play_end");
    Tree();
    book->SetCurrentLevel(54, false);
    ASSERT_TRUE(GetProfileInfo()->m_IsSeasonedTravelerLocked);
    book->OnButtonClick(playEnd);
    ASSERT_NE(GetProfileInfo(), nullptr) << "fresh records";
    EXPECT_FALSE(GetProfileInfo()->m_IsSeasonedTravelerLocked);
    EXPECT_EQ(GetCurrentLevelNumber(), 0);
    EXPECT_NE(GetProfileLocations(), nullptr);
    EXPECT_NE(GetProfileLevels(), nullptr);
}

TEST_F(MapScreenButtonsTest, ABalloonOpensOncePerPlayerAndNeverForSeasonedTravelers) {
    AddAnn();
    MakeBook();
    ProfileInfo* info = GetProfileInfo();
    book->ShowTutorialBalloon(u"Game_SomeBalloon", 10, 20, -1);
    EXPECT_TRUE(info->IsTutorialShown(u"Game_SomeBalloon"));
    info->SetTutorialShown(u"Game_SomeBalloon", false);
    info->m_TutorialBalloonsEnable = false;
    book->ShowTutorialBalloon(u"Game_SomeBalloon", 10, 20, -1);
    EXPECT_FALSE(info->IsTutorialShown(u"Game_SomeBalloon")) << "switched off";
    book->ShowTutorialBalloon(u"Game_EnterBookLevelBalloon", 10, 20, -1);
    EXPECT_TRUE(info->IsTutorialShown(u"Game_EnterBookLevelBalloon")) << "an essential one still opens";
    info->m_GameMode = 2;
    book->ShowTutorialBalloon(u"Game_UseHintBalloon", 10, 20, -1);
    EXPECT_FALSE(info->IsTutorialShown(u"Game_UseHintBalloon"));
}

TEST(PhonePopupKinds, ByFullName) {
    EXPECT_EQ(GetPhonePopupKind(u"arbor_2_phone_popup"), 1);
    EXPECT_EQ(GetPhonePopupKind(u"level_9_phone_popup"), 2);
    EXPECT_EQ(GetPhonePopupKind(u"level_46_phone_popup"), 3);
    EXPECT_EQ(GetPhonePopupKind(u"unknown_phone_popup"), 0);
}

} // namespace
