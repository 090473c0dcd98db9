/*
 * Drives buttons, check boxes and radio buttons by calling their mouse and key handlers directly,
 * then checks the frame shown, the sounds played and what the listener heard. Widgets are made
 * under the test root or a panel, and a Step loads them before events are sent, which is also when
 * ok and cancel buttons register for keys and radio buttons join their group. One listener serves
 * the three widget kinds and writes to a single log, so the order of callbacks and the widget's
 * state at that moment can be read from one string. Reading the log or the sounds empties them.
 */
#include "tests/engine/ui/widgets/WidgetTestSupport.h"

#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/CheckBox.h"
#include "engine/ui/widgets/Panel.h"
#include "engine/ui/widgets/RadioButton.h"

using namespace uitest;

namespace {

constexpr uint32_t kEnter = 13, kEscape = 27;

class Listener : public ButtonListener, public CheckBoxListener, public RadioButtonListener {
public:
    void OnButtonClick(Button* b) override { log += "click:" + WideToUtf8(b->GetName()) + " "; }
    void OnCheckBoxClick(CheckBox* c) override {
        log += "check:" + WideToUtf8(c->GetName()) + (c->IsChecked() ? "=on " : "=off ");
    }
    // Logs the group as it stands during the callback, not after it: "radio:r1=unselected(r0) "
    // means r1 was clicked while r0 still held the selection. The widget must have an owning
    // container, since its group is read from there.
    void OnRadioButtonClick(RadioButton* r) override {
        log += "radio:" + WideToUtf8(r->GetName()) + (r->IsSelected() ? "=selected" : "=unselected");
        for (RadioButton* member : r->GetOwningContainer()->GetRadioGroup())
            if (member->IsSelected()) log += "(" + WideToUtf8(member->GetName()) + ")";
        log += " ";
    }
    std::string Take() {
        std::string s = log;
        log.clear();
        return s;
    }
    std::string log;
};

class ButtonTest : public WidgetTest {
protected:
    // A button has three frames: 0 normal, 1 hover, 2 pressed or disabled. The check box and radio
    // timeline has six, where the checked looks lie three further on, so normal 0 becomes 3 and
    // hover 1 becomes 4. The mouse is parked far from the small widgets so that hovering comes
    // from the direct calls.
    ButtonTest() {
        timelines.Add(u"btn", 3);
        timelines.Add(u"cb", 6);
        SetMouse(900, 700);
    }
    template <class W>
    W* MakeWidget(Instance_Movie& parent, const char16_t* name, const char16_t* definition) {
        W* widget = Make<W>(parent, name, definition);
        if (widget) AddBox(*widget, u"art", 0, 0, 100, 40);
        return widget;
    }
    // Enter, press and release on the widget's own movie.
    static void Click(Component& widget) {
        // Entering first is needed, as a check box does not toggle on a release without it. No
        // leave is sent, so the widget is still hovered afterwards and later frame checks count on
        // that.
        const InstanceHandle h = widget.GetMovieHandle();
        widget.OnMouseEnter(h);
        widget.OnMouseDown(h, 0);
        widget.OnMouseUp(h, 0);
    }
    Listener listener;
};

} // namespace

