// The locations records, their copies in the profiles and the road into a scene.
#include "game/shell/locations/Locations.h"

#include "engine/core/classes/RClass.h"
#include "game/shell/locations/BookRecords.h"
#include "game/shell/locations/LocationHost.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/SceneInfo.h"
#include "tests/game/shell/records/RecordsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace TolvEngine;
using recordstest::Saved;

namespace {

// The caller hands over a raw pointer and keeps one for further setup, so the scene must stay
// alive inside the location. The package name is derived from the scene name: "roof" gives
// "roof_pkg", which is the text the start tests expect in their "load roof_pkg" call.
SceneInfo* AddScene(Location& location, const WString& name, int status = kSceneUnlocked) {
    auto* scene = new SceneInfo(name, name + u"_pkg", 1);
    scene->m_Status = status;
    location.AddScene(scene);
    return scene;
}

// The m_IsEscape flag is set by hand before the scene is attached, and the copy test later checks
// that it arrives in the clone. The package follows the same pattern as for plain scenes, so
// "hall_escape" loads "hall_escape_pkg".
SceneInfo* AddEscape(SceneInfo& scene, const WString& name, int status) {
    auto* escape = new SceneInfo(name, name + u"_pkg", 2);
    escape->m_Status = status;
    escape->m_IsEscape = true;
    scene.SetEscapeInfo(escape);
    return escape;
}

// A template list: Station (1) with hall (escape hall_escape), roof; Pier (2) with dock.
std::unique_ptr<Locations> SampleLocations(MapScreen* book = nullptr) {
    // Tests reach the locations by index as well as by title, so the order of the two AddLocation
    // calls matters: Station must stay at index 0 and Pier at index 1.
    auto locations = std::make_unique<Locations>(book);
    auto* station = new Location(book);
    station->m_Title = u"Station";
    station->m_Number = 1;
    station->m_ViewName = u"sign_station";
    SceneInfo* hall = AddScene(*station, u"hall");
    // Categories, a transition, an escape scene and a zoom scene give the copy and file tests
    // nested data to carry over. Without them a shallow or partial copy could still produce equal
    // saved text.
    hall->m_Categories[u"keys"] = 2;
    hall->m_Transitions = {u"roof"};
    AddEscape(*hall, u"hall_escape", kSceneUnlocked);
    hall->AddZoomInfo(new SceneInfo(u"hall_zoom", u"z", 3));
    AddScene(*station, u"roof");
    locations->AddLocation(station);
    auto* pier = new Location(book);
    pier->m_Title = u"Pier";
    pier->m_Number = 2;
    AddScene(*pier, u"dock");
    locations->AddLocation(pier);
    return locations;
}

TEST(LocationsTest, TheRecordIsKnownByName) {
    // The lookup goes through the class registry by string, the way a record is recreated from a
    // file. CreateObject returns a raw pointer, which the unique_ptr takes over, and an object
    // made this way starts without a book.
    RClass* record = RClass::FindClass("Locations");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->GetParent(), RObject::GetStaticClass());
    std::unique_ptr<RObject> object(record->CreateObject());
    ASSERT_TRUE(object);
    EXPECT_EQ(object->GetClass(), record);
    EXPECT_EQ(static_cast<Locations*>(object.get())->GetBook(), nullptr);
}

TEST(LocationsTest, CompletionFollowsTheEscapeScene) {
    auto locations = SampleLocations();
    Location& station = *locations->m_Locations[0];
    SceneInfo* hall = station.FindScene(u"hall");
    // Only the status of the hall itself is raised here, while its escape scene stays unlocked. A
    // scene with an escape scene counts as completed once the escape scene is completed too, so
    // the next check still expects false.
    hall->m_Status = kSceneCompleted;
    EXPECT_FALSE(station.IsSceneCompleted(u"hall")) << "the escape scene is not completed";
    EXPECT_FALSE(station.IsSceneCompleted(u"nowhere"));
    // The search runs from an escape scene's name back to the scene that holds it. A plain scene
    // name such as "hall" is no escape name and gives null, although the scene exists.
    EXPECT_EQ(station.FindSceneByEscape(u"hall_escape"), hall);
    EXPECT_EQ(station.FindSceneByEscape(u"hall"), nullptr);

    // The hall is already completed, so what this call visibly changes is the escape scene:
    // completing by the outer name must reach the inner scene as well.
    station.CompleteScene(u"hall");
    EXPECT_EQ(hall->GetEscapeInfo()->m_Status, kSceneCompleted);
    EXPECT_TRUE(station.IsSceneCompleted(u"hall"));
    EXPECT_TRUE(locations->IsSceneCompleted(u"Station", u"hall"));
    // Scene names are looked up within one location. "hall" exists under Station, yet asking for
    // it under Pier reports not completed, just as "roof" under Pier is not found further down.
    EXPECT_FALSE(locations->IsSceneCompleted(u"Pier", u"hall"));

    locations->CompleteScene(u"Pier", u"dock");
    EXPECT_TRUE(locations->IsSceneCompleted(u"Pier", u"dock"));
    EXPECT_EQ(locations->FindScene(u"Pier", u"roof"), nullptr);
}

