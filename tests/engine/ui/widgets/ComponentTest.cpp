/*
 * Exercises the component widgets on small trees hung under the fixture's root: class
 * registration, enabling, mouse bounds, joining containers, centring, listeners, focus and
 * messages. A typical test builds its tree with Make, AddBox and AddMovie, then calls Step,
 * because components join their container and pick up its listener during that step and not when
 * they are made. After that the tests call mouse handlers directly with a movie handle, so no real
 * input is involved. TakeSounds returns the sounds played since it was last called, which makes
 * the order of these calls matter within a test.
 */
#include "tests/engine/ui/widgets/WidgetTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/CheckBox.h"
#include "engine/ui/widgets/Panel.h"
#include "engine/ui/widgets/RadioButton.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/widgets/Slider.h"
#include "engine/core/script/LuaObject.h"

using namespace uitest;

namespace {

// A component that installs itself as its handler and records messages.
class MessageProbe : public Component {
    TOLV_DECLARE_RCLASS(MessageProbe)

public:
    // The base Init runs first, then the probe becomes its own event handler.
    void Init(const WString& name) override {
        Component::Init(name);
        SetEventHandler(this);
    }
    void OnMessage(const WString& message, Container* sender) override {
        // Entries look like "hello@top ", with "-" for a null sender. The closing space separates
        // entries, so expected logs must end with one too.
        log += WideToUtf8(message) + "@" + (sender ? WideToUtf8(sender->GetName()) : std::string("-")) + " ";
    }
    std::string log;
};

// Pairs with the declaration inside the class. The factory argument is what builds a MessageProbe,
// and Component is named as its parent class.
TOLV_IMPLEMENT_RINSTANCECLASS(MessageProbe, "MessageProbe", Component, &CreateNew<MessageProbe>, nullptr, nullptr)

class RecordingButtonListener : public ButtonListener {
public:
    void OnButtonClick(Button* button) override { clicks.push_back(button); }
    std::vector<Button*> clicks;
};

class ComponentTest : public WidgetTest {};

} // namespace

TEST_F(ComponentTest, WidgetClassesAreRegisteredWithParentTagAndScriptClass) {
    struct Row {
        const char* name;
        const char* parent;
        const char16_t* tag;
    } rows[] = {
        {"Component", "Instance_Movie", u"Component"}, {"Container", "Component", u"Container"},
        {"Panel", "Container", u"Panel"},              {"Screen", "Container", u"Screen"},
        {"Button", "Component", u"Button"},            {"CheckBox", "Component", u"CheckBox"},
        {"RadioButton", "Component", u"RadioButton"},  {"Slider", "Component", u"Slider"},
        {"VSlider", "Component", u"VSlider"},
    };
    for (const Row& row : rows) {
        // The lookup goes by name and the cast must succeed, since the lines below dereference the
        // record. That is why these checks are assertions that stop the test.
        RInstanceClass* record = RInstanceClass::Cast(RClass::FindClass(row.name));
        ASSERT_NE(record, nullptr) << row.name;
        ASSERT_NE(record->GetParent(), nullptr) << row.name;
        EXPECT_STREQ(record->GetParent()->GetName(), row.parent);
        EXPECT_EQ(record->GetDefinitionTag(), row.tag) << row.name;
        // The test owns this object and gives it back with RObject::Delete once its class has been
        // compared.
        RObject* object = record->CreateObject();
        auto* instance = dynamic_cast<Instance_Base*>(object);
        ASSERT_NE(instance, nullptr) << row.name;
        EXPECT_EQ(instance->GetClass(), record) << "the factory builds the class itself: " << row.name;
        RObject::Delete(object);

        // A Lua expression for the class's table in the script registry, for example
        // debug.getregistry()['Panel']. Both checks below append a field to it.
        const std::string table = "debug.getregistry()['" + std::string(row.name) + "']";
        EXPECT_EQ(Eval(table + ".__parents['" + row.parent + "'] ~= nil"), "true") << row.name;
        EXPECT_EQ(Eval("type(" + table + ".__constructor)"), "function") << row.name;
    }
    EXPECT_EQ(Eval("type(debug.getregistry().Component.__index.SetEnable)"), "function");
    // ISlider is used from C++ as the common type of both sliders, but no class is registered
    // under that name.
    EXPECT_EQ(RClass::FindClass("ISlider"), nullptr);
}

