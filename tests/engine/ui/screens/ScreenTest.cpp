/*
 * Exercises the life of a screen through its manager: creation, opening, fading, stacking, closing
 * and deletion, along with the clicks, keys and messages it accepts on the way. The fixture builds
 * a manager on the test root, and tests usually create a screen closed, give it content, open it
 * and then step through frames. A closed screen stays in the manager's closing list until a later
 * update deletes it, so raw pointers are good only up to that update and handles are taken
 * beforehand to check the deletion. Sounds and probe logs are emptied when read, which makes each
 * expectation cover only what happened since the previous read.
 */
#include "tests/engine/ui/widgets/WidgetTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Panel.h"

using namespace uitest;

namespace {

constexpr uint32_t kEnter = 13;

// Records the hooks and messages it receives.
class ProbeScreen : public Screen {
    TOLV_DECLARE_RCLASS(ProbeScreen)

public:
    // The slash is written even when there is no argument, so BroadcastMessage("hi") logs "msg:hi/
    // " while a message with an argument logs "msg:go/arg ".
    void OnScreenMessage(const WString& message, const WString& argument) override {
        log += "msg:" + WideToUtf8(message) + "/" + WideToUtf8(argument) + " ";
    }
    void OnScreenLoad() override { log += "load "; }
    // States are logged as plain numbers, so "exit0 enter1 " is one change from state 0 to state
    // 1. Renumbering the states would break the expected strings.
    void OnEnterScreenState(int32_t s) override { log += "enter" + std::to_string(s) + " "; }
    void OnExitScreenState(int32_t s) override { log += "exit" + std::to_string(s) + " "; }
    // Returns the log and empties it, so the next call reports only newer entries.
    std::string Take() {
        std::string s = log;
        log.clear();
        return s;
    }
    std::string log;
};

// Registers the class by name. The "probe" definition in the fixture maps to this same string, so
// the two must stay equal for the manager to build a ProbeScreen.
TOLV_IMPLEMENT_RINSTANCECLASS(ProbeScreen, "ProbeScreen", Screen, &CreateNew<ProbeScreen>, nullptr, nullptr)

class ScreenTest : public WidgetTest {
protected:
    // "menu" and "dialog" map to the same class, so the tests get modal or non-modal behaviour
    // from the arguments they pass, not from the definition. The class map is filled before any
    // screen is requested.
    ScreenTest() {
        definitions.classes[u"menu"] = "Screen";
        definitions.classes[u"dialog"] = "Screen";
        definitions.classes[u"probe"] = "ProbeScreen";
        timelines.Add(u"btn", 3);
        manager = std::make_unique<_ScreenMgr>(root.get());
        Step();
    }
    // The manager goes before the WidgetTest part of the fixture is torn down. Tests that already
    // reset it are fine, because resetting an empty unique_ptr does nothing.
    ~ScreenTest() override { manager.reset(); }

    // One frame: 50 ms of system time, the tree, then the screen manager.
    void Frame() {
        AdvanceTime(50);
        // The tree steps before the manager updates, so a new screen has run its load hook by the
        // time its state first changes; the probe logs "load " ahead of "exit0 enter1 ".
        Step();
        manager->Update();
    }
    // A screen of 200 by 100, created closed, then opened.
    Screen* OpenSized(const char16_t* name, bool modal, const char16_t* definition = u"dialog") {
        Screen* screen = manager->GetOrCreateScreen(definition, name, false, false).GetMovie<Screen>();
        if (!screen) return nullptr;
        // The box has to exist before Open, which measures the screen. Centring depends on that
        // size: 200 by 100 gives the position 412, 334 checked below.
        AddBox(*screen, u"art", 0, 0, 200, 100);
        screen->Open(modal);
        return screen;
    }
    Button* AddButton(Instance_Movie& parent, const char16_t* name) {
        Button* b = Make<Button>(parent, name, u"btn");
        if (b) AddBox(*b, u"art", 0, 0, 50, 20);
        return b;
    }
    Instance_Movie* Dialogs() { return manager->GetDialogs().GetMovie<Instance_Movie>(); }

