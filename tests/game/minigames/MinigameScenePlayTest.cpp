// The mini-game boards on the game's own road: endings, sounds, wrong-click
// penalties, hint zones and the dictionary reveals, with the real board,
// puzzle and sound service.
#include "tests/game/minigames/MinigameSceneTest.h"

#include "game/minigames/dictionary/DictionaryBoard.h"
#include "game/minigames/ftd/FTDBoard.h"
#include "game/minigames/ftd/FTDItem.h"
#include "game/minigames/ftm/FTMBoard.h"
#include "game/minigames/ftm/FTMDataStore.h"
#include "game/minigames/ftm/FTMItem.h"
#include "engine/render/text/Instance_Text.h"
#include "game/scenes/panels/CounterCentralPanels.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/panels/PanelHost.h"
#include "game/scenes/rules/DictionaryBoardDataStore.h"
#include "game/shell/book/MapScreen.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/Levels.h"

#include <algorithm>

namespace mgscene {
namespace {

// What a mini-game does when it is finished (its skip): completes its own
// scene, or hands over to the next one.
TEST_F(MinigameSceneTest, EachBoardFinishesItsSceneOrHandsOverToTheNext) {
    // A null next means the board completes its own scene. FTMBoard and UnravelBoard appear with
    // both endings, so the ending belongs to the scene and not to the board class.
    const struct {
        const char16_t *boardClass, *scene, *package, *next;
    } cases[] = {
        {u"FTDBoard", u"cake_ftd_scene", u"ftd_pkg", nullptr},
        {u"FTMBoard", u"ftm_rings_scene", u"ftm_pkg", nullptr},
        {u"FTMBoard", u"ftm_buttons_scene", u"ftm_pkg", u"dressing_room_scene_2"},
        {u"UnravelBoard", u"entry_door_unravel_scene", u"unravel_pkg", nullptr},
        {u"UnravelBoard", u"necklaces_unravel_scene", u"unravel_pkg", u"villa_attic_scene_2"},
        {u"PipesBoard", u"pipes_scene", u"pipes_pkg", u"fountain_scene_1"},
        {u"MazeBoard", u"maze_scene", u"maze_pkg", u"boboli_garden_scene_1"},
        {u"JigsawBoard", u"fountain_jigsaw_scene", u"jigsaw_pkg", nullptr},
        {u"ClearingBoard", u"fountain_clearing_scene_1", u"clearing_pkg", u"fountain_scene_1"},
        {u"ClearingJewelerBoard", u"jeweler_clearing_scene_1", u"clearing_pkg", nullptr},
        {u"PaintBoard", u"paint_scene", u"paint_pkg", nullptr},
        {u"ConBoard", u"pm_scene_from_restaurant_scene_1", u"con_pkg", u"restaurant_scene_1"},
    };
    for (const auto& c : cases) {
        const std::string name = WideToUtf8(c.scene);
        SceneInfo* scene = AddScene(c.scene, c.package, c.boardClass);
        // Two rows lead to fountain_scene_1, so the scene may already exist from an earlier row
        // and is then used again.
        SceneInfo* next = c.next ? location->FindScene(c.next) : nullptr;
        if (c.next && !next) next = AddScene(c.next, u"next_pkg", u"Board");
        // Locks the next scene again for each row. After the pipes row fountain_scene_1 is in
        // progress, and without this the clearing row would pass its status check without having
        // unlocked anything.
        if (next) next->m_Status = kSceneLocked;
        // Ends a finishing sound left from an earlier row, which could otherwise satisfy the check
        // below.
        Silence(u"ui_31_minigame_finished");
        const std::string before = SavedFile();

        Board* board = Play(scene);
        ASSERT_NE(board, nullptr) << name;
        // A board with nothing left to do finishes as it starts.
        EXPECT_TRUE(board->GetState() == kBoardPlaying || !c.next) << name;
        EXPECT_TRUE(board->IsMinigame()) << name;
        // Skip stands in for solving the puzzle. A board that finished as it started is left
        // alone, and its results are checked in the same way.
        if (board->GetState() == kBoardPlaying) board->Skip();
        if (c.next) {
            // A board that hands over ends up fading and not in the completed state; its scene
            // record still counts as completed, as the check after both branches shows.
            EXPECT_EQ(board->GetState(), kBoardFadeIn) << name;
            EXPECT_EQ(next->m_Status, kSceneInProgress) << name;
            // Comparing the whole list also shows that the transition was recorded once.
            EXPECT_EQ(scene->m_Transitions, std::vector<WString>{c.next}) << name;
            EXPECT_EQ(GetProfileLevels()->FindLevel()->m_LevelEntries[0]->m_SceneName, c.next)
                << name << ": the book leads into the next scene";
            EXPECT_NE(SavedFile(), before) << name << ": moving on saves";
        } else {
            EXPECT_EQ(board->GetState(), kBoardCompleted) << name;
            EXPECT_TRUE(Playing(u"ui_31_minigame_finished")) << name;
        }
        EXPECT_EQ(scene->m_Status, kSceneCompleted) << name;
        // The board has to be closed and a step run before the next row plays its own scene.
        game->CloseCurrentBoard(false);
        Step();
    }
}

// Three differences of which two are dealt; two scene popups, one the
// hints' own.
const char* kOptions = R"(<FTD>
    <LEVEL sceneName="cake_ftd_scene" easyDifferenceNumber="1" hardDifferenceNumber="1" differenceNumberToWin="2">
        <FTDITEM id="cup" category="easy"/><FTDITEM id="jug" category="easy"/><FTDITEM id="bow" category="hard"/>
    </LEVEL>
</FTD>)";
// The popup's one frame lists no active zones, so the zones the tests find in it were added by the
// board.
const char* kFtdPuzzle = R"(<PUZZLE name="cake">
    <SCENE_POPUP id="hints_fake_spopup"><FRAME number="1"/></SCENE_POPUP>
</PUZZLE>)";

