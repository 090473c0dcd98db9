/*
 * Drives one GamePanel, built by hand from named child movies, and checks what it shows and which
 * calls it makes to the game. The fixture builds the tree and the level record first; Load() then
 * hands over the board and the strip classes and steps until the panel reports itself loaded, so
 * tests of behaviour start with it. Clicks, keys and hovers go in through the panel's own methods
 * or a button's listener. Results are read from the movies or from the fake host's log, which
 * Take() empties, so a check sees just the calls made since the Take() before it.
 */
#include "game/scenes/panels/GamePanel.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/ui/bitmapnumber/BitmapNumber.h"
#include "engine/ui/widgets/Button.h"
#include "game/scenes/panels/ISpyCentralPanels.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/Levels.h"
#include "tests/game/scenes/panels/PanelsTestSupport.h"

#include <functional>

using namespace TolvEngine;

namespace {

class GamePanelTest : public panelstest::PanelsTest {
protected:
    GamePanelTest() {
        // Ten frames, one for each digit value, since Shown() takes a digit movie's current frame
        // as the digit on display.
        timelines.Add(u"digit", 10);
        panel = Make<GamePanel>(*root, u"GamePanel_hall", u"GamePanel");
        upper = Make<Container>(*panel, u"buttons_upper_panel");
        hint = Make<Button>(*upper, u"hint_bttn");
        hintCount = Make<Instance_Movie>(*hint, u"count", u"count");
        skip = Make<Button>(*upper, u"skip_bttn");
        objective = Make<Button>(*upper, u"objective_bttn");
        lower = AddMovie(*panel, u"buttons_down_panel");
        // A place away from the origin lets the strip test tell that a replacement took over this
        // strip's y of 600.
        lower->SetPosition(5, 600);
        map = Make<Button>(*lower, u"map_bttn");
        back = Make<Button>(*lower, u"back_bttn");
        menu = Make<Button>(*lower, u"main_menu_bttn");
        top = AddMovie(*panel, u"top_panel");
        timePanel = AddMovie(*top, u"time_panel");
        minutes = AddNumber(*timePanel, u"minutes");
        seconds = AddNumber(*timePanel, u"seconds");
        blinkMinutes = AddNumber(*timePanel, u"minutes_blink");
        AddNumber(*timePanel, u"seconds_blink");
        careFree = AddMovie(*top, u"care_free");
        pause = Make<Button>(*top, u"pause_bttn");
        bluebirdCounter = Make<Instance_Movie>(*top, u"bluebirdCounter", u"bluebirdCounter");
        central = Make<ISpyCentralPanel>(*panel, u"central_panel");
        bar = Make<Instance_Movie>(*panel, u"messages", u"messages");
        barText = AddText(*AddMovie(*bar, u"textInst"), u"text1", 200);
        // The size matters to the message tests: their expected places are worked out from a bar
        // 200 wide and 30 high.
        AddBox(*bar, u"bg", 0, 0, 200, 30);
        blocker = AddMovie(*panel, u"for_mouse_eat");
        dark = AddMovie(*panel, u"black");

        auto level = std::make_unique<Level>();
        // The same number as m_CurrentLevelNumber below, so that this record is the current
        // level's.
        level->m_Number = 3;
        level->m_LevelInfo = std::make_unique<LevelInfo>();
        // Taken before the level moves into the list. The move hands over the pointer and leaves
        // the Level where it is, so this address stays good and tests can change the record in
        // place.
        levelInfo = level->m_LevelInfo.get();
        levelInfo->m_TimeLeft = 125.7f;
        levelInfo->m_Hints = 3;
        levels->m_Levels.push_back(std::move(level));
        info->m_CurrentLevelNumber = 3;
        info->m_GameMode = 1;
        info->m_BluebirdsFound = 7;
        scene.m_HintAllow = true;
        scene.AttachPuzzle(board);
        host.panel = panel;
    }

