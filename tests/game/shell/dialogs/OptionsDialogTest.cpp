/*
 * Checks that the options dialog shows the current player's settings and writes the choices back.
 * Volumes are 0 to 1 in the profile and 0 to 100 on the sliders; they are copied to the profile
 * while the dialog is open, and cancel restores the old ones. Ok stores the check boxes, and a
 * changed game mode is also reported to the host. The fixture makes one player, whose settings are
 * split between info and Profile(), and a test changes them before Open() builds the dialog.
 */
#include "game/shell/dialogs/OptionsDialog.h"
#include "game/shell/game/GameCursor.h"
#include "tests/game/shell/dialogs/DialogTestSupport.h"

using namespace dialogtest;

namespace {

// The order fixes the digits that Boxes() returns: the second is relaxed play, the fourth the
// message bar, the last widescreen. A new name in the middle would shift every expected string.
constexpr const char16_t* kBoxes[] = {u"_UI_FullScreen", u"_UI_Relaxed", u"_UI_TutorialBalloons",
                                      u"_UI_MessageBar", u"_UI_CustomCursor", u"_UI_Widescreen"};

class OptionsDialogTest : public DialogTest {
protected:
    // The player must be added before the volumes are set, since Profile() dereferences the
    // store's current profile. The two volumes differ, so a mix-up of the sliders would show.
    OptionsDialogTest() {
        timelines.Add(u"knob", 3);
        info = AddPlayer(u"Ann");
        Profile().m_MusicVolume = 0.25;
        Profile().m_EffectsVolume = 0.75;
    }
    IProfile& Profile() { return *Store().GetCurrentProfile(); }
    // Widgets are built first and the frame comes last, so the dialog finds them all when it takes
    // over the settings. Whatever a test wants shown must be in the profile before this call.
    OptionsDialog* Open() {
        auto* dialog = CreateScreen<OptionsDialog>(u"OptionsDialog");
        if (!dialog) return nullptr;
        for (const char16_t* name : kBoxes) {
            CheckBox* box = Make<CheckBox>(*dialog, name, u"box");
            AddBox(*box, u"art", 0, 0, 10, 10);
        }
        for (const char16_t* name : {u"musicSlider", u"effectsSlider"}) {
            Slider* slider = Make<Slider>(*dialog, name, u"slider");
            AddBox(*slider, u"track", 0, 0, 200, 10);
            Instance_Movie* knob = AddMovie(*slider, u"_handle");
            knob->SetDefinitionName(u"knob");
            AddBox(*knob, u"art", 0, 0, 20, 10);
        }
        AddButton(*dialog, u"okButton");
        AddButton(*dialog, u"cancelButton");
        Frame();
        return dialog;
    }
    // The boxes as 0/1/- (disabled).
    std::string Boxes(OptionsDialog& dialog) {
        std::string all;
        for (const char16_t* name : kBoxes) {
            const CheckBox* box = Widget<CheckBox>(dialog, name);
            all += !box->IsEnabled() ? '-' : box->IsChecked() ? '1' : '0';
        }
        return all;
    }
    Slider* SliderOf(OptionsDialog& dialog, const char16_t* name) { return Widget<Slider>(dialog, name); }
    ProfileInfo* info = nullptr;
};

// "010010" reads: relaxed is ticked because the mode is 0, the balloons are off, the message bar
// is off because messages are locked, the custom cursor is on and widescreen is off. Note that the
// message bar box is the reverse of m_LockMessages.
TEST_F(OptionsDialogTest, TheBoxesAndSlidersShowTheProfile) {
    info->m_GameMode = 0;
    info->m_TutorialBalloonsEnable = false;
    info->m_LockMessages = true;
    info->m_CustomCursor = true;
    Profile().m_Widescreen = false;
    OptionsDialog* dialog = Open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Boxes(*dialog), "010010");
    EXPECT_FLOAT_EQ(SliderOf(*dialog, u"musicSlider")->GetValue(), 25.0f);
    EXPECT_FLOAT_EQ(SliderOf(*dialog, u"effectsSlider")->GetValue(), 75.0f);
    EXPECT_FALSE(dialog->IsClosing());
}

// Mode 2 disables the three middle boxes, hence "0---01". Ok then keeps the mode, but turns the
// balloons off and locks the messages, although the profile began with the opposite of both.
TEST_F(OptionsDialogTest, SeasonedTravelersCannotChangeTheModeBalloonsOrMessages) {
    info->m_GameMode = 2;
    info->m_TutorialBalloonsEnable = true;
    info->m_LockMessages = false;
    OptionsDialog* dialog = Open();
    EXPECT_EQ(Boxes(*dialog), "0---01");
    // Ticked from code although the box is disabled, to show that ok does not go by the box in
    // this mode.
    Widget<CheckBox>(*dialog, u"_UI_TutorialBalloons")->SetChecked(true);
    Click(*dialog, u"okButton");
    EXPECT_EQ(info->m_GameMode, 2);
    EXPECT_FALSE(info->m_TutorialBalloonsEnable);
    EXPECT_TRUE(info->m_LockMessages);
    EXPECT_EQ(host.Take(), "") << "the mode did not change";
}