class FTDSceneTest : public MinigameSceneTest {
protected:
    void SetUp() override {
        MinigameSceneTest::SetUp();
        AddFile(u"FTD_options.xml", kOptions);
        AddFile(u"Levels\\puzzles\\cake.xml", kFtdPuzzle);
        scene = AddScene(u"cake_ftd_scene", u"ftd_pkg", u"FTDBoard");
        scene->SetPuzzleName(u"cake.xml");
        // The Seasoned Traveler plays the file's counts.
        info->m_GameMode = kGameModeSeasonedTraveler;
    }
    // The board with its differences (marks and click areas, each difference
    // 40 units wide, side by side) and the hint popup.
    FTDBoard* PlayBoard() {
        // The differences and the popup are made in the callback given to Play, so a scene that is
        // played again gets them afresh.
        Board* board = Play(scene, [](Board& b) {
            b.CreateInstance(u"scene_popup", u"hints_fake_spopup");
            float x = 200;
            for (const char16_t* id : {u"cup", u"jug", u"bow"}) {
                auto* difference = b.CreateEmptyInstance(id).GetMovie<Instance_Movie>();
                difference->SetPosition(x, 100);
                x += 100;
                // Two marks and two click areas, one of each for the item side and one for the
                // empty side.
                for (const char16_t* part : {u"item_check_1", u"empty_check_1", u"item_clicklistener", u"empty_clicklistener"})
                    difference->CreateEmptyInstance(part);
            }
        });
        return dynamic_cast<FTDBoard*>(board);
    }
    // Sends the press straight to the handler of the item's click area, so neither the mouse
    // position nor hit testing matters. A failed ASSERT here leaves only this helper, and the
    // calling test runs on.
    static void Press(FTDItem& item) {
        auto* area = item.GetItemListener().GetMovie<Instance_Movie>();
        ASSERT_NE(area, nullptr);
        ASSERT_NE(area->GetEventHandler(), nullptr);
        area->GetEventHandler()->OnMouseDown(area->GetHandle(), 0);
    }
    // The ids of the zones a hint may point at now.
    std::vector<WString> Hintable() {
        // Stays empty when the scene has no puzzle. The ids are sorted because the order in which
        // the puzzle collects its zones is of no interest to the tests.
        std::vector<PopupActiveZone*> zones;
        if (auto* puzzle = dynamic_cast<Puzzle*>(scene->GetPuzzle())) puzzle->CollectHintableZones(zones);
        std::vector<WString> ids;
        for (const PopupActiveZone* zone : zones) ids.push_back(zone->GetId());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // Sorted like the result of Hintable, so that the two lists can be compared directly.
    static std::vector<WString> ZoneIds(const std::vector<FTDItem*>& items) {
        std::vector<WString> ids;
        for (const FTDItem* item : items) ids.push_back(item->GetZoneName());
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    SceneInfo* scene = nullptr;
};

TEST_F(FTDSceneTest, HintsPointAtTheDifferencesNotYetFoundAndTheLastFindWins) {
    FTDBoard* board = PlayBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetState(), kBoardPlaying);
    ASSERT_NE(board->GetHintPopup(), nullptr);
    // The options ask for one easy and one hard difference while two easy ones are on offer, so
    // the test reads the deal back instead of naming ids. The copied pointers belong to this board
    // and must not be used once it is closed.
    const std::vector<FTDItem*> dealt = board->GetActive();
    ASSERT_EQ(dealt.size(), 2u);
    EXPECT_EQ(Hintable(), ZoneIds(dealt)) << "one hint zone per dealt difference";
    for (FTDItem* item : dealt) {
        const PopupActiveZone* zone = board->FindHintZone(*item);
        ASSERT_NE(zone, nullptr);
        EXPECT_EQ(zone->GetType(), kZoneStatic);
        EXPECT_EQ(zone->GetMovieHandle(), item->GetItemMark()) << "the hint shows at the difference's mark";
        EXPECT_FALSE(zone->IsGlowable());
    }

    // The first of two finds: the hint zone stays in the popup but is disabled, and the scene
    // plays on because two finds are needed to win.
    Press(*dealt[0]);
    EXPECT_TRUE(Playing(u"mg_ftd_good_click"));
    EXPECT_EQ(Hintable(), ZoneIds({dealt[1]})) << "a found difference takes no more hints";
    EXPECT_TRUE(board->FindHintZone(*dealt[0])->IsDisabled());
    EXPECT_EQ(board->GetState(), kBoardPlaying);

    // A scene left half done keeps its hints on what is left.
    game->CloseCurrentBoard(false);
    Step();
    // A new board on the same scene record. It brings back both dealt differences, one of them
    // already marked, which leaves one to find.
    board = PlayBoard();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetActive().size(), 2u);
    EXPECT_EQ(board->GetLeftCount(), 1);
    // Picks the open difference by its mark, so the test does not depend on the order in which the
    // deal is restored.
    FTDItem* open = board->GetActive()[0]->IsMarked() ? board->GetActive()[1] : board->GetActive()[0];
    EXPECT_EQ(Hintable(), ZoneIds({open}));
    // The first board kept a disabled zone for the found difference; the restored board makes no
    // zone for it at all.
    const auto* frame = board->GetHintPopup()->CurrentFrame();
    EXPECT_EQ(frame->GetZones().size(), 1u) << "zones are made for the differences left only";