TEST_F(ComponentTest, ScriptClassesBuiltOnTheBaseClassesConstructTheirNativeParent) {
    struct Row {
        const char* parent;
        // Lambdas without captures convert to this plain function pointer. Each compares for the
        // exact class, so an object of a derived class would not pass.
        bool (*isParent)(RObject*);
    } rows[] = {
        {"Instance_Base", [](RObject* o) { return o->GetClass() == Instance_Base::GetStaticClass(); }},
        {"Component", [](RObject* o) { return o->GetClass() == Component::GetStaticClass(); }},
        {"Container", [](RObject* o) { return o->GetClass() == Container::GetStaticClass(); }},
        {"Screen", [](RObject* o) { return o->GetClass() == Screen::GetStaticClass(); }},
        {"Panel", [](RObject* o) { return o->GetClass() == Panel::GetStaticClass(); }},
        {"Slider", [](RObject* o) { return o->GetClass() == Slider::GetStaticClass(); }},
        {"VSlider", [](RObject* o) { return o->GetClass() == VSlider::GetStaticClass(); }},
    };
    for (const Row& row : rows) {
        const std::string type = std::string("Scripted") + row.parent;
        // For Panel this builds the type "ScriptedPanel" and constructs one with the argument 5.
        // OnCreate stores that argument in self.seen, so reading 5 back proves that the script
        // constructor ran on top of the native parent. The pieces are joined into one chunk, hence
        // the space at the end of each.
        Run("local t = {_type = '" + type + "', _parents = {'" + row.parent + "'}, _fields = {}} "
            "function t._fields:OnCreate(v) self.seen = v end "
            "BuildType(t) made = Make('" + type + "')(5)");
        EXPECT_EQ(Eval("getmetatable(made) == debug.getregistry()." + type), "true") << row.parent;
        EXPECT_EQ(Eval("made.seen"), "5") << row.parent;
        // The global is pushed only to read its native object and is popped again, which keeps the
        // Lua stack balanced from one row to the next.
        lua_getglobal(L, "made");
        Referenced* object = lua::GetObjectRef(L, -1).Get();
        lua_pop(L, 1);
        auto* instance = dynamic_cast<Instance_Base*>(object);
        ASSERT_NE(instance, nullptr) << row.parent;
        EXPECT_TRUE(row.isParent(instance)) << row.parent;
        EXPECT_FALSE(instance->GetHandle().IsValid()) << "free-standing: " << row.parent;
        // The script's global is cleared before the native object goes, so no script variable
        // still names it when it is deleted.
        Run("made = nil");
        delete instance; // nobody owns it
    }
}

TEST_F(ComponentTest, DisablingShowsTheMaskOrThePressedFrameAndEnablingPicksTheHoverLook) {
    // Three frames give each look its own index: 0 is normal, 1 is hover and 2 is pressed.
    timelines.Add(u"btn", 3);
    Button* masked = Make<Button>(*root, u"masked", u"btn");
    Button* bare = Make<Button>(*root, u"bare", u"btn");
    ASSERT_TRUE(masked && bare);
    AddBox(*masked, u"art", 0, 0, 100, 40);
    AddBox(*bare, u"art", 0, 0, 100, 40);
    // Moves the second button clear of the first, so that a pointer at (50, 20) lies within the
    // 100 by 40 art of masked only.
    bare->SetPosition(0, 200);
    Instance_Movie* mask = AddMovie(*masked, u"disable_mask");
    Step();
    EXPECT_FALSE(mask->IsVisible()) << "loading an enabled widget hides its mask";

    // With a mask child the disabled look is the mask and the frame stays at 0. The button without
    // one falls back to frame 2 instead.
    masked->SetEnabled(false);
    EXPECT_TRUE(mask->IsVisible());
    EXPECT_EQ(masked->GetCurrentFrame(), 0);
    EXPECT_FALSE(masked->IsInputEnabled()) << "a disabled widget is never hit";
    bare->SetEnabled(false);
    EXPECT_EQ(bare->GetCurrentFrame(), 2);
    EXPECT_EQ(bare->GetVisualState(), kVisualPressed);

    // Calling the handler directly passes by any hit test, so this checks that the button itself
    // ignores events while disabled.
    bare->OnMouseEnter(bare->GetMovieHandle());
    EXPECT_EQ(bare->GetCurrentFrame(), 2) << "no events while disabled";
    EXPECT_EQ(TakeSounds(), "");

    // The pointer is placed before enabling, because enabling chooses between the hover and normal
    // frame from where the mouse is at that moment. No enter event is sent.
    SetMouse(50, 20);
    masked->SetEnabled(true);
    EXPECT_FALSE(mask->IsVisible());
    EXPECT_TRUE(masked->IsInputEnabled());
    EXPECT_EQ(masked->GetCurrentFrame(), 1) << "the pointer rests on it";
    bare->SetEnabled(true);
    EXPECT_EQ(bare->GetCurrentFrame(), 0) << "the pointer is elsewhere";
    // The art spans x from 0 up to but not including 100, so a pointer at exactly 100 counts as
    // outside.
    SetMouse(100, 20);
    masked->SetEnabled(false);
    masked->SetEnabled(true);
    EXPECT_EQ(masked->GetCurrentFrame(), 0) << "the right edge is outside";

    bare->PushToLua();
    ASSERT_TRUE(bare->PushTable());
    // lua_setglobal pops the value on top of the stack, so the table must have been pushed first,
    // which the assertion above ensures.
    lua_setglobal(L, "bare");
    Run("bare:SetEnable(false)");
    EXPECT_FALSE(bare->IsEnabled());
    Run("bare:SetEnable(1) bare:SetEnable()");
    EXPECT_FALSE(bare->IsEnabled()) << "only a boolean counts";
    Run("bare:SetEnable(true)");
    EXPECT_TRUE(bare->IsEnabled());
}

