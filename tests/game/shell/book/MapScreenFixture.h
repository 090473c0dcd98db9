/*
 * Supplies the book tests with a started game and the steps to bring a book to a known state.
 * SetUp puts tables, sounds, effects and movies in place before the game starts; a test then
 * chooses its player, calls MakeBook and drives the result with Tree and FinishTurn. The XML texts
 * depend on each other: level entries name scenes and signs, and page kinds name labels of the
 * spread. A name changed in one of them has to be changed in the others and in MakeBook.
 */
#pragma once
// The book over a real game: a level table, two locations with three scenes,
// the book's movies as small definitions, a few sounds and effect files, and
// a book built as the screen manager would hold it.
#include "tests/game/shell/book/BookTestSupport.h"
#include "tests/game/shell/game/GameTestSupport.h"

#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/ui/widgets/Button.h"
#include "game/shell/book/LocationView.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/hud/Hud.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/SceneInfo.h"

namespace booktest {

using namespace gametest;


// Only the levels the tests need are listed, so the numbers have gaps. Levels 1 and 2 share
// sign_hall but give it different scenes, which shows whether signs are bound anew; level 2 leaves
// out the garden, which shows whether an unbound sign is hidden.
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

// Titles and scene names must match the level entries, as scenes are found by both. The 12 items
// of hall_1 come back as the value of its sign's counter.
constexpr const char* kLocations = R"(<LOCATIONS>
    <LOCATION title="Hall" number="1" viewName="hall">
        <SCENE name="hall_1" package="hall" number="1" locationTitle="Hall" items_to_win="12" icon="snf"/>
        <SCENE name="hall_2" package="hall" number="2" locationTitle="Hall" type="minigame" icon="crisis"/>
    </LOCATION>
    <LOCATION title="Garden" number="2" viewName="garden">
        <SCENE name="garden_1" package="garden" number="3" locationTitle="Garden" type="puzzle" icon="puzzle"/>
    </LOCATION>
</LOCATIONS>)";

// The labels of the spread are the locationsPage values of the level table, plus choose on frame
// 0. Level 2, for example, has the page crisis and so shows frame 2.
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

// Holds one game and at most one book for each test. SetUp leaves book null on purpose, so that
// the player can be chosen before the book loads.
class BookGameTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SetConfig(kBookSounds);
        ASSERT_TRUE(m_audio->LoadConfig());
        m_files[u"levels.xml"] = audiotest::Bytes(kLevels);
        m_files[u"locations.xml"] = audiotest::Bytes(kLocations);
        // Each file holds one emitter with a lifetime of 1, so an effect ends soon. The entering
        // effect of a crisis scene is not among them, and a test relies on its absence.
        for (const char16_t* effect : {u"zpk6_enter_lvl_leaf_1", u"zpk6_book_train_lvl_11", u"zpk6_plane_fly"})
            m_files[u"effects\\" + WString(effect) + u".xml"] = audiotest::Bytes(
                R"(<E><ParticleEffect><Template name="F" lifetime="1" autoemit="true"/></ParticleEffect></E>)");
        XmlNode file;
        ASSERT_TRUE(file.Parse(kBookLibrary, false));
        ASSERT_TRUE(library.LoadLibraryFile(file));
        // Comes last, when the level and location tables, the sounds and the library are all in
        // place for the starting game.
        Start();
    }

    // The book as the game's screen manager would hold it, with its spread,
    // sheets, buttons and two signs; loaded by one update of the tree.
    // With a HUD that shows the player's name.
    MapScreen* MakeBook(bool withHud = false) {
        Instance_Movie* dialogs = link.Dialogs();
        book = MakeChild<MapScreen>(*dialogs, u"BookScreen");
        Instance_Movie* pages = MakeChild(*book, u"pages", u"twoframes");
        locations = MakeChild(*pages, u"locations", u"spread");
        // The views get the names that the table's locationBtn values use; a level entry finds its
        // sign through that name.
        for (const char16_t* name : {u"sign_hall", u"sign_garden"}) AddSignParts(*MakeChild<LocationView>(*locations, name));
        MakeChild(*book, u"page1");
        MakeChild(*book, u"page2");
        MakeChild<Button>(*book, u"okButton");
        MakeChild<Button>(*book, u"main_menu_bttn");
        if (withHud) {
            // Filled in by CreateChildInstance through its last argument. Without a HUD this part
            // is skipped and hudName stays null.
            Instance_Base* label = nullptr;
            MakeChild(*MakeChild<Hud>(*book, u"Hud"), u"book_seasoned_traveler")
                ->CreateChildInstance(WString(), u"text", true, RInstanceClass::Cast(Instance_Text::GetStaticClass()),
                                      &label);
            hudName = dynamic_cast<Instance_Text*>(label);
        }
        // The children are all made before this update, because the book looks for its pages,
        // sheets and buttons when it loads.
        Tree();
        return book;
    }
    // One update of the scene tree and the game clocks (16 ms).
    void Tree(uint32_t ms = 16) {
        // Multiplied in 64 bits before dividing, so the product cannot overflow 32 bits and short
        // steps lose as little as possible to rounding.
        m_clock.Advance(int64_t(audiotest::kTicksPerSecond) * ms / 1000);
        // The real time is read first and the system and game clocks advance from it, so the tree
        // already sees the new time. The root takes seconds: 16 ms become 0.016.
        time->UpdateRealTime();
        time->AdvanceClock(kSystemTime);
        time->AdvanceClock(kGameTime);
        root->Update(float(ms) / 1000.0f);
    }
    // Tree and book updates (as the game runs them) until the book's page turn has ended.
    void FinishTurn() {
        // The book leaves the reported value by going on to kTurnReported + 1, which ends the
        // loop. The limit of 200 passes, 8 seconds of game time, keeps a turn that never ends from
        // hanging the test.
        for (int i = 0; i < 200 && book->GetTurnTime() <= PhotoAlbum::kTurnReported; ++i) {
            Tree(40);
            book->UpdateBook();
        }
    }
    // A known player whose records the book gives.
    void AddAnn() {
        // Creates just the profile. Its records appear when the book loads, so GetProfileInfo is
        // of use only after MakeBook.
        game->GetProfileMgr()->CreateProfile(u"Ann");
        game->SetNewPlayerPending(false);
    }
    LocationView* Sign(const char16_t* name) { return locations->GetChildByName(name).GetMovie<LocationView>(); }

    ParticleEffectLibrary effects;
    // The scene tree owns what these point to, and MakeBook fills them in. Once a test has deleted
    // the book, book and locations must not be used again.
    MapScreen* book = nullptr;
    Instance_Movie* locations = nullptr;
    Instance_Text* hudName = nullptr;
};

} // namespace booktest
