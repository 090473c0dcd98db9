/*
 * Checks the rows of a find list: which entries show, where they stand, how names are fitted or
 * cut, which picture they carry and how groups count down. One fixture template serves two central
 * panels, the plain list with its "..." row and the counter list with fillers. Entries go into the
 * scene record, Load hands the panel its board, and a refresh turns the entries into rows whose
 * cells and texts are read back. CountFound changes an entry, and the list follows over the next
 * frames.
 */
#include "game/scenes/panels/FindList.h"

#include "engine/core/strings/StringTable.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/scenes/panels/ISpyCentralPanels.h"
#include "game/scenes/panels/ISpyListElement.h"
#include "tests/game/scenes/panels/PanelsTestSupport.h"

using namespace TolvEngine;

namespace {

// A game panel with a find-list central panel and its measuring row.
template <class Central>
class ListFixture : public panelstest::PanelsTest {
protected:
    // The measuring row is added before the panel gets its board, since names are fitted by
    // measuring them in its text fields. The four fields are the full font and three smaller ones,
    // in that order.
    ListFixture() {
        panel = Make<GamePanel>(*root, u"GamePanel_hall", u"GamePanel");
        central = Make<Central>(*panel, u"central_panel");
        Instance_Movie* measuring = AddMovie(*central, FindList::kMeasuringRow);
        for (const char16_t* text : {u"text", u"text1", u"text2", u"text3"}) AddText(*measuring, text);
        counter = AddText(*central, u"itemCountText");
        host.panel = panel;
        MovieTimeline& picture = timelines.timelines[u"picture"];
        // The frame order matters: the picture test expects key at 0, cup at 1, vase at 2 and lamp
        // at 3.
        picture.labels = {{0, u"key"}, {1, u"cup"}, {2, u"vase"}, {3, u"lamp"}};
    }
    // Entries may be added before or after this, but the rows and FitText need the board it sets.
    // A failed assertion leaves only this helper, so a test would go on without a find list.
    void Load() {
        panel->SetBoard(board);
        panel->SetSceneClasses(u"", GamePanel::kDefaultUpperClass, GamePanel::kDefaultDownClass);
        Step();
        ASSERT_NE(central->GetFindList(), nullptr);
    }
    FindList& List() { return *central->GetFindList(); }
    // at() throws for a row that does not exist, so a list that is too short gives a clear failure
    // instead of a stray read.
    ISpyListElement& Row(size_t i) { return *List().GetRows().at(i); }
    Instance_Movie* Cell(size_t i) { return Row(i).GetCell().template GetMovie<Instance_Movie>(); }
    Instance_Text* ShownText(size_t i) { return Row(i).GetTextField().template GetMovie<Instance_Text>(); }
    void AddEntries(int n) {
        // Ids count from 1 and rows from 0, so row 0 belongs to item1 and row 24 to item25.
        for (int i = 1; i <= n; ++i) {
            const WString id = u"item" + Utf8ToWide(std::to_string(i));
            AddEntry(id.c_str(), (u"Thing " + Utf8ToWide(std::to_string(i))).c_str());
        }
    }