TEST_F(ComponentTest, BoundsChildIsTheOnlyAreaThatTakesTheMouse) {
    timelines.Add(u"btn", 3);
    auto* panel = Make<Panel>(*root, u"panel");
    Button* button = Make<Button>(*panel, u"b", u"btn");
    AddBox(*button, u"art", 0, 0, 100, 40);
    Instance_Movie* bounds = AddMovie(*button, u"_bounds");
    // The area covers 10 to 30 on both axes, a small part of the 100 by 40 artwork.
    AddBox(*bounds, u"area", 10, 10, 20, 20);
    RecordingButtonListener listener;
    button->SetListener(&listener);
    SetMouse(500, 500);
    Step();
    Step();
    EXPECT_EQ(button->GetEventHandler(), nullptr);
    EXPECT_EQ(bounds->GetEventHandler(), button);
    EXPECT_EQ(button->GetBoundsInstance(), bounds->GetMovieHandle());
    EXPECT_EQ(panel->GetChildComponents().size(), 1u) << "the late load of \"_bounds\" does not join again";

    // The handle passed to a mouse handler tells which movie reported the event. The button's own
    // movie stands for the artwork, and the child stands for the area that counts.
    const InstanceHandle artwork = button->GetMovieHandle();
    const InstanceHandle area = bounds->GetMovieHandle();
    EXPECT_FALSE(button->IsHitInBounds(artwork));
    button->OnMouseEnter(artwork);
    button->OnMouseDown(artwork, 0);
    EXPECT_EQ(button->GetCurrentFrame(), 0);
    EXPECT_EQ(TakeSounds(), "");

    // Entering and pressing through the area arms the button. The release from the artwork neither
    // clicks nor cancels the press, so the later release from the area still completes it and
    // gives exactly one click.
    button->OnMouseEnter(area);
    EXPECT_EQ(button->GetCurrentFrame(), 1);
    button->OnMouseDown(area, 0);
    button->OnMouseUp(artwork, 0);
    EXPECT_TRUE(listener.clicks.empty()) << "a release reported by the artwork is not on the button";
    button->OnMouseUp(area, 0);
    EXPECT_EQ(listener.clicks.size(), 1u);
    EXPECT_EQ(TakeSounds(), "btn:bttn_mouseover btn:bttn_click");
}