TEST(LocationsTest, TheLevelTableReachesScenesByLocationTitle) {
    auto locations = SampleLocations();
    Level level;
    // An entry holds just a location title, a scene name and a button, so the level needs the
    // Locations object passed in to turn each pair into a scene. Neither chosen scene has an
    // escape scene, so their own status is enough for completion.
    level.AddEntry(new Level::LevelEntry(u"Station", u"roof", u"btn_s"));
    level.AddEntry(new Level::LevelEntry(u"Pier", u"dock", u"btn_p"));
    EXPECT_FALSE(level.IsCompleted(locations.get()));
    level.CompleteAllScenes(locations.get());
    EXPECT_TRUE(level.IsCompleted(locations.get()));
    EXPECT_EQ(locations->FindScene(u"Pier", u"dock")->m_Status, kSceneCompleted);
}

TEST(LocationsTest, ACrisisSceneByItsActiveIcon) {
    auto locations = SampleLocations();
    Location& station = *locations->m_Locations[0];
    SceneInfo* hall = station.FindScene(u"hall");
    EXPECT_FALSE(station.IsCrisisScene(u"hall"));
    // The icon and the status are both set on the escape scene, and the hall's own fields stay
    // untouched. The answer for "hall" therefore has to come from the escape scene once that one
    // is in progress.
    hall->GetEscapeInfo()->m_CircleIcon = 3;
    hall->GetEscapeInfo()->m_Status = kSceneInProgress;
    EXPECT_TRUE(station.IsCrisisScene(u"hall")) << "the icon of the escape scene in progress";
    EXPECT_FALSE(station.IsCrisisScene(u"nowhere"));
}

TEST(LocationsTest, CopiesAreDeepAndPointToTheirOwnLocation) {
    auto locations = SampleLocations();
    std::unique_ptr<Locations> copy(CloneLocations(*locations));
    // Equal saved text shows that the content matches, and the pointer comparisons below show that
    // nothing is shared. Both are needed: a copy that reused the scenes of the original would pass
    // the text check alone.
    EXPECT_EQ(Saved(*copy), Saved(*locations));
    EXPECT_EQ(copy->GetBook(), nullptr);
    const Location& station = *copy->m_Locations[0];
    const SceneInfo* hall = station.FindScene(u"hall");
    ASSERT_TRUE(hall);
    EXPECT_NE(hall, locations->FindScene(u"Station", u"hall"));
    // Each scene points back to its location. A clone that merely copied this pointer would still
    // lead to the template's location, so the owner has to be set again for the copied scenes.
    EXPECT_EQ(hall->GetLocation(), &station);
    ASSERT_TRUE(hall->GetEscapeInfo());
    EXPECT_NE(hall->GetEscapeInfo(), locations->FindScene(u"Station", u"hall")->GetEscapeInfo());
    EXPECT_TRUE(hall->GetEscapeInfo()->m_IsEscape);
    EXPECT_TRUE(hall->FindZoomInfo(u"hall_zoom"));
}