    // The second find reaches the differenceNumberToWin of 2.
    Press(*open);
    EXPECT_EQ(board->GetState(), kBoardCompleted);
    EXPECT_EQ(scene->m_Status, kSceneCompleted);
    EXPECT_TRUE(Playing(u"ui_31_minigame_finished"));
    EXPECT_TRUE(Hintable().empty());
}

// Presses that no part of the board takes go to the board's wrong-click rule
// with the board's sound; the third well-spread one within the window costs
// time. A finished scene takes none.
TEST_F(MinigameSceneTest, WrongClicksOfTheBoardsCostTimeWhilePlaying) {
    AddFile(u"FTD_options.xml", kOptions);
    // The differences flag tells whether the board must be given children to find before it
    // starts.
    const struct {
        const char16_t *boardClass, *scene, *package, *sound;
        bool differences;
    } cases[] = {
        {u"FTDBoard", u"cake_ftd_scene", u"ftd_pkg", u"mg_ftd_wrong_click", true},
        // A press on no strand: the board's own wrong-click sound.
        {u"UnravelBoard", u"entry_door_unravel_scene", u"unravel_pkg", u"ui_60_wrong_action_puzzles", false},
    };
    for (const auto& c : cases) {
        const std::string name = WideToUtf8(c.scene);
        SceneInfo* scene = AddScene(c.scene, c.package, c.boardClass);
        // The FTD board gets its three differences because a board with nothing left to do
        // finishes as it starts, and this test needs one that is still playing. The presses
        // themselves go to the board and not to these children.
        Board* board = Play(scene, [&](Board& b) {
            if (!c.differences) return;
            for (const char16_t* id : {u"cup", u"jug", u"bow"}) b.CreateEmptyInstance(id);
        });
        ASSERT_NE(board, nullptr) << name;
        ASSERT_EQ(board->GetState(), kBoardPlaying) << name;
        // Starting from 100 makes 100 - m_TimeLeft the time lost so far.
        level->m_TimeLeft = 100;
        // The lost values are running totals. The points lie 100 units apart; the first two
        // presses play the board's sound and cost nothing, and the third plays the penalty sound
        // and takes 30.
        const struct {
            float x;
            const char16_t* sound;
            float lost;
        } presses[] = {{300, c.sound, 0}, {400, c.sound, 0}, {500, u"random_click_penalty", 30}};
        for (const auto& p : presses) {
            // Silenced before each press, so that the sound of the press before cannot pass for
            // this one.
            Silence(c.sound);
            // OnMouseDown is given no position, so the mouse has to be moved first.
            SetMouse(p.x, 300);
            board->OnMouseDown(board->GetHandle(), 0);
            EXPECT_TRUE(Playing(p.sound)) << name << " " << p.x;
            EXPECT_FLOAT_EQ(100 - level->m_TimeLeft, p.lost) << name << " " << p.x;
        }
        // Both scenes of this table complete themselves and lead nowhere, so the skip ends in the
        // completed state.
        board->Skip();
        ASSERT_EQ(board->GetState(), kBoardCompleted) << name;
        Silence(c.sound);
        Silence(u"random_click_penalty");
        // Three more well-spread presses would be enough for a second penalty if the board still
        // counted them; the loss must stay at 30.
        for (float x : {600.0f, 700.0f, 800.0f}) {
            SetMouse(x, 300);
            board->OnMouseDown(board->GetHandle(), 0);
        }
        EXPECT_FALSE(Playing(c.sound)) << name << ": the scene is won";
        EXPECT_FALSE(Playing(u"random_click_penalty")) << name;
        EXPECT_FLOAT_EQ(100 - level->m_TimeLeft, 30) << name;
        game->CloseCurrentBoard(false);
        Step();
    }
}