    std::unique_ptr<_ScreenMgr> manager;
};

} // namespace

TEST_F(ScreenTest, ScreenClassesAreRegisteredWithParentAndTag) {
    struct Row {
        const char* name;
        RClass* parent;
        const char* luaParent;
        const char16_t* tag;
    } rows[] = {{"Screen", Container::GetStaticClass(), "Container", u"Screen"},
                {"_ScreenMgr", LuaSubclass::GetStaticClass(), "LuaSubclass", u"ScreenMgr"}};
    for (const Row& row : rows) {
        // The record is dereferenced right after, so a missing class ends the test here instead of
        // crashing it.
        RInstanceClass* record = RInstanceClass::Cast(RClass::FindClass(row.name));
        ASSERT_NE(record, nullptr) << row.name;
        EXPECT_EQ(record->GetParent(), row.parent) << row.name;
        EXPECT_EQ(record->GetDefinitionTag(), row.tag) << row.name;
        // Looks in the Lua registry for the class's own table and checks that it lists the parent,
        // so the script side agrees with the C++ parent tested above.
        EXPECT_EQ(Eval("debug.getregistry()['" + std::string(row.name) + "'].__parents['" + row.luaParent + "'] ~= nil"),
                  "true")
            << row.name;
    }
}

TEST_F(ScreenTest, DialogsMovieIsAVisibleGlobalHandlerUnderTheRootAndScriptsSeeTheManager) {
    Instance_Movie* dialogs = Dialogs();
    ASSERT_NE(dialogs, nullptr);
    EXPECT_EQ(dialogs->GetParent(), root.get());
    EXPECT_EQ(dialogs->GetName(), u"_dialogs");
    EXPECT_TRUE(dialogs->IsVisible());
    EXPECT_EQ(dialogs->GetEventHandler(), manager.get());
    EXPECT_FALSE(manager->IsEatingMouse(manager->GetDialogs())) << "\"_dialogs\" never stops the mouse";
    // The comparison is with the whole list, so any other movie registering as a global handler in
    // a fresh fixture would fail it.
    EXPECT_EQ(registry->GetGlobalHandlers(), (std::vector<InstanceHandle>{manager->GetDialogs()}));
    EXPECT_EQ(Eval("type(g_ScreenMgr2.CreateScreen)"), "function");

    Run("g_ScreenMgr2:CreateScreen('menu', 'm', true)");
    EXPECT_EQ(dialogs->Children().size(), 0u) << "every argument is needed";
    // The last two arguments are open and modal, in the same order as GetOrCreateScreen. The call
    // above leaves out the last one and creates nothing.
    Run("g_ScreenMgr2:CreateScreen('menu', 'm', true, false)");
    Screen* screen = manager->FindOpenScreen(u"m");
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->IsModal());
}

TEST_F(ScreenTest, NonModalScreenShowsAtOnceAndDoesNotStopTheMouse) {
    const InstanceHandle handle = manager->GetOrCreateScreen(u"menu", u"", true, false);
    Screen* screen = handle.GetMovie<Screen>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetName(), u"menu") << "named after its definition";
    EXPECT_EQ(screen->GetScreenState(), kScreenNew);
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_EQ(TakeSounds(), "menu:screen_open");
    EXPECT_FALSE(screen->IsEatingMouse(handle));

    // Asking again for an existing name returns the same handle and ignores the new modal
    // argument: the screen stays non-modal, plays no second sound and is listed once.
    EXPECT_EQ(manager->GetOrCreateScreen(u"menu", u"", true, true), handle);
    EXPECT_EQ(TakeSounds(), "") << "the existing screen is not opened again";
    EXPECT_FALSE(screen->IsModal());
    EXPECT_EQ(manager->GetOpenScreens().size(), 1u);

    Frame();
    EXPECT_EQ(screen->GetScreenState(), kScreenOpening);
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_FLOAT_EQ(screen->GetOpacityValue(), 1);
    Frame();
    EXPECT_EQ(screen->GetScreenState(), kScreenOpen);

    // The button gets no listener by hand. It picks up the screen during the Step, which is how
    // the click below comes to close the screen.
    Button* b = AddButton(*screen, u"b");
    Step();
    EXPECT_EQ(b->GetListener(), screen) << "buttons without a listener report to the screen";
    b->OnMouseEnter(b->GetMovieHandle());
    b->OnMouseDown(b->GetMovieHandle(), 0);
    b->OnMouseUp(b->GetMovieHandle(), 0);
    EXPECT_EQ(screen->GetScreenState(), kScreenClosed) << "the click closes a non-modal screen at once";
    EXPECT_FALSE(screen->IsInputEnabled());
    EXPECT_TRUE(manager->GetOpenScreens().empty());
    // Closing moves the screen from the open list to the closing list but does not free it, so the
    // pointer can still be read here. After the next Frame only the handle may be used.
    EXPECT_EQ(manager->GetClosingScreens(), (std::vector<Screen*>{screen}));
    Frame();
    EXPECT_FALSE(handle.IsValid()) << "deleted at the next manager update";
    EXPECT_TRUE(manager->GetClosingScreens().empty());
    Frame();
}

