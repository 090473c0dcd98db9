// The book of locations over a real game: its states, the level shown and
// its signs, a scene entered from a sign, completed levels and the next
// level, travel pages, the "map." console commands.
#include "tests/game/shell/book/BookTestSupport.h"
#include "tests/game/shell/game/GameTestSupport.h"

#include "engine/core/console/Console.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "engine/ui/widgets/Button.h"
#include "game/shell/book/LocationView.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/SceneInfo.h"

using namespace gametest;
using booktest::AddSignParts;
using booktest::MakeChild;

namespace {

constexpr const char* kLevels = R"(<LEVELS>
    <LEVEL number="1" locationsPage="normal" minutes="10" hints="3">
        <LEVEL_ENTRY locationTitle="Hall" sceneName="hall_1" locationBtn="sign_hall"/>
        <LEVEL_ENTRY locationTitle="Garden" sceneName="garden_1" locationBtn="sign_garden"/>
    </LEVEL>
    <LEVEL number="2" locationsPage="crisis">
        <LEVEL_ENTRY locationTitle="Hall" sceneName="hall_2" locationBtn="sign_hall"/>
    </LEVEL>
    <LEVEL number="11" locationsPage="transition"/>
    <LEVEL number="12" locationsPage="normal"/>
    <LEVEL number="47" locationsPage="normal">
        <LEVEL_ENTRY locationTitle="Garden" sceneName="garden_1" locationBtn="sign_garden"/>
    </LEVEL>
    <LEVEL number="48" locationsPage="transition"/>
    <LEVEL number="52" locationsPage="normal"/>
    <LEVEL number="53" locationsPage="normal"/>
    <LEVEL number="54" locationsPage="normal"/>
    <LEVEL number="55" locationsPage="album"/>
    <LEVEL number="58" locationsPage="album"/>
    <LEVEL number="59" locationsPage="album"/>
</LEVELS>)";

constexpr const char* kLocations = R"(<LOCATIONS>
    <LOCATION title="Hall" number="1" viewName="hall">
        <SCENE name="hall_1" package="hall" number="1" locationTitle="Hall" items_to_win="12" icon="snf"/>
        <SCENE name="hall_2" package="hall" number="2" locationTitle="Hall" type="minigame" icon="crisis"/>
    </LOCATION>
    <LOCATION title="Garden" number="2" viewName="garden">
        <SCENE name="garden_1" package="garden" number="3" locationTitle="Garden" type="puzzle" icon="puzzle"/>
    </LOCATION>
</LOCATIONS>)";

constexpr const char* kBookLibrary = R"(<lib>
    <Definition type="movie" name="spread" length="6" fps="60">
        <Label name="choose" frame="0"/><Label name="normal" frame="1"/><Label name="crisis" frame="2"/>
        <Label name="transition" frame="3"/><Label name="album" frame="4"/>
    </Definition>
    <Definition type="movie" name="twoframes" length="2" fps="60"/>
    <Definition type="movie" name="play" length="4" fps="60"/>
    <Definition type="movie" name="sticker" length="5" fps="60"/>
    <Definition type="movie" name="effects" length="7" fps="60"/>
    <Definition type="movie" name="signs" length="2" fps="60"><Label name="Hall" frame="0"/><Label name="Garden" frame="1"/></Definition>
</lib>)";

// Added to the game's sounds.
constexpr const char* kBookSounds = R"(<Audio>
    <Sound name="ui_12_book_page_turns" source="Audio\short.wav" class="Effects"/>
    <Sound name="ui_28_level_unlocks" source="Audio\short.wav" class="Effects"/>
    <Sound name="book_transition_train" source="Audio\long.wav" class="Effects"/>
    <Sound name="ui_47_regular_SF_icon_on_mouse_click" source="Audio\long.wav" class="Effects"/>
</Audio>)";

class MapScreenTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetConfig(kBookSounds);
        ASSERT_TRUE(m_audio->LoadConfig());
        m_files[u"levels.xml"] = audiotest::Bytes(kLevels);
        m_files[u"locations.xml"] = audiotest::Bytes(kLocations);
        for (const char16_t* effect : {u"zpk6_enter_lvl_leaf_1", u"zpk6_book_train_lvl_11", u"zpk6_plane_fly"})
            m_files[u"effects\\" + WString(effect) + u".xml"] = audiotest::Bytes(
                R"(<E><ParticleEffect><Template name="F" lifetime="1" autoemit="true"/></ParticleEffect></E>)");
        XmlNode file;
        ASSERT_TRUE(file.Parse(kBookLibrary, false));
        ASSERT_TRUE(library.LoadLibraryFile(file));
        Start();
    }

    // The book as the game's screen manager would hold it, with its spread,
    // sheets, buttons and two signs; loaded by one update of the tree.
    MapScreen* MakeBook() {
        Instance_Movie* dialogs = link.Dialogs();
        book = MakeChild<MapScreen>(*dialogs, u"BookScreen");
        Instance_Movie* pages = MakeChild(*book, u"pages", u"twoframes");
        locations = MakeChild(*pages, u"locations", u"spread");
        for (const char16_t* name : {u"sign_hall", u"sign_garden"}) AddSignParts(*MakeChild<LocationView>(*locations, name));
        MakeChild(*book, u"page1");
        MakeChild(*book, u"page2");
        MakeChild<Button>(*book, u"okButton");
        MakeChild<Button>(*book, u"main_menu_bttn");
        Tree();
        return book;
    }
    // One update of the scene tree and the game clocks (16 ms).
    void Tree(uint32_t ms = 16) {
        m_clock.Advance(int64_t(audiotest::kTicksPerSecond) * ms / 1000);
        time->UpdateRealTime();
        time->AdvanceClock(kSystemTime);
        time->AdvanceClock(kGameTime);
        root->Update(float(ms) / 1000.0f);
    }
    // Tree and book updates (as the game runs them) until the book's page turn has ended.
    void FinishTurn() {
        for (int i = 0; i < 200 && book->GetTurnTime() <= PhotoAlbum::kTurnReported; ++i) {
            Tree(40);
            book->UpdateBook();
        }
    }
    // A known player whose records the book gives.
    void AddAnn() {
        game->GetProfileMgr()->CreateProfile(u"Ann");
        game->SetNewPlayerPending(false);
    }
    LocationView* Sign(const char16_t* name) { return locations->GetChildByName(name).GetMovie<LocationView>(); }

    ParticleEffectLibrary effects;
    MapScreen* book = nullptr;
    Instance_Movie* locations = nullptr;
};

TEST_F(MapScreenTest, WithoutAPlayerTheBookWaitsOnTheNewPlayerPage) {
    game->SetNewPlayerPending(true);
    MakeBook();
    EXPECT_EQ(book->GetState(), kBookNewPlayer);
    EXPECT_FALSE(book->BlocksMouse());
    EXPECT_EQ(book->GetCompletionTimer(), MapScreen::kCompletionTimerOff);
}

