/*
 * Drives tutorial balloons through the real screen manager, with system time advanced by hand.
 * Balloons come either from ShowTutorialBalloon, which applies the profile's rules about what may
 * open, or from OpenRecording, which goes straight to the manager and yields a balloon that logs
 * its sounds. Loading happens during the first frame after creation, so parts must be added with
 * Furnish before Frame is called.
 */
#include "game/shell/tutorial/TutorialBalloon.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/CheckBox.h"
#include "game/shell/tutorial/TutorialBalloons.h"
#include "tests/game/shell/hud/ShellUiTestSupport.h"

using namespace TolvEngine;

namespace {

constexpr uint32_t kEscape = 27;

// Records the sounds it would play.
class RecordingBalloon : public TutorialBalloon {
    TOLV_DECLARE_RCLASS(RecordingBalloon)

public:
    std::vector<std::string> sounds;

protected:
    // Does not call the base method, so nothing is played and the log holds the names in the order
    // they were requested.
    void PlayBalloonSound(const WString& name) override { sounds.push_back(WideToUtf8(name)); }
};

TOLV_IMPLEMENT_RINSTANCECLASS(RecordingBalloon, "RecordingBalloon", TutorialBalloon, &CreateNew<RecordingBalloon>,
                              nullptr, nullptr)

class BalloonTest : public shelltest::ShellUiTest {
protected:
    BalloonTest() {
        // Registers the timelines under the names that Furnish gives to the cross button and the
        // check box, so this has to precede any balloon.
        timelines.Add(u"btn", 3);
        timelines.Add(u"cb", 6);
        manager = std::make_unique<_ScreenMgr>(root.get());
        Step();
    }
    // The manager was built on the root of the base fixture, so it is released while that tree
    // still exists.
    ~BalloonTest() override { manager.reset(); }

    // The balloon's parts, added before it loads: artwork, the option with its
    // check box and the cross button.
    template <class B>
    B* Furnish(B* balloon, bool withOption = true) {
        // Lets a test wrap ShowTutorialBalloon directly and assert on the result afterwards, since
        // a refused balloon arrives here as null.
        if (!balloon) return nullptr;
        AddBox(*balloon, u"art", 0, 0, 300, 120);
        if (withOption) {
            Container* option = Make<Container>(*balloon, u"do_not_show");
            CheckBox* box = Make<CheckBox>(*option, u"cb", u"cb");
            AddBox(*box, u"art", 0, 0, 20, 20);
        }
        Button* cross = Make<Button>(*balloon, u"crossButton", u"btn");
        AddBox(*cross, u"art", 0, 0, 20, 20);
        return balloon;
    }
    // Bypasses ShowTutorialBalloon, so neither the once-per-profile mark nor the on/off setting
    // plays a part in tests that use it.
    RecordingBalloon* OpenRecording(const char16_t* name) {
        return Furnish(manager->GetOrCreateScreenOfClass(name, "RecordingBalloon", WString(), true, true)
                           .GetMovie<RecordingBalloon>());
    }
    // One frame: 50 ms of system time, the tree, then the screen manager.
    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            // Time moves first so that the tree and the manager both see the new time within the
            // same frame; ten frames amount to half a second.
            AdvanceTime(50);
            Step();
            manager->Update();
        }
    }
    static void Click(Screen& screen) {
        screen.OnMouseDown(screen.GetMovieHandle(), 0);
        screen.OnMouseUp(screen.GetMovieHandle(), 0);
    }
    // Looks at the requested state, which changes as soon as closing is asked for, and relies on
    // the closing state and those after it having the highest values.
    static bool Closing(const Screen& screen) { return screen.GetRequestedScreenState() >= kScreenClosing; }
    Button* Cross(Screen& screen) { return dynamic_cast<Button*>(screen.GetComponent(u"crossButton")); }

    std::unique_ptr<_ScreenMgr> manager;
};

} // namespace

TEST_F(BalloonTest, RegisteredAsAScreenKindWithItsScriptClass) {
    RInstanceClass* record = RInstanceClass::Cast(RClass::FindClass("TutorialBalloon"));
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetParent()->GetName(), "Screen");
    // The script side keeps a class table in the Lua registry; this checks that it names Screen as
    // a parent and has a constructor.
    EXPECT_EQ(Eval("debug.getregistry().TutorialBalloon.__parents.Screen ~= nil"), "true");
    EXPECT_EQ(Eval("type(debug.getregistry().TutorialBalloon.__constructor)"), "function");
}

TEST_F(BalloonTest, EssentialBalloonsAreTheTenNamedOnes) {
    for (const char16_t* name :
         {u"Game_EnterBookLevelBalloon", u"Game_LockedLocationBalloon", u"Game_UseHintBalloon",
          u"Game_RemindPhoneBalloon", u"Game_BadClickingPanicBalloon", u"Game_BadClickingBalloon",
          u"Game_SNFSingleBadClickBalloon", u"Game_EnterLongSNFLevelBalloon", u"Game_EnterBAILevelBalloon",
          u"Game_AboutPhotosInVillaAtticBalloon"})
        EXPECT_TRUE(IsEssentialBalloon(name)) << WideToUtf8(name);
    // Names are compared exactly, so a change of case, a trailing space or an empty name makes a
    // balloon non-essential.
    for (const char16_t* name : {u"Game_AboutBluebirdsBalloon", u"game_usehintballoon", u"Game_UseHintBalloon ", u""})
        EXPECT_FALSE(IsEssentialBalloon(name)) << WideToUtf8(name);
}

