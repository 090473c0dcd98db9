/*
 * Tests a board on which crossing strands are taken away one by one, in a door scene and a
 * necklace scene. The load, run by the Step in Build, collects the numbered strands, takes their
 * presence flags from the scene's store or removes some at random, and reads from an options file
 * which strands cross which. Stores and file texts must therefore be set before Build. In play, an
 * update finds the strand under the mouse and a click acts on that strand, so a test hovers before
 * it clicks. A removal clears the strand's flag in the store, and the last one ends the scene in
 * that scene's own way.
 */
#include "engine/core/xml/XmlDocumentCache.h"
#include "game/minigames/unravel/UnravelBoard.h"
#include "game/minigames/unravel/UnravelDataStore.h"
#include "game/minigames/unravel/UnravelString.h"
#include "game/scenes/panels/PanelHost.h"
#include "tests/game/minigames/MinigameTestSupport.h"

#include "game/shell/ambient/GameRandom.h"

namespace mgtest {
namespace {

using Unravel = Watched<UnravelBoard>;

// Numbers here count strands from 0, while the strands' names count from 1, so STRING 0 is Vine_1.
// The text mixes in the awkward cases: a hexadecimal number, a crosser beyond the strands, a
// second level for the same scene and a crosser without a number.
const char* const kOptions =
    "<UNRAVEL>"
    "<LEVEL sceneName=\"entry_door_unravel_scene\">"
    "<STRING number=\"0\"><CROSSER number=\"1\"/><CROSSER number=\"2\"/></STRING>"
    "<STRING number=\"0x3\"><CROSSER number=\"4\"/></STRING>"
    "<STRING number=\"5\"><CROSSER number=\"99\"/></STRING>"
    "</LEVEL>"
    "<LEVEL sceneName=\"necklaces_unravel_scene\"><STRING number=\"1\"><CROSSER number=\"0\"/>"
    "<CROSSER number=\"2\"/></STRING></LEVEL>"
    "<LEVEL sceneName=\"entry_door_unravel_scene\"><STRING number=\"6\"><CROSSER/></STRING></LEVEL>"
    "</UNRAVEL>";

class UnravelBoardTest : public MinigameTest {
protected:
    // The options are registered here so that a test can still replace or clear them before Build.
    // The timeline needs three frames for a strand to show its normal, hovered and refused looks.
    UnravelBoardTest() {
        files[u"Unravel_options.xml"] = kOptions;
        frameCounts.timelines[u"strand"].length = 3;
    }
    // count strands "<base>_1" .. in a row, 30 units apart and 20 wide, each
    // with its picture and two shadows; the load runs.
    Unravel* Build(const char16_t* sceneName, const char16_t* base, int count, SceneInfo* record = nullptr) {
        Unravel* board = MakeBoard<UnravelBoard>(sceneName, record);
        board->SetVisible(true);
        for (int i = 1; i <= count; ++i) {
            auto* strand = Make<UnravelString>(*board, FormatW(u"%s_%d", base, i));
            strand->SetDefinitionName(u"strand");
            // Strand index 0 covers x 30 to 50 and index 1 covers 60 to 80, leaving gaps of 10.
            // The shadows are 40 wide, so those of index 0 reach x 70, over the gap and into the
            // next strand. One shadow sits in a nested movie, so it has to be found below the
            // strand's direct children too.
            strand->SetPosition(float(30 * i), 100);
            AddImage(*strand, FormatW(u"vine_%d.png", i), 0, 0, 20, 20);
            AddImage(*strand, FormatW(u"Vine_%d_S.png", i), 0, 0, 40, 40);
            Instance_Movie* shadows = AddMovie(*strand, u"shadows");
            AddImage(*shadows, FormatW(u"vine_%d_s7.png", i), 0, 0, 40, 40);
        }
        Step();
        return board;
    }
    UnravelString* Strand(Unravel& board, int index) { return board.GetStrands()[size_t(index)]; }
    // Places the mouse 5 units inside the strand's picture, for index 0 at 35, 105, and updates
    // once so that the board picks up its hovered strand. Calling OnMouseDown without this would
    // act on whatever was hovered before.
    void HoverStrand(Unravel& board, int index) {
        UnravelString* strand = Strand(board, index);
        SetMouse(int(strand->GetLocalX()) + 5, 105);
        board.OnUpdate(board.GetHandle());
    }
    // Goes straight to the playing state and throws away the sounds made so far, so that later
    // checks see only what the test itself causes.
    void Play(Unravel& board) {
        board.SetState(kBoardPlaying);
        board.TakeSounds();
    }
    // Every strand present: a store of ones.
    void AllPresent(int count) {
        auto* store = new UnravelDataStore();
        store->m_ItemActivities.assign(size_t(count), 1);
        scene.SetDataStore(store);
    }