TEST(LocationsTest, ASceneCopyStartsWithoutPlayState) {
    SceneInfo scene(u"hall", u"hall_pkg", 4);
    scene.m_FindList.push_back(std::make_unique<FindListEntry>());
    scene.m_BluebirdList.push_back(std::make_unique<FindListEntry>());
    scene.SetDataStore(new ProfileInfo());
    scene.AttachPuzzle(nullptr);
    scene.m_Status = kSceneInProgress;
    scene.m_Letter = u"letter";
    // Clone is deliberately not a full copy: the find lists and the data store are left behind,
    // while status, letter and number come along. Code that copies a scene and expects its item
    // lists must fill them again.
    std::unique_ptr<SceneInfo> copy(scene.Clone());
    EXPECT_TRUE(copy->m_FindList.empty());
    EXPECT_TRUE(copy->m_BluebirdList.empty());
    EXPECT_FALSE(copy->m_HasDataStore);
    EXPECT_EQ(copy->GetDataStore(), nullptr);
    EXPECT_EQ(copy->GetPuzzle(), nullptr);
    EXPECT_EQ(copy->m_Status, kSceneInProgress);
    EXPECT_EQ(copy->m_Letter, u"letter");
    EXPECT_EQ(copy->m_Number, 4u);
}

TEST(LocationsTest, LevelCopiesAreDeep) {
    Levels levels;
    auto* level = new Level();
    level->m_Number = 4;
    level->m_LocationsPage = u"page";
    level->m_PageCustomization = u"night";
    level->m_LevelInfo = std::make_unique<LevelInfo>();
    level->m_LevelInfo->m_InitialHints = 3;
    level->AddEntry(new Level::LevelEntry(u"Station", u"hall", u"btn"));
    // This changes the running entry only. The initial entry keeps "hall", and the last check
    // reads that value from the copy, so a clone that rebuilt the initial entries from the running
    // ones would give "roof" and fail.
    level->SetEntrySceneName(u"Station", u"roof");
    levels.m_Levels.emplace_back(level);
    std::unique_ptr<Levels> copy(CloneLevels(levels));
    EXPECT_EQ(Saved(*copy), Saved(levels));
    EXPECT_NE(copy->m_Levels[0]->m_LevelInfo.get(), level->m_LevelInfo.get());
    EXPECT_EQ(copy->m_Levels[0]->m_InitialLevelEntries[0]->m_SceneName, u"hall");
}

// A profile store in a temporary data home; records are added by the tests.
struct Profiles {
    // The store keeps pointers to the storage and the host, so it is built in the body, after
    // those members exist. It is also declared last, which means it is destroyed first, while both
    // are still alive.
    Profiles() { store = std::make_unique<IProfileMgr>(u"zpk6.save", 0, 125, &user.storage, &host); }
    storetest::UserDataHome user{u"Locations Test"};
    recordstest::QuietHost host;
    std::unique_ptr<IProfileMgr> store;
};

TEST(ProfileRecordsTest, TheLocationsSurviveTheProfileFile) {
    WString saved;
    Profiles profiles;
    {
        IProfile* profile = profiles.store->CreateProfile(u"Player");
        auto locations = SampleLocations();
        locations->FindScene(u"Station", u"hall")->m_Status = kSceneInProgress;
        // The text is taken before release() gives the record to the profile, because the local
        // pointer is null afterwards. It is compared with the reloaded record below.
        saved = Saved(*locations);
        SetProfileRecord(*profile, kProfileLocationsIndex, locations.release());
        profiles.store->Save();
        // The first store is destroyed before a second one opens the same file name, so what the
        // second one returns must have come from the file and not from records still in memory.
        profiles.store.reset();
    }
    IProfileMgr store(u"zpk6.save", 0, 125, &profiles.user.storage, &profiles.host);
    Locations* locations = GetProfileLocations();
    ASSERT_TRUE(locations);
    EXPECT_EQ(Saved(*locations), saved);
    const Location* station = locations->FindLocationByTitle(u"Station");
    ASSERT_TRUE(station);
    EXPECT_EQ(station->GetBook(), nullptr);
    // The reference from a scene to its location has to be rebuilt on loading, since a pointer
    // cannot be read back from a file. The scene must point to the location in the new store.
    EXPECT_EQ(station->FindScene(u"roof")->GetLocation(), station);
}

