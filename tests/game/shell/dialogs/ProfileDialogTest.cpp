/*
 * Checks the player list and the two confirmations it opens, for adding and for deleting a player.
 * The list shows the store's profiles in five slots; choosing a slot changes only the dialog's
 * selection, and ok makes the selected player current and saves. Deleting and adding take effect
 * only once their own confirmation is accepted. Slots are counted from 1 in widget names but from
 * 0 in the dialog's indices, so "radio1" belongs to index 0. Players are added before the dialog
 * is opened, and the one added last is the current one.
 */
#include "game/shell/dialogs/ConfirmDialogs.h"
#include "game/shell/dialogs/ProfileDialog.h"
#include "tests/game/shell/dialogs/DialogTestSupport.h"

using namespace dialogtest;

namespace {

class ProfileDialogTest : public DialogTest {
protected:
    // The confirmations put their sentences together from these pieces with the player's name in
    // quotes between them, so the tests can compare the whole text. The ones for adding a player
    // are mapdialog8, the name, mapdialog9, the name again and mapdialog10.
    ProfileDialogTest() {
        timelines.Add(u"Menu_ProfileDialog", 2);
        timelines.Add(u"okText", 2);
        strings.TranslationsWithSource()[u"profile_empty"] = {u"(empty)", u""};
        strings.Translations()[u"mapdialog6"] = u"Delete";
        strings.Translations()[u"mapdialog8"] = u"Leave";
        strings.Translations()[u"mapdialog9"] = u"and start? Progress of";
        strings.Translations()[u"mapdialog10"] = u"stays.";
    }
    // The dialog with its five slots and four buttons, loaded.
    ProfileDialog* OpenDialog() {
        // The frame at the end fills the slots. A test that needs the enabled state of the buttons
        // runs one more frame after this.
        ProfileDialog* dialog = CreateScreen<ProfileDialog>(u"Menu_ProfileDialog");
        if (!dialog) return nullptr;
        for (int i = 1; i <= ProfileDialog::kSlotCount; ++i) {
            // A text field: a widget with its text child "text".
            Component* field = Make<Container>(*dialog, FormatW(u"profile%d", i).c_str());
            AddText(*field, u"text");
            RadioButton* radio = Make<RadioButton>(*dialog, FormatW(u"radio%d", i).c_str(), u"radio");
            AddBox(*radio, u"art", 0, 0, 10, 10);
        }
        Button* ok = AddButton(*dialog, u"okButton");
        AddMovie(*ok, u"text")->SetDefinitionName(u"okText");
        for (const char16_t* name : {u"cancelButton", u"addButton", u"deleteButton"}) AddButton(*dialog, name);
        Frame();
        return dialog;
    }
    // Joins the five texts with "|", so "||||" means five slots without any text, which is not the
    // same as five slots showing "(empty)".
    std::string Slots(ProfileDialog& dialog) {
        std::string all;
        for (int i = 1; i <= ProfileDialog::kSlotCount; ++i)
            all += (i > 1 ? "|" : "") + ChildText(dialog, FormatW(u"profile%d.text", i).c_str());
        return all;
    }
    std::vector<WString> Names() {
        std::vector<WString> names;
        for (const auto& profile : Store().GetProfiles()) names.push_back(profile->GetName());
        return names;
    }
};

// Bo is second of three, so both the current and the selected index are 1, and the widgets to look
// at are profile2 and radio2.
TEST_F(ProfileDialogTest, SlotsShowTheProfilesWithTheCurrentOneMarkedAndSelected) {
    for (const char16_t* name : {u"Ann", u"Bo", u"Cy"}) AddPlayer(name);
    // Cy was added last and would be current, so Bo is selected explicitly to have the marked slot
    // in the middle.
    Store().SelectProfile(u"Bo");
    ProfileDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetCurrentFrame(), 0);
    EXPECT_EQ(Slots(*dialog), "Ann|Bo|Cy|(empty)|(empty)");
    EXPECT_EQ(dialog->GetCurrentIndex(), 1);
    EXPECT_EQ(dialog->GetSelectedIndex(), 1);
    auto colour = [&](int slot) {
        return dialog->GetChildByName(FormatW(u"profile%d.text", slot)).GetMovie<Instance_Text>()->GetColorWord();
    };
    // The current player's name has a colour of its own; slot 1 stands for the other names.
    EXPECT_EQ(colour(2), 0xBF1D4Fu);
    EXPECT_EQ(colour(1), 0x000F64u);
    EXPECT_TRUE(Widget<RadioButton>(*dialog, u"radio2")->IsSelected());
    EXPECT_FALSE(Widget<RadioButton>(*dialog, u"radio1")->IsSelected());
    const std::vector<InstanceHandle>& keys = registry->GetGlobalHandlers();
    EXPECT_NE(std::find(keys.begin(), keys.end(), dialog->GetMovieHandle()), keys.end()) << "the dialog hears keys";

