/*
 * Drives a spot-the-difference board from an options file held in memory through dealing,
 * starting, presses, saving and restoring. The fixture builds the scene tree first and calls Setup
 * last, because the deal depends on the options, the game mode and the children present by then.
 * Tests then press a difference's click area and read the result from the board, its data store
 * and the recorded sounds and completions. Further tests cover the mirror cursor, which follows
 * the mouse and the display, and the panel that shows how many differences are left.
 */
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "game/minigames/ftd/FTDBoard.h"
#include "game/minigames/ftd/FTDCentralPanel.h"
#include "game/minigames/ftd/FTDDataStore.h"
#include "game/minigames/ftd/FTDItem.h"
#include "tests/game/minigames/MinigameTestSupport.h"

namespace mgtest {
namespace {

using FTD = Watched<FTDBoard>;

// The first level offers three easy, two hard and one medium difference and asks for 2 easy, 1
// hard and 2 finds to win. A second level repeats the scene name with an easy count of 1. The
// seasoned test expects 2, so the first match has to be the one used.
const char* const kOptions =
    "<FTD>"
    "<LEVEL sceneName=\"cake_ftd_scene\" easyDifferenceNumber=\"0x2\" hardDifferenceNumber=\"1\""
    " differenceNumberToWin=\"2\">"
    "<FTDITEM id=\"d1\" category=\"easy\"/><FTDITEM id=\"d2\" category=\"easy\"/>"
    "<FTDITEM id=\"d3\" category=\"easy\"/><FTDITEM id=\"d4\" category=\"hard\"/>"
    "<FTDITEM id=\"d5\" category=\"hard\"/><FTDITEM id=\"d6\" category=\"medium\"/>"
    "</LEVEL>"
    "<LEVEL sceneName=\"cake_ftd_scene\" easyDifferenceNumber=\"1\"/>"
    "</FTD>";

// Each test gets its own options text and effect file, which it may change before calling Build;
// nothing is read from disk through this cache.
class FTDBoardTest : public MinigameTest {
protected:
    FTDBoardTest() {
        files[u"FTD_options.xml"] = kOptions;
        files[u"effects\\zpk6_glow_diff_cake.xml"] = "<E><ParticleEffect></ParticleEffect></E>";
    }
    // Six differences d1..d6, each with both marks and both click areas.
    FTD* Build(int32_t gameMode, SceneInfo* record = nullptr, const std::function<void(FTD&)>& extra = {}) {
        // The factory has to be registered before the child is created, since it is what turns the
        // name into the watched board.
        definitions.factories[u"board"] = [] { return new FTD(); };
        SceneInfo& target = record ? *record : scene;
        target.m_Name = u"cake_ftd_scene";
        // Keeps the board's own item-count win test out of the way.
        target.m_WinProgress = 2;
        Instance_Base* child = nullptr;
        // The running number gives every board its own name, so a test can build a second one
        // beside the first, as the restore test does.
        root->CreateChildInstance(u"board", FormatW(u"board_%d", ++boards), true, nullptr, &child);
        auto* board = dynamic_cast<FTD*>(child);
        // Setup deals according to the mode, so the mode must be set before it.
        board->gameMode = gameMode;
        for (int i = 1; i <= 6; ++i) {
            Instance_Movie* difference = AddMovie(*board, FormatW(u"d%d", i));
            for (const char16_t* name : {u"item_check_1", u"empty_check_1", u"item_clicklistener", u"empty_clicklistener"})
                AddMovie(*difference, name);
        }
        // Extra children go in before Setup so that the board can find them there.
        if (extra) extra(*board);
        board->Setup(&target, 0);
        Step();
        return board;
    }
    void Start(FTD& board) {
        board.OnStart();
        // Drops the sounds collected so far, so that a test sees just those of its own presses.
        board.TakeSounds();
    }
    // A handle that no longer resolves counts as not shown, so a false answer does not prove that
    // the instance still exists.
    static bool Shown(const InstanceHandle& handle) {
        const Instance_Base* instance = handle.GetMovie<Instance_Base>();
        return instance && instance->IsVisible();
    }
    // Sends the press through whatever handler the area has at that moment. Without a handler the
    // press is simply lost, which to the caller looks the same as a press the difference ignores.
    static void Press(FTDItem& item, int32_t button = 0) {
        Instance_Movie* area = item.GetItemListener().GetMovie<Instance_Movie>();
        ASSERT_NE(area, nullptr);
        if (area->GetEventHandler()) area->GetEventHandler()->OnMouseDown(area->GetHandle(), button);
    }