TEST_F(BalloonTest, OpensOncePerProfileAndNeverForSeasonedTravelers) {
    TutorialBalloon* balloon = ShowTutorialBalloon(u"Game_AboutBluebirdsBalloon", 160, 134);
    ASSERT_NE(balloon, nullptr);
    EXPECT_TRUE(manager->IsScreenOpen(u"Game_AboutBluebirdsBalloon"));
    EXPECT_TRUE(balloon->IsModal());
    EXPECT_EQ(balloon->GetLocalX(), 160);
    EXPECT_EQ(balloon->GetLocalY(), 134);
    EXPECT_TRUE(info->IsTutorialShown(u"Game_AboutBluebirdsBalloon"));
    balloon->Close(false);
    // Gives the closing time to finish; the refusal below then comes from the mark in the profile
    // and not from a balloon that is still open.
    Frame(10);
    EXPECT_FALSE(manager->IsScreenOpen(u"Game_AboutBluebirdsBalloon"));
    EXPECT_EQ(ShowTutorialBalloon(u"Game_AboutBluebirdsBalloon", 160, 134), nullptr) << "shown once already";

    TutorialBalloon* unplaced = ShowTutorialBalloon(u"Game_HintEarnedBalloon", -1, 40);
    ASSERT_NE(unplaced, nullptr);
    // One coordinate of -1 discards the whole place, so the valid 40 is ignored as well.
    EXPECT_NE(unplaced->GetLocalY(), 40) << "a place with -1 is not used";

    info->m_GameMode = kGameModeSeasonedTraveler;
    EXPECT_EQ(ShowTutorialBalloon(u"Game_UseHintBalloon", 0, 0), nullptr);
    // The mode is checked before the balloon is marked as shown, so a refusal leaves no entry
    // behind.
    EXPECT_FALSE(info->m_Tutorial.count(u"Game_UseHintBalloon")) << "nothing is marked";

    SetProfileRecord(*Profile(), kProfileInfoIndex, nullptr);
    EXPECT_EQ(ShowTutorialBalloon(u"Game_UseHintBalloon", 0, 0), nullptr) << "no progress record, no balloon";
}

TEST_F(BalloonTest, SwitchedOffOnlyTheEssentialOnesOpen) {
    info->m_TutorialBalloonsEnable = false;
    EXPECT_EQ(ShowTutorialBalloon(u"Game_AboutBluebirdsBalloon", 0, 0), nullptr);
    // The order matters in the same way here: marking a balloon that was held back would lose it
    // for good.
    EXPECT_FALSE(info->m_Tutorial.count(u"Game_AboutBluebirdsBalloon")) << "it may still show once switched on";
    EXPECT_NE(ShowTutorialBalloon(u"Game_UseHintBalloon", 0, 0), nullptr);
    EXPECT_EQ(ShowTutorialBalloon(u"Game_UseHintBalloon", 0, 0), nullptr) << "an essential one also only once";
}

TEST_F(BalloonTest, LoadSetsUpTheOptionTheCrossAndTheBackdrop) {
    TutorialBalloon* balloon = Furnish(ShowTutorialBalloon(u"Game_AboutBluebirdsBalloon", 0, 0));
    ASSERT_NE(balloon, nullptr);
    // Has to come after opening, since a non-essential balloon would be refused otherwise, and
    // before the first frame, when loading copies the setting into the check box as a tick.
    info->m_TutorialBalloonsEnable = false; // as if switched off in another balloon
    Frame();
    ASSERT_NE(balloon->GetCheckBox(), nullptr);
    EXPECT_TRUE(balloon->GetCheckBox()->IsChecked());
    EXPECT_EQ(balloon->GetCheckBox()->GetListener(), balloon);
    EXPECT_TRUE(balloon->GetCheckBox()->GetEatingMouseFlag());
    auto* option = dynamic_cast<Container*>(balloon->GetOption());
    ASSERT_NE(option, nullptr);
    EXPECT_FALSE(option->BlocksMouse());
    EXPECT_TRUE(option->IsVisible());
    EXPECT_EQ(balloon->GetBackdrop().GetMovie<Instance_Base>()->GetOpacityValue(), 0.0f) << "nothing is dimmed";
    Button* cross = Cross(*balloon);
    ASSERT_NE(cross, nullptr);
    EXPECT_TRUE(cross->IsCancelButton());
    const auto& handlers = registry->GetGlobalHandlers();
    // Being a global handler lets the cross receive Escape without the pointer over it.
    EXPECT_NE(std::find(handlers.begin(), handlers.end(), cross->GetMovieHandle()), handlers.end());
    EXPECT_EQ(balloon->GetEventHandler(), balloon);

    // Opens although the balloons are still switched off, because essential ones ignore that
    // setting.
    TutorialBalloon* essential = Furnish(ShowTutorialBalloon(u"Game_UseHintBalloon", 0, 0));
    ASSERT_NE(essential, nullptr);
    Frame();
    ASSERT_NE(essential->GetOption(), nullptr);
    EXPECT_FALSE(essential->GetOption()->IsVisible()) << "an essential balloon never offers the option";
    EXPECT_FALSE(essential->GetOption()->IsInputEnabled());
    EXPECT_EQ(essential->GetCheckBox(), nullptr);
}

