// The book's buttons: the new-player and game-mode pages, the album arrows,
// the final page's new game, balloons shown once, phone popup kinds.
#include "tests/game/shell/book/MapScreenFixture.h"

#include "engine/render/text/Instance_Text.h"
#include "engine/scene/definitions/Definition_Base.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "game/scenes/letters/Phone.h"
#include "engine/ui/widgets/RadioButton.h"

using namespace booktest;

namespace {

// Adds a lookup of the OK button to the started game of BookGameTest, which makes no book by
// itself. Each test therefore settles the player first, with SetNewPlayerPending or AddAnn, and
// calls MakeBook afterwards, since the page a book opens on depends on the player it finds while
// it loads. Children that only one test needs are added after MakeBook and loaded with another
// Tree.
class MapScreenButtonsTest : public BookGameTest {
protected:
    // Needs MakeBook first, as book is null until then. The button is looked up on every call, so
    // no pointer to it has to be kept between clicks.
    Button* Ok() { return book->GetChildByName(u"okButton").GetMovie<Button>(); }
};

TEST_F(MapScreenButtonsTest, ANewNameLeadsToTheGameModePageAndAKnownNameToThePlayersLevel) {
    // Set before the book is made: a book that loads with a pending player opens on the new-player
    // page, where OK takes the typed name.
    game->SetNewPlayerPending(true);
    MakeBook();
    // The name field: a widget holding the typed text.
    auto* field = MakeChild<Button>(*book, u"profile1");
    // The name is read from a text below profile1, not from the button itself. MakeBook makes
    // neither, so both are added here and loaded by the next Tree.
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
    // The typed text is still Bea while Cid is now the current player. The click must find the
    // existing profile by its name and take the 12 left in its records, instead of going to page 0
    // as for a new name.
    store->CreateProfile(u"Cid");
    game->SetNewPlayerPending(true);
    book->OnButtonClick(Ok());
    EXPECT_EQ(store->GetCurrentProfile()->GetName(), u"Bea");
    EXPECT_EQ(GetCurrentLevelNumber(), 12);
    EXPECT_FALSE(Ok()->IsVisible());
    EXPECT_EQ(book->GetState(), kBookShowing);
}

// Runs both choices of the page on one book. A choice writes the mode, its copy for the high
// scores, the balloon switch and the level clocks into the player's records, and then moves on to
// level 1.
TEST_F(MapScreenButtonsTest, TheGameModePageSetsTheModeAndTheClocksAndTurnsToTheFirstLevel) {
    AddAnn();
    MakeBook();
    auto* carefree = MakeChild<RadioButton>(*book, u"carefree");
    // This button only has to exist. The test never selects it; the cases differ just in whether
    // carefree is selected.
    MakeChild<RadioButton>(*book, u"ftv");
    Tree();
    book->SetCurrentLevel(0, false);
    Level* first = nullptr;
    // Searched by number because the table has gaps, so a position in the list says nothing about
    // the level's number.
    for (const auto& level : GetProfileLevels()->m_Levels)
        if (level->m_Number == 1) first = level.get();
    ASSERT_NE(first, nullptr);
    // Gives the two modes different clocks to tell them apart. Level 1 has minutes="10" in the
    // table, so mode 0 starts with 10 * 60 = 600 seconds, while mode 2 takes the 300 set here.
    first->m_LevelInfo->m_SeasonedInitialTime = 300;

    struct Case {
        bool carefree;
        int32_t mode;
        float time;
    };
    for (const Case& c : {Case{true, 0, 600}, Case{false, 2, 300}}) {
        carefree->SetSelected(c.carefree);
        // The first case leaves the book on level 1 with OK hidden. Page and button are put back
        // so that the second case starts from the same place and has to overwrite the values of
        // the first.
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
    // An arrow works only while the book is idle, and the level change before it may have left
    // another state. Without this line the click would be ignored, as the end of this test shows
    // for a turning book.
    book->SetState(kBookIdle);
    book->OnButtonClick(next);
    EXPECT_EQ(GetCurrentLevelNumber(), 59);
    book->SetState(kBookIdle);
    book->OnButtonClick(next);
    // 59 is the last album page, so the arrow leaves the album instead of counting on to 60. The
    // fixture's table has no level 49; only the number is checked here.
    EXPECT_EQ(GetCurrentLevelNumber(), 49) << "reached from the travel page";
    book->SetCurrentLevel(59, false);
    book->SetState(kBookIdle);
    // Set after the page was chosen and just before the click: the way out of the album is picked
    // when the arrow is clicked, 49 without this flag and 54 with it.
    GetProfileInfo()->m_IsGameCompleted = true;
    book->OnButtonClick(next);
    EXPECT_EQ(GetCurrentLevelNumber(), 54) << "after the finished game";
    book->SetCurrentLevel(56, false);
    book->SetState(kBookIdle);
    book->OnButtonClick(prev);
    EXPECT_EQ(GetCurrentLevelNumber(), 55);
    // The last check means something only if the book is still turning from the click before, so a
    // different state ends the test here.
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
    // Checked before the click, so that the unlocked state found afterwards must come from the new
    // game and not from the records' defaults.
    ASSERT_TRUE(GetProfileInfo()->m_IsSeasonedTravelerLocked);
    book->OnButtonClick(playEnd);
    // The records are fetched again instead of being kept in a variable, because the new game
    // replaces them and a pointer taken before the click could not be relied on.
    ASSERT_NE(GetProfileInfo(), nullptr) << "fresh records";
    EXPECT_FALSE(GetProfileInfo()->m_IsSeasonedTravelerLocked);
    EXPECT_EQ(GetCurrentLevelNumber(), 0);
    EXPECT_NE(GetProfileLocations(), nullptr);
    EXPECT_NE(GetProfileLevels(), nullptr);
}

// The shown mark in the player's records stands for an opened balloon: ShowTutorialBalloon sets it
// when it opens one and leaves it alone when it refuses.
TEST_F(MapScreenButtonsTest, ABalloonOpensOncePerPlayerAndNeverForSeasonedTravelers) {
    AddAnn();
    MakeBook();
    ProfileInfo* info = GetProfileInfo();
    book->ShowTutorialBalloon(u"Game_SomeBalloon", 10, 20, -1);
    EXPECT_TRUE(info->IsTutorialShown(u"Game_SomeBalloon"));
    // Clears the mark left by the first balloon. Otherwise the next call could be refused for
    // having been shown already, and the switch below would not be tested.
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

// The book's calls, balloons and dialogs through the real screen manager.
constexpr const char* kCallScreens = R"(<lib>
    <Definition type="movie" name="blackback" length="1" fps="60"/>
    <Definition type="movie" name="phone_popups" length="1" fps="60"/>
    <Definition type="movie" name="Game_EnterBAILevelBalloon" length="1" fps="60"/>
    <Definition type="movie" name="Book_LockedSeasonedDialog" length="1" fps="60"/>
</lib>)";

// Declares the ring with its class and source file. The wave data must be put under that same path
// before the ring can play, which SetUp does.
constexpr const char* kCallSounds = R"(<Audio>
    <ClassDef name="Music"/>
    <ClassDef name="Effects"/>
    <Sound name="phone_ring" source="Audio\ring.wav" class="Effects"/>
</Audio>)";

// Puts a real screen manager over the book, so that calls, balloons and dialogs can be found as
// open screens. Sounds and screen definitions are loaded first, then the manager is built on the
// root, and the book comes last, when the dialogs layer is known to be there.
class BookScreensTest : public MapScreenButtonsTest {
protected:
    void SetUp() override {
        MapScreenButtonsTest::SetUp();
        // A sine wave and not silence, so that Loudness can show that the ring really reaches the
        // mixer.
        m_files[u"Audio\\ring.wav"] = audiotest::SineWav(3.0);
        SetConfig(kCallSounds);
        ASSERT_TRUE(m_audio->LoadConfig());
        XmlNode file;
        ASSERT_TRUE(file.Parse(kCallScreens, false));
        ASSERT_TRUE(library.LoadLibraryFile(file));
        // The dialog's definition names its class, as the game's dialogs do.
        Definition_Base* dialog = library.Find(u"Book_LockedSeasonedDialog", 0);
        ASSERT_NE(dialog, nullptr);
        dialog->GetNuggets().SetInstanceClass(RInstanceClass::Cast(Screen::GetStaticClass()));
        screens = std::make_unique<_ScreenMgr>(root.get());
        root->Update(0);
        // The update above may already have loaded the manager. If its dialogs layer is still not
        // valid, the load is done by hand with the root's _dialogs child, and the assertion below
        // stops the setup if that fails too.
        if (!screens->GetDialogs().IsValid()) screens->OnLoad(root->GetChildByName(u"_dialogs"));
        ASSERT_TRUE(screens->GetDialogs().IsValid());
        AddAnn();
        MakeBook();
    }
    // The game is released while the manager still exists, and the manager while the root it was
    // built on still stands. The base fixture takes down the rest afterwards.
    void TearDown() override {
        game.reset();
        screens.reset();
        MapScreenButtonsTest::TearDown();
    }
    std::unique_ptr<_ScreenMgr> screens;
};

TEST_F(BookScreensTest, ABookCallIsSetUpFromItsNameAndRingsThroughTheMixer) {
    // The garden's sign waits for this call before it lets the player in.
    ASSERT_NE(GetProfileLocations(), nullptr);
    SceneInfo* garden = GetProfileLocations()->FindScene(u"Garden", u"garden_1");
    ASSERT_NE(garden, nullptr);
    // The record names the call by its full popup name, the same string that is opened below. That
    // links the answered call to this scene, and the sign's icon then goes from 6 to 2.
    garden->m_NeedToShowLetter = true;
    garden->m_Letter = u"level_41_after_bai_gown_phone_popup";
    garden->m_CircleIcon = 6;
    garden->m_CircleAfterLetterIcon = 2;

    // The same name without its _phone_popup ending must do nothing at all: no screen below the
    // dialogs and no ring.
    book->OpenPhonePopup(u"level_41_after_bai_gown");
    EXPECT_FALSE(link.Dialogs()->GetChildByName(u"phone_popups").IsValid()) << "only names of calls open the phone";
    EXPECT_FALSE(m_audio->IsSoundPlaying(u"phone_ring"));

    book->OpenPhonePopup(u"level_41_after_bai_gown_phone_popup");
    // The open screen is registered under the name of the call, although the movie it is made from
    // is called phone_popups.
    auto* phone = dynamic_cast<Phone*>(screens->FindOpenScreen(u"level_41_after_bai_gown_phone_popup"));
    ASSERT_NE(phone, nullptr);
    EXPECT_EQ(phone->GetKind(), 2) << "the call rings";
    EXPECT_EQ(phone->GetName(), u"level_41_after_bai_gown_phone_popup");
    EXPECT_EQ(phone->GetSecondClickListener(), book) << "the answered call reports to the book";
    EXPECT_EQ(phone->GetOpenDelay(), 10);
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"phone_ring"));
    EXPECT_GT(Loudness(), 0) << "the ring reaches the mixer";

    Instance_Base* made = nullptr;
    // The phone's definition in this test has no children, so its OK button is made by hand under
    // the name the phone knows. Only after the next Tree has loaded it does the phone become its
    // listener.
    phone->CreateChildInstance(WString(), u"phone_OK_bttn", true, RInstanceClass::Cast(Button::GetStaticClass()), &made);
    auto* ok = dynamic_cast<Button*>(made);
    ASSERT_NE(ok, nullptr);
    Tree();
    EXPECT_LT(phone->GetRequestedScreenState(), kScreenClosing) << "the gown call plays with no scene running";
    ASSERT_EQ(ok->GetListener(), phone);
    // One pass moves the tree and clocks by 16 ms and then lets the manager update its screens.
    // Both are needed, because Tree alone does not run the manager.
    auto updates = [&](int count) {
        for (int i = 0; i < count; ++i) {
            Tree();
            screens->Update();
        }
    };
    // One update more than the cool-down, so that the click falls after it. The second click waits
    // for the longer or shorter answer cool-down in the same way.
    updates(Phone::kLoadCoolDown + 1);
    ok->GetListener()->OnButtonClick(ok);
    EXPECT_EQ(phone->GetKind(), 0) << "answered";
    EXPECT_LT(phone->GetRequestedScreenState(), kScreenClosing);
    updates(Phone::kAnswerCoolDown + 1);
    // The first click only answered: the kind went from 2 to 0 and the screen stayed open. This
    // second one reaches the book as the second-click listener, which closes the call and updates
    // the garden's record.
    ok->GetListener()->OnButtonClick(ok);
    EXPECT_GE(phone->GetRequestedScreenState(), kScreenClosing) << "the book closes the answered call";
    EXPECT_FALSE(garden->m_NeedToShowLetter) << "the call was taken: the sign now opens the scene";
    EXPECT_EQ(garden->m_CircleIcon, 2) << "the sign shows the icon after the call";
    EXPECT_TRUE(GetProfileLocations()->FindScene(u"Hall", u"hall_1")->m_Letter.empty());
}