TEST(ProfileRecordsTest, AccessorsOfTheCurrentProfile) {
    Profiles profiles;
    // Without a profile the accessors answer with null or -1 instead of failing, so callers have
    // to check the result before using it.
    EXPECT_EQ(GetProfileLocations(), nullptr);
    EXPECT_EQ(GetCurrentLevelNumber(), -1);
    EXPECT_EQ(GetCurrentLevel(), nullptr);
    IProfile* profile = profiles.store->CreateProfile(u"Player");
    // Setting the levels slot first grows the list to three entries, and the slots before it stay
    // empty. The accessor for the locations must cope with such an empty slot, as the next check
    // shows.
    SetProfileRecord(*profile, kProfileLevelsIndex, new Levels());
    EXPECT_EQ(profile->m_ProfileInfos.size(), 3u);
    EXPECT_EQ(GetProfileLocations(), nullptr) << "a missing record";
    // The slot is filled, but with a ProfileInfo. The accessor checks the class of the record and
    // gives null instead of casting whatever it finds there.
    SetProfileRecord(*profile, kProfileLocationsIndex, new ProfileInfo());
    EXPECT_EQ(GetProfileLocations(), nullptr) << "a record of another class";
    SetProfileRecord(*profile, kProfileLocationsIndex, SampleLocations().release());
    auto* info = new ProfileInfo();
    info->m_CurrentLevelNumber = 4;
    SetProfileRecord(*profile, kProfileInfoIndex, info);
    auto* level = new Level();
    // The current level is found by comparing m_Number with the profile's level number, not by
    // position: the level with number 4 sits at index 0 here.
    level->m_Number = 4;
    GetProfileLevels()->m_Levels.emplace_back(level);
    EXPECT_EQ(GetCurrentLevelNumber(), 4);
    EXPECT_EQ(GetCurrentLevel(), level);
    // This location is not part of any list and carries nothing but a title. The matching profile
    // copy is therefore found by title, not by pointer: "Pier" leads to index 1.
    Location templ;
    templ.m_Title = u"Pier";
    EXPECT_EQ(FindProfileLocation(&templ), GetProfileLocations()->m_Locations[1].get());
    EXPECT_EQ(FindProfileLocation(nullptr), nullptr);
}

// Records the host calls the tests look at.
class FakeHost final : public LocationHost {
public:
    // The host is reached through one global pointer, so a fake is active from construction to
    // destruction. Clearing it in the destructor keeps later tests from calling into a dead
    // object.
    FakeHost() { SetLocationHost(this); }
    ~FakeHost() override { SetLocationHost(nullptr); }

    bool IsLoadingShown() const override { return loading; }
    void SetLoading(bool shown, bool) override { calls.push_back(shown ? "loading on" : "loading off"); }
    void SetGameState(int state) override { calls.push_back("game state " + std::to_string(state)); }
    void SetCursorKind(int kind) override { calls.push_back("cursor " + std::to_string(kind)); }
    int GetNewGameMode() const override { return newGameMode; }
    void SetNewGameMode(int mode) override { newGameMode = mode; }
    void LoadResourceGroupOnce(const WString& package) override { calls.push_back("load " + WideToUtf8(package)); }
    void SetCurrentBoard(Board* board) override { calls.push_back(board ? "current board" : "no board"); }
    int GetBookState(const MapScreen*) const override { return bookState; }
    // The new state is recorded but bookState is not changed. That lets a test click several signs
    // in a row, since the book still reports the idle state after each click.
    void SetBookState(MapScreen*, int state) override { calls.push_back("book state " + std::to_string(state)); }
    void HideBook(MapScreen*) override { calls.push_back("hide book"); }
    void OpenLetter(MapScreen*, const WString& screen) override { calls.push_back("letter " + WideToUtf8(screen)); }
    // The bounds are the same for each sign, so the expected effect position is 220,290 in all
    // cases of the click test.
    bool GetSignBounds(const InstanceHandle&, SignBounds& out) const override {
        out = bounds;
        return true;
    }
    void StartOldPhotoSign(const InstanceHandle&, float speed) override {
        // std::to_string writes six decimals, so 0.4 becomes "0.400000" and the first three
        // characters give the "0.4" found in the expected calls.
        calls.push_back("old photo sign " + std::to_string(speed).substr(0, 3));
    }
    void CreateEnteringEffect(MapScreen*, const WString& effect, float x, float y, Location* receiver) override {
        calls.push_back("effect " + WideToUtf8(effect) + " " + std::to_string(int(x)) + "," + std::to_string(int(y)));
        deathReceiver = receiver;
    }
    Board* CreateBoard(const SceneInfo& scene) override {
        calls.push_back("create " + WideToUtf8(scene.m_Name));
        // The address of an int serves as a non-null Board pointer. It may be compared with null,
        // as SetCurrentBoard does, but must never be dereferenced, so SetupBoard ignores its board
        // argument.
        return makeBoard ? reinterpret_cast<Board*>(&boardStandIn) : nullptr;
    }
    void SetupBoard(Board*, MapScreen*, SceneInfo* scene, int mode) override {
        calls.push_back("setup " + WideToUtf8(scene->m_Name) + " " + std::to_string(mode));
    }
    void AbandonSceneStart(MapScreen*) override { calls.push_back("abandon"); }
    void RestartCurrentLevel(MapScreen*) override { calls.push_back("restart level"); }
    void PlaySound(const WString& name) override { calls.push_back("sound " + WideToUtf8(name)); }
    void FadeOutMusic(const WString& name) override { calls.push_back("fade " + WideToUtf8(name)); }