    std::map<WString, std::string> files;
    // Stands in for the file system. An unknown name returns false, like a file that cannot be
    // read. The lookup happens when the board asks, so changes a test makes to the map before
    // Build are seen.
    XmlDocumentCache cache{[this](const WString& name, std::vector<uint8_t>& content) {
        auto it = files.find(name);
        if (it == files.end()) return false;
        content.assign(it->second.begin(), it->second.end());
        return true;
    }};
};

TEST_F(UnravelBoardTest, ANewGameRemovesRandomStrandsSilentlyDownToTheNumberKept) {
    Seed(21);
    Unravel* board = Build(u"entry_door_unravel_scene", u"Vine", 17);
    ASSERT_EQ(board->GetStrands().size(), 17u);
    EXPECT_EQ(board->GetStrandsToKeep(), 14);
    // Repeats the board's draws with a second generator of the same seed. Of 17 strands 14 are
    // kept, so 3 must go.
    Random::Twister twister;
    Random::Seed(21, twister);
    std::vector<int32_t> expected(17, 1);
    for (int removed = 0; removed < 3;) {
        const int index = int(Random::Next(twister) % 17u);
        // A draw that hits a strand already removed is thrown away without being counted. The
        // expected list therefore ends with exactly three zeros, however many draws that takes.
        if (expected[size_t(index)] == 0) continue;
        expected[size_t(index)] = 0;
        ++removed;
    }
    EXPECT_EQ(board->GetDataStore()->m_ItemActivities, expected);
    EXPECT_EQ(scene.GetDataStore(), board->GetDataStore());
    // The presence flag, the visibility and the input must agree, or a removed strand could still
    // be seen or catch the mouse.
    for (int i = 0; i < 17; ++i) {
        EXPECT_EQ(Strand(*board, i)->m_present, expected[size_t(i)] == 1) << i;
        EXPECT_EQ(Strand(*board, i)->IsVisible(), expected[size_t(i)] == 1) << i;
        EXPECT_EQ(Strand(*board, i)->IsInputEnabled(), expected[size_t(i)] == 1) << i;
    }
    EXPECT_EQ(board->TakeSounds(), "") << "removals while loading are silent";
    EXPECT_FALSE(board->IsLoading());
}

TEST_F(UnravelBoardTest, SeasonedTravelersKeepMoreStrands) {
    // The board is made through its own factory here, so that the game mode is already 2 when the
    // load decides how many strands to keep. With 21 necklaces and 20 kept, a single one is
    // removed.
    definitions.factories[u"board"] = [] {
        auto* board = new Unravel();
        board->gameMode = 2;
        return board;
    };
    scene.m_Name = u"necklaces_unravel_scene";
    Instance_Base* child = nullptr;
    root->CreateChildInstance(u"board", u"seasoned", true, nullptr, &child);
    auto* board = dynamic_cast<Unravel*>(child);
    ASSERT_NE(board, nullptr);
    board->Setup(&scene, 0);
    for (int i = 1; i <= 21; ++i) Make<UnravelString>(*board, FormatW(u"Necklace_%d", i));
    Step();
    EXPECT_EQ(board->GetStrandsToKeep(), 20);
    int present = 0;
    for (UnravelString* strand : board->GetStrands()) present += strand->m_present;
    EXPECT_EQ(present, 20);
}

TEST_F(UnravelBoardTest, StrandsRunBackToFrontWithShadowsOutOfReach) {
    AllPresent(4);
    Unravel* board = MakeBoard<UnravelBoard>(u"entry_door_unravel_scene");
    std::vector<UnravelString*> made;
    for (int i = 1; i <= 4; ++i) {
        made.push_back(Make<UnravelString>(*board, FormatW(u"Vine_%d", i)));
        // Three names for the shadow test: no suffix, _S, and _s with two digits. A shadow's name
        // ends in _s, in either case, with at most one digit after it, so the last image still
        // takes the mouse on its opaque pixels.
        AddImage(*made.back(), u"leaf.PNG", 0, 0, 5, 5);
        AddImage(*made.back(), u"leaf_S.png", 0, 0, 5, 5);
        AddImage(*made.back(), u"leaf_s12.png", 0, 0, 5, 5);
    }
    Make<UnravelString>(*board, u"Vine_6"); // numbering stops at the first gap
    // The children start as 1, 2, 3, 4. Sending 3 to the back gives 3, 1, 2, 4, and bringing 1 to
    // the front gives 3, 2, 4, 1. The list must follow this drawing order and not the numbers in
    // the names.
    made[2]->MoveToBack();
    made[0]->MoveToFront();
    Step();
    ASSERT_EQ(board->GetStrands().size(), 4u);
    EXPECT_EQ(board->GetStrands(), (std::vector<UnravelString*>{made[2], made[1], made[3], made[0]}));
    const auto& images = made[1]->Children();
    EXPECT_EQ(dynamic_cast<Instance_Image*>(images[0])->GetHitTestType(), kHitTestNonAlpha);
    EXPECT_EQ(dynamic_cast<Instance_Image*>(images[1])->GetHitTestType(), kHitTestNone);
    EXPECT_EQ(dynamic_cast<Instance_Image*>(images[2])->GetHitTestType(), kHitTestNonAlpha) << "one digit only";
}

TEST_F(UnravelBoardTest, CrossersComeFromTheScenesLevelsOfTheOptionsFile) {
    AllPresent(8);
    Unravel* board = Build(u"entry_door_unravel_scene", u"Vine", 8);
    EXPECT_EQ(Strand(*board, 0)->m_crossers, (std::vector<UnravelString*>{Strand(*board, 1), Strand(*board, 2)}));
    // The string number 0x3 is read as hexadecimal, so this is strand 3 with crosser 4.
    EXPECT_EQ(Strand(*board, 3)->m_crossers, std::vector<UnravelString*>{Strand(*board, 4)});
    EXPECT_TRUE(Strand(*board, 5)->m_crossers.empty()) << "a number outside the strands is skipped";
    EXPECT_EQ(Strand(*board, 6)->m_crossers, std::vector<UnravelString*>{Strand(*board, 0)})
        << "every matching level counts; a missing number reads 0";
    EXPECT_TRUE(Strand(*board, 1)->m_crossers.empty());

    // A strand can go while at most one of its crossers is still present. Strand 0 has crossers 1
    // and 2 and is refused. Once strand 1 is removed, one crosser is left and it is free.
    EXPECT_FALSE(Strand(*board, 0)->CanBeRemoved()) << "two crossers still there";
    EXPECT_TRUE(Strand(*board, 3)->CanBeRemoved()) << "exactly one";
    Strand(*board, 1)->Remove();
    EXPECT_TRUE(Strand(*board, 0)->CanBeRemoved());
}

TEST_F(UnravelBoardTest, WithoutTheOptionsFileEveryStrandCanGo) {
    // The cache now finds no file. The load must still finish, with empty crosser lists, and a
    // strand without crossers can be removed.
    files.clear();
    AllPresent(3);
    Unravel* board = Build(u"entry_door_unravel_scene", u"Vine", 3);
    for (UnravelString* strand : board->GetStrands()) {
        EXPECT_TRUE(strand->m_crossers.empty());
        EXPECT_TRUE(strand->CanBeRemoved());
    }
}

TEST_F(UnravelBoardTest, HoveringHighlightsTheFrontStrandUnderTheMouse) {
    AllPresent(8);
    Unravel* board = Build(u"entry_door_unravel_scene", u"Vine", 8);
    HoverStrand(*board, 2);
    EXPECT_EQ(board->GetHovered(), nullptr) << "only while playing";
    Play(*board);
    HoverStrand(*board, 2);
    EXPECT_EQ(board->GetHovered(), Strand(*board, 2));
    EXPECT_EQ(Strand(*board, 2)->GetCurrentFrame(), UnravelString::kFrameHovered);
    EXPECT_EQ(board->TakeSounds(), "mg_vine_on_mouse_over");
    board->OnUpdate(board->GetHandle());
    EXPECT_EQ(board->TakeSounds(), "") << "no second sound while it stays hovered";
    // The shadows reach over the next strand but never take the mouse.
    SetMouse(int(Strand(*board, 2)->GetLocalX()) + 25, 105);
    board->OnUpdate(board->GetHandle());
    EXPECT_EQ(board->GetHovered(), nullptr);
    EXPECT_EQ(Strand(*board, 2)->GetCurrentFrame(), UnravelString::kFrameNormal);
}

TEST_F(UnravelBoardTest, ARefusedStrandIsAWrongClickAndStaysHeldDownForASecond) {
    AllPresent(8);
    Unravel* board = Build(u"entry_door_unravel_scene", u"Vine", 8);
    Play(*board);
    HoverStrand(*board, 0);
    board->TakeSounds();
    // Strand 0 has crossers 1 and 2, both present, so the click is refused: the strand stays and
    // shows the refused frame.
    board->OnMouseDown(board->GetHandle(), 0);
    EXPECT_EQ(board->wrongClicks, std::vector<std::string>{"mg_wrong_vine"});
    EXPECT_EQ(Strand(*board, 0)->GetCurrentFrame(), UnravelString::kFrameRefused);
    EXPECT_TRUE(Strand(*board, 0)->m_present);
    // Two updates of 0.4 make 0.8 seconds, so the refused frame still holds although the mouse is
    // over the strand. The third, with the mouse moved away, reaches 1.2, and the strand goes back
    // to normal with its timer at -1, the value for not running.
    board->frameTime = 0.4f;
    board->OnUpdate(board->GetHandle());
    board->OnUpdate(board->GetHandle());
    EXPECT_EQ(Strand(*board, 0)->GetCurrentFrame(), UnravelString::kFrameRefused) << "hovering does not change it";
    SetMouse(900, 600);
    board->OnUpdate(board->GetHandle());
    EXPECT_EQ(Strand(*board, 0)->GetCurrentFrame(), UnravelString::kFrameNormal);
    EXPECT_EQ(Strand(*board, 0)->m_fadeTimer, -1.0f);
    EXPECT_EQ(board->GetHovered(), nullptr);

    // With nothing hovered the click still counts as a wrong one, reported with an empty sound
    // name at the mouse's position.
    board->OnMouseDown(board->GetHandle(), 0);
    EXPECT_EQ(board->wrongClicks, (std::vector<std::string>{"mg_wrong_vine", ""})) << "a click on nothing";
    EXPECT_FLOAT_EQ(board->wrongX, 900);
}

TEST_F(UnravelBoardTest, RemovingStrandsUntilNoneIsLeftCompletesTheDoor) {
    AllPresent(3);
    // A readable file without levels gives no crossers, so the strands can be taken in plain
    // order.
    files[u"Unravel_options.xml"] = "<U/>";
    Unravel* board = Build(u"entry_door_unravel_scene", u"Vine", 3);
    Play(*board);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetPanelHost().GetStrandsLeft(board), 3 - i) << "the counter panel's strands";
        HoverStrand(*board, i);
        board->TakeSounds();
        board->OnMouseDown(board->GetHandle(), 0);
        EXPECT_FALSE(Strand(*board, i)->m_present);
        EXPECT_EQ(board->TakeSounds(), "mg_correct_vine mg_vine_dissapears");
        EXPECT_EQ(board->GetHovered(), nullptr);
        EXPECT_EQ(board->GetDataStore()->m_ItemActivities[size_t(i)], 0);
    }
    EXPECT_EQ(GetPanelHost().GetStrandsLeft(board), 0);
    EXPECT_EQ(board->actions, 3);
    EXPECT_EQ(board->refreshes, 3);
    EXPECT_EQ(board->effects.size(), 3u);
    // The effect appears where the click was: 30 + 5 and 100 + 5 for strand 0.
    EXPECT_EQ(board->effects[0], FormatA("zpk6_glance_your_room@%d,105", 35));
    // The door ending first tries to advance the key popup. The scene has none here, so the board
    // completes the scene itself, and does so once.
    EXPECT_EQ(board->popupsAdvanced, std::vector<std::string>{"key_anim_spopup"});
    EXPECT_EQ(board->completions, 1) << "no key popup: the scene completes at once";
    EXPECT_TRUE(board->wrongClicks.empty());
}