TEST_F(ComponentTest, ComponentsJoinTheNearestContainerThroughPlainMoviesAndLeaveWhenDeleted) {
    auto* outer = Make<Container>(*root, u"outer");
    // A plain movie is no container, so the components placed in it look further up and join
    // outer. Only deep has a nearer container, inner.
    Instance_Movie* plain = AddMovie(*outer, u"plain");
    auto* inner = Make<Panel>(*plain, u"inner");
    CheckBox* box = Make<CheckBox>(*plain, u"cb");
    RadioButton* radio = Make<RadioButton>(*plain, u"rb");
    Button* deep = Make<Button>(*inner, u"deep");
    Step();

    // The vectors are compared in order, and the members stand in the order in which they were
    // made. The plain movie itself is not listed.
    EXPECT_EQ(outer->GetChildComponents(), (std::vector<Component*>{inner, box, radio}));
    EXPECT_EQ(inner->GetChildComponents(), (std::vector<Component*>{deep}));
    EXPECT_EQ(deep->GetOwningContainer(), inner);
    EXPECT_EQ(box->GetOwningContainer(), outer);
    EXPECT_EQ(outer->GetOwningContainer(), nullptr);
    EXPECT_EQ(box->GetListener(), outer);
    EXPECT_EQ(radio->GetListener(), outer);
    EXPECT_EQ(deep->GetListener(), inner);
    EXPECT_EQ(outer->GetComponent(u"cb"), box);
    // Names are matched with their case.
    EXPECT_EQ(outer->GetComponent(u"CB"), nullptr);
    ASSERT_EQ(outer->GetRadioGroup().size(), 1u);

    // The focus is put on a member that is about to go, so that the deletion has to clear it as
    // well as the child list and the radio group.
    outer->SetFocus(box);
    EXPECT_TRUE(box->HasFocus());
    // Removing the plain movie takes its whole subtree along, so only outer is used from here on.
    // The lists must be empty at once, before the next step.
    plain->Delete(false);
    EXPECT_TRUE(outer->GetChildComponents().empty());
    EXPECT_EQ(outer->GetFocusedChild(), nullptr) << "a member that left is not kept as the focus";
    EXPECT_TRUE(outer->GetRadioGroup().empty());
    Step();
}

TEST_F(ComponentTest, PanelsCentreInTheAreaToTheScreenEdges) {
    auto* panel = Make<Panel>(*root, u"panel");
    AddBox(*panel, u"art", 0, 0, 200, 100);
    struct Case {
        float x, y;
        // The panel is 200 by 100 and the screen 1024 by 768. The area runs from (x, y) to the far
        // edges, so the position is x + (1024 - x - 200) / 2, which gives 462 for x = 100 and
        // 412.5 for x = 1. Vertically, y = 100 gives 100 + (768 - 100 - 100) / 2 = 384.
        float expectedX, expectedY;
    } cases[] = {{100, 0, 462, 334}, {0, 0, 412, 334}, {0, 100, 412, 384}, {1, 1, 412.5f, 384.5f - 50}};
    for (const Case& c : cases) {
        panel->CenterInArea(c.x, c.y);
        EXPECT_FLOAT_EQ(panel->GetLocalX(), c.expectedX) << c.x << "," << c.y;
        EXPECT_FLOAT_EQ(panel->GetLocalY(), c.expectedY) << c.x << "," << c.y;
    }
    panel->CenterOnScreen();
    EXPECT_FLOAT_EQ(panel->GetLocalX(), 412);
    // The given 25 by 25 box replaces the panel's own size: (1024 - 25) / 2 = 499.5 and (768 - 25)
    // / 2 = 371.5.
    panel->CenterBoxInArea(0, 0, 25, 25);
    EXPECT_FLOAT_EQ(panel->GetLocalX(), 499.5f) << "no rounding";
    EXPECT_FLOAT_EQ(panel->GetLocalY(), 371.5f);
}

TEST_F(ComponentTest, ButtonListenerOverrideReachesJoinedAndLaterButtons) {
    auto* panel = Make<Panel>(*root, u"panel");
    Button* first = Make<Button>(*panel, u"first");
    Button* own = Make<Button>(*panel, u"own");
    RecordingButtonListener ownListener, override;
    // Must be set before the step, since joining gives the panel as listener to a button that has
    // none.
    own->SetListener(&ownListener);
    Step();
    EXPECT_EQ(first->GetListener(), panel);
    EXPECT_EQ(own->GetListener(), &ownListener) << "a button with a listener keeps it when it joins";

    panel->SetButtonListener(&override);
    EXPECT_EQ(first->GetListener(), &override);
    EXPECT_EQ(own->GetListener(), &override) << "the override replaces every joined button's listener";
    // Made after the override was set, so it receives the override on joining instead of the
    // panel.
    Button* later = Make<Button>(*panel, u"later");
    Step();
    EXPECT_EQ(later->GetListener(), &override);
}