    bool loading = false;
    int bookState = kBookStateIdle;
    int newGameMode = 2;
    bool makeBoard = true;
    SignBounds bounds{100, 200, 300, 400};
    Location* deathReceiver = nullptr;
    std::vector<std::string> calls;
    int boardStandIn = 0;
};

using Calls = std::vector<std::string>;

// The book's templates and one current profile with copies of them.
class RoadIntoSceneTest : public ::testing::Test {
public:
    RoadIntoSceneTest() {
        templates = SampleLocations();
        // The photo scene has to be added before the templates are cloned, otherwise the profile
        // would lack it and Copy() would return null for that name.
        templates->m_Locations[0]->AddScene(new SceneInfo(u"old_photo_scene_1", u"photo", 5));
        IProfile* profile = profiles.store->CreateProfile(u"Player");
        SetProfileRecord(*profile, kProfileLocationsIndex, CloneLocations(*templates));
        station = templates->m_Locations[0].get();
        // Calls recorded while the profile is set up are dropped, so each test starts with an
        // empty log and can compare complete call lists.
        host.calls.clear();
    }
    SceneInfo* Copy(const WString& name) { return GetProfileLocations()->FindScene(u"Station", name); }

    // Members are built in this order and destroyed in reverse. The host is thus installed before
    // the profile store is created and is still there when the store goes away.
    FakeHost host;
    Profiles profiles;
    std::unique_ptr<Locations> templates;
    // This is the location of the book's templates, and clicks go to it, while Copy() returns
    // scenes of the profile. The tests depend on keeping the two sets apart.
    Location* station = nullptr;
};

TEST_F(RoadIntoSceneTest, AClickIsIgnoredWhileTheBookIsBusyOrLoading) {
    SetLocationHost(nullptr);
    EXPECT_FALSE(station->OnSignClicked(InstanceHandle(), u"hall")) << "no game installed";
    SetLocationHost(&host);
    // Each condition is switched on alone and put back before the next one, so every refusal has a
    // single cause. The empty log at the end covers all of them together.
    host.bookState = kBookStateEnteringScene;
    EXPECT_FALSE(station->OnSignClicked(InstanceHandle(), u"hall"));
    host.bookState = kBookStateIdle;
    host.loading = true;
    EXPECT_FALSE(station->OnSignClicked(InstanceHandle(), u"hall"));
    host.loading = false;
    EXPECT_FALSE(station->OnSignClicked(InstanceHandle(), u"dock")) << "not a scene of this location";
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(station->GetPendingScene(), nullptr);
}

TEST_F(RoadIntoSceneTest, APendingLetterOpensInsteadOfTheScene) {
    // The letter is set on the profile's copy although the click goes to the template location, so
    // the click has to look up the copy before it decides what to open.
    Copy(u"roof")->m_NeedToShowLetter = true;
    Copy(u"roof")->m_Letter = u"letter_roof";
    EXPECT_TRUE(station->OnSignClicked(InstanceHandle(), u"roof"));
    EXPECT_EQ(host.calls, (Calls{"letter letter_roof"}));
    EXPECT_EQ(station->GetPendingScene(), nullptr);
}