TEST_F(MinigameSceneTest, ALoopedBoardSoundPlaysOnUntilStopped) {
    SceneInfo* scene = AddScene(u"pipes_scene", u"pipes_pkg", u"PipesBoard");
    auto* board = dynamic_cast<MinigameBoard*>(Play(scene));
    ASSERT_NE(board, nullptr);
    const WString sound = u"mg_fountain_clearing_brush_on_drag";
    // The unlooped pass comes first and must be silent after half a second, five times the length
    // of the sound. The looped pass therefore starts from silence, and its sound can still be
    // heard only because it repeats.
    for (bool looped : {false, true}) {
        board->PlaySound(sound, looped);
        ASSERT_TRUE(board->IsSoundPlaying(sound));
        RunAudio(0.5f);
        EXPECT_EQ(board->IsSoundPlaying(sound), looped) << "the sound lasts a tenth of a second";
    }
    board->StopSound(sound);
    // Lets a little audio run after the stop before the sound is looked for again.
    RunAudio(0.1f);
    EXPECT_FALSE(board->IsSoundPlaying(sound));
}

// The scene's frame panel as the game makes it, with a pairs counter whose
// text "count" comes from its definition.
const char* kCounterLibrary = R"(<lib>
    <Definition type="movie" name="ftm_counter" length="1" fps="60">
        <Instance type="text" instancename="count" text="" face="DejaVuSans" size="10" color="0" align="left"
                  width="40" height="20" depth="1" create="0" death="1" regx="0" regy="0"><Frame alpha="100"/></Instance>
    </Definition>