    // The loader looks files up by the exact name asked for. A missing entry makes it return
    // false, which is how a test stands in for an unreadable file.
    std::map<WString, std::string> files;
    ParticleEffectLibrary effects;
    XmlDocumentCache cache{[this](const WString& name, std::vector<uint8_t>& content) {
        auto it = files.find(name);
        if (it == files.end()) return false;
        content.assign(it->second.begin(), it->second.end());
        return true;
    }};
};

// Mode 1 ignores the file's counts. Its 7 easy differences exceed the pool of three, so 3 easy and
// 2 hard are dealt, 5 in all, and none is left inactive. The medium d6 belongs to neither pool.
// The file's win count of 2 is replaced by 5.
TEST_F(FTDBoardTest, TheFixedCountsApplyOutsideTheSeasonedMode) {
    FTD* board = Build(1, nullptr, [&](FTD& b) { b.CreateEmptyInstance(u"for_effect"); });
    ASSERT_NE(board, nullptr);
    const auto* anchor = board->GetChildByName(u"for_effect").GetMovie<Instance_Movie>();
    ASSERT_NE(anchor, nullptr);
    ASSERT_EQ(anchor->Children().size(), 1u) << "the scene's glow";
    EXPECT_TRUE(anchor->Children()[0]->GetHandle().AsEffect().IsValid()) << "a particle effect";
    EXPECT_FLOAT_EQ(anchor->Children()[0]->GetLocalX(), 612);
    EXPECT_FLOAT_EQ(anchor->Children()[0]->GetLocalY(), 368);
    EXPECT_EQ(board->GetSceneIndex(), 3);
    EXPECT_EQ(board->GetPhase(), FTDBoard::kPhaseDealt);
    EXPECT_EQ(board->GetEasyCount(), 7u);
    // Counts beyond the pools deal every candidate of both categories, and
    // the game is won with all of them.
    EXPECT_EQ(board->GetActive().size(), 5u);
    EXPECT_EQ(board->GetToWinCount(), 5u);
    EXPECT_EQ(board->GetLeftCount(), 5);
    EXPECT_EQ(board->GetDataStore()->m_DiffNumberToWin, 5u);
    EXPECT_EQ(board->GetInactive().size(), 0u);
    EXPECT_EQ(FTDBoard::GetInstance(), board);
}

// With 2 easy and 1 hard dealt from the five candidates, 3 are active and 2 inactive. The count
// left starts at the 2 finds needed to win, not at the 3 on the table.
TEST_F(FTDBoardTest, TheSeasonedModeDealsTheFilesCountsAndFinishesAtTheWinCount) {
    FTD* board = Build(2);
    EXPECT_EQ(board->GetEasyCount(), 2u) << "hexadecimal counts are read";
    EXPECT_EQ(board->GetHardCount(), 1u);
    EXPECT_EQ(board->GetLeftCount(), 2);
    ASSERT_EQ(board->GetActive().size(), 3u);
    ASSERT_EQ(board->GetInactive().size(), 2u) << "d6 is in neither pool";
    FTDDataStore* store = board->GetDataStore();
    // The store keeps a record for each of the five candidates, dealt or not; bActive tells them
    // apart.
    ASSERT_EQ(store->m_Data.size(), 5u);
    for (FTDItem* item : board->GetActive()) {
        EXPECT_TRUE(Shown(item->GetMovie()));
        EXPECT_TRUE(store->m_Data.at(item->GetName()).bActive);
    }
    for (FTDItem* item : board->GetInactive()) EXPECT_FALSE(Shown(item->GetMovie()));

    FTDItem* first = board->GetActive()[0];
    Press(*first);
    EXPECT_EQ(board->GetLeftCount(), 2) << "no finds before the start";
    Start(*board);
    Press(*first, 1);
    EXPECT_EQ(board->GetLeftCount(), 2) << "only the left button finds";
    Press(*first);
    EXPECT_EQ(board->GetLeftCount(), 1);
    EXPECT_TRUE(first->IsMarked());
    EXPECT_TRUE(store->m_Data.at(first->GetName()).bFound);
    EXPECT_EQ(board->TakeSounds(), "mg_ftd_good_click");
    Press(*first);
    EXPECT_EQ(board->GetLeftCount(), 1) << "a found difference takes no more clicks";
    // This second find brings the count from 1 to 0 and completes the game while the third dealt
    // difference is still unmarked.
    Press(*board->GetActive()[1]);
    EXPECT_EQ(board->GetLeftCount(), 0);
    EXPECT_EQ(board->completions, 1) << "two finds of three dealt win";
}

// The saved record decides the second board's deal, so the same three differences must come back.
// One was found, which leaves 2 - 1 = 1.
TEST_F(FTDBoardTest, ARestoredGameShowsTheDealtDifferencesWithTheFoundOnesMarked) {
    FTD* board = Build(2);
    Start(*board);
    Press(*board->GetActive()[2]);
    const WString found = board->GetActive()[2]->GetName();
    std::unique_ptr<SceneInfo> restored = SaveAndRestore(scene);
    // The cast also proves that loading created a store of the right type, not just some store.
    auto* store = dynamic_cast<FTDDataStore*>(restored->GetDataStore());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->m_DiffNumberToWin, 2u);
    ASSERT_EQ(store->m_Data.size(), 5u);
    EXPECT_TRUE(store->m_Data.at(found).bFound);