    // The board and the classes are set before the first step, so loading already sees them. A
    // failed assertion in here leaves this helper and not the test that called it.
    void Load(const char16_t* central = u"", const char16_t* up = GamePanel::kDefaultUpperClass,
              const char16_t* down = GamePanel::kDefaultDownClass) {
        panel->SetBoard(board);
        panel->SetSceneClasses(central, up, down);
        Step();
        // A replaced central panel loads one update later.
        Step();
        ASSERT_TRUE(panel->IsLoaded());
    }
    // Two children, digit_0 and digit_1, give the number two places, which is why the expected
    // clock strings have four characters: two for minutes, two for seconds.
    BitmapNumber* AddNumber(Instance_Movie& parent, const char16_t* name) {
        auto* number = Make<BitmapNumber>(parent, name);
        for (int i = 0; i < 2; ++i)
            Make<Instance_Movie>(*number, (u"digit_" + Utf8ToWide(std::to_string(i))).c_str(), u"digit");
        return number;
    }
    // Reads a number back from its movies, one character a slot: '0' plus the digit's frame, or
    // '_' where the slot has no movie or a hidden one. A right-aligned 2 comes out as "_2", a
    // padded 5 as "05".
    static std::string Shown(const BitmapNumber* number) {
        std::string digits;
        for (const BitmapNumber::DigitSlot& slot : number->Slots()) {
            const auto* digit = slot.digit.GetMovie<Instance_Movie>();
            digits += digit && digit->IsVisible() ? char('0' + digit->GetCurrentFrame()) : '_';
        }
        return digits;
    }
    // Waits out the menu cool-down.
    void CoolDown() { Steps(GamePanel::kMenuCooldown); }
    // Offers a text as a hover does, with no fixed position and no centring; a null anchor becomes
    // an empty handle. Tests call it once to start the delay and again after stepping through it.
    bool Message(const char16_t* text, Instance_Base* anchor, bool hideWhenEmpty = false) {
        return panel->ShowMessage(text, u"", anchor ? anchor->GetHandle() : InstanceHandle(), nowhere, false,
                                  hideWhenEmpty);
    }