</lib>)";

TEST_F(MinigameSceneTest, ThePairsCounterFollowsTheBoardsFinds) {
    XmlNode file;
    ASSERT_TRUE(file.Parse(kCounterLibrary, false));
    ASSERT_TRUE(library.LoadLibraryFile(file));
    // Ties each definition to the C++ class its instances are made as. The counter's definition
    // has to be loaded before it can be found here, and both must be set before the scene plays,
    // or the casts to the panel classes below would give null.
    for (auto [definition, c] : {std::pair{u"GamePanel", GamePanel::GetStaticClass()},
                                 std::pair{u"ftm_counter", FTMCentralPanel::GetStaticClass()}})
        library.Find(definition, 0)->GetNuggets().SetInstanceClass(RInstanceClass::Cast(c));
    SceneInfo* scene = AddScene(u"ftm_buttons_scene", u"ftm_pkg", u"FTMBoard");
    // Names the definition that the frame panel puts in its centre.
    scene->m_CentralPanel = u"ftm_counter";
    // Cells 0 and 2 hold a pair; the other kinds are singles.
    auto* store = new FTMDataStore();
    // One number for each of the 25 cells, where equal numbers match: number 1 stands in cells 0
    // and 2. The store has to be on the scene before Play, so that the board starts from this
    // layout.
    store->m_ItemsNumbers = {1, 2, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    scene->SetDataStore(store);
    auto* board = dynamic_cast<FTMBoard*>(Play(scene, [](Board& b) {
        // The cells are item_0 to item_24, in the order of the numbers in the store. Each gets a
        // light child, whose handle the presses below pass on.
        for (int i = 0; i < 25; ++i) {
            Instance_Base* cell = nullptr;
            b.CreateChildInstance(WString(), FormatW(u"item_%d", i), true,
                                  RInstanceClass::Cast(FTMItem::GetStaticClass()), &cell);
            static_cast<Instance_Movie*>(cell)->CreateEmptyInstance(u"light");
        }
    }));
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(board->GetState(), kBoardPlaying);
    auto* frame = dynamic_cast<GamePanel*>(board->GetGamePanel());
    ASSERT_NE(frame, nullptr);
    auto* counter = dynamic_cast<FTMCentralPanel*>(frame->GetCentralPanel());
    ASSERT_NE(counter, nullptr);
    const auto* count = counter->GetChildByName(u"count").GetMovie<Instance_Text>();
    ASSERT_NE(count, nullptr);
    // The list above holds fewer than six pairs, so the number shown is not a plain count of the
    // matches in it.
    EXPECT_EQ(count->GetDisplayText(), u"6") << "six pairs to find";
    // Both cells hold number 1, so the two presses make one pair and the counter goes from 6 to 5.
    for (int cell : {0, 2}) {
        FTMItem* item = board->GetCells()[size_t(cell)];
        item->OnMouseDown(item->GetLight(), 0);
    }
    // Read without a step in between: the counter has to change during the second press itself.
    EXPECT_EQ(count->GetDisplayText(), u"5");
}

// The garden's jars at their three frames, its heart's petals at two.
const char* kGardenPuzzle = R"(<PUZZLE name="garden">
    <SCENE_POPUP id="jars_spopup"><FRAME number="1">
        <ACTIVE_ZONE id="jar1" type="click" frame="1"><FRAME number="1"/><FRAME number="2"/><FRAME number="3"/></ACTIVE_ZONE>
        <ACTIVE_ZONE id="jar2" type="click" frame="2"><FRAME number="1"/><FRAME number="2"/><FRAME number="3"/></ACTIVE_ZONE>
        <ACTIVE_ZONE id="jar3" type="click" frame="3"><FRAME number="1"/><FRAME number="2"/><FRAME number="3"/></ACTIVE_ZONE>
    </FRAME></SCENE_POPUP>
    <SCENE_POPUP id="petals_heart_spopup"><FRAME number="1">
        <ACTIVE_ZONE id="petal1" type="click" frame="2"><FRAME number="1"/><FRAME number="2"/></ACTIVE_ZONE>
        <ACTIVE_ZONE id="petal2" type="click"><FRAME number="1"/><FRAME number="2"/></ACTIVE_ZONE>
    </FRAME></SCENE_POPUP>
</PUZZLE>)";