// Moving a slider changes only the widget; the next frame carries 60 over as 0.6. Both volumes are
// changed before the cancel, so both have something to restore.
TEST_F(OptionsDialogTest, VolumesFollowTheSlidersAndCancelPutsThemBack) {
    OptionsDialog* dialog = Open();
    SliderOf(*dialog, u"musicSlider")->SetValue(60);
    EXPECT_DOUBLE_EQ(Profile().m_MusicVolume, 0.25) << "taken in the next update";
    Frame();
    EXPECT_DOUBLE_EQ(Profile().m_MusicVolume, 0.6);
    SliderOf(*dialog, u"effectsSlider")->SetValue(10);
    Frame();
    EXPECT_DOUBLE_EQ(Profile().m_EffectsVolume, 0.1);

    Click(*dialog, u"cancelButton");
    EXPECT_TRUE(dialog->IsClosing());
    EXPECT_DOUBLE_EQ(Profile().m_MusicVolume, 0.25);
    EXPECT_DOUBLE_EQ(Profile().m_EffectsVolume, 0.75);
    SliderOf(*dialog, u"musicSlider")->SetValue(90);
    Frame();
    EXPECT_DOUBLE_EQ(Profile().m_MusicVolume, 0.25) << "a closing dialog no longer follows";
}

// The dialog opens with "001101", and the test then reverses every box except full screen, so each
// stored value differs from what was shown.
TEST_F(OptionsDialogTest, OkStoresEveryChoiceInTheProfile) {
    info->m_GameMode = 1;
    EnterScene();
    // The cursor has to exist before ok is clicked, because its enabled state is checked
    // afterwards.
    game->CreateCursor();
    OptionsDialog* dialog = Open();
    EXPECT_EQ(Boxes(*dialog), "001101");
    for (const char16_t* name : {u"_UI_Relaxed", u"_UI_CustomCursor"}) Widget<CheckBox>(*dialog, name)->SetChecked(true);
    for (const char16_t* name : {u"_UI_TutorialBalloons", u"_UI_MessageBar", u"_UI_Widescreen"})
        Widget<CheckBox>(*dialog, name)->SetChecked(false);
    SliderOf(*dialog, u"musicSlider")->SetValue(40);
    Click(*dialog, u"okButton");
    EXPECT_EQ(info->m_GameMode, 0);
    EXPECT_EQ(info->m_GameModeForHighScores, 0);
    EXPECT_FALSE(info->m_TutorialBalloonsEnable);
    EXPECT_TRUE(info->m_LockMessages);
    EXPECT_TRUE(info->m_CustomCursor);
    EXPECT_TRUE(game->GetCursor()->IsEnabled());
    EXPECT_FALSE(Profile().m_Widescreen);
    EXPECT_FALSE(Profile().m_PrefersFullscreen);
    EXPECT_DOUBLE_EQ(Profile().m_MusicVolume, 0.4);
    EXPECT_DOUBLE_EQ(Profile().m_EffectsVolume, 0.75);
    // In a scene the change of mode reaches the host as this one message; with the book open it is
    // "hud clock", as the last test shows.
    EXPECT_EQ(host.Take(), "pause button\n");
    EXPECT_EQ(dialog->GetRequestedScreenState(), kScreenClosing);

    // The choices reach the profile file with the next save.
    Store().Save();
    // The profile is written into a node of the test's own, so the text can be searched without
    // reading a file. The number appears with six decimals, 0.4 as 0.400000.
    XmlNode saved(u"Profile");
    Profile().SaveXML(&saved);
    EXPECT_NE(saved.ToString().find(u"<m_MusicVolume type=\"double\" value=\"0.400000\""), WString::npos) << WideToUtf8(saved.ToString());
}

// Going from mode 0 to 1 raises the game mode alone. The high score mode stays at 0, while a
// change to relaxed play leaves both at 0.
TEST_F(OptionsDialogTest, LeavingRelaxedPlayKeepsTheHighScoreMode) {
    info->m_GameMode = info->m_GameModeForHighScores = 0;
    OpenBook();
    OptionsDialog* dialog = Open();
    Widget<CheckBox>(*dialog, u"_UI_Relaxed")->SetChecked(false);
    Click(*dialog, u"okButton");
    EXPECT_EQ(info->m_GameMode, 1);
    EXPECT_EQ(info->m_GameModeForHighScores, 0);
    EXPECT_EQ(host.Take(), "hud clock\n");
}

} // namespace