TEST_F(MapScreenTest, AKnownPlayersBookTurnsInTheFirstLevelAndBindsItsSigns) {
    AddAnn();
    MakeBook();
    ASSERT_NE(GetProfileInfo(), nullptr) << "the book gave the player its records";
    EXPECT_EQ(GetCurrentLevelNumber(), 1);
    EXPECT_EQ(book->GetChildByName(u"pages").GetMovie<Instance_Movie>()->GetCurrentFrame(), 1);
    EXPECT_EQ(locations->GetFrameLabel(), u"normal");
    EXPECT_EQ(book->GetState(), kBookShowing);
    EXPECT_LE(book->GetTurnTime(), 0.0) << "the first page turns in";
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"ui_12_book_page_turns"));

    const std::vector<LocationView*> signs = book->GetSigns();
    ASSERT_EQ(signs.size(), 2u);
    LocationView* hall = Sign(u"sign_hall");
    ASSERT_NE(hall->GetScene(), nullptr);
    EXPECT_EQ(hall->GetScene(), GetProfileLocations()->FindScene(u"Hall", u"hall_1")) << "the player's copy";
    EXPECT_EQ(hall->GetLocation(), book->GetRecords().GetLocations().FindLocationByTitle(u"Hall"));
    EXPECT_EQ(hall->GetItemsCounter()->GetValue(), 12);
    EXPECT_TRUE(hall->GetItemsCounter()->IsVisible());

    book->UpdateBook();
    EXPECT_EQ(book->GetState(), kBookIdle) << "a shown book becomes idle on the next update";
    EXPECT_EQ(book->GetCompletionTimer(), MapScreen::kCompletionDelay);
    FinishTurn();
    EXPECT_EQ(book->GetState(), kBookIdle);
    EXPECT_EQ(book->GetTurnTime(), PhotoAlbum::kTurnReported + 1.0);
    EXPECT_TRUE(book->IsInputEnabled());
}

TEST_F(MapScreenTest, ACompletedLevelIsNoticedAfterTheDelayAndTheNextOneTurnsIn) {
    AddAnn();
    MakeBook();
    FinishTurn();
    ASSERT_EQ(book->GetState(), kBookIdle);
    Level* level = GetCurrentLevel();
    level->m_LevelInfo->m_TimeLeft = 550;
    for (const char16_t* scene : {u"hall_1", u"garden_1"}) GetProfileLocations()->FindScene(
        scene == WString(u"hall_1") ? u"Hall" : u"Garden", scene)->m_Status = kSceneCompleted;
    // Two seconds later nothing has happened yet.
    for (int i = 0; i < 50; ++i) Tree(40), book->UpdateBook();
    EXPECT_EQ(GetCurrentLevelNumber(), 1);
    for (int i = 0; i < 20; ++i) Tree(40), book->UpdateBook();
    EXPECT_EQ(GetCurrentLevelNumber(), 2);
    EXPECT_EQ(GetProfileInfo()->m_OverallTime, 50) << "600 s on the clock, 550 left";
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"ui_28_level_unlocks"));
    EXPECT_EQ(book->GetState(), kBookTurning);
    EXPECT_EQ(locations->GetFrameLabel(), u"crisis");
    FinishTurn();
    EXPECT_EQ(book->GetState(), kBookIdle);
    EXPECT_EQ(Sign(u"sign_hall")->GetScene()->m_Name, u"hall_2") << "the signs are bound for the new level";
}

TEST_F(MapScreenTest, TheNextLevelDependsOnTheGameModeAndEndsAtTheLastAlbumPage) {
    AddAnn();
    MakeBook();
    ProfileInfo* info = GetProfileInfo();
    struct Case {
        int32_t mode, from, to;
    };
    for (const Case& c : {Case{0, 52, 54}, Case{1, 52, 54}, Case{2, 52, 53}, Case{1, 58, 59}, Case{1, 59, 59}}) {
        info->m_GameMode = c.mode;
        book->SetCurrentLevel(c.from, false);
        book->GoToNextLevel();
        EXPECT_EQ(GetCurrentLevelNumber(), c.to) << "mode " << c.mode << " from " << c.from;
    }
}