TEST_F(ScreenTest, ModalScreenIsCentredOverABackdropAndFadesInAndOut) {
    Screen* screen = OpenSized(u"d", true);
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(screen->IsModal());
    EXPECT_TRUE(screen->IsEatingMouse(screen->GetMovieHandle()));
    EXPECT_FLOAT_EQ(screen->GetOpacityValue(), 0);
    // Centred in an area of 1024 by 768: (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334.
    EXPECT_FLOAT_EQ(screen->GetLocalX(), 412);
    EXPECT_FLOAT_EQ(screen->GetLocalY(), 334);

    Instance_Movie* back = screen->GetBackdrop().GetMovie<Instance_Movie>();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetName(), u"__UIScreenBack");
    EXPECT_EQ(screen->DrawList().front(), back) << "behind the screen's content";
    EXPECT_FLOAT_EQ(back->ScaleX(), 1025.0f / 100);
    EXPECT_FLOAT_EQ(back->ScaleY(), 769.0f / 50);
    // The backdrop is positioned relative to the screen, so -412 cancels the screen's own 412 and
    // puts it back at 0; the same holds for 334 vertically.
    EXPECT_FLOAT_EQ(back->GetLocalX(), -412) << "the backdrop stays at the screen origin";
    EXPECT_FLOAT_EQ(back->GetLocalY(), -334);
    EXPECT_FLOAT_EQ(back->GetOpacityValue(), 0.5f);
    EXPECT_TRUE(back->GetEatingMouseFlag());
    EXPECT_FALSE(back->GetAllowFiltering());
    // The value set is subtracted from 1, so 0.25 shows as 0.75. The initial 0.5 looks the same
    // either way, which is why a second value is needed to see this.
    screen->SetBackdropOpacity(0.25f);
    EXPECT_FLOAT_EQ(back->GetOpacityValue(), 0.75f);
    screen->SetBackdropOpacity(0.5f);

    // The first frame only enters the opening state at opacity 0. Each later 50 ms frame adds 0.3,
    // and the fifth is held at 1 instead of reaching 1.2. Opacity is full one frame before the
    // state becomes open.
    const float fadeIn[] = {0.0f, 0.3f, 0.6f, 0.9f, 1.0f};
    for (float expected : fadeIn) {
        Frame();
        EXPECT_EQ(screen->GetScreenState(), kScreenOpening);
        EXPECT_NEAR(screen->GetOpacityValue(), expected, 1e-5);
    }
    Frame();
    EXPECT_EQ(screen->GetScreenState(), kScreenOpen);

    screen->Close(false);
    EXPECT_EQ(screen->GetScreenState(), kScreenClosing);
    EXPECT_EQ(TakeSounds(), "dialog:screen_open dialog:screen_close");
    // Fading out runs the same step backwards: 0.7, 0.4, 0.1, then 0 instead of -0.2. The state is
    // still closing at 0; one more frame closes the screen and another deletes it.
    for (int i = 0; i < 4; ++i) Frame();
    EXPECT_NEAR(screen->GetOpacityValue(), 0, 1e-5);
    EXPECT_EQ(screen->GetScreenState(), kScreenClosing);
    // Taken while the screen is alive, since the pointer can't be used after the deletion that the
    // last check looks for.
    const InstanceHandle handle = screen->GetMovieHandle();
    Frame();
    EXPECT_EQ(screen->GetScreenState(), kScreenClosed);
    Frame();
    EXPECT_FALSE(handle.IsValid());
}