    // With both coordinates at kNoPosition the anchor decides where the bar goes. A real pair, as
    // at the end of the edges test, is used as it is.
    const float nowhere[2] = {GamePanel::kNoPosition, GamePanel::kNoPosition};
    // Plain pointers into the tree under root, which the fixture never deletes itself.
    GamePanel* panel = nullptr;
    Container* upper = nullptr;
    Button *hint = nullptr, *skip = nullptr, *objective = nullptr, *map = nullptr, *back = nullptr, *menu = nullptr,
           *pause = nullptr;
    Instance_Movie *hintCount = nullptr, *lower = nullptr, *top = nullptr, *timePanel = nullptr, *careFree = nullptr,
                   *bluebirdCounter = nullptr, *bar = nullptr, *blocker = nullptr, *dark = nullptr;
    BitmapNumber *minutes = nullptr, *seconds = nullptr, *blinkMinutes = nullptr;
    ISpyCentralPanel* central = nullptr;
    Instance_Text* barText = nullptr;
    LevelInfo* levelInfo = nullptr;
};

TEST_F(GamePanelTest, ClassesAreRegisteredWithParentsAndScriptClasses) {
    const std::pair<const char*, const char*> classes[] = {
        {"GamePanel", "Panel"},
        {"CentralPanel", "Panel"},
        {"ISpyCentralPanel", "CentralPanel"},
        {"ISpyImgTextCentralPanel", "CentralPanel"},
        {"ISpyImgCounterTextCentralPanel", "CentralPanel"},
        {"ISpyImgCounterText7CentralPanel", "CentralPanel"},
        {"ISpyDictionaryCentralPanel", "CentralPanel"},
        {"FTMCentralPanel", "CentralPanel"},
        {"UnravelCentralPanel", "CentralPanel"},
        {"CleaningCentralPanel", "CentralPanel"},
        {"EmptyCentralPanel", "CentralPanel"},
        {"BaboliGardenCentralPanel", "CentralPanel"},
    };
    for (const auto& [name, parent] : classes) {
        RInstanceClass* record = RInstanceClass::Cast(RClass::FindClass(name));
        // Ends the test on a missing class, because the next line goes through the record.
        ASSERT_NE(record, nullptr) << name;
        EXPECT_STREQ(record->GetParent()->GetName(), parent) << name;
        RObject* made = record->CreateObject();
        EXPECT_NE(made, nullptr) << name;
        RObject::Delete(made);
        // Looks the class up in the Lua registry too. Its __parents must list Panel even when
        // Panel is two levels up, as for the panels derived from CentralPanel.
        EXPECT_EQ(Eval(std::string("debug.getregistry().") + name + ".__parents.Panel ~= nil"), "true") << name;
    }
}

TEST_F(GamePanelTest, ClockAndPauseButtonFollowTheGameMode) {
    Load();
    for (int mode : {0, 1, 2}) {
        info->m_GameMode = mode;
        panel->UpdatePauseButton();
        // Mode 0 is the one without a clock: it hides the time and the pause button and shows
        // care_free instead. The pause button must lose its input together with its visibility.
        const bool timed = mode != 0;
        EXPECT_EQ(timePanel->IsVisible(), timed) << mode;
        EXPECT_EQ(pause->IsVisible(), timed) << mode;
        EXPECT_EQ(pause->IsInputEnabled(), timed) << mode;
        EXPECT_EQ(careFree->IsVisible(), !timed) << mode;
    }
}

TEST_F(GamePanelTest, TimeLeftShowsAsMinutesAndPaddedSeconds) {
    Load();
    EXPECT_EQ(minutes->GetAlignment(), BitmapNumber::kAlignRight);
    // Fractions are dropped, not rounded: 125.7 is 2 minutes 5 seconds, "_2" and "05", and 59.99
    // stays at 0:59 where rounding would give 1:00. Each row is an array of one pair, hence c[0].
    const std::pair<float, const char*> cases[][1] = {{{125.7f, "_205"}}, {{59.99f, "_059"}}, {{0.4f, "_000"}}};
    for (const auto& c : cases) {
        levelInfo->m_TimeLeft = c[0].first;
        panel->OnTimeChanged();
        EXPECT_EQ(Shown(minutes) + Shown(seconds), c[0].second) << c[0].first;
        EXPECT_TRUE(minutes->IsVisible());
        EXPECT_FALSE(blinkMinutes->IsVisible()) << "the blinking copy stays hidden";
    }
    // Seven birds on a timeline of five frames wrap round to frame 2.
    EXPECT_EQ(bluebirdCounter->GetCurrentFrame(), 7 % 5);
}

TEST_F(GamePanelTest, ButtonsReachTheBoardAndTheGame) {
    Load();
    struct Case {
        Button* button;
        const char* calls;
    } cases[] = {{hint, "hint"}, {skip, "panic"}, {pause, "pause"}, {back, "closeZoom"}, {map, "closeBoard"},
                 {objective, "objective:0"}};
    for (const Case& c : cases) {
        // Going through the button's own listener also proves that loading connected each button
        // in the table. The clicks further down call the panel directly.
        c.button->GetListener()->OnButtonClick(c.button);
        EXPECT_EQ(host.Take(), c.calls) << WideToUtf8(c.button->GetName());
    }
    // In a perfect match scene the map button asks first: the log holds the dialog alone, with no
    // closeBoard.
    host.perfectMatch = true;
    panel->OnButtonClick(map);
    EXPECT_EQ(host.Take(), "dialog:Game_LeaveMinigameDialog/1");
    host.state = 3;
    panel->OnButtonClick(objective);
    EXPECT_EQ(host.Take(), "") << "the objective opens only while playing";
    // Back to the playing state, so that the missing current board is the one reason left for the
    // refusal.
    host.state = 2;
    host.current = nullptr;
    panel->OnButtonClick(objective);
    EXPECT_EQ(host.Take(), "");
}

TEST_F(GamePanelTest, MainMenuCoolsDownAndResumesAPausedGame) {
    Load();
    EXPECT_TRUE(menu->IsCancelButton());
    // Loading itself starts a cool-down, so a click straight after it is ignored.
    panel->OnButtonClick(menu);
    EXPECT_EQ(host.Take(), "") << "refused while the first cool-down runs";
    CoolDown();
    panel->OnButtonClick(menu);
    // Five frames are still inside the cool-down. Had the second click got through, the log would
    // read "mainMenu mainMenu".
    Steps(5);
    panel->OnButtonClick(menu);
    EXPECT_EQ(host.Take(), "mainMenu") << "two clicks within 10 frames open one menu";

    // Each block from here on waits the cool-down out first, so that a refused click can be put
    // down to the condition under test and not to the click before it.
    CoolDown();
    host.paused = true;
    panel->OnButtonClick(menu);
    EXPECT_EQ(host.Take(), "resume");

    CoolDown();
    host.paused = false;
    host.inputReady = false;
    panel->OnButtonClick(menu);
    EXPECT_EQ(host.Take(), "") << "not before the board is ready";

    CoolDown();
    // Input is made ready again, which leaves the open menu as the sole reason for the refusal.
    host.inputReady = true;
    host.menuOpen = true;
    panel->OnButtonClick(menu);
    EXPECT_EQ(host.Take(), "");

    CoolDown();
    host.menuOpen = false;
    // Any other non-null address will do for a second board: the fake host just hands it back and
    // never looks through it.
    int otherBoard = 0;
    host.current = reinterpret_cast<Board*>(&otherBoard);
    panel->OnButtonClick(menu);
    EXPECT_EQ(host.Take(), "") << "only for the current board";
}

// Starts with everything a hint needs in place, then breaks one condition at a time. The button
// must go off for each of them alone.
TEST_F(GamePanelTest, HintButtonIsEnabledOnlyWhenAHintCanBeGiven) {
    Load();
    panel->UpdateHintButton();
    EXPECT_TRUE(panel->IsHintEnabled());
    EXPECT_EQ(hintCount->GetCurrentFrame(), 3);

    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"not playing", [this] { host.state = 4; }},
        {"playing requested away", [this] { host.requested = 3; }},
        {"no hints left", [this] { levelInfo->m_Hints = 0; }},
        {"hints not allowed", [this] { scene.m_HintAllow = false; }},
        {"finding switched off", [this] { scene.m_IsSNFDisabled = true; }},
        {"nothing to hint", [this] { host.hintTarget = false; }},
    };
    for (const Case& c : cases) {
        c.change();
        panel->UpdateHintButton();
        EXPECT_FALSE(panel->IsHintEnabled()) << c.what;
        // Puts all the conditions back, whichever one the case changed. The enabled check that
        // follows proves that the next case starts from a working hint.
        host.state = host.requested = 2;
        levelInfo->m_Hints = 3;
        scene.m_HintAllow = true;
        scene.m_IsSNFDisabled = false;
        host.hintTarget = true;
        panel->UpdateHintButton();
        EXPECT_TRUE(panel->IsHintEnabled()) << c.what;
    }
}