    GamePanel* panel = nullptr;
    Central* central = nullptr;
    Instance_Text* counter = nullptr;
};

using FindListRowsTest = ListFixture<ISpyCentralPanel>;
using CounterListTest = ListFixture<ISpyImgCounterTextCentralPanel>;

TEST_F(FindListRowsTest, TwentyRowsShowTheRestWaitBelowAndScrollInWhenOneIsFound) {
    // Twenty rows show, so five entries wait below, enough for the "..." row to stay after one has
    // moved up.
    AddEntries(25);
    Load();
    EXPECT_FALSE(central->GetChildByName(FindList::kMeasuringRow).GetMovie<Instance_Base>()->IsVisible());
    panel->RefreshCentralPanel();
    ASSERT_EQ(List().GetRows().size(), 26u) << "an entry row each and the \"...\" row";
    for (size_t i = 0; i < 25; ++i) {
        EXPECT_EQ(Cell(i)->GetName(), u"elem_cell_item" + Utf8ToWide(std::to_string(i + 1)));
        EXPECT_EQ(Cell(i)->GetLocalY(), 50.0f + 20.0f * float(i)) << i;
        EXPECT_EQ(Row(i).IsRowVisible(), i < 20) << i;
        // The record's flag has to agree with the row, so the entry itself can tell whether it is
        // on the visible list.
        EXPECT_EQ(scene.m_FindList[i]->m_IsInISpyList, i < 20) << i;
    }
    EXPECT_EQ(ShownText(0)->GetDisplayText(), u"Thing 1");
    EXPECT_TRUE(Row(25).IsRowVisible());
    EXPECT_EQ(Cell(25)->GetName(), u"elem_cell_...");
    // The twentieth entry stands at 430, and the "..." row at 470, so one row height is left empty
    // between them.
    EXPECT_EQ(Cell(25)->GetLocalY(), 50.0f + 20.0f * 21);

    scene.m_FindList[0]->CountFound(board, true);
    EXPECT_TRUE(scene.m_FindList[0]->m_Found);
    Frame();
    EXPECT_EQ(Cell(0)->GetCurrentFrame(), 1) << "the found frame";
    // With the frame above this makes 18 frames, when the found row is still there. Three more
    // make 21, and it has gone, so the second ends between the two checks.
    for (int frame = 0; frame < 17; ++frame) Frame();
    EXPECT_TRUE(Row(0).IsRowVisible()) << "for one second";
    EXPECT_EQ(Cell(1)->GetLocalY(), 70.0f) << "the scroll waits a second";
    for (int frame = 0; frame < 3; ++frame) Frame();
    EXPECT_FALSE(Row(0).IsRowVisible());
    // Time for the scroll to finish. Each row below the found one moves up by 20: row 1 goes from
    // 70 to 50 and row 20 from 450 to 430, the last visible place.
    for (int frame = 0; frame < 25; ++frame) Frame();
    EXPECT_EQ(Cell(1)->GetLocalY(), 50.0f) << "one row step up";
    EXPECT_EQ(Cell(20)->GetLocalY(), 430.0f);
    EXPECT_TRUE(Row(20).IsRowVisible()) << "entry 21 moved into the last place";
    EXPECT_FALSE(Row(21).IsRowVisible());
    EXPECT_EQ(List().GetLastShown(), 20);
    EXPECT_TRUE(Row(25).IsRowVisible()) << "entries still wait below";
}

TEST_F(FindListRowsTest, MoreRowHidesWhenEveryEntryIsShown) {
    AddEntries(3);
    // Marked before the rows are built, so this covers an entry that was already found on loading,
    // not one found during play.
    scene.m_FindList[1]->m_Found = true;
    Load();
    panel->RefreshCentralPanel();
    ASSERT_EQ(List().GetRows().size(), 4u);
    EXPECT_FALSE(Row(1).IsRowVisible()) << "a found entry gets a hidden row";
    EXPECT_EQ(Cell(2)->GetLocalY(), 70.0f) << "and no place";
    EXPECT_FALSE(Row(3).IsRowVisible());
    // The list updates itself on each frame, and that update must not bring the "..." row back.
    Frame();
    EXPECT_FALSE(Row(3).IsRowVisible());
}

TEST_F(FindListRowsTest, NamesAreFittedByReducedFontsThenCut) {
    // Each case gets a fresh copy of this entry, because fitting stores its results in the entry
    // and would carry them into the next case.
    const FindListEntry original(u"Silver candles", u"", u"candles", u"", false);
    Load();
    struct Case {
        const char* maxReduce;
        const char16_t* field;
        const char16_t* shown;
        bool truncated;
    } cases[] = {
        {"2", u"text2", u"Silver candles", false},
        {"0x3", u"text2", u"Silver candles", false},
        {"1", u"text", u"Silver ...", true},
        {nullptr, u"text", u"Silver ...", true},
        {"", u"text", u"Silver ...", true},
        {"999", u"text", u"Silver ...", true},
    };
    for (const Case& c : cases) {
        SetMaxFontReduce(c.maxReduce);
        scene.m_FindList.clear();
        scene.m_FindList.push_back(std::make_unique<FindListEntry>(original));
        // The rows are dropped so that the refresh builds them again under the limit just set.
        List().DeleteRows();
        panel->RefreshCentralPanel();
        const char* label = c.maxReduce ? c.maxReduce : "none";
        EXPECT_EQ(ShownText(0)->GetName(), c.field) << label;
        EXPECT_EQ(ShownText(0)->GetDisplayText(), c.shown) << label;
        EXPECT_EQ(Row(0).IsTruncated(), c.truncated) << label;
        EXPECT_EQ(Row(0).GetPopupText(), c.truncated ? u"Silver candles" : u"") << label;
    }
    // The last case was a cut name, so its row has a popup with the full text.
    const auto* popup = Row(0).GetPopup().GetMovie<Instance_Movie>();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->IsVisible());
    const float cellY = Cell(0)->GetLocalY();
    // Both mouse positions are at the same height, 5 below the top of a row 20 high. Only x
    // changes, from over the text to far beside it.
    SetMouse(25, int(cellY) + 5);
    Frame();
    EXPECT_TRUE(popup->IsVisible()) << "over the text";
    SetMouse(500, int(cellY) + 5);
    Frame();
    EXPECT_FALSE(popup->IsVisible());
}