TEST_F(ComponentTest, FocusMovesWithinAndClearsAboveAndBelowButNotSideways) {
    auto* top = Make<Container>(*root, u"top");
    auto* left = Make<Container>(*top, u"left");
    auto* right = Make<Container>(*top, u"right");
    auto* below = Make<Container>(*left, u"below");
    // The probes serve here as simple focusable members, one for each container: t in top, l in
    // left, r in right and b in below, which sits inside left.
    MessageProbe* topItem = Make<MessageProbe>(*top, u"t");
    MessageProbe* leftItem = Make<MessageProbe>(*left, u"l");
    MessageProbe* rightItem = Make<MessageProbe>(*right, u"r");
    MessageProbe* belowItem = Make<MessageProbe>(*below, u"b");
    Step();

    below->SetFocus(belowItem);
    top->SetFocus(topItem);
    EXPECT_TRUE(topItem->HasFocus());
    EXPECT_FALSE(belowItem->HasFocus()) << "containers below lose their focus";
    left->SetFocus(leftItem);
    EXPECT_FALSE(topItem->HasFocus()) << "containers above lose their focus";
    right->SetFocus(rightItem);
    EXPECT_TRUE(leftItem->HasFocus()) << "a sibling container keeps its focus";
    EXPECT_TRUE(rightItem->HasFocus());

    // The press that set the focus reaches the container afterwards: kept once.
    right->OnMouseDown(right->GetMovieHandle(), 0);
    EXPECT_TRUE(rightItem->HasFocus());
    // The press before this one used up the single exemption, so a left press now would clear the
    // focus. That it stays shows that button 1 is ignored.
    right->OnMouseDown(right->GetMovieHandle(), 1);
    EXPECT_TRUE(rightItem->HasFocus()) << "only the left button";
    top->SetFocus(topItem);
    EXPECT_FALSE(rightItem->HasFocus()) << "every container below loses its focus";
    left->SetFocus(leftItem);
    right->SetFocus(rightItem);
    // Two presses are needed: the first is taken as the one that set the focus and is let through,
    // and the second clears it.
    left->OnMouseDown(left->GetMovieHandle(), 0);
    left->OnMouseDown(left->GetMovieHandle(), 0);
    EXPECT_FALSE(leftItem->HasFocus()) << "a press no child took clears the focus";
    EXPECT_EQ(top->GetFocusedChild(), nullptr);
    EXPECT_TRUE(rightItem->HasFocus()) << "sideways containers keep theirs";

    // The focused item sits in right, one container further down, so the clearing has to reach
    // below top itself.
    top->ClearFocus(true);
    EXPECT_FALSE(rightItem->HasFocus());
    top->SetFocus(nullptr);
    EXPECT_EQ(top->GetFocusedChild(), nullptr);
}

TEST_F(ComponentTest, MessagesReachEveryComponentThatJoinedAContainerOnTheWay) {
    auto* top = Make<Container>(*root, u"top");
    auto* inner = Make<Panel>(*top, u"inner");
    MessageProbe* a = Make<MessageProbe>(*top, u"a");
    MessageProbe* b = Make<MessageProbe>(*inner, u"b");
    Step();
    // inner receives the message as a member of top and passes it on under its own name, so b sees
    // "hello@inner" and not "hello@top".
    top->BroadcastMessage(u"hello");
    EXPECT_EQ(a->log, "hello@top ");
    EXPECT_EQ(b->log, "hello@inner ");
    // Handing the message to inner alone reaches b but not a, which belongs to top. The sender
    // given here is replaced by inner for b.
    inner->OnMessage(u"again", top);
    EXPECT_EQ(b->log, "hello@inner again@inner ");
    EXPECT_EQ(a->log, "hello@top ");

    top->SetChildrenEnabled(false);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(inner->IsEnabled());
    EXPECT_TRUE(b->IsEnabled()) << "only the container's own children";
}

TEST_F(ComponentTest, TreeWidePlaySwitchLeavesWidgetsAlone) {
    Button* button = Make<Button>(*root, u"b");
    Instance_Movie* art = AddMovie(*button, u"art");
    Instance_Movie* other = AddMovie(*root, u"other");
    // The switch stops at the button, so the art below it is left out too. The plain movie next to
    // it shows that the switch did work.
    root->SetPlayingRecursive(true);
    EXPECT_TRUE(other->IsPlaying());
    EXPECT_FALSE(button->IsPlaying());
    EXPECT_FALSE(art->IsPlaying());
}

TEST_F(ComponentTest, ContainersEatTheMouseAndPlainComponentsDoNot) {
    auto* panel = Make<Panel>(*root, u"panel");
    auto* probe = Make<MessageProbe>(*root, u"probe");
    EXPECT_TRUE(panel->IsEatingMouse(panel->GetMovieHandle()));
    // Setting the flag makes no difference for a plain component: the question is still answered
    // with false.
    probe->SetEatingMouse(true);
    EXPECT_FALSE(probe->IsEatingMouse(probe->GetMovieHandle()));
    EXPECT_EQ(panel->GetEventHandler(), panel);
    Step();
}