TEST_F(ScreenTest, StackedModalScreensDoNotDarkenTwiceAndTheTopReturnsWhenOneCloses) {
    Screen* first = OpenSized(u"first", true);
    Screen* second = OpenSized(u"second", true);
    ASSERT_TRUE(first && second);
    // Only one backdrop darkens at a time. The second screen's backdrop exists but is fully
    // transparent because the first already dims what lies behind.
    EXPECT_FLOAT_EQ(second->GetBackdrop().GetMovie<Instance_Base>()->GetOpacityValue(), 0);
    EXPECT_EQ(manager->GetTopModalScreen(), second);
    // Six frames are enough for a modal screen to open, so eight leave a margin.
    for (int i = 0; i < 8; ++i) Frame();
    ASSERT_EQ(second->GetScreenState(), kScreenOpen);

    second->Close(true);
    while (second->GetScreenState() != kScreenClosed) Frame();
    // The first screen becomes the top modal one as soon as the second is closed, while the second
    // is still waiting in the closing list for its deletion.
    EXPECT_EQ(manager->GetTopModalScreen(), first);
    EXPECT_EQ(manager->GetClosingScreens(), (std::vector<Screen*>{second}));
    Frame();
    EXPECT_TRUE(manager->GetClosingScreens().empty());
}

TEST_F(ScreenTest, OpenDelayHoldsTheFadeForDelayPlusOneUpdates) {
    Screen* screen = manager->GetOrCreateScreen(u"dialog", u"d", false, false).GetMovie<Screen>();
    ASSERT_NE(screen, nullptr);
    AddBox(*screen, u"art", 0, 0, 200, 100);
    // Must be set before Open. The first Frame enters the opening state, then four updates take
    // the delay from 3 down to -1 with opacity held at 0, and only the next one adds the first
    // 0.3.
    screen->SetOpenDelay(3);
    screen->Open(true);
    Frame();
    ASSERT_EQ(screen->GetScreenState(), kScreenOpening);
    for (int i = 0; i < 4; ++i) {
        Frame();
        EXPECT_FLOAT_EQ(screen->GetOpacityValue(), 0) << "update " << i;
    }
    EXPECT_EQ(screen->GetOpenDelay(), -1);
    Frame();
    EXPECT_NEAR(screen->GetOpacityValue(), 0.3f, 1e-5);
}