TEST_F(ButtonTest, ClickSequencePlaysItsSoundsAndReportsOnRelease) {
    Button* b = MakeWidget<Button>(*root, u"b", u"btn");
    b->SetListener(&listener);
    Step();
    // Publishes the button's own Lua table as the global b, so that the script can add an
    // OnButtonClick method to it.
    b->PushToLua();
    ASSERT_TRUE(b->PushTable());
    lua_setglobal(L, "b");
    // Each call adds 1 plus the number of extra arguments, and the colon form keeps self out of
    // that count. A total of 1 therefore means one call with no arguments; one call with an
    // argument would give 2.
    Run("clicks = 0 function b:OnButtonClick(...) clicks = clicks + 1 + select('#', ...) end");
    const InstanceHandle h = b->GetMovieHandle();

    b->OnMouseEnter(h);
    EXPECT_EQ(b->GetCurrentFrame(), 1);
    EXPECT_EQ(TakeSounds(), "btn:bttn_mouseover");
    b->OnMouseDown(h, 1);
    EXPECT_EQ(b->GetCurrentFrame(), 1) << "only the left button presses";
    b->OnMouseDown(h, 0);
    EXPECT_EQ(b->GetCurrentFrame(), 2);
    b->OnMouseLeave(h);
    EXPECT_EQ(b->GetCurrentFrame(), 2) << "pressed stays pressed off the button";
    EXPECT_EQ(TakeSounds(), "");
    b->OnMouseEnter(h);
    EXPECT_EQ(b->GetCurrentFrame(), 2);
    EXPECT_EQ(TakeSounds(), "btn:bttn_mouseover") << "the sound plays also when pressed";
    b->OnMouseUp(h, 0);
    EXPECT_EQ(b->GetCurrentFrame(), 1);
    EXPECT_EQ(TakeSounds(), "btn:bttn_click");
    EXPECT_EQ(listener.Take(), "click:b ");
    EXPECT_EQ(Eval("clicks"), "1") << "the script hears it once, without arguments";

    // The press was used up by the first release, so this one finds nothing to finish.
    b->OnMouseUp(h, 0);
    EXPECT_EQ(listener.Take(), "") << "a release without a press does not click";
    b->OnMouseLeave(h);
    EXPECT_EQ(b->GetCurrentFrame(), 0);
}

TEST_F(ButtonTest, ReleaseElsewhereShowsNormalWithoutClick) {
    Button* b = MakeWidget<Button>(*root, u"b", u"btn");
    b->SetListener(&listener);
    Step();
    const InstanceHandle h = b->GetMovieHandle();
    b->OnMouseEnter(h);
    b->OnMouseDown(h, 0);
    // Leaving while pressed keeps the pressed frame, and the button waits for a release. Only a
    // left release outside ends it, and the single mouseover sound shows that no click was played.
    b->OnMouseLeave(h);
    b->OnMouseUpOutside(h, 1);
    EXPECT_EQ(b->GetCurrentFrame(), 2) << "another button's release changes nothing";
    b->OnMouseUpOutside(h, 0);
    EXPECT_EQ(b->GetCurrentFrame(), 0);
    EXPECT_EQ(listener.Take(), "");
    EXPECT_EQ(TakeSounds(), "btn:bttn_mouseover");
}

TEST_F(ButtonTest, DialogKeysClickOkAndCancelButtonsOutsideAnyScreen) {
    Button* ok = MakeWidget<Button>(*root, u"okButton", u"btn");
    Button* cancel = MakeWidget<Button>(*root, u"cancelButton", u"btn");
    Button* plain = MakeWidget<Button>(*root, u"plain", u"btn");
    for (Button* b : {ok, cancel, plain}) b->SetListener(&listener);
    Step();
    EXPECT_TRUE(ok->IsOkButton());
    EXPECT_TRUE(cancel->IsCancelButton());
    // Only the buttons named okButton and cancelButton listen for keys globally; the plain one is
    // absent. The expected order is the order in which they were made.
    EXPECT_EQ(registry->GetGlobalHandlers(),
              (std::vector<InstanceHandle>{ok->GetMovieHandle(), cancel->GetMovieHandle()}));

    // Each button answers to one key only: Enter for ok, Escape for cancel. The swapped keys, the
    // plain button and the unrelated code 32 must all log nothing.
    struct Case {
        Button* button;
        uint32_t key;
        const char* expected;
    } cases[] = {
        {ok, kEnter, "click:okButton "}, {ok, kEscape, ""},         {cancel, kEscape, "click:cancelButton "},
        {cancel, kEnter, ""},            {plain, kEnter, ""},        {ok, 32, ""},
    };
    for (const Case& c : cases) {
        c.button->OnKeyDown(c.button->GetMovieHandle(), c.key);
        EXPECT_EQ(listener.Take(), c.expected) << WideToUtf8(c.button->GetName()) << " key " << c.key;
    }
    EXPECT_EQ(ok->GetCurrentFrame(), 1) << "the key click ends on the hover look";

    ok->SetEnabled(false);
    ok->OnKeyDown(ok->GetMovieHandle(), kEnter);
    EXPECT_EQ(listener.Take(), "") << "a disabled button ignores the keys too";
}

