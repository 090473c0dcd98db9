/*
 * Loads the central panels of a game panel, feeds them through the scene record and the test host,
 * and reads the results back from their child texts and movies. Load names a class for a
 * definition, gives the panel its board and scene classes, steps twice and returns the central
 * panel the game panel made. The counter tests swap in definitions that also build the children
 * those panels look for. Whether a find list was rebuilt is judged by its cell handles, which stay
 * the same as long as the rows do.
 */
#include "game/scenes/panels/CentralPanel.h"

#include "game/scenes/panels/CounterCentralPanels.h"
#include "game/scenes/panels/FindList.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/scenes/panels/ISpyCentralPanels.h"
#include "game/scenes/panels/ISpyListElement.h"
#include "tests/game/scenes/panels/PanelsTestSupport.h"

using namespace TolvEngine;

namespace {

class CentralPanelTest : public panelstest::PanelsTest {
protected:
    // The message bar is built with the panel, before a board is set, so the hover test has a text
    // to fill and a movie to run backwards. The host is pointed at the same panel.
    CentralPanelTest() {
        panel = Make<GamePanel>(*root, u"GamePanel_hall", u"GamePanel");
        bar = Make<Instance_Movie>(*panel, u"messages", u"messages");
        AddText(*AddMovie(*bar, u"textInst"), u"text1", 200);
        host.panel = panel;
    }
    template <class Central>
    Central* Load(const char16_t* definition) {
        // The definition and the class share one name here, and the entry must be in place before
        // SetSceneClasses leads to the panel being made. The entry goes into panelDefinitions;
        // tests whose registry uses other definitions have to add it there themselves.
        panelDefinitions.classes[definition] = WideToUtf8(definition);
        panel->SetBoard(board);
        panel->SetSceneClasses(definition, GamePanel::kDefaultUpperClass, GamePanel::kDefaultDownClass);
        Step();
        Step();
        // Null if the panel has no central panel or one of another class, which is why the tests
        // assert the result first.
        return dynamic_cast<Central*>(panel->GetCentralPanel());
    }
    // The cells of the entry rows, to tell a rebuild.
    static std::vector<InstanceHandle> Cells(CentralPanel& central) {
        // Handles are compared and not names, because a rebuilt row for the same entry would carry
        // the same name but a new cell.
        std::vector<InstanceHandle> cells;
        for (const auto& row : central.GetFindList()->GetRows()) cells.push_back(row->GetCell());
        return cells;
    }
    static Instance_Text* Text(Instance_Movie& movie, const char16_t* name) {
        return movie.GetChildByName(name).GetMovie<Instance_Text>();
    }

    GamePanel* panel = nullptr;
    Instance_Movie* bar = nullptr;
};

// Definitions that build the counters' pieces with the panel.
class CountedDefinitions : public panelstest::PanelDefinitions {
public:
    // The base class makes the instance first, and the children are added before it is returned,
    // so they are already there when the panel looks for them. Anything that is not a movie, null
    // included, passes through unchanged, as does a movie whose definition name lacks
    // "CentralPanel".
    Instance_Base* CreateInstance(const WString& definition, const WString& name, RInstanceClass* c) override {
        Instance_Base* made = PanelDefinitions::CreateInstance(definition, name, c);
        auto* movie = dynamic_cast<Instance_Movie*>(made);
        if (!movie || definition.find(u"CentralPanel") == WString::npos) return made;
        // Each central panel gets all four texts, whichever of them it uses, so one set of
        // definitions serves all the counter tests.
        for (const char16_t* text : {u"itemCountText", u"count", u"progress_text", u"left_text"}) {
            Instance_Base* child = nullptr;
            movie->CreateChildInstance(WString(), text, true,
                                       RInstanceClass::Cast(panelstest::MeasuredText::GetStaticClass()), &child);
        }
        movie->CreateInstance(u"icon", u"icon");
        auto* bar = movie->CreateEmptyInstance(u"progressBar").GetMovie<Instance_Movie>();
        for (const char16_t* piece : {u"left", u"right", u"center"}) bar->CreateEmptyInstance(piece);
        return made;
    }
};

class CountedPanelTest : public CentralPanelTest {
protected:
    // From here on the registry asks counted and not panelDefinitions, so the entry that Load
    // writes has no effect in these tests. Each one therefore fills counted.classes before it
    // calls Load.
    CountedPanelTest() { registry->SetDefinitions(&counted); }
    CountedDefinitions counted;
};

TEST_F(CountedPanelTest, FindListPanelShowsItemsToWinAndRebuildsOnlyWhenEntriesChange) {
    for (const char16_t* id : {u"cup", u"key", u"vase"}) AddEntry(id, id);
    scene.m_ItemsToWin = 3;
    counted.classes[u"ISpyCentralPanel"] = "ISpyCentralPanel";
    auto* central = Load<ISpyCentralPanel>(u"ISpyCentralPanel");
    ASSERT_NE(central, nullptr);
    Instance_Text* counter = Text(*central, u"itemCountText");
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->GetDisplayText(), u"3");
    EXPECT_EQ(counter->GetColorWord(), 0xBF1D4Fu);