TEST_F(GamePanelTest, SpaceUsesTheHintOnlyWhileItsButtonIsEnabled) {
    Load();
    panel->SetHintEnabled(false);
    panel->OnKeyDown(panel->GetMovieHandle(), GamePanel::kSpaceKey);
    EXPECT_EQ(host.Take(), "");
    panel->SetHintEnabled(true);
    // A different key does nothing even with the hint enabled, so the key code is checked as well
    // as the button.
    panel->OnKeyDown(panel->GetMovieHandle(), 13);
    EXPECT_EQ(host.Take(), "");
    panel->OnKeyDown(panel->GetMovieHandle(), GamePanel::kSpaceKey);
    EXPECT_EQ(host.Take(), "hint");
    EXPECT_TRUE(panel->IsSkipEnabled());
    panel->SetSkipEnabled(false);
    EXPECT_FALSE(panel->IsSkipEnabled());
}

TEST_F(GamePanelTest, AReleaseOnTheMouseBlockerPutsTheCarriedItemBack) {
    Load();
    EXPECT_TRUE(blocker->GetEatingMouseFlag());
    EXPECT_TRUE(dark->GetEatingMouseFlag());
    panel->OnMouseUp(blocker->GetMovieHandle(), 0);
    EXPECT_EQ(host.Take(), "cancelDrag");
    // The same release with the panel's own handle cancels nothing: the handle decides, not the
    // mouse button.
    panel->OnMouseUp(panel->GetMovieHandle(), 0);
    EXPECT_EQ(host.Take(), "");
}