TEST_F(ScreenTest, DialogKeysReachOnlyTheTopModalScreenOnceFullyOpen) {
    Screen* dialog = OpenSized(u"d", true);
    Button* ok = AddButton(*dialog, u"okButton");
    // The panel holds a second button that is also named okButton, so the name alone can't decide
    // who takes the key; the nearest container does.
    auto* panel = Make<Panel>(*dialog, u"panel");
    Button* inner = AddButton(*panel, u"okButton");
    ButtonListener* panelListener = panel;
    Frame();
    ASSERT_EQ(dialog->GetScreenState(), kScreenOpening);
    EXPECT_EQ(inner->GetListener(), panelListener);

    ok->OnKeyDown(ok->GetMovieHandle(), kEnter);
    EXPECT_EQ(dialog->GetScreenState(), kScreenOpening) << "no key click while fading in";
    while (dialog->GetScreenState() != kScreenOpen) Frame();

    inner->OnKeyDown(inner->GetMovieHandle(), kEnter);
    EXPECT_EQ(inner->GetCurrentFrame(), 0) << "its nearest container is the panel, not the screen";
    ok->OnKeyDown(ok->GetMovieHandle(), kEnter);
    EXPECT_EQ(dialog->GetScreenState(), kScreenClosing) << "the ok button clicks and closes its screen";
    EXPECT_FALSE(dialog->IsInputEnabled()) << "fading out, it takes no more clicks";
    ok->SetVisualState(kVisualHover);
    ok->OnMouseDown(ok->GetMovieHandle(), 0);
    ok->OnMouseUp(ok->GetMovieHandle(), 0);
    EXPECT_EQ(dialog->GetScreenState(), kScreenClosing);

    // A non-modal screen is never the top modal one; a button outside any
    // screen is matched by "none" only while no modal screen is open.
    while (dialog->GetScreenState() != kScreenClosed) Frame();
    Screen* menu = OpenSized(u"menu", false, u"menu");
    Button* menuOk = AddButton(*menu, u"okButton");
    Button* loose = AddButton(*root, u"okButton");
    Frame();
    Frame();
    ASSERT_EQ(menu->GetScreenState(), kScreenOpen);
    // An accepted key would click the button and close this non-modal screen at once, so a state
    // that is still open shows that the key was ignored.
    menuOk->OnKeyDown(menuOk->GetMovieHandle(), kEnter);
    EXPECT_EQ(menu->GetScreenState(), kScreenOpen);
    int clicks = 0;
    struct Counter : ButtonListener {
        int* n;
        explicit Counter(int* count) : n(count) {}
        void OnButtonClick(Button*) override { ++*n; }
    } counter(&clicks);
    loose->SetListener(&counter);
    loose->OnKeyDown(loose->GetMovieHandle(), kEnter);
    EXPECT_EQ(clicks, 1);
    // No frame runs after this Open, so a modal screen blocks keys outside it from the moment it
    // is opened, before it starts to fade in.
    Screen* blocker = OpenSized(u"blocker", true);
    ASSERT_NE(blocker, nullptr);
    loose->OnKeyDown(loose->GetMovieHandle(), kEnter);
    EXPECT_EQ(clicks, 1) << "a modal screen is on top";
}

TEST_F(ScreenTest, ReopeningMovesAScreenToTheTopOfTheListAndTheFront) {
    Screen* a = OpenSized(u"a", false, u"menu");
    Screen* b = OpenSized(u"b", false, u"menu");
    Instance_Movie* other = AddMovie(*root, u"other");
    EXPECT_EQ(root->DrawList().back(), other);
    // Opening a screen that is already open reorders it without adding it twice: the list goes
    // from a, b to b, a. The back of a draw list is the front on the display.
    a->Open(false);
    EXPECT_EQ(manager->GetOpenScreens(), (std::vector<Screen*>{b, a}));
    EXPECT_EQ(Dialogs()->DrawList().back(), a);
    EXPECT_EQ(root->DrawList().back(), Dialogs()) << "\"_dialogs\" comes to the front of the root";
}

TEST_F(ScreenTest, QueriesRemovalAndMessages) {
    auto* probe = manager->GetOrCreateScreen(u"probe", u"p", true, false).GetMovie<ProbeScreen>();
    ASSERT_NE(probe, nullptr);
    // Both messages are sent before the first Step, so they reach the screen ahead of its load
    // hook. A screen's message handler can't rely on its load hook having run.
    manager->BroadcastMessage("hi");
    manager->BroadcastMessage2(u"go", u"arg");
    Step();
    EXPECT_EQ(probe->Take(), "msg:hi/ msg:go/arg load ") << "the load hook runs once its movie loads";
    AddBox(*probe, u"art", 0, 0, 5, 5);

    struct Case {
        // Names are matched with case, and the dotted path to a child of an open screen counts as
        // open too.
        const char16_t* name;
        bool open;
    } cases[] = {{u"p", true}, {u"p.art", true}, {u"P", false}, {u"q", false}};
    for (const Case& c : cases) EXPECT_EQ(manager->IsScreenOpen(c.name), c.open) << WideToUtf8(c.name);

    Screen* closed = manager->GetOrCreateScreen(u"menu", u"closed", false, false).GetMovie<Screen>();
    ASSERT_NE(closed, nullptr);
    manager->RemoveScreen(closed);
    EXPECT_TRUE(closed->GetMovieHandle().IsValid()) << "a screen that is not open is not removed";
    const InstanceHandle handle = probe->GetMovieHandle();
    // Unlike closing, removal deletes an open screen at once: the handle is already invalid with
    // no Frame in between.
    manager->RemoveScreen(probe);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_TRUE(manager->GetOpenScreens().empty());
    manager->BroadcastMessage("nobody");
    Frame();
}