    panel->RefreshAll();
    const std::vector<InstanceHandle> first = Cells(*central);
    // Three entries and the "..." row that closes the list.
    ASSERT_EQ(first.size(), 4u);
    // Set directly and not through CountFound, so only the refresh itself could cause a rebuild.
    // Finding an entry does not change which entries there are, so the rows stay.
    scene.m_FindList[0]->m_Found = true;
    panel->RefreshCentralPanel();
    EXPECT_EQ(Cells(*central), first) << "the same entries keep their rows";
    AddEntry(u"lamp", u"lamp");
    panel->RefreshCentralPanel();
    EXPECT_EQ(Cells(*central).size(), 5u);
    EXPECT_NE(Cells(*central).front(), first.front()) << "a new entry rebuilds";

    scene.m_ItemsToWin = 1;
    // No refresh is called here: a step alone brings the counter up to date with the scene's
    // number.
    Step();
    EXPECT_EQ(counter->GetDisplayText(), u"1");
}

TEST_F(CountedPanelTest, CounterRowsRebuildWhileAnOpenEntryHasNoShownRow) {
    // Seven is two more than the five rows this panel shows, so two open entries stay without a
    // shown row and each refresh builds the list again.
    for (int i = 0; i < 7; ++i) AddEntry((u"item" + Utf8ToWide(std::to_string(i))).c_str(), u"thing");
    counted.classes[u"ISpyImgCounterTextCentralPanel"] = "ISpyImgCounterTextCentralPanel";
    auto* central = Load<ISpyImgCounterTextCentralPanel>(u"ISpyImgCounterTextCentralPanel");
    ASSERT_NE(central, nullptr);
    central->Refresh();
    const std::vector<InstanceHandle> first = Cells(*central);
    ASSERT_EQ(first.size(), 12u) << "seven entries and five fillers";
    central->Refresh();
    EXPECT_NE(Cells(*central).front(), first.front()) << "seven open entries, five shown rows";

    // Cutting the list to five leaves no open entry without a shown row. The handles are taken
    // after the first refresh, so a rebuild caused by the shorter list does not spoil the
    // comparison with the second.
    scene.m_FindList.resize(5);
    central->Refresh();
    const std::vector<InstanceHandle> five = Cells(*central);
    central->Refresh();
    EXPECT_EQ(Cells(*central), five) << "every open entry shown";
}

TEST_F(CountedPanelTest, CleaningPanelShowsProgressAndWhatIsLeft) {
    counted.classes[u"CleaningCentralPanel"] = "CleaningCentralPanel";
    auto* central = Load<CleaningCentralPanel>(u"CleaningCentralPanel");
    ASSERT_NE(central, nullptr);
    auto* barMovie = central->GetChildByName(u"progressBar").GetMovie<Instance_Movie>();
    // Looks the piece up anew on each call, so the checks read its present state.
    auto piece = [&](const char16_t* name) { return barMovie->GetChildByName(name).GetMovie<Instance_Base>(); };
    EXPECT_EQ(Text(*central, u"progress_text")->GetDisplayText(), u"0%");
    EXPECT_EQ(Text(*central, u"left_text")->GetDisplayText(), u"100%");
    EXPECT_FALSE(piece(u"center")->IsVisible());

    central->SetProgress(37);
    EXPECT_EQ(Text(*central, u"progress_text")->GetDisplayText(), u"37%");
    EXPECT_TRUE(piece(u"left")->IsVisible());
    EXPECT_TRUE(piece(u"center")->IsVisible());
    // The right end piece stays hidden at 37 and is shown at 100, while the left end and the
    // centre already show at 37.
    EXPECT_FALSE(piece(u"right")->IsVisible());
    // The centre's scale is the progress as a fraction of one: 37 * 1.32 is 48.84, and divided by
    // 132 that is 0.37.
    EXPECT_FLOAT_EQ(piece(u"center")->ScaleX(), 37 * 1.32f / 132);
    central->SetProgress(100);
    EXPECT_TRUE(piece(u"right")->IsVisible());
    // The text stays at the 100 set just before, so an out-of-range value is dropped whole and
    // does not reach the display.
    central->SetProgress(101);
    EXPECT_EQ(Text(*central, u"progress_text")->GetDisplayText(), u"100%") << "above 100 is ignored";
    central->SetProgress(0);
    EXPECT_FALSE(piece(u"left")->IsVisible());
    EXPECT_FALSE(piece(u"right")->IsVisible());
    central->SetLeftText(63);
    EXPECT_EQ(Text(*central, u"left_text")->GetDisplayText(), u"63%");
    // Setting the progress or the left text does not count as a refresh; the flag turns only when
    // the panel refreshes its central panel.
    EXPECT_FALSE(central->IsRefreshed());
    panel->RefreshCentralPanel();
    EXPECT_TRUE(central->IsRefreshed());
}