TEST_F(MinigameSceneTest, TheGardenCountersReadTheFramesOfItsPopupsZones) {
    AddFile(u"Levels\\puzzles\\garden.xml", kGardenPuzzle);
    SceneInfo* scene = AddScene(u"boboli_garden_scene_1", u"next_pkg", u"Board");
    scene->m_Type = 2;
    scene->SetPuzzleName(u"garden.xml");
    Board* board = Play(scene, [](Board& b) {
        // The instances carry the ids of the popups in the puzzle file, and the panel host looks
        // them up by the same ids.
        b.CreateInstance(u"scene_popup", u"jars_spopup");
        b.CreateInstance(u"scene_popup", u"petals_heart_spopup");
    });
    ASSERT_NE(board, nullptr);
    PanelHost& host = GetPanelHost();
    // The file counts frames from 1 and the host from 0, so frames 1, 2 and 3 are read as 0, 1 and
    // 2.
    EXPECT_EQ(host.GetZoneFrames(board, u"jars_spopup"), (std::vector<int32_t>{0, 1, 2}));
    // The second petal has no frame attribute and therefore stands at its first frame, 0.
    EXPECT_EQ(host.GetZoneFrames(board, u"petals_heart_spopup"), (std::vector<int32_t>{1, 0}));
    // An unknown popup gives an empty list and no error.
    EXPECT_TRUE(host.GetZoneFrames(board, u"no_spopup").empty());
    EXPECT_EQ(host.GetPairsLeft(board), 0) << "a board that counts nothing";
}

// Twelve names, three dictionaries in the scene's dictionary popup.
const char* kDictionaryPuzzle = R"(<PUZZLE name="study">
    <SCENE_POPUP id="Dictionaries_spopup"><FRAME number="1">
        <ACTIVE_ZONE id="dict_1" type="click"/><ACTIVE_ZONE id="dict_2" type="click"/><ACTIVE_ZONE id="dict_3" type="click"/>
    </FRAME></SCENE_POPUP>
</PUZZLE>)";