    Frame();
    // 2 is the current player's slot, 1 a slot with another player and 0 an empty one. With Ann,
    // Bo and Cy that gives 1, 2, 1, 0, 0.
    const int states[] = {1, 2, 1, 0, 0};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(dialog->GetSlotState(i), states[i]) << i;
    EXPECT_TRUE(Widget<RadioButton>(*dialog, u"radio3")->IsEnabled());
    EXPECT_FALSE(Widget<RadioButton>(*dialog, u"radio4")->IsEnabled()) << "an empty slot cannot be chosen";
    EXPECT_FALSE(dialog->GetComponent(u"profile1")->IsInputEnabled()) << "names are not edited here";
    EXPECT_TRUE(Widget<Button>(*dialog, u"addButton")->IsEnabled());
    EXPECT_FALSE(Widget<Button>(*dialog, u"deleteButton")->IsEnabled()) << "the current player stays";
}

// With no player the dialog stays on its second frame and does not even write "(empty)" into the
// slots. With five players every slot is taken, so adding is disabled.
TEST_F(ProfileDialogTest, WithoutAPlayerOnlyAddingIsOfferedAndWithFiveAddingIsNot) {
    ProfileDialog* empty = OpenDialog();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetCurrentFrame(), 1);
    EXPECT_TRUE(empty->IsWithoutProfile());
    EXPECT_EQ(Slots(*empty), "||||") << "no slot is filled";
    // Removed first, because the second dialog is opened under the same name.
    manager->RemoveScreen(empty);

    for (const char16_t* name : {u"A", u"B", u"C", u"D", u"E"}) AddPlayer(name);
    ProfileDialog* full = OpenDialog();
    Frame();
    EXPECT_EQ(Slots(*full), "A|B|C|D|E");
    EXPECT_FALSE(Widget<Button>(*full, u"addButton")->IsEnabled());
}

TEST_F(ProfileDialogTest, ChoosingAnotherPlayerSwitchesAndSavesOnlyOnOk) {
    for (const char16_t* name : {u"Ann", u"Bo"}) AddPlayer(name);
    OpenBook();
    ProfileDialog* dialog = OpenDialog();
    // From here on SaveFileWritten() tells only of saves made after this point, not of those from
    // setting up the players.
    ForgetSaveFile();
    // Calls the dialog's handler directly in place of a click on the widget. Bo is current, so
    // this selects somebody else.
    dialog->OnRadioButtonClick(Widget<RadioButton>(*dialog, u"radio1"));
    EXPECT_EQ(dialog->GetSelectedIndex(), 0);
    EXPECT_EQ(dialog->GetSelectedName(), u"Ann");
    Frame();
    // Deleting becomes possible as soon as the selection is not the current player.
    EXPECT_TRUE(Widget<Button>(*dialog, u"deleteButton")->IsEnabled());
    EXPECT_FALSE(SaveFileWritten()) << "choosing a slot changes nothing yet";
    EXPECT_EQ(Store().GetCurrentProfile()->GetName(), u"Bo");

    Click(*dialog, u"okButton");
    EXPECT_EQ(Store().GetCurrentProfile()->GetName(), u"Ann");
    EXPECT_TRUE(SaveFileWritten());
    EXPECT_EQ(host.Take(), "enter profile\n");
    EXPECT_EQ(dialog->GetRequestedScreenState(), kScreenClosing);
}