TEST_F(UnravelBoardTest, TheKeyPopupTakesOverTheDoorsEnding) {
    AllPresent(1);
    // The options give strand 0 the crossers 1 and 2, but this board has a single strand. Both
    // numbers are out of range and skipped, so the strand can be removed at once.
    Unravel* board = Build(u"entry_door_unravel_scene", u"Vine", 1);
    // With the popup present the board advances it and must not complete the scene as well; the
    // ending is left to the popup.
    board->hasScenePopup = true;
    Play(*board);
    HoverStrand(*board, 0);
    board->OnMouseDown(board->GetHandle(), 0);
    EXPECT_EQ(board->popupsAdvanced.size(), 1u);
    EXPECT_EQ(board->completions, 0);
}

TEST_F(UnravelBoardTest, TheLastNecklaceMovesOnAndAReloadKeepsTheRemovedOnesGone) {
    AllPresent(3);
    Unravel* board = Build(u"necklaces_unravel_scene", u"Necklace", 3);
    Play(*board);
    HoverStrand(*board, 1);
    board->OnMouseDown(board->GetHandle(), 0);
    EXPECT_EQ(board->wrongClicks, std::vector<std::string>{"mg_unravel_wrong_neck"}) << "necklaces 0 and 2 lie over it";
    HoverStrand(*board, 0);
    board->OnMouseDown(board->GetHandle(), 0);
    EXPECT_TRUE(board->effects.empty());

    // Saved with necklace 0 gone. Only the presence flags come from the store; the crossers are
    // read from the options file again.
    std::unique_ptr<SceneInfo> restored = SaveAndRestore(scene);
    board->Delete(true);
    Step();
    Unravel* again = Build(u"necklaces_unravel_scene", u"Necklace", 3, restored.get());
    EXPECT_FALSE(Strand(*again, 0)->m_present);
    EXPECT_FALSE(Strand(*again, 0)->IsVisible());
    EXPECT_TRUE(Strand(*again, 1)->m_present);
    EXPECT_EQ(Strand(*again, 1)->m_crossers.size(), 2u) << "the crossers are read again";
    EXPECT_EQ(again->TakeSounds(), "");
    Play(*again);
    // Necklace 1 can go now because necklace 0 is gone and 2 is its one remaining crosser.
    // Necklace 2 has none and goes last, which ends the scene on the restored record.
    for (int i : {1, 2}) {
        HoverStrand(*again, i);
        again->OnMouseDown(again->GetHandle(), 0);
        EXPECT_FALSE(Strand(*again, i)->m_present) << i;
    }
    EXPECT_EQ(restored->m_Status, kSceneCompleted);
    EXPECT_EQ(again->goTo, std::vector<std::string>{"villa_attic_scene_2"});
}