TEST_F(RoadIntoSceneTest, EffectAndSoundByKindOfScene) {
    struct Case {
        const char16_t* scene;
        std::function<void(RoadIntoSceneTest&)> prepare;
        Calls expected;
    };
    // The cases share one fixture and the changes made by prepare stay in place, so their order
    // matters. The plain roof must run before the case that sets its type to 1; that change
    // affects the sound but not the effect.
    const Case cases[] = {
        {u"roof", [](RoadIntoSceneTest&) {},
         {"fade Main_Theme", "effect zpk6_enter_lvl_leaf_1 220,290", "sound ui_48_round_finished", "cursor 3",
          "book state 6"}},
        {u"roof", [](RoadIntoSceneTest& t) { t.Copy(u"roof")->m_Type = 1; },
         {"fade Main_Theme", "effect zpk6_enter_lvl_leaf_1 220,290", "sound mg_01_minigame_start", "cursor 3",
          "book state 6"}},
        {u"hall",
         [](RoadIntoSceneTest& t) {
             // The template decides the effect, the profile copy the sound.
             t.station->FindScene(u"hall")->m_CircleIcon = 3;
             t.Copy(u"hall")->m_CircleIcon = 3;
         },
         {"fade Main_Theme", "effect zpk6_crisis_enter_2 220,290", "sound crisis_on_load", "cursor 3",
          "book state 6"}},
        {u"old_photo_scene_1", [](RoadIntoSceneTest&) {},
         {"fade Main_Theme", "old photo sign 0.4", "effect zpk6_bonus_stars_blow 220,290",
          "sound ui_48_round_finished", "cursor 3", "book state 6"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.scene));
        host.calls.clear();
        c.prepare(*this);
        EXPECT_TRUE(station->OnSignClicked(InstanceHandle(), c.scene));
        EXPECT_EQ(host.calls, c.expected);
        EXPECT_EQ(station->GetPendingScene(), Copy(c.scene)) << "the profile's copy is pending";
        // The template location, not the profile's copy, is told when the effect ends. It is also
        // the object that remembers the pending scene, so both must be the same location.
        EXPECT_EQ(host.deathReceiver, station);
    }
}

TEST_F(RoadIntoSceneTest, TheEnteringEffectsEndStartsThePendingScene) {
    ASSERT_TRUE(station->OnSignClicked(InstanceHandle(), u"roof"));
    host.calls.clear();
    station->OnEffectDeath(u"zpk6_find_item");
    EXPECT_TRUE(host.calls.empty()) << "other effects are ignored";
    // The click created "zpk6_enter_lvl_leaf_1", yet the end of "zpk6_enter_lvl_leaf_12" starts
    // the scene as well. The name is not compared in full with the one that was created.
    station->OnEffectDeath(u"zpk6_enter_lvl_leaf_12");
    // The order is part of the check: the loading screen goes up before the package is loaded, the
    // package is loaded before the board is created, and the board becomes current only after its
    // setup.
    EXPECT_EQ(host.calls, (Calls{"loading on", "game state 4", "hide book", "load roof_pkg", "create roof",
                                 "setup roof 0", "current board"}));
}

TEST_F(RoadIntoSceneTest, AnEscapeSceneInProgressIsStartedInstead) {
    SceneInfo* hall = Copy(u"hall");
    // StartScene is called directly with the outer scene, without a click, so no sound or effect
    // appears in the log. Package, board and setup all have to name the escape scene.
    hall->GetEscapeInfo()->m_Status = kSceneInProgress;
    station->StartScene(hall);
    EXPECT_EQ(host.calls, (Calls{"loading on", "game state 4", "hide book", "load hall_escape_pkg",
                                 "create hall_escape", "setup hall_escape 0", "current board"}));
}

TEST_F(RoadIntoSceneTest, TheOldPhotoSceneIsInProgressOnceStarted) {
    SceneInfo* photo = Copy(u"old_photo_scene_1");
    station->StartScene(photo);
    EXPECT_EQ(photo->m_Status, kSceneInProgress);
}

TEST_F(RoadIntoSceneTest, WithoutABoardTheGameGoesBackToTheBook) {
    // With no board created, the log ends in "abandon" instead of setup and current board. The
    // photo scene must then keep its unlocked status, because it counts as in progress only after
    // a start that succeeded.
    host.makeBoard = false;
    SceneInfo* photo = Copy(u"old_photo_scene_1");
    station->StartScene(photo);
    EXPECT_EQ(host.calls,
              (Calls{"loading on", "game state 4", "hide book", "load photo", "create old_photo_scene_1", "abandon"}));
    EXPECT_EQ(photo->m_Status, kSceneUnlocked);
    host.calls.clear();
    station->OnEffectDeath(u"zpk6_enter_lvl_leaf_1");
    EXPECT_TRUE(host.calls.empty()) << "no pending scene";
}