TEST_F(GamePanelTest, StripsAreReplacedOnlyForOtherClasses) {
    // Mapped before loading, so that the definition ShortCentral gives an EmptyCentralPanel when
    // the panel asks for it.
    panelDefinitions.classes[u"ShortCentral"] = "EmptyCentralPanel";
    Load(u"ShortCentral", GamePanel::kDefaultUpperClass, u"MinigameButtons");
    EXPECT_EQ(panel->GetUpperStrip(), upper->GetMovieHandle()) << "the default upper strip stays";
    const auto* replaced = panel->GetLowerStrip().GetMovie<Instance_Movie>();
    ASSERT_NE(replaced, nullptr);
    // A replacement is named after the strip it replaces, an underscore and its class. The first
    // strip stays in the tree, hidden and without input.
    EXPECT_EQ(replaced->GetName(), u"buttons_down_panel_MinigameButtons");
    EXPECT_EQ(replaced->GetLocalY(), 600.0f) << "in the first strip's place";
    EXPECT_FALSE(lower->IsVisible());
    EXPECT_FALSE(lower->IsInputEnabled());
    CentralPanel* shown = panel->GetCentralPanel();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetName(), u"central_panel_ShortCentral");
    EXPECT_EQ(shown->GetGamePanel(), panel);
    EXPECT_FALSE(central->IsVisible());

    // NotAPanel is mapped to no class, so what it makes is no central panel. The one on show must
    // stay, and no child may be left over from the attempt.
    panel->SetCentralPanelClass(u"NotAPanel");
    EXPECT_EQ(panel->GetCentralPanel(), shown) << "a definition that gives no central panel changes nothing";
    EXPECT_FALSE(panel->HasChild(u"central_panel_NotAPanel"));
}

TEST_F(GamePanelTest, MessageWaitsFiftyFramesThenPicksItsBarFrameByHeight) {
    Load();
    Instance_Base* anchor = AddBox(*root, u"anchor", 300, 200, 40, 40);
    EXPECT_TRUE(Message(u"A key", anchor));
    // Stops one frame short of the delay. The same text and anchor are offered after each frame,
    // as a steady hover would, and this must not start the wait again.
    for (int frame = 0; frame < GamePanel::kMessageDelay - 1; ++frame) {
        Step();
        Message(u"A key", anchor);
    }
    EXPECT_EQ(barText->GetDisplayText(), u"") << "not yet shown";
    Step();
    Message(u"A key", anchor);
    EXPECT_EQ(barText->GetDisplayText(), u"A key");
    EXPECT_EQ(host.Take(), "balloon:Game_AboutHintMessagesBalloon/40");
    EXPECT_TRUE(bar->IsPlaying());
    EXPECT_FALSE(bar->IsReverse());
    // The anchor covers 300 to 340 across and starts at 200 down, so the bar begins at 300 + 40 =
    // 340 and, being 30 high, at 200 - 30 = 170.
    EXPECT_EQ(bar->GetLocalX(), 340.0f) << "right of the anchor";
    EXPECT_EQ(bar->GetLocalY(), 170.0f) << "above it";

    // Heights on both sides of each limit: up to 20 gives frame 0, 21 to 40 frame 1, and 41 frame
    // 2.
    const std::pair<int32_t, int32_t> heights[] = {{20, 0}, {21, 1}, {40, 1}, {41, 2}};
    for (const auto& [height, frame] : heights) {
        // The cast holds because AddText() makes its texts as MeasuredText, whose height field is
        // what the panel gets when it measures the text.
        static_cast<panelstest::MeasuredText*>(barText)->height = height;
        // The height is part of the text, so each round offers a new message with a full delay of
        // its own.
        const WString text = u"line " + Utf8ToWide(std::to_string(height));
        Message(text.c_str(), anchor);
        Steps(GamePanel::kMessageDelay);
        Message(text.c_str(), anchor);
        EXPECT_EQ(bar->GetCurrentFrame(), frame) << height;
    }

    // An empty text with hideWhenEmpty set returns false, plays the bar backwards, clears the text
    // and leaves the delay at -1, meaning no wait is running.
    EXPECT_FALSE(Message(u"", nullptr, true));
    EXPECT_TRUE(bar->IsReverse()) << "hovering nothing slides the bar out";
    EXPECT_EQ(panel->GetMessageDelay(), -1);
    EXPECT_EQ(panel->GetCurrentText(), u"");
}