TEST_F(UnravelBoardTest, SkipByScene) {
    AllPresent(1);
    Unravel* door = Build(u"entry_door_unravel_scene", u"Vine", 1);
    door->Skip();
    EXPECT_EQ(door->completions, 1);
    // Each board gets its own record, so that the door's state does not carry over into the other
    // two.
    SceneInfo necklaces, other;
    Unravel* neck = Build(u"necklaces_unravel_scene", u"Necklace", 1, &necklaces);
    neck->Skip();
    EXPECT_EQ(necklaces.m_Status, kSceneCompleted);
    EXPECT_EQ(neck->goTo, std::vector<std::string>{"villa_attic_scene_2"});
    // A scene name the board does not know selects no strands, so Vine_1 is not collected, and
    // Skip has no ending to run.
    Unravel* unknown = Build(u"some_scene", u"Vine", 1, &other);
    unknown->Skip();
    EXPECT_EQ(unknown->completions, 0);
    EXPECT_TRUE(unknown->GetStrands().empty());
}

TEST(UnravelDataStoreForm, FlagsAreNamedByIndex) {
    UnravelDataStore store;
    store.m_ItemActivities = {1, 0};
    XmlNode node;
    store.SaveXML(&node);
    const XmlNode* list = node.FindChildByName(u"m_ItemActivities");
    ASSERT_NE(list, nullptr);
    // A child's name is the list's name followed by its index, so the second flag is
    // m_ItemActivities1. A removed strand is written as 0 and not left out, which keeps the later
    // flags at their places.
    EXPECT_EQ(list->GetChildren()[1]->GetName(), u"m_ItemActivities1");
    EXPECT_EQ(list->GetChildren()[1]->GetAttributeOr(u"value", u""), u"0");
    UnravelDataStore read;
    read.LoadXML(&node);
    EXPECT_EQ(read.m_ItemActivities, store.m_ItemActivities);
}

} // namespace
} // namespace mgtest