TEST_F(ButtonTest, DisabledButtonIgnoresEveryEvent) {
    Button* b = MakeWidget<Button>(*root, u"b", u"btn");
    b->SetListener(&listener);
    Step();
    b->SetEnabled(false);
    // Throws away whatever was logged before the events, so the empty check at the end covers the
    // events alone.
    TakeSounds();
    const InstanceHandle h = b->GetMovieHandle();
    b->OnMouseEnter(h);
    b->OnMouseDown(h, 0);
    b->OnMouseUp(h, 0);
    b->OnMouseUpOutside(h, 0);
    b->OnMouseLeave(h);
    // Frame 2 is also the pressed look, but an accepted release would have moved on to 1 or 0, so
    // ending on 2 shows that the events were ignored.
    EXPECT_EQ(b->GetCurrentFrame(), 2) << "the disabled look stays";
    EXPECT_EQ(listener.Take(), "");
    EXPECT_EQ(TakeSounds(), "");
}

TEST_F(ButtonTest, EatingTestFollowsTheMovieFlagExceptForRadioButtons) {
    Button* b = MakeWidget<Button>(*root, u"b", u"btn");
    CheckBox* c = MakeWidget<CheckBox>(*root, u"c", u"cb");
    RadioButton* r = MakeWidget<RadioButton>(*root, u"r", u"cb");
    Instance_Movie* bounds = AddMovie(*b, u"_bounds");
    Step();
    EXPECT_FALSE(b->IsEatingMouse(bounds->GetMovieHandle()));
    // The element type is spelled out because the three pointers have different types, from which
    // a braced list can't deduce a common one.
    for (Instance_Movie* m : std::initializer_list<Instance_Movie*>{b, c, r}) m->SetEatingMouse(true);
    EXPECT_TRUE(b->IsEatingMouse(bounds->GetMovieHandle())) << "the button's own flag, also for \"_bounds\"";
    EXPECT_TRUE(c->IsEatingMouse(c->GetMovieHandle()));
    EXPECT_FALSE(r->IsEatingMouse(r->GetMovieHandle()));
}

TEST_F(ButtonTest, CheckBoxTogglesOnReleaseAfterEnteringAndShowsCheckedFrames) {
    CheckBox* c = MakeWidget<CheckBox>(*root, u"c", u"cb");
    c->SetListener(&listener);
    // Set before the Step on purpose: loading resets the box, so a value that should last has to
    // be set after the widget has loaded.
    c->SetChecked(true);
    Step();
    EXPECT_FALSE(c->IsChecked()) << "loading unchecks";
    const InstanceHandle h = c->GetMovieHandle();

    c->OnMouseUp(h, 0);
    EXPECT_FALSE(c->IsChecked()) << "no toggle without entering first";
    c->OnMouseEnter(h);
    EXPECT_EQ(c->GetCurrentFrame(), 1);
    c->OnMouseDown(h, 0);
    EXPECT_EQ(c->GetCurrentFrame(), 1) << "no pressed look";
    c->OnMouseUp(h, 0);
    EXPECT_TRUE(c->IsChecked());
    EXPECT_EQ(listener.Take(), "check:c=on ") << "the listener sees the new value";
    EXPECT_EQ(TakeSounds(), "cb:cb_over cb:cb_click");
    EXPECT_EQ(c->GetCurrentFrame(), 4) << "hover when checked";
    // The checked looks follow the same events as the unchecked ones: leaving goes from 4 to 3,
    // disabling shows 5, and enabling then unchecking returns to 0.
    c->OnMouseLeave(h);
    EXPECT_EQ(c->GetCurrentFrame(), 3);
    c->SetEnabled(false);
    EXPECT_EQ(c->GetCurrentFrame(), 5);
    c->SetEnabled(true);
    c->SetChecked(false);
    EXPECT_EQ(c->GetCurrentFrame(), 0);
}

