/*
 * Tests the dialog in which the player puts an item together from an upper and a lower half, along
 * with its preview widget and the changes it leaves in the book. The level chooses the item, so a
 * test sets the level first, then opens the dialog and clicks its arrows. Clicks write to the
 * choices kept in the player's ProfileInfo, and the previews pick them up from there when a frame
 * runs. A test can therefore check the choices straight after a click, but must run a frame before
 * it looks at a preview's halves.
 */
#include "game/shell/dialogs/BuildAnItem.h"
#include "game/shell/records/LevelInfo.h"
#include "tests/game/shell/dialogs/DialogTestSupport.h"

using namespace dialogtest;

namespace {

class BuildAnItemTest : public DialogTest {
protected:
    BuildAnItemTest() {
        timelines.Add(u"previews", 4);
        timelines.Add(u"tops", 3);
        timelines.Add(u"bottoms", 4);
        timelines.Add(u"baiBtn", 4);
        info = AddPlayer(u"Ann");
        // The link fills its book handle only when the game asks it for the screen, so the
        // children below cannot be added before this call.
        OpenBook();
        Instance_Movie* book = link.book.GetMovie<Instance_Movie>();
        // The children start in the opposite state to the one the leaving test expects at its end
        // (this one hidden, location1 visible, clickToContinue hidden), so that each switch shows.
        AddMovie(*book, u"customization1")->SetVisible(false);
        AddMovie(*book, u"location1");
        Make<Button>(*book, u"BaIBtn1", u"baiBtn");
        AddText(*book, u"clickToContinue")->SetVisible(false);
    }
    // The current level of the player, with its clock record.
    void SetLevel(int32_t number) {
        // AddPlayer fills the profile's slots in a fixed order, with Levels last. If that order
        // and kProfileLevelsIndex no longer agree, the cast gives null and the push below crashes.
        auto* levels = dynamic_cast<Levels*>(Store().GetCurrentProfile()->m_ProfileInfos[kProfileLevelsIndex].get());
        auto level = std::make_unique<Level>();
        level->m_Number = number;
        level->m_LevelInfo = std::make_unique<LevelInfo>();
        level->m_LevelInfo->m_Number = number;
        levels->m_Levels.push_back(std::move(level));
        info->m_CurrentLevelNumber = number;
    }
    // A preview of that name with its upper half (3 variants) holding the lower one (4).
    BuildAnItemPreview* AddPreview(Instance_Movie& parent, const char16_t* name) {
        auto* preview = Make<BuildAnItemPreview>(parent, name, u"preview");
        Instance_Movie* top = AddMovie(*preview, u"top");
        // The definition name ties the movie to a timeline from the constructor, and the
        // timeline's length is the number of variants. The wrapping in the arrow test rests on
        // these lengths.
        top->SetDefinitionName(u"tops");
        AddMovie(*top, u"bottomHalf")->SetDefinitionName(u"bottoms");
        return preview;
    }
    // Another "bigPreview..." child stands before or after the preview.
    BuildAnItemDialog* Open(const char16_t* previewName = u"bigPreviewRing", bool otherFirst = false) {
        auto* dialog = CreateScreen<BuildAnItemDialog>(u"Bai_POPUP_vv5");
        Instance_Movie* previews = AddMovie(*dialog, u"Previews");
        previews->SetDefinitionName(u"previews");
        if (otherFirst) AddMovie(*previews, u"bigPreviewOther");
        AddPreview(*previews, previewName);
        if (!otherFirst) AddMovie(*previews, u"bigPreviewOther");
        for (const char16_t* name : {u"top_right", u"top_left", u"bottom_right", u"bottom_left", u"extern_DoneButton"})
            AddButton(*dialog, name);
        // The children were added after the screen was created, so the dialog needs this frame to
        // take them up. Tests use the big preview and the button listeners right after Open.
        Frame();
        return dialog;
    }
    // Gives the current frames as "upper/lower", with "-" for a half that has no movie, so one
    // comparison covers both.
    std::string Halves(BuildAnItemPreview& preview) {
        auto frame = [](const InstanceHandle& h) {
            const auto* movie = h.GetMovie<Instance_Movie>();
            return movie ? std::to_string(movie->GetCurrentFrame()) : std::string("-");
        };
        return frame(preview.GetTop()) + "/" + frame(preview.GetBottom());
    }
    BaIInfo& Choices() { return info->m_BaIInfo; }
    ProfileInfo* info = nullptr;
};

TEST_F(BuildAnItemTest, ClassesAreRegisteredForTheInterfaceData) {
    const std::pair<const char*, RClass*> rows[] = {{"BuildAnItemDialog", Screen::GetStaticClass()},
                                                    {"BuildAnItemPreview", Component::GetStaticClass()}};
    for (const auto& [name, parent] : rows) {
        RInstanceClass* record = RInstanceClass::Cast(RClass::FindClass(name));
        ASSERT_NE(record, nullptr) << name;
        EXPECT_EQ(record->GetParent(), parent) << name;
        // Creating an object by way of the record shows that the class can be made from its name
        // alone; the test owns the object and has to delete it.
        RObject::Delete(record->CreateObject());
    }
}

TEST_F(BuildAnItemTest, TheLevelChoosesTheItemAndItsLargePreview) {
    // Levels 5 and -1 give the same 0 as level 18, so 0 is also the answer for a level that has no
    // item of its own.
    const std::pair<int32_t, int32_t> rows[] = {{8, 1}, {18, 0}, {29, 2}, {41, 3}, {5, 0}, {-1, 0}};
    for (const auto& [level, item] : rows) EXPECT_EQ(BuildAnItemForLevel(level), item) << level;

    SetLevel(8);
    BuildAnItemDialog* dialog = Open(u"bigPreviewBouquet");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetItem(), kItemBouquet);
    // The item number is also the frame of the Previews movie: level 8 gives item 1 and so frame
    // 1.
    EXPECT_EQ(dialog->GetChildByName(WString(u"Previews")).GetMovie<Instance_Movie>()->GetCurrentFrame(), 1);
    ASSERT_NE(dialog->GetBigPreview(), nullptr);
    EXPECT_EQ(dialog->GetBigPreview()->GetName(), u"bigPreviewBouquet");
    // Open asks for the same screen name again; with the first dialog still there, the second call
    // could get it back instead of a new one.
    manager->RemoveScreen(dialog);
    EXPECT_EQ(Open(u"bigPreviewBouquet", true)->GetBigPreview(), nullptr) << "the first such child is no preview";
}