TEST_F(MapScreenTest, ASignClickEntersItsSceneThroughTheEnteringEffect) {
    AddAnn();
    MakeBook();
    FinishTurn();
    game->RemoveLoadingAnimation();
    ASSERT_EQ(book->GetState(), kBookIdle);
    LocationView* hall = Sign(u"sign_hall");
    hall->OnClick(hall->GetHandle());
    EXPECT_TRUE(hall->IsMarked());
    EXPECT_EQ(book->GetState(), kBookEnteringScene);
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"ui_47_regular_SF_icon_on_mouse_click"));
    Location* location = hall->GetLocation();
    EXPECT_EQ(location->GetPendingScene(), GetProfileLocations()->FindScene(u"Hall", u"hall_1"));
    InstanceHandle effect = book->GetChildByPartialName(u"zpk6_enter_lvl_leaf_1");
    ASSERT_TRUE(effect.IsValid()) << "the entering effect plays in the book";

    // When the effect has run out the scene starts (no board class is known here).
    for (int i = 0; i < 100 && effect.IsValid(); ++i) Tree(40);
    EXPECT_FALSE(effect.IsValid());
    EXPECT_EQ(game->GetState(), eGameBoard);
    EXPECT_FALSE(book->IsVisible());
    EXPECT_FALSE(book->IsInputEnabled());
}

TEST_F(MapScreenTest, TravelPagesPlayTheirAnimationOrJumpToTheAlbum) {
    AddAnn();
    MakeBook();
    registry->SetMousePosition(500, 300);
    book->SetCurrentLevel(11, false);
    book->SetState(kBookIdle);
    book->OnMouseUp(book->GetHandle(), 0);
    EXPECT_EQ(book->GetState(), kBookTurning);
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"book_transition_train"));
    auto* travel = book->GetChildByName(u"zpk6_transition").GetMovie<Instance_Effect>();
    ASSERT_NE(travel, nullptr);
    book->OnEffectDeath(travel);
    EXPECT_EQ(GetCurrentLevelNumber(), 12) << "the end of the travel moves on";

    book->SetCurrentLevel(48, false);
    book->SetState(kBookIdle);
    registry->SetMousePosition(500, 720);
    book->OnMouseUp(book->GetHandle(), 0);
    EXPECT_EQ(GetCurrentLevelNumber(), 48) << "the strip below the pages is not the page";
    registry->SetMousePosition(500, 300);
    book->OnMouseUp(book->GetHandle(), 0);
    EXPECT_EQ(GetCurrentLevelNumber(), 55);
}

TEST_F(MapScreenTest, TheConsoleCommandsWinTheLevelAndGoToALevel) {
    AddAnn();
    MakeBook();
    Console console(nullptr);
    book->RegisterConsoleCommands(console, true);
    console.Execute(u"map.gotolevel 0");
    console.Execute(u"map.gotolevel 60");
    EXPECT_EQ(GetCurrentLevelNumber(), 1);
    console.Execute(u"map.gotolevel 12");
    EXPECT_EQ(GetCurrentLevelNumber(), 12);
    EXPECT_EQ(book->GetState(), kBookIdle);
    EXPECT_EQ(book->GetTurnTime(), PhotoAlbum::kTurnRequested) << "with a page turn";

    console.Execute(u"map.gotolevel 1");
    console.Execute(u"map.winlevel");
    EXPECT_EQ(GetProfileLocations()->FindScene(u"Hall", u"hall_1")->m_Status, kSceneCompleted);
    EXPECT_EQ(GetCurrentLevelNumber(), 2);
    console.Execute(u"map.changeHoneymoon");
    EXPECT_EQ(GetCurrentLevelNumber(), 2);

    book->RegisterConsoleCommands(console, false);
    console.Execute(u"map.gotolevel 12");
    EXPECT_EQ(GetCurrentLevelNumber(), 2);
}

TEST_F(MapScreenTest, Level47WaitsForAClickOnThePage) {
    AddAnn();
    MakeBook();
    book->SetCurrentLevel(47, false);
    GetProfileLocations()->FindScene(u"Garden", u"garden_1")->m_Status = kSceneCompleted;
    book->CheckLevelComplete();
    EXPECT_EQ(GetCurrentLevelNumber(), 47);
    registry->SetMousePosition(500, 300);
    book->OnMouseUp(book->GetHandle(), 0);
    EXPECT_EQ(GetCurrentLevelNumber(), 48);
}

} // namespace