    FTD* again = Build(2, restored.get());
    EXPECT_EQ(again->GetPhase(), FTDBoard::kPhaseRestored);
    EXPECT_EQ(again->GetLeftCount(), 1);
    ASSERT_EQ(again->GetActive().size(), 3u);
    EXPECT_EQ(again->GetInactive().size(), 2u);
    for (FTDItem* item : again->GetActive()) EXPECT_EQ(item->IsMarked(), item->GetName() == found);
    // A zone is named after the mark and its difference together, because the mark's own name is
    // the same in all six.
    EXPECT_EQ(again->GetActive()[0]->GetZoneName(), u"item_check_1_" + again->GetActive()[0]->GetName());
}

TEST_F(FTDBoardTest, TheMirrorCursorShowsTheMouseInTheOtherHalf) {
    // Registered before Build, so that the board can create its cursor by this name.
    definitions.factories[u"FTDCursor"] = [] { return new SizedImage(); };
    FTD* board = Build(1, nullptr, [this](FTD& b) {
        // The areas start 200 apart with a gap from 100 to 200. Together they cover x from 0 to
        // 300 and split at 150. A mouse in the left half is shown 200 further right, one in the
        // right half 200 further left, so 150 becomes -50.
        AddImage(b, u"area_left", 0, 0, 100, 100);
        AddImage(b, u"area_right", 200, 0, 100, 100);
    });
    Start(*board);
    board->SetState(kBoardPlaying);
    const Instance_Base* cursor = board->GetMirrorCursor().GetMovie<Instance_Base>();
    ASSERT_NE(cursor, nullptr);
    const struct {
        int x, y;
        bool shown;
        float cx, cy;
    } cases[] = {
        {50, 40, true, 250, 40},   // left half into the right
        {250, 40, true, 50, 40},   // right half into the left
        {150, 40, true, -50, 40},  // on the split: from the right area
        {301, 40, false, 0, 0},    // outside the covered rectangle
    };
    for (const auto& c : cases) {
        SetMouse(c.x, c.y);
        board->UpdateMirrorCursor();
        EXPECT_EQ(cursor->IsVisible(), c.shown) << c.x;
        // A hidden cursor's position has no meaning, so it is not checked.
        if (!c.shown) continue;
        EXPECT_FLOAT_EQ(cursor->GetLocalX(), c.cx) << c.x;
        EXPECT_FLOAT_EQ(cursor->GetLocalY(), c.cy) << c.x;
    }
}

// The mirror cursor keeps the system cursor's size whatever the screen
// does to the picture.
TEST_F(FTDBoardTest, TheMirrorCursorIsScaledAgainstTheDisplay) {
    definitions.factories[u"FTDCursor"] = [] { return new SizedImage(); };
    FTD* board = Build(1, nullptr, [this](FTD& b) {
        AddImage(b, u"area_left", 0, 0, 100, 100);
        AddImage(b, u"area_right", 200, 0, 100, 100);
    });
    Start(*board);
    board->SetState(kBoardPlaying);
    const Instance_Base* cursor = board->GetMirrorCursor().GetMovie<Instance_Base>();
    ASSERT_NE(cursor, nullptr);
    // The picture is 1024 by 768 and the cursor takes the inverse of its enlargement. Letterboxed
    // at 1920 by 1080, both axes grow by 1080 / 768 = 1.40625. Stretched, x grows by 1920 / 1024 =
    // 1.875 on its own. At 1280 by 1024 the factors are 1.25 and 1.333, so each axis keeps its
    // own.
    const struct {
        uint32_t width, height;
        bool fullscreen, widescreen;
        float sx, sy;
    } cases[] = {
        {1920, 1080, false, true, 1, 1},                               // a window: one to one
        {1920, 1080, true, true, 1 / 1.40625f, 1 / 1.40625f},          // letterboxed
        {1920, 1080, true, false, 1024.0f / 1920, 768.0f / 1080},      // stretched
        {1280, 1024, true, true, 1024.0f / 1280, 768.0f / 1024},       // too narrow for bars
    };
    for (const auto& c : cases) {
        // Each case sets up its own display. The render manager is never handed to the board,
        // which has to find the current one itself.
        auto host = std::make_shared<rendertest::FakeHost>(
            platform::DisplayMode{c.width, c.height, 60, platform::PixelFormat::X8R8G8B8});
        ResourceManager resources;
        RenderManager render;
        render.SetFactoryProvider(rendertest::MakeProvider(host));
        render.SetWidescreen(c.widescreen);
        ASSERT_TRUE(render.Init(0, c.fullscreen));
        SetMouse(50, 40);
        board->UpdateMirrorCursor();
        EXPECT_FLOAT_EQ(cursor->ScaleX(), c.sx) << c.width << " " << c.fullscreen << c.widescreen;
        EXPECT_FLOAT_EQ(cursor->ScaleY(), c.sy) << c.width << " " << c.fullscreen << c.widescreen;
    }
}

// A wrong click depends on the board's state, not on OnStart, which is not called here. Unlike a
// find, it accepts button 1.
TEST_F(FTDBoardTest, APressNoDifferenceTakesIsAWrongClick) {
    FTD* board = Build(1);
    board->OnMouseDown(board->GetHandle(), 1);
    EXPECT_TRUE(board->wrongClicks.empty()) << "not before the scene plays";
    board->SetState(kBoardPlaying);
    board->OnMouseDown(board->GetHandle(), 1);
    EXPECT_EQ(board->wrongClicks, std::vector<std::string>{"mg_ftd_wrong_click"}) << "any button";
}

// With nothing dealt, the count left is already 0 when the game starts, so OnStart has to complete
// it; no press could.
TEST_F(FTDBoardTest, AnUnreadableOptionsFileDealsNothing) {
    files.clear();
    FTD* board = Build(2);
    EXPECT_EQ(board->GetActive().size(), 0u);
    EXPECT_EQ(board->GetLeftCount(), 0);
    board->OnStart();
    EXPECT_EQ(board->completions, 1) << "nothing left: finished at once";
}

TEST_F(FTDBoardTest, TheCentralPanelShowsTheDifferencesLeft) {
    FTD* board = Build(2);
    auto* central = Make<FTDCentralPanel>(*root, u"central");
    ASSERT_NE(central, nullptr);
    // The text is added before the step because the panel looks for its parts when it loads.
    auto* text = Make<Instance_Text>(*central, u"left_text");
    ASSERT_NE(text, nullptr);
    Step();
    ASSERT_TRUE(central->IsLoaded());
    EXPECT_EQ(board->GetCentralPanel(), central) << "the panel registers at load";
    EXPECT_EQ(central->GetFTDBoard(), board);
    // The panel starts with the finds still needed, 2, and not with the three differences dealt.
    EXPECT_EQ(text->GetDisplayText(), u"2");

    Start(*board);
    Press(*board->GetActive()[0]);
    EXPECT_EQ(text->GetDisplayText(), u"1") << "each find updates the count";
    // The panel prints the number it is given and does not limit it to zero.
    central->ShowDifferencesLeft(-3);
    EXPECT_EQ(text->GetDisplayText(), u"-3");

    root->RemoveChild(u"central");
    Step();
    EXPECT_EQ(board->GetCentralPanel(), nullptr) << "a deleted panel leaves the board";
}

// A panel loaded before any board exists has none to register with. One without a text child still
// registers, but has nowhere to write. For both, the calls to ShowDifferencesLeft pass by
// returning without a crash.
TEST_F(FTDBoardTest, APanelWithoutItsTextOrBoardDoesNothing) {
    auto* lone = Make<FTDCentralPanel>(*root, u"lone");
    Step();
    EXPECT_EQ(lone->GetFTDBoard(), nullptr);
    lone->ShowDifferencesLeft(4);
    FTD* board = Build(2);
    auto* bare = Make<FTDCentralPanel>(*root, u"bare");
    Step();
    EXPECT_EQ(board->GetCentralPanel(), bare);
    bare->ShowDifferencesLeft(4);
}

} // namespace
} // namespace mgtest