// A scene of twelve rows, name0 to name11 with ids id0 to id11, and a translation file that covers
// them all. The board is played on this one record, so the rows and the data store outlive the
// board, and the tests read what is shown from the record.
class DictionarySceneTest : public MinigameSceneTest {
protected:
    void SetUp() override {
        MinigameSceneTest::SetUp();
        AddFile(u"Levels\\puzzles\\study.xml", kDictionaryPuzzle);
        std::string translations = R"(<Root><SCENE name="study_scene">)";
        // The last row is translated by its name, not its id.
        for (int i = 0; i < 12; ++i)
            translations += "<Item name=\"" + std::string(i < 11 ? "id" : "name") + std::to_string(i) +
                            "\" translation=\"foreign" + std::to_string(i) + "\"/>";
        AddFile(u"locations_translation.xml", translations + "</SCENE></Root>");
        // The file must be in place before the book reads it, and the book must have read it
        // before a board looks up its translations.
        ASSERT_TRUE(game->GetBook()->ReadTranslations());
        scene = AddScene(u"study_scene", u"dictionary_pkg", u"DictionaryBoard");
        scene->m_Type = 0;
        scene->SetPuzzleName(u"study.xml");
        for (int i = 0; i < 12; ++i) {
            const WString n = FormatW(u"%d", i);
            scene->m_FindList.push_back(std::make_unique<FindListEntry>(u"name" + n, WString(), u"id" + n, WString(), false));
        }
    }
    DictionaryBoard* PlayBoard() {
        return dynamic_cast<DictionaryBoard*>(Play(scene, [](Board& b) { b.CreateInstance(u"scene_popup", u"Dictionaries_spopup"); }));
    }
    // The names the rows show, joined by blanks.
    std::string Shown() {
        // Used as the message of failed checks, where it shows which rows were still translated.
        std::string all;
        for (const auto& entry : scene->m_FindList) all += (all.empty() ? "" : " ") + WideToUtf8(entry->GetShownName());
        return all;
    }
    // The rows showing their own names.
    int Revealed() {
        // A row shows its own name once its translated name is empty, so the empty ones are
        // counted.
        int n = 0;
        for (const auto& entry : scene->m_FindList) n += entry->m_TranslatedName.empty();
        return n;
    }
    SceneInfo* scene = nullptr;
};

TEST_F(DictionarySceneTest, EachFoundDictionaryRevealsItsBlockOfNamesOneAfterAnother) {
    DictionaryBoard* board = PlayBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->IsMinigame());
    // Each threshold after the leading 0 is the last row of a block: twelve rows in three blocks
    // end at rows 3, 7 and 11.
    EXPECT_EQ(board->GetThresholds(), (std::vector<int32_t>{0, 3, 7, 11}));
    // The test put no store on the scene, so the one found here came from playing the board.
    auto* store = dynamic_cast<DictionaryBoardDataStore*>(scene->GetDataStore());
    ASSERT_NE(store, nullptr) << "the store joins the scene record";
    // One for each of the three zones in the dictionary popup.
    EXPECT_EQ(store->m_DictionariesToFind, 3);
    EXPECT_TRUE(board->HasDictionariesToFind());
    EXPECT_EQ(Revealed(), 0) << Shown();
    EXPECT_EQ(scene->m_FindList[5]->GetShownName(), u"foreign5") << "the translation of the row's id";
    EXPECT_EQ(scene->m_FindList[11]->GetShownName(), u"foreign11") << "else of its name";

    board->OnMessage(u"dictionary_found", nullptr);
    EXPECT_TRUE(Playing(u"ui_25_dictionary"));
    EXPECT_EQ(store->m_DictionariesFound, 1);
    // The names are queued and not yet changed; the updates below take them off one at a time.
    EXPECT_EQ(board->GetPendingNameEffects(), 4u) << "rows 0 to 3";
    // One name every 0.15 s (9 updates): looked at half-way between reveals.
    const struct {
        int steps, revealed;
    } timeline[] = {{5, 0}, {8, 1}, {9, 2}, {9, 3}, {9, 4}, {30, 4}};
    // The steps add up to 5, 13, 22, 31, 40 and 70 updates, while the names fall due at about 9,
    // 18, 27 and 36. Each look is thus some updates away from a reveal, and the last one shows
    // that nothing follows the fourth.
    for (const auto& t : timeline) {
        Step(t.steps);
        EXPECT_EQ(Revealed(), t.revealed) << Shown();
    }
    EXPECT_EQ(board->GetPendingNameEffects(), 0u);

    board->OnMessage(u"dictionary_found", nullptr);
    // Enough for the whole block: five rows at 9 updates each take 45. Row 3 was already showing
    // its name, so the total rises from 4 to 8.
    Step(60);
    EXPECT_EQ(Revealed(), 8) << "the second dictionary reveals rows 3 to 7: " << Shown();
    board->OnMessage(u"something_else", nullptr);
    EXPECT_EQ(store->m_DictionariesFound, 2) << "other messages are ignored";
    // Two messages arrive with one dictionary left; the count stops at 3.
    board->OnMessage(u"dictionary_found", nullptr);
    board->OnMessage(u"dictionary_found", nullptr);
    Step(120);
    EXPECT_EQ(store->m_DictionariesFound, 3) << "never more than there are";
    EXPECT_EQ(Revealed(), 12);
    EXPECT_FALSE(board->HasDictionariesToFind());
    // Fourteen rows now end at row 13; the earlier thresholds stay where they were.
    board->AddItems(2);
    EXPECT_EQ(board->GetThresholds(), (std::vector<int32_t>{0, 3, 7, 13})) << "added items join the last block";
}