// The same switch as from the book, but here the running board belongs to the player who is
// leaving, and no board may remain.
TEST_F(ProfileDialogTest, SwitchingPlayersInASceneClosesTheBoard) {
    for (const char16_t* name : {u"Ann", u"Bo"}) AddPlayer(name);
    EnterScene();
    ProfileDialog* dialog = OpenDialog();
    dialog->OnRadioButtonClick(Widget<RadioButton>(*dialog, u"radio1"));
    Click(*dialog, u"okButton");
    EXPECT_EQ(Store().GetCurrentProfile()->GetName(), u"Ann");
    EXPECT_EQ(game->GetCurrentBoard(), nullptr);
}

TEST_F(ProfileDialogTest, OkOnTheCurrentPlayerOrCancelOnlyCloses) {
    for (const char16_t* name : {u"Ann", u"Bo"}) AddPlayer(name);
    for (const char16_t* button : {u"okButton", u"cancelButton"}) {
        ProfileDialog* dialog = OpenDialog();
        // Only the cancel round selects Ann first, to show that cancel drops the selection. The ok
        // round leaves Bo selected, so there is nothing to switch or save.
        if (WString(button) == u"cancelButton") dialog->OnRadioButtonClick(Widget<RadioButton>(*dialog, u"radio1"));
        ForgetSaveFile();
        Click(*dialog, button);
        EXPECT_EQ(Store().GetCurrentProfile()->GetName(), u"Bo");
        EXPECT_FALSE(SaveFileWritten());
        EXPECT_EQ(dialog->GetRequestedScreenState(), kScreenClosing);
        manager->RemoveScreen(dialog);
        Frame();
    }
}

// Focusing a name field acts like choosing the radio button beside it, sound included.
TEST_F(ProfileDialogTest, ClickingANameSelectsItsSlotWithTheRadioSound) {
    for (const char16_t* name : {u"Ann", u"Bo"}) AddPlayer(name);
    ProfileDialog* dialog = OpenDialog();
    Frame();
    // Drops the sounds of opening, so that the later check sees only the one from the selection.
    TakeSounds();
    dialog->SetFocus(dialog->GetComponent(u"profile1"));
    EXPECT_EQ(dialog->GetSelectedName(), u"Ann");
    EXPECT_TRUE(Widget<RadioButton>(*dialog, u"radio1")->IsSelected());
    EXPECT_FALSE(Widget<RadioButton>(*dialog, u"radio2")->IsSelected());
    EXPECT_EQ(TakeSounds(), "Menu_ProfileDialog:rb_click");
    EXPECT_EQ(dialog->GetFocusedChild(), dialog->GetComponent(u"profile1"));

    // Slot 4 is empty with two players. The focus attempt must leave Ann selected and make no
    // sound.
    dialog->SetFocus(dialog->GetComponent(u"profile4"));
    EXPECT_EQ(dialog->GetSelectedIndex(), 0) << "an empty slot's radio button is disabled";
    EXPECT_EQ(TakeSounds(), "");
    // The whole number after "profile" is read, even one beyond the five slots, and a name that
    // does not start that way gives 0.
    EXPECT_EQ(ProfileSlotFromName(u"profile12"), 12);
    EXPECT_EQ(ProfileSlotFromName(u"radio1"), 0);
}