TEST(ProfileRecordsTest, EveryProfileGetsTheRecordsItLacks) {
    FakeHost host;
    Profiles profiles;
    IProfile* old = profiles.store->CreateProfile(u"Old");
    // Saved before the Pier existed and with its own progress.
    auto oldLocations = SampleLocations();
    // Removing the last location leaves Station alone, which makes this record older than the
    // templates that follow.
    oldLocations->m_Locations.pop_back();
    oldLocations->FindScene(u"Station", u"hall")->m_Status = kSceneCompleted;
    SetProfileRecord(*old, kProfileLocationsIndex, oldLocations.release());
    SetProfileRecord(*old, kProfileInfoIndex, new ProfileInfo());
    // GetProfileInfo works on the current profile, which is "Old" at this moment. The line must
    // come before the next CreateProfile call, or it would address another profile.
    GetProfileInfo()->m_GameMode = kGameModeCarefree;
    IProfile* fresh = profiles.store->CreateProfile(u"Fresh");
    IProfile* empty = profiles.store->CreateProfile(u"Empty");
    empty->m_ProfileInfos.clear();

    BookRecords book;
    {
        auto templates = SampleLocations();
        // Adding a location to the book also merges it into profiles that already hold a locations
        // record. Station is known there and keeps its progress; Pier is new and gets added as a
        // copy.
        for (auto& location : templates->m_Locations) book.AddLocation(location.release());
    }
    book.GetLevels().m_Levels.push_back(std::make_unique<Level>());
    ASSERT_EQ(book.GetLocations().m_Locations.size(), 2u);
    // The pointer is kept to show later that filling the gaps does not replace an existing record.
    // Slot 0 holds the locations, slot 1 the profile info and slot 2 the levels.
    const Locations* oldRecord = static_cast<Locations*>(old->m_ProfileInfos[0].get());
    ASSERT_EQ(oldRecord->m_Locations.size(), 2u) << "the new location reaches the saved profile";
    EXPECT_EQ(oldRecord->FindScene(u"Station", u"hall")->m_Status, kSceneCompleted) << "its progress stays";
    EXPECT_EQ(oldRecord->m_Locations[1]->FindScene(u"dock")->GetLocation(), oldRecord->m_Locations[1].get());
    EXPECT_TRUE(fresh->m_ProfileInfos.empty()) << "a profile without records gets none from the merge";

    book.EnsureProfileGameData();
    for (IProfile* profile : {old, fresh, empty}) {
        ASSERT_EQ(profile->m_ProfileInfos.size(), 3u) << WideToUtf8(profile->GetName());
        for (const auto& record : profile->m_ProfileInfos) EXPECT_TRUE(record) << WideToUtf8(profile->GetName());
    }
    EXPECT_EQ(old->m_ProfileInfos[0].get(), oldRecord) << "existing records are kept";
    EXPECT_EQ(static_cast<ProfileInfo*>(old->m_ProfileInfos[1].get())->m_GameMode, kGameModeCarefree);
    const auto* freshInfo = static_cast<ProfileInfo*>(fresh->m_ProfileInfos[1].get());
    // The host's new game mode is used up by the first profile that needs a new info record. It
    // starts at 2, so "Fresh" gets 2 and the mode drops to 0, which is what "Empty" then receives.
    // "Old" has its own info and does not use it up.
    EXPECT_EQ(freshInfo->m_GameMode, 2) << "the game's new game mode";
    EXPECT_TRUE(freshInfo->m_IsSeasonedTravelerLocked);
    EXPECT_EQ(static_cast<ProfileInfo*>(empty->m_ProfileInfos[1].get())->m_GameMode, 0)
        << "the new game mode goes back to 0";
    EXPECT_EQ(host.newGameMode, 0);
    EXPECT_EQ(Saved(*fresh->m_ProfileInfos[0]), Saved(book.GetLocations()));
    EXPECT_EQ(Saved(*fresh->m_ProfileInfos[2]), Saved(book.GetLevels()));
    // Each profile needs its own clone of the templates, since shared records would mix the
    // progress of two players.
    EXPECT_NE(fresh->m_ProfileInfos[0].get(), empty->m_ProfileInfos[0].get());
}

} // namespace