TEST_F(ScreenTest, CloseModalScreensClosesOnlyTheModalOnes) {
    Screen* menu = OpenSized(u"menu", false, u"menu");
    Screen* d1 = OpenSized(u"d1", true);
    Screen* d2 = OpenSized(u"d2", true);
    // No frame has run, so the modal screens go straight from new to closing, without passing
    // through opening or open. The menu is left as it was.
    manager->CloseModalScreens();
    EXPECT_EQ(menu->GetScreenState(), kScreenNew);
    EXPECT_EQ(d1->GetScreenState(), kScreenClosing);
    EXPECT_EQ(d2->GetScreenState(), kScreenClosing);
}

TEST_F(ScreenTest, StateHooksAndMachineOrder) {
    auto* probe = manager->GetOrCreateScreen(u"probe", u"p", true, false).GetMovie<ProbeScreen>();
    ASSERT_NE(probe, nullptr);
    Frame();
    Frame();
    EXPECT_EQ(probe->Take(), "load exit0 enter1 exit1 enter2 ");
    probe->Close(false);
    // A non-modal screen has no fade, so it goes from state 2 directly to 4 inside the Close call,
    // before any frame.
    EXPECT_EQ(probe->Take(), "exit2 enter4 ");
    Frame();
}

TEST_F(ScreenTest, ModalScreenWithoutBackdropDefinitionIsCentredAndShownAtOnce) {
    definitions.hasBlackback = false;
    Screen* screen = OpenSized(u"d", true);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(screen->GetBackdrop().IsValid());
    EXPECT_FLOAT_EQ(screen->GetLocalX(), 412);
    EXPECT_TRUE(screen->IsEatingMouse(screen->GetMovieHandle()));
    EXPECT_FLOAT_EQ(screen->GetOpacityValue(), 1) << "a screen that takes the clicks is seen";
    // With no backdrop there is no fade either, so two frames open the screen where a faded one
    // takes six.
    Frame();
    Frame();
    EXPECT_EQ(screen->GetScreenState(), kScreenOpen);
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_FLOAT_EQ(screen->GetOpacityValue(), 1);
}

TEST_F(ScreenTest, ScreensOutsideTheManagerDoNotOpen) {
    auto* loose = Make<Screen>(*root, u"loose");
    ASSERT_NE(loose, nullptr);
    AddBox(*loose, u"art", 0, 0, 40, 40);
    // Resetting the manager before Open is what leaves the screen without a "_dialogs" movie. Open
    // still measures the 40 by 40 box, then stops before backdrop, fade and sound.
    manager.reset();
    loose->Open(true);
    EXPECT_FLOAT_EQ(loose->GetScreenWidth(), 40) << "measured before the check for \"_dialogs\"";
    EXPECT_FALSE(loose->GetBackdrop().IsValid()) << "without \"_dialogs\" opening stops there";
    EXPECT_FLOAT_EQ(loose->GetOpacityValue(), 1);
    EXPECT_EQ(TakeSounds(), "");
}

TEST_F(ScreenTest, ManagerGoneFirstLeavesNoHandlerOnTheDialogsMovie) {
    Instance_Movie* dialogs = Dialogs();
    manager.reset();
    // The movie outlives the manager here, so its handler must be cleared on destruction;
    // otherwise the Step below could call into a destroyed manager.
    EXPECT_EQ(dialogs->GetEventHandler(), nullptr);
    Step();
}