// Cy, the last added, is current. Deleting Ann moves the others up one slot, so the current index
// goes from 2 to 1 while the player stays the same.
TEST_F(ProfileDialogTest, DeletingAsksFirstThenDeletesSavesAndRefills) {
    for (const char16_t* name : {u"Ann", u"Bo", u"Cy"}) AddPlayer(name);
    ProfileDialog* dialog = OpenDialog();
    dialog->OnRadioButtonClick(Widget<RadioButton>(*dialog, u"radio1"));
    // The class must be known before the click, as the dialog opens its confirmation by this
    // screen name.
    definitions.classes[u"Menu_ConfirmDeleteDialog"] = "ConfirmDeleteDialog";
    ForgetSaveFile();
    Click(*dialog, u"deleteButton");
    auto* confirm = manager->FindOpenScreen(u"Menu_ConfirmDeleteDialog");
    ASSERT_NE(dynamic_cast<ConfirmDeleteDialog*>(confirm), nullptr);
    EXPECT_EQ(static_cast<ConfirmDeleteDialog*>(confirm)->GetProfileName(), u"Ann");
    // The confirmation opens without widgets. Its text field is added here and filled by the frame
    // below.
    AddText(*confirm, u"_foo");
    AddButton(*confirm, u"okButton");
    AddButton(*confirm, u"cancelButton");
    Frame();
    EXPECT_EQ(ChildText(*confirm, u"_foo"), "Delete \"Ann\"?");
    EXPECT_FALSE(SaveFileWritten());

    confirm->OnButtonClick(dynamic_cast<Button*>(confirm->GetComponent(u"okButton")));
    EXPECT_EQ(Names(), (std::vector<WString>{u"Bo", u"Cy"}));
    EXPECT_TRUE(SaveFileWritten());
    // The list is still open beneath the confirmation and must show the change without being
    // opened again.
    EXPECT_EQ(Slots(*dialog), "Bo|Cy|(empty)|(empty)|(empty)");
    EXPECT_EQ(dialog->GetCurrentIndex(), 1);
}

TEST_F(ProfileDialogTest, CancellingTheDeletionKeepsEveryone) {
    for (const char16_t* name : {u"Ann", u"Bo"}) AddPlayer(name);
    ProfileDialog* dialog = OpenDialog();
    dialog->OnRadioButtonClick(Widget<RadioButton>(*dialog, u"radio1"));
    definitions.classes[u"Menu_ConfirmDeleteDialog"] = "ConfirmDeleteDialog";
    Click(*dialog, u"deleteButton");
    Screen* confirm = manager->FindOpenScreen(u"Menu_ConfirmDeleteDialog");
    ASSERT_NE(confirm, nullptr);
    AddButton(*confirm, u"cancelButton");
    Frame();
    // Placed right before the cancel, so that only a save caused by the cancel itself would be
    // noticed.
    ForgetSaveFile();
    Click(*confirm, u"cancelButton");
    EXPECT_EQ(Names(), (std::vector<WString>{u"Ann", u"Bo"}));
    EXPECT_FALSE(SaveFileWritten());
    EXPECT_EQ(confirm->GetRequestedScreenState(), kScreenClosing);
}

// Accepting creates no profile and saves nothing. It only marks a new player as pending and sends
// the game back to its intro, and Ann's progress stays.
TEST_F(ProfileDialogTest, ConfirmingANewPlayerRestartsFromTheIntro) {
    AddPlayer(u"Ann");
    // Cleared first, so that the flag found set at the end can only come from the confirmation.
    game->SetNewPlayerPending(false);
    ProfileDialog* dialog = OpenDialog();
    definitions.classes[u"Menu_ConfirmAddDialog"] = "ConfirmAddDialog";
    Click(*dialog, u"addButton");
    Screen* confirm = manager->FindOpenScreen(u"Menu_ConfirmAddDialog");
    ASSERT_NE(dynamic_cast<ConfirmAddDialog*>(confirm), nullptr);
    AddText(*confirm, u"_foo");
    AddButton(*confirm, u"okButton");
    Frame();
    EXPECT_EQ(ChildText(*confirm, u"_foo"), "Leave \"Ann\" and start? Progress of \"Ann\" stays.");
    EXPECT_FALSE(game->IsNewPlayerPending());

    ForgetSaveFile();
    Click(*confirm, u"okButton");
    EXPECT_TRUE(game->IsNewPlayerPending());
    EXPECT_EQ(game->GetState(), eGameIntro);
    EXPECT_FALSE(SaveFileWritten()) << "the new player's page creates the profile";
    EXPECT_EQ(confirm->GetRequestedScreenState(), kScreenClosing);
}

} // namespace