TEST_F(BalloonTest, TickingDoNotShowSwitchesOtherBalloonsOff) {
    TutorialBalloon* balloon = Furnish(ShowTutorialBalloon(u"Game_AboutBluebirdsBalloon", 0, 0));
    ASSERT_NE(balloon, nullptr);
    Frame();
    CheckBox* box = balloon->GetCheckBox();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->IsChecked());
    // The pointer enters once and stays, so the later release toggles the box back without a
    // second enter. A tick means disabled, the inverse of m_TutorialBalloonsEnable.
    box->OnMouseEnter(box->GetMovieHandle());
    box->OnMouseUp(box->GetMovieHandle(), 0);
    EXPECT_TRUE(box->IsChecked());
    EXPECT_FALSE(info->m_TutorialBalloonsEnable);
    EXPECT_EQ(ShowTutorialBalloon(u"Game_HintEarnedBalloon", 0, 0), nullptr);
    EXPECT_NE(ShowTutorialBalloon(u"Game_BadClickingBalloon", 0, 0), nullptr) << "an essential one still opens";

    box->OnMouseUp(box->GetMovieHandle(), 0);
    EXPECT_FALSE(box->IsChecked());
    EXPECT_TRUE(info->m_TutorialBalloonsEnable) << "unticking switches them on again";
}

TEST_F(BalloonTest, ClickClosesOnlyAfterHalfASecondWhileCrossAndEscapeCloseAtOnce) {
    RecordingBalloon* balloon = OpenRecording(u"Game_AboutBluebirdsBalloon");
    ASSERT_NE(balloon, nullptr);
    // Six frames are 300 ms: enough for the balloon to be fully open, too little for a click to
    // close it.
    Frame(6);
    ASSERT_EQ(balloon->GetScreenState(), kScreenOpen);
    EXPECT_EQ(balloon->sounds, std::vector<std::string>{"ui_18_game_info_popup_with_system_messages_opens"});
    balloon->sounds.clear();
    Click(*balloon);
    EXPECT_FALSE(Closing(*balloon)) << "within the first half second";
    EXPECT_TRUE(balloon->sounds.empty());

    // Five more frames bring the total to 550 ms, just past the half second.
    Frame(5);
    EXPECT_TRUE(balloon->MayClose());
    // Only a release is sent, because the press from the refused click is still remembered.
    balloon->OnMouseUp(balloon->GetMovieHandle(), 0);
    EXPECT_TRUE(Closing(*balloon)) << "the press before still counts";
    EXPECT_EQ(balloon->sounds, std::vector<std::string>{"ui_17_game_info_popup_with_system_messages_closes"});

    RecordingBalloon* escaped = OpenRecording(u"Game_HintEarnedBalloon");
    Frame(6);
    ASSERT_EQ(escaped->GetScreenState(), kScreenOpen);
    // Shows that the minimum time is still running, so the close that follows must come from the
    // cross and not from an ordinary click.
    ASSERT_FALSE(escaped->MayClose());
    Cross(*escaped)->OnKeyDown(Cross(*escaped)->GetMovieHandle(), kEscape);
    EXPECT_TRUE(Closing(*escaped)) << "Escape presses the cross";

    RecordingBalloon* crossed = OpenRecording(u"Game_AboutInARowBalloon");
    // A single frame, 50 ms, loads the parts; the cross does not wait for the balloon to finish
    // opening.
    Frame();
    Button* cross = Cross(*crossed);
    cross->OnMouseEnter(cross->GetMovieHandle());
    cross->OnMouseDown(cross->GetMovieHandle(), 0);
    cross->OnMouseUp(cross->GetMovieHandle(), 0);
    EXPECT_TRUE(Closing(*crossed)) << "the cross closes at any time";
}

TEST_F(BalloonTest, TheCountdownWaitsForTheOpeningDelay) {
    RecordingBalloon* balloon = OpenRecording(u"Game_AboutBluebirdsBalloon");
    ASSERT_NE(balloon, nullptr);
    balloon->SetOpenDelay(100);
    // Twenty frames are a full second, twice the minimum time, yet the countdown has not lost
    // anything because the opening delay is still pending.
    Frame(20);
    EXPECT_EQ(balloon->GetMinimumTime(), TutorialBalloon::kMinimumSeconds);
    EXPECT_FALSE(balloon->MayClose());
}