TEST_F(BuildAnItemTest, PreviewsTakeTheirItemFromTheirName) {
    Instance_Movie* page = AddMovie(*root, u"page");
    // The item's word may stand anywhere in the name but must match in case: "xCakey" is a cake,
    // "ring" is nothing. "CakeRing" holds two words and gives the ring, so the order in the name
    // does not decide.
    const std::pair<const char16_t*, int32_t> rows[] = {
        {u"pRing", kItemRing}, {u"pBouquet", kItemBouquet}, {u"xCakey", kItemCake}, {u"Gown2", kItemGown},
        {u"CakeRing", kItemRing}, {u"ring", kItemNone}, {u"plain", kItemNone}};
    std::vector<BuildAnItemPreview*> previews;
    for (const auto& row : rows) previews.push_back(AddPreview(*page, row.first));
    Step();
    for (size_t i = 0; i < previews.size(); ++i) EXPECT_EQ(previews[i]->GetItem(), rows[i].second) << i;
}

TEST_F(BuildAnItemTest, ArrowsStepTheHalvesWithWrappingAndThePreviewShowsThem) {
    SetLevel(29);
    BuildAnItemDialog* dialog = Open(u"bigPreviewCake");
    BuildAnItemPreview* big = dialog->GetBigPreview();
    ASSERT_NE(big, nullptr);
    // The digits stand for item and half: level 29 gives item 2, so info20 is the cake's upper
    // half and info21 its lower one.
    Choices().info20 = 2;
    Frame();
    EXPECT_EQ(Halves(*big), "2/0") << "the lower half is found after the upper one moved";

    Click(*dialog, u"top_right");
    EXPECT_EQ(Choices().info20, 0) << "from the last variant +1 gives the first";
    Click(*dialog, u"top_left");
    EXPECT_EQ(Choices().info20, 2) << "and back";
    // The lower half has 4 variants, so a step back from 0 gives 3, and the two steps forward
    // below go from 3 to 0 to 1.
    Click(*dialog, u"bottom_left");
    EXPECT_EQ(Choices().info21, 3);
    Click(*dialog, u"bottom_right");
    Click(*dialog, u"bottom_right");
    EXPECT_EQ(Choices().info21, 1);
    EXPECT_EQ(Choices().info00 + Choices().info01 + Choices().info10 + Choices().info11, 0) << "only the cake changed";
    Frame();
    EXPECT_EQ(Halves(*big), "2/1");
}