TEST_F(BookScreensTest, EveryBookScreenKeepsItsNumberAsItsOpeningDelay) {
    struct Case {
        const char16_t* screen;
        int32_t x, y, number;
    };
    // The first screen is opened at a place, 200 by 150, with 60 as its number. The second passes
    // -1 three times: its number must still arrive unchanged as the delay, but there is no
    // position to compare.
    const Case cases[] = {{u"Game_EnterBAILevelBalloon", 200, 150, 60}, {u"Book_LockedSeasonedDialog", -1, -1, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.screen));
        Screen* screen = book->OpenBookScreen(c.screen, c.x, c.y, c.number);
        ASSERT_NE(screen, nullptr);
        EXPECT_EQ(screen, screens->FindOpenScreen(c.screen));
        EXPECT_EQ(screen->GetOpenDelay(), c.number);
        if (c.x != -1) {
            EXPECT_FLOAT_EQ(screen->GetLocalX(), float(c.x));
            EXPECT_FLOAT_EQ(screen->GetLocalY(), float(c.y));
        }
    }
}

// The kind follows from the name in front of the ending, and the level number counts too: level_9
// gives 2 but level_46 gives 3. A name that is not known gives 0.
TEST(PhonePopupKinds, ByFullName) {
    EXPECT_EQ(GetPhonePopupKind(u"arbor_2_phone_popup"), 1);
    EXPECT_EQ(GetPhonePopupKind(u"level_9_phone_popup"), 2);
    EXPECT_EQ(GetPhonePopupKind(u"level_46_phone_popup"), 3);
    EXPECT_EQ(GetPhonePopupKind(u"unknown_phone_popup"), 0);
}

} // namespace