TEST_F(CountedPanelTest, MatchPanelCountsPairsLeftWithTheScenesIcon) {
    counted.classes[u"FTMCentralPanel"] = "FTMCentralPanel";
    // The icon needs a second frame before it can leave the first, and it is made during Load, so
    // its timeline is added beforehand. The scene's name, also set early, is what should select
    // frame 1.
    timelines.Add(u"icon", 2);
    scene.m_Name = u"ftm_buttons_scene";
    auto* central = Load<FTMCentralPanel>(u"FTMCentralPanel");
    ASSERT_NE(central, nullptr);
    host.pairsLeft = 4;
    central->Refresh();
    EXPECT_EQ(Text(*central, u"count")->GetDisplayText(), u"4");
    EXPECT_EQ(central->GetChildByName(u"icon").GetMovie<Instance_Movie>()->GetCurrentFrame(), 1);
    host.pairsLeft = -2;
    central->Refresh();
    EXPECT_EQ(Text(*central, u"count")->GetDisplayText(), u"0") << "never below zero";
}

TEST_F(CentralPanelTest, GardenPanelCountsWhatThePopupsStillHold) {
    panelDefinitions.classes[u"garden"] = "BaboliGardenCentralPanel";
    panel->SetBoard(board);
    panel->SetSceneClasses(u"", GamePanel::kDefaultUpperClass, GamePanel::kDefaultDownClass);
    // Made by hand under the name central_panel and not through Load, because its three item
    // movies and their counters must be in place before the steps run.
    auto* central = Make<BaboliGardenCentralPanel>(*panel, u"central_panel");
    std::vector<Instance_Text*> counters;
    for (const char16_t* item : {u"item_candles", u"item_matches", u"item_petals"})
        counters.push_back(AddText(*AddMovie(*central, item), u"counter"));
    Steps(2);
    host.zoneFrames[u"jars_spopup"] = {0, 1, 2, 0, 1};
    // Seven of the eight zones stand at frame 0, so the expected 3 is not a plain count of them.
    host.zoneFrames[u"petals_heart_spopup"] = {0, 0, 1, 0, 0, 0, 0, 0};
    panel->RefreshCentralPanel();
    EXPECT_EQ(counters[0]->GetDisplayText(), u"2");
    EXPECT_EQ(counters[1]->GetDisplayText(), u"4");
    EXPECT_EQ(counters[2]->GetDisplayText(), u"3") << "seven petals at frame 0 make 3";
}

TEST_F(CentralPanelTest, DictionaryPanelBuildsItsRowsAtLoad) {
    // Sixteen entries are two more than the fourteen rows that show. With the "..." row that makes
    // 17 rows: index 13 is the last entry shown, 14 and 15 wait, and 16 is the "..." row, visible
    // because of them. No refresh is called, so the rows must come from loading.
    for (int i = 0; i < 16; ++i) AddEntry((u"word" + Utf8ToWide(std::to_string(i))).c_str(), u"word");
    auto* central = Load<ISpyDictionaryCentralPanel>(u"ISpyDictionaryCentralPanel");
    ASSERT_NE(central, nullptr);
    const auto& rows = central->GetFindList()->GetRows();
    ASSERT_EQ(rows.size(), 17u);
    EXPECT_TRUE(rows[13]->IsRowVisible());
    EXPECT_FALSE(rows[14]->IsRowVisible()) << "fourteen rows show";
    EXPECT_TRUE(rows[16]->IsRowVisible());
}

TEST_F(CentralPanelTest, HoverWithoutAPuzzleClearsTheMessageBar) {
    auto* central = Load<EmptyCentralPanel>(u"EmptyCentralPanel");
    ASSERT_NE(central, nullptr);
    EXPECT_EQ(central->GetFindList(), nullptr);
    // This panel has no find list, so the call only has to pass without one.
    central->Refresh();
    Instance_Base* anchor = AddBox(*root, u"anchor", 300, 200, 40, 40);
    // A message has to be up first, or the later checks could not tell keeping it from never
    // having had one.
    panel->ShowMessage(u"A key", u"", anchor->GetHandle(), nullptr, false, false);
    EXPECT_EQ(panel->GetCurrentText(), u"A key");
    panel->UpdateCentralPanel(true);
    // The host's answer has not been set yet, so this runs before the two cases that depend on it.
    EXPECT_EQ(panel->GetCurrentText(), u"A key") << "keep asks nothing";
    host.hover = PanelHost::Hover::kShown;
    panel->UpdateCentralPanel(false);
    EXPECT_EQ(panel->GetCurrentText(), u"A key") << "the puzzle showed a message";
    host.hover = PanelHost::Hover::kNotShown;
    panel->UpdateCentralPanel(false);
    EXPECT_EQ(panel->GetCurrentText(), u"");
    // Clearing empties the text at once, while the bar itself leaves by playing backwards.
    EXPECT_TRUE(bar->IsReverse());
}

} // namespace