TEST_F(FindListRowsTest, FittingStoresOnlyWhatFits) {
    FindListEntry* entry = AddEntry(u"a", u"Bell");
    Load();
    EXPECT_EQ(entry->FitText(board, 98, u""), 0);
    EXPECT_EQ(entry->m_FittedName, u"Bell");
    // At a width of 25 too little of the longer name would remain, so nothing is stored and the
    // short name stays as the earlier call left it.
    EXPECT_EQ(entry->FitText(board, 25, u"Lanterns"), 0) << "a cut of 3 characters or fewer is none";
    EXPECT_EQ(entry->m_ShortName, u"Bell");
    EXPECT_EQ(entry->FitText(nullptr, 98, u"Bell"), 0) << "no board, no measuring row";
}

TEST_F(FindListRowsTest, PictureFrameComesFromTheZoneGroupOrTheStrippedId) {
    // The table shows that stripping is not simply cutting a prefix and all digits. The H_2_
    // prefix goes but H_5_ stays, and key05 loses both digits while key00 loses only one.
    struct Case {
        const char16_t* id;
        const char16_t* label;
    } labels[] = {{u"H_2_cup12", u"cup"}, {u"vase0", u"vase"}, {u"lamp", u"lamp"}, {u"H_5_key3", u"H_5_key"},
                  {u"key00", u"key0"}, {u"key05", u"key"}};
    for (const Case& c : labels) EXPECT_EQ(PictureLabel(c.id), c.label) << WideToUtf8(c.id);

    AddEntry(u"H_2_cup12", u"Cup");
    AddEntry(u"lamp3", u"Lamp");
    AddEntry(u"vase1", u"Vase");
    // Both entries have a group that differs from their id, so the frame tells which was used. By
    // id lamp3 would show frame 3 and vase1 frame 2; by group they show 2 and 0. The first group
    // is stored under the entry's id, the second under the item's name.
    host.items[u"lamp3"] = {false, u"lamp item"};
    host.zoneGroups[u"lamp3"] = u"vase";
    host.items[u"vase1"] = {true, u"vase in popup"};
    host.zoneGroups[u"vase in popup"] = u"key";
    Load();
    panel->RefreshCentralPanel();
    auto frame = [&](size_t i) { return Cell(i)->GetChildByName(u"image").GetMovie<Instance_Movie>()->GetCurrentFrame(); };
    EXPECT_EQ(frame(0), 1) << "cup by its id";
    EXPECT_EQ(frame(1), 2) << "the zone's group";
    EXPECT_EQ(frame(2), 0) << "an in-popup item's zone is named after the item";
}