TEST_F(ButtonTest, CheckChildShowsTheMarkAndFramesStayThoseOfTheComponent) {
    CheckBox* c = MakeWidget<CheckBox>(*root, u"c", u"cb");
    Instance_Movie* check = AddMovie(*c, u"_check");
    Step();
    EXPECT_FALSE(check->IsVisible());
    Click(*c);
    EXPECT_TRUE(c->IsChecked());
    EXPECT_TRUE(check->IsVisible());
    // With a "_check" child the mark alone shows the checked state, so the frame stays at plain
    // hover 1 where a box without the child would show 4.
    EXPECT_EQ(c->GetCurrentFrame(), 1);
    c->SetChecked(false);
    EXPECT_FALSE(check->IsVisible());
}

TEST_F(ButtonTest, RadioGroupSelectsOneAndTheSelectedButtonIgnoresClicks) {
    auto* panel = Make<Panel>(*root, u"panel");
    RadioButton* r0 = MakeWidget<RadioButton>(*panel, u"r0", u"cb");
    RadioButton* r1 = MakeWidget<RadioButton>(*panel, u"r1", u"cb");
    RadioButton* r2 = MakeWidget<RadioButton>(*panel, u"r2", u"cb");
    Step();
    // The group is filled in during the Step, in the order the buttons were made, and each
    // button's index is its place in that list.
    ASSERT_EQ(panel->GetRadioGroup(), (std::vector<RadioButton*>{r0, r1, r2}));
    EXPECT_EQ(r2->GetGroupIndex(), 2);
    for (RadioButton* r : {r0, r1, r2}) r->SetListener(&listener);

    Click(*r0);
    // The listener runs before the selection changes, so r0 still reads as unselected and no
    // member is named in brackets. The selection is in place once Click returns.
    EXPECT_EQ(listener.Take(), "radio:r0=unselected ");
    EXPECT_TRUE(r0->IsSelected());
    EXPECT_EQ(r0->GetCurrentFrame(), 4);
    EXPECT_EQ(TakeSounds(), "cb:rb_click") << "entering is silent";

    Click(*r0);
    EXPECT_EQ(listener.Take(), "");
    EXPECT_EQ(TakeSounds(), "") << "the selected one changes nothing and plays nothing";
    EXPECT_TRUE(r0->IsSelected());

    Click(*r1);
    EXPECT_EQ(listener.Take(), "radio:r1=unselected(r0) ") << "the old one is unselected after the listener";
    EXPECT_FALSE(r0->IsSelected());
    EXPECT_TRUE(r1->IsSelected());
    EXPECT_FALSE(r2->IsSelected());
    // r0 was clicked but never left, so losing the selection takes it from checked hover 4 to
    // plain hover 1, not to 0.
    EXPECT_EQ(r0->GetCurrentFrame(), 1) << "unselected again, still hovered";

    // Deletion takes r1 out of the group at once, without a Step, and r2 moves from index 2 to 1.
    // An index kept from before a deletion may be out of date.
    r1->Delete(false);
    EXPECT_EQ(panel->GetRadioGroup(), (std::vector<RadioButton*>{r0, r2}));
    EXPECT_EQ(r2->GetGroupIndex(), 1) << "indices follow the remaining members";
    Step();
}