TEST_F(GamePanelTest, MessageNearTheEdgesIsPlacedInside) {
    Load();
    struct Case {
        float x, y;
        bool centre;
        float barX, barY;
    } cases[] = {{900, 200, false, 700, 170}, {300, 10, false, 340, 50}, {300, 200, true, 340, 190}};
    for (const Case& c : cases) {
        Instance_Base* anchor = AddBox(*root, u"anchor", c.x, c.y, 40, 40);
        panel->ShowMessage(u"far", u"", anchor->GetHandle(), nowhere, c.centre, false);
        Steps(GamePanel::kMessageDelay);
        panel->ShowMessage(u"far", u"", anchor->GetHandle(), nowhere, c.centre, false);
        EXPECT_EQ(bar->GetLocalX(), c.barX) << c.x << "," << c.y;
        EXPECT_EQ(bar->GetLocalY(), c.barY) << c.x << "," << c.y;
        // The cases share one text and one anchor name, so the message is cleared and the anchor
        // deleted before the next case sets up its own.
        panel->ShowMessage(u"", u"", InstanceHandle(), nowhere, false, true);
        anchor->Delete(true);
        Step();
    }
    const float place[2] = {50, 60};
    panel->ShowMessage(u"placed", u"", InstanceHandle(), place, false, false);
    Steps(GamePanel::kMessageDelay);
    panel->ShowMessage(u"placed", u"", InstanceHandle(), place, false, false);
    EXPECT_EQ(bar->GetLocalX(), 50.0f);
    EXPECT_EQ(bar->GetLocalY(), 60.0f);
}

TEST_F(GamePanelTest, HoveringANewTargetRestartsTheDelay) {
    Load();
    Instance_Base* anchor = AddBox(*root, u"anchor", 300, 200, 40, 40);
    Message(u"first", anchor);
    // Part of the delay has run when the target changes; the new text must get the full delay and
    // not the rest of the old one.
    Steps(30);
    Message(u"second", anchor);
    EXPECT_EQ(panel->GetMessageDelay(), GamePanel::kMessageDelay);
    info->m_LockMessages = true;
    // Set by hand, so that the return to frame 0 can come from nothing but the locked call. That
    // call still returns true, yet the current text stays the second one.
    bar->SetFrame(2);
    EXPECT_TRUE(Message(u"third", anchor));
    EXPECT_EQ(bar->GetCurrentFrame(), 0) << "locked messages keep the bar at frame 0";
    EXPECT_EQ(panel->GetCurrentText(), u"second");
}

TEST_F(GamePanelTest, MessageBarVisibilityAndDarkLayer) {
    Load();
    panel->ApplyMessageBarVisibility();
    EXPECT_FALSE(bar->IsVisible());
    panel->SetMessagesEnabled(true);
    panel->ApplyMessageBarVisibility();
    EXPECT_TRUE(bar->IsVisible());
    // The draw list runs from back to front, so its first entry lies beneath all the others and
    // its last one on top.
    EXPECT_EQ(panel->DrawList().front(), dark) << "sent to the back at load";
    panel->SetDarkLayerOnTop(true);
    EXPECT_EQ(panel->DrawList().back(), dark);
}

} // namespace