TEST_F(DictionarySceneTest, ARestartedSceneKeepsItsFoundDictionaries) {
    DictionaryBoard* board = PlayBoard();
    ASSERT_NE(board, nullptr);
    board->OnMessage(u"dictionary_found", nullptr);
    // Closed before any update could reveal a name. The find is counted in the store when the
    // message arrives, so it is not lost with the queued names.
    game->CloseCurrentBoard(false);
    Step();
    // Writes the scene to XML and reads it into a fresh record, to show that both counts survive a
    // save.
    std::unique_ptr<SceneInfo> saved = std::make_unique<SceneInfo>();
    {
        XmlNode element;
        scene->SaveXML(&element);
        saved->LoadXML(&element);
    }
    auto* store = dynamic_cast<DictionaryBoardDataStore*>(saved->GetDataStore());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_DictionariesFound, 1);
    EXPECT_EQ(store->m_DictionariesToFind, 3);

    // Plays the original record again, which still has its store. With one dictionary found, rows
    // 0 to 3 are shown without waiting for updates.
    board = PlayBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(Revealed(), 4) << "rows up to the first threshold show their names at once: " << Shown();
}

TEST_F(DictionarySceneTest, ASavedRecordWithAbsurdCountsStartsSafely) {
    // With sensible counts there is one threshold more than there are dictionaries. A count of a
    // thousand million is held to 256 blocks, giving 257; a find count of 7 out of 3 acts as 3 and
    // shows all twelve names; a negative count leaves just the leading 0.
    const struct {
        int32_t toFind, found;
        size_t thresholds;
        int revealed;
    } cases[] = {{1000000000, 0, 257, 0}, {3, 7, 4, 12}, {-4, 0, 1, 0}};
    for (const auto& c : cases) {
        auto* store = new DictionaryBoardDataStore();
        store->m_DictionariesToFind = c.toFind, store->m_DictionariesFound = c.found;
        // Each row replaces the store that the row before left on the scene, and does so before
        // Play, because the board takes its counts from the store as it starts.
        scene->SetDataStore(store);
        DictionaryBoard* board = PlayBoard();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->GetThresholds().size(), c.thresholds) << c.toFind;
        EXPECT_EQ(Revealed(), c.revealed) << c.toFind << ": " << Shown();
        game->CloseCurrentBoard(false);
        Step();
    }
}

} // namespace
} // namespace mgscene