TEST_F(FindListRowsTest, GroupEntryInATextRowCarriesItsCount) {
    FindListEntry* group = AddEntry(u"key1", u"Key", u"Keys", u"keys");
    // Both counts start at 3. The name carries a number while more than one is left, turns to the
    // plain singular at one, and the entry is found at zero.
    group->m_Count = group->m_MaxCount = 3;
    Load();
    group->UpdateGroupName(board);
    EXPECT_EQ(group->m_DisplayName, u"3 Keys");
    group->CountFound(board, true);
    EXPECT_EQ(group->m_DisplayName, u"2 Keys");
    EXPECT_EQ(ShownText(0)->GetDisplayText(), u"2 Keys") << "the refresh shows it";
    group->CountFound(board, false);
    EXPECT_EQ(group->m_DisplayName, u"Key");
    // Counting works without a board as well; the record changes even though there is no panel to
    // refresh.
    group->CountFound(nullptr, false);
    EXPECT_TRUE(group->m_Found);
    EXPECT_EQ(group->m_Count, 0u);
    group->CountFound(nullptr, false);
    // The count is compared as unsigned, so a step below zero would show up as a huge number.
    EXPECT_EQ(group->m_Count, 0u) << "never below zero";
}

TEST_F(FindListRowsTest, AGroupsPluralFromTheStringTableIsShownAfterItsCount) {
    // The count in front keeps the row's text from being resolved as a whole.
    StringTable strings;
    // Only the plural gets a string. The test stops with two left, so the singular is not shown.
    strings.Strings()[7341] = u"Bees";
    FindListEntry* group = AddEntry(u"bee_1", u"|7338|", u"|7341|", u"bees");
    group->m_Count = group->m_MaxCount = 3;
    Load();
    group->UpdateGroupName(board);
    EXPECT_EQ(group->m_DisplayName, u"3 Bees");
    group->CountFound(board, true);
    // The row must show the resolved word too, and not the key with a number before it.
    EXPECT_EQ(ShownText(0)->GetDisplayText(), u"2 Bees");
}

TEST_F(CounterListTest, GroupInACounterRowShowsPluralThenNameWithTheCounter) {
    FindListEntry* group = AddEntry(u"key1", u"Key", u"Keys", u"keys");
    // Three, so that two finds leave one and the row changes from the plural to the name. Here the
    // number stands in its own counter text and not in front of the word.
    group->m_Count = group->m_MaxCount = 3;
    Load();
    panel->RefreshCentralPanel();
    const auto counterText = [&] {
        return Cell(0)->GetChildByName(u"counter").GetMovie<Instance_Text>()->GetDisplayText();
    };
    EXPECT_EQ(ShownText(0)->GetDisplayText(), u"Keys");
    EXPECT_EQ(counterText(), u"3");
    group->CountFound(board, true);
    group->CountFound(board, true);
    EXPECT_EQ(ShownText(0)->GetDisplayText(), u"Key");
    EXPECT_EQ(counterText(), u"1");
    // One entry and five fillers make six rows. Five can show, so the entry and four fillers are
    // visible and the last filler, at index 5, is not.
    ASSERT_EQ(List().GetRows().size(), 6u) << "no \"...\" row, five fillers";
    EXPECT_EQ(Cell(1)->GetName(), u"elem_cell_plug_0");
    EXPECT_EQ(Cell(1)->GetLocalY(), 109.0f);
    EXPECT_FALSE(Row(5).IsRowVisible()) << "fillers beyond the visible rows hide";
    EXPECT_TRUE(Row(4).IsRowVisible());
}

} // namespace