TEST_F(BuildAnItemTest, LeavingAsksFirstAndOnlyOkFinishesTheItemInTheBook) {
    SetLevel(8);
    BuildAnItemDialog* dialog = Open();
    // The click below opens a screen by this name, so its class must be known beforehand; a plain
    // Screen is enough, as the test adds the buttons itself.
    definitions.classes[u"Game_LeaveBaIDialog"] = "Screen";
    Click(*dialog, u"extern_DoneButton");
    Screen* leave = manager->FindOpenScreen(u"Game_LeaveBaIDialog");
    ASSERT_NE(leave, nullptr);
    EXPECT_TRUE(leave->IsModal());
    AddButton(*leave, u"okButton");
    AddButton(*leave, u"cancelButton");
    Frame();
    Choices().info10 = 1;
    Click(*leave, u"cancelButton");
    EXPECT_EQ(leave->GetRequestedScreenState(), kScreenClosing);
    EXPECT_NE(dialog->GetRequestedScreenState(), kScreenClosing) << "the player goes on building";
    EXPECT_EQ(Choices().info10, 1);
    // Ten frames are 500 ms, time for the cancelled question to close, so that the search below
    // finds the newly opened one.
    Frame(10);

    Click(*dialog, u"extern_DoneButton");
    leave = manager->FindOpenScreen(u"Game_LeaveBaIDialog");
    ASSERT_NE(leave, nullptr);
    AddButton(*leave, u"okButton");
    Frame();
    Click(*leave, u"okButton");
    EXPECT_EQ(leave->GetRequestedScreenState(), kScreenClosing);
    EXPECT_EQ(dialog->GetRequestedScreenState(), kScreenClosing);
    const Instance_Movie* book = link.book.GetMovie<Instance_Movie>();
    EXPECT_TRUE(book->GetChildByName(WString(u"customization1")).GetMovie<Instance_Base>()->IsVisible());
    EXPECT_FALSE(book->GetChildByName(WString(u"location1")).GetMovie<Instance_Base>()->IsVisible());
    auto* button = book->GetChildByName(WString(u"BaIBtn1")).GetMovie<Button>();
    EXPECT_FALSE(button->IsEnabled());
    // Frame 3 is the last of the 4 that the fixture gave the baiBtn timeline; with a shorter
    // timeline this frame would not exist.
    EXPECT_EQ(button->GetCurrentFrame(), 3);
    EXPECT_TRUE(book->GetChildByName(WString(u"clickToContinue")).GetMovie<Instance_Base>()->IsVisible());
    EXPECT_EQ(host.Take(), "") << "no phone call at level 8";
}

TEST_F(BuildAnItemTest, ClosingAtTheGownLevelBringsItsPhoneCall) {
    SetLevel(41);
    BuildAnItemDialog* dialog = Open();
    EXPECT_EQ(dialog->GetItem(), kItemGown);
    // Close is called directly, past the leave question, so the phone call must come from closing
    // itself and not from the OK button.
    dialog->Close(false);
    EXPECT_EQ(host.Take(), "phone:level_41_after_bai_gown_phone_popup\n");
}

TEST_F(BuildAnItemTest, WithoutPreviewOrVariantsArrowsAreIgnored) {
    SetLevel(18);
    auto* dialog = CreateScreen<BuildAnItemDialog>(u"Bai_POPUP_vv5");
    AddButton(*dialog, u"top_right");
    Frame();
    EXPECT_EQ(dialog->GetBigPreview(), nullptr);
    Click(*dialog, u"top_right");
    BuildAnItemPreview::StepPart(nullptr, kUpperHalf, 1);
    Instance_Movie* page = AddMovie(*root, u"page");
    // The name makes this a ring preview, the item of level 18, but its top has neither a timeline
    // of variants nor a lower half. A step that went through regardless would show in info00 or
    // info01.
    BuildAnItemPreview* empty = Make<BuildAnItemPreview>(*page, u"RingPreview", u"preview");
    AddMovie(*empty, u"top");
    Step();
    BuildAnItemPreview::StepPart(empty, kUpperHalf, 1);
    BuildAnItemPreview::StepPart(empty, kLowerHalf, 1);
    EXPECT_EQ(Choices().info00 + Choices().info01, 0);
}

} // namespace
