/*
 * Checks the single-line text field: typing, caret movement, length and width limits, focus and
 * its optional child movies. MakeField assembles a field from art, a "text" child and a "bar"
 * caret inside the shared panel, and a Step then loads it. Keys are sent straight to OnKeyDown and
 * change the text only while the field has the focus, so most tests call Focus first. Text is
 * measured at 10 units a character from x 5, which lets caret positions be worked out by hand. The
 * headless window system supplies the Shift and Caps Lock state.
 */
#include "tests/engine/ui/widgets/WidgetTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/Panel.h"
#include "engine/ui/widgets/TextField.h"
#include "platform/window/Keys.h"
#include "platform/window/headless/HeadlessWindowSystem.h"

using namespace uitest;

namespace {

// Every character measures 10 units wide.
class MeasuredText : public Instance_Text {
    TOLV_DECLARE_RCLASS(MeasuredText)

public:
    // The fixed width makes every expected position plain arithmetic: "abc" measures 30, so the
    // caret after it stands at 5 + 30 = 35.
    TextSize GetTextSize(const WString& text) override { return {int32_t(text.size()) * 10, 12}; }
};

// The registration provides the class record from which MakeField creates the "text" child.
TOLV_IMPLEMENT_RINSTANCECLASS(MeasuredText, "MeasuredText", Instance_Text, &CreateNew<MeasuredText>, nullptr, nullptr)

constexpr uint32_t kBackspace = 8, kEnter = 13, kEnd = 35, kHome = 36, kLeft = 37, kRight = 39, kDelete = 46;

class TextFieldTest : public WidgetTest {
protected:
    TextFieldTest() {
        auto owned = std::make_unique<platform::HeadlessWindowSystem>();
        // The raw pointer is taken before ownership moves to the platform. It lets tests set key
        // states and may be used only until the destructor replaces the window system.
        keys = owned.get();
        platform::SetWindowSystem(std::move(owned));
        timelines.Add(u"tf", 3);
        timelines.Add(u"caret", 4);
        panel = Make<Panel>(*root, u"panel");
        SetMouse(900, 700);
    }
    ~TextFieldTest() override { platform::SetWindowSystem(nullptr); }

    // A field 100 wide (ten characters) whose text starts at x 5.
    TextField* MakeField(Instance_Movie& parent, const char16_t* name, float width = 100) {
        TextField* field = Make<TextField>(parent, name, u"tf");
        if (!field) return nullptr;
        // The art is 10 wider than the text, which leaves 5 on either side of it.
        AddBox(*field, u"art", 0, 0, width + 10, 20);
        Instance_Base* child = nullptr;
        // Created through the class record instead of Make, so that the field finds a text
        // instance with the fixed measurements under the name "text".
        field->CreateChildInstance(WString(), u"text", true, RInstanceClass::Cast(MeasuredText::GetStaticClass()),
                                   &child);
        if (auto* text = dynamic_cast<Instance_Text*>(child)) {
            // This width is the limit for the text: 100 holds ten characters.
            text->SetWidth(uint32_t(width));
            text->SetHeight(20);
            text->SetPosition(5, 0);
        }
        // The caret has a four-frame timeline, so a test can move it off frame 0 and see whether a
        // key restarts it.
        Make<Instance_Movie>(*field, u"bar", u"caret");
        return field;
    }
    void Type(TextField& field, std::initializer_list<uint32_t> codes) {
        for (uint32_t code : codes) field.OnKeyDown(field.GetMovieHandle(), code);
    }
    void TypeWord(TextField& field, const char* word) {
        // Passes each character as a key code, so words are written in capitals: the codes of
        // letter keys equal 'A' to 'Z'. Without Shift or Caps Lock, "ABC" arrives as "abc".
        for (const char* c = word; *c; ++c) field.OnKeyDown(field.GetMovieHandle(), uint32_t(*c));
    }
    void Focus(TextField& field) {
        // One click reaches the field first and its container second, and both calls are needed.
        // The container lets the press that set the focus through once, so after this call the
        // next left press on the panel clears the focus.
        field.OnMouseDown(field.GetMovieHandle(), 0);
        panel->OnMouseDown(field.GetMovieHandle(), 0);
    }
    static std::string Text(TextField& field) { return WideToUtf8(field.GetText()); }
    static float CaretX(TextField& field) { return field.GetBar().GetMovie<Instance_Base>()->GetLocalX(); }

    platform::HeadlessWindowSystem* keys = nullptr;
    Panel* panel = nullptr;
};

} // namespace

TEST_F(TextFieldTest, RegisteredAsAConstructibleScriptClassBelowComponent) {
    RInstanceClass* record = RInstanceClass::Cast(RClass::FindClass("TextField"));
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetParent()->GetName(), "Component");
    EXPECT_EQ(record->GetDefinitionTag(), u"TextField");
    // The test owns the created object and deletes it after checking its type.
    RObject* object = record->CreateObject();
    EXPECT_NE(dynamic_cast<TextField*>(object), nullptr);
    RObject::Delete(object);
    EXPECT_EQ(Eval("debug.getregistry().TextField.__parents.Component ~= nil"), "true");
    EXPECT_EQ(Eval("type(debug.getregistry().TextField.__constructor)"), "function");
    EXPECT_EQ(Eval("type(debug.getregistry().TextField.__index.SetEnable)"), "function")
        << "the component's methods come with it";
}

TEST_F(TextFieldTest, LoadsEmptyUnfocusedAndListensToEveryKey) {
    TextField* field = MakeField(*panel, u"name");
    ASSERT_NE(field, nullptr);
    Step();
    EXPECT_EQ(field->GetFieldWidth(), 100);
    EXPECT_EQ(Text(*field), "");
    EXPECT_EQ(field->GetCaret(), 0);
    EXPECT_EQ(field->GetMaxLength(), -1);
    EXPECT_FALSE(field->HasFocus());
    EXPECT_FALSE(field->GetBar().GetMovie<Instance_Base>()->IsVisible());
    EXPECT_EQ(CaretX(*field), 5);
    // Loading enters the field among the global handlers, which are offered each key wherever the
    // pointer is. The field therefore has to check its own focus before it types.
    EXPECT_EQ(registry->GetGlobalHandlers(), std::vector<InstanceHandle>{field->GetMovieHandle()});
    EXPECT_FALSE(field->IsEatingMouse(field->GetMovieHandle()));

    TypeWord(*field, "AB");
    EXPECT_EQ(Text(*field), "") << "without the focus keys type nothing";
    EXPECT_EQ(TakeSounds(), "");
}

TEST_F(TextFieldTest, CharactersFollowCapsLockShiftAndTheKeyCodeValue) {
    TextField* field = MakeField(*panel, u"name", 1000);
    Step();
    Focus(*field);
    // Shift and Caps Lock cancel each other for letters, and digits ignore both. Codes 96 and 99
    // from the number pad give "0" and "3". Codes 112 and 122 are taken by their character value,
    // "p" and "z", whatever the modifiers are.
    struct Case {
        bool capsLock, shift;
        uint32_t key;
        const char* typed;
    } cases[] = {
        {false, false, 'A', "a"}, {false, true, 'A', "A"},  {true, false, 'A', "A"}, {true, true, 'A', "a"},
        {false, true, '1', "1"},  {false, false, 99, "3"},  {true, false, 96, "0"},  {false, false, 107, ""},
        {false, false, 111, ""},  {false, false, 112, "p"}, {true, false, 112, "p"}, {false, true, 122, "z"},
        {false, false, 32, " "},  {false, false, 186, ""},  {false, false, 13, ""},  {false, false, 27, ""},
    };
    for (const Case& c : cases) {
        keys->SetKeyToggled(platform::VK_CAPITAL, c.capsLock);
        keys->SetKeyDown(platform::VK_SHIFT, c.shift);
        // Each case starts from an empty text and an empty sound record, so nothing carries over
        // from the case before.
        field->SetText(u"");
        TakeSounds();
        Type(*field, {c.key});
        EXPECT_EQ(Text(*field), c.typed) << "key " << c.key << " caps " << c.capsLock << " shift " << c.shift;
        // A key that types nothing must also make no sound, so an empty expected string stands for
        // silence too.
        EXPECT_EQ(TakeSounds(), *c.typed ? "tf:tf_click" : "") << "key " << c.key;
    }
}

TEST_F(TextFieldTest, EditingKeysMoveTheCaretAndRemoveCharacters) {
    TextField* field = MakeField(*panel, u"name");
    Step();
    Focus(*field);
    TypeWord(*field, "ABC");
    EXPECT_EQ(Text(*field), "abc");
    EXPECT_EQ(field->GetCaret(), 3);
    EXPECT_EQ(CaretX(*field), 35);

    // From here to the end of the test this type hides the fixture's Step method, so the loading
    // step has to come before it.
    struct Step {
        uint32_t key;
        const char* text;
        int32_t caret;
        bool sound;
    } steps[] = {
        {kLeft, "abc", 2, true},      {kBackspace, "ac", 1, true},  {'X', "axc", 2, true},
        {kHome, "axc", 0, true},      {kBackspace, "axc", 0, true}, {kLeft, "axc", 0, true},
        {kDelete, "xc", 0, true},     {kEnd, "xc", 2, true},        {kDelete, "xc", 2, true},
        {kRight, "xc", 2, true},      {kHome, "xc", 0, true},       {kRight, "xc", 1, true},
        {kEnter, "xc", 1, false},
    };
    // The rows build on each other. From "abc" with the caret at 3, Left gives 2, Backspace
    // removes the "b" and leaves "ac" at 1, and X makes "axc" at 2. At either end an editing key
    // changes nothing but still makes its sound, while Enter is silent.
    for (const Step& s : steps) {
        TakeSounds();
        Type(*field, {s.key});
        EXPECT_EQ(Text(*field), s.text) << "key " << s.key;
        EXPECT_EQ(field->GetCaret(), s.caret) << "key " << s.key;
        EXPECT_EQ(CaretX(*field), 5 + 10 * s.caret) << "the caret stands after its characters, key " << s.key;
        EXPECT_EQ(TakeSounds(), s.sound ? "tf:tf_click" : "") << "key " << s.key;
    }
}

TEST_F(TextFieldTest, EveryKeyRestartsTheCaretBlink) {
    TextField* field = MakeField(*panel, u"name");
    Step();
    Focus(*field);
    auto* bar = field->GetBar().GetMovie<Instance_Movie>();
    EXPECT_TRUE(bar->IsVisible());
    EXPECT_TRUE(bar->IsPlaying());
    // Moves the caret's animation off its first frame, since a restart could not be seen
    // otherwise. The same is done before each key below.
    bar->SetFrame(2);
    Type(*field, {kHome});
    EXPECT_EQ(bar->GetCurrentFrame(), 0) << "also a key that changes nothing";
    bar->SetFrame(2);
    Type(*field, {200});
    EXPECT_EQ(bar->GetCurrentFrame(), 0) << "even one that the field ignores";
    bar->SetFrame(2);
    Type(*field, {107});
    EXPECT_EQ(bar->GetCurrentFrame(), 2) << "the pad's operators are not looked at at all";
}

TEST_F(TextFieldTest, MaximumLengthStopsTypingButNotEditing) {
    TextField* field = MakeField(*panel, u"name");
    Step();
    Focus(*field);
    // Counted in characters. Five letters fill it, the sixth is refused, and after Backspace
    // leaves "abcd" there is room for the "g".
    field->SetMaxLength(5);
    TypeWord(*field, "ABCDE");
    TakeSounds();
    Type(*field, {'F'});
    EXPECT_EQ(Text(*field), "abcde");
    EXPECT_EQ(TakeSounds(), "") << "a refused key plays nothing";
    Type(*field, {kBackspace, 'G'});
    EXPECT_EQ(Text(*field), "abcdg");
}

TEST_F(TextFieldTest, TextWiderThanTheFieldLosesItsEnd) {
    TextField* field = MakeField(*panel, u"name", 40);
    Step();
    // Eight characters measure 80 and the field is 40 wide, so four remain. Those measure exactly
    // 40, which still fits, and the caret ends at 5 + 40 = 45.
    field->SetText(u"abcdefgh");
    EXPECT_EQ(Text(*field), "abcd") << "a preset text is cut to what fits";
    EXPECT_EQ(field->GetCaret(), 4);
    EXPECT_EQ(CaretX(*field), 45);
    // These six characters measure 60 and would be cut to four if the last one were not a bar.
    field->SetText(u"ab|cd|");
    EXPECT_EQ(Text(*field), "ab|cd|") << "a text ending in a bar is left as it is";

    field->SetText(u"");
    Focus(*field);
    TypeWord(*field, "ABCDE");
    EXPECT_EQ(Text(*field), "abcd") << "the character past the width is dropped again";
    // "xabcd" would measure 50, so the "d" is dropped. The caret stays behind the new character,
    // at 5 + 10 = 15.
    Type(*field, {kHome, 'X'});
    EXPECT_EQ(Text(*field), "xabc") << "typing in front pushes the last one out";
    EXPECT_EQ(field->GetCaret(), 1);
    EXPECT_EQ(CaretX(*field), 15);
}

TEST_F(TextFieldTest, ClickMovesTheFocusAndKeysTypeOnlyIntoTheFocusedField) {
    TextField* first = MakeField(*panel, u"first");
    TextField* second = MakeField(*panel, u"second");
    Button* ok = Make<Button>(*panel, u"okButton", u"tf");
    AddBox(*ok, u"art", 0, 0, 10, 10);
    int clicks = 0;
    struct Counter : ButtonListener {
        int* count;
        // Keeps a pointer to the test's own count, so clicks must outlive the listener.
        explicit Counter(int* c) : count(c) {}
        void OnButtonClick(Button*) override { ++*count; }
    } counter(&clicks);
    ok->SetListener(&counter);
    Step();
    Focus(*first);
    EXPECT_TRUE(first->HasFocus());
    Focus(*second);
    EXPECT_FALSE(first->HasFocus());
    EXPECT_TRUE(second->HasFocus());
    EXPECT_FALSE(first->GetBar().GetMovie<Instance_Base>()->IsVisible());

    // As the dispatcher does: every key goes to every global handler.
    for (uint32_t key : {uint32_t('H'), uint32_t('I'), kEnter})
        for (const InstanceHandle& h : registry->GetGlobalHandlers())
            if (auto* movie = h.GetMovie<Instance_Movie>()) movie->GetEventHandler()->OnKeyDown(h, key);
    // Both fields were offered the same keys, but only the focused one typed them. The button got
    // no mouse event at all: its one click came from Enter through the global handlers.
    EXPECT_EQ(Text(*first), "");
    EXPECT_EQ(Text(*second), "hi");
    EXPECT_EQ(clicks, 1) << "Enter still reaches the ok button";
    EXPECT_TRUE(second->HasFocus()) << "and the field keeps its focus";

    // A single press is enough here, because Focus already used up the one press that the panel
    // lets through.
    panel->OnMouseDown(panel->GetMovieHandle(), 0);
    EXPECT_FALSE(second->HasFocus()) << "a click elsewhere in the container takes the focus away";
    Type(*second, {'X'});
    EXPECT_EQ(Text(*second), "hi");
}

TEST_F(TextFieldTest, SettingTheEnabledStateDropsTheFocus) {
    TextField* field = MakeField(*panel, u"name");
    Step();
    Focus(*field);
    // The field is already enabled, so this call changes no state. It still clears the focus, in
    // the field and in the panel's record of it.
    field->SetEnabled(true);
    EXPECT_FALSE(field->HasFocus()) << "also when the state did not change";
    EXPECT_EQ(panel->GetFocusedChild(), nullptr);

    field->SetEnabled(false);
    field->OnMouseDown(field->GetMovieHandle(), 0);
    EXPECT_FALSE(field->HasFocus()) << "a disabled field takes no click";
    field->SetEnabled(true);
    // The field is enabled again, so only the button number can be the reason for the refusal.
    field->OnMouseDown(field->GetMovieHandle(), 1);
    EXPECT_FALSE(field->HasFocus()) << "only the left button focuses";
}

TEST_F(TextFieldTest, HoverLooksKeepTheCaretWhereTypingPutIt) {
    TextField* field = MakeField(*panel, u"name");
    Step();
    Focus(*field);
    TypeWord(*field, "AB");
    // Entering and leaving switch the field's own frame. The caret must stay at 5 + 2 * 10 = 25
    // through both changes.
    field->OnMouseEnter(field->GetMovieHandle());
    EXPECT_EQ(field->GetCurrentFrame(), 1);
    EXPECT_EQ(CaretX(*field), 25);
    field->OnMouseLeave(field->GetMovieHandle());
    EXPECT_EQ(field->GetCurrentFrame(), 0);
    EXPECT_EQ(CaretX(*field), 25);
}

TEST_F(TextFieldTest, FieldWithoutPartsStaysQuiet) {
    // Made without art, text or caret. It can still take the focus, but with no text child there
    // is nothing to hold characters, so typing and SetText both leave it empty and silent.
    TextField* bare = Make<TextField>(*panel, u"bare", u"tf");
    ASSERT_NE(bare, nullptr);
    Step();
    Focus(*bare);
    EXPECT_TRUE(bare->HasFocus());
    TypeWord(*bare, "AB");
    bare->SetText(u"preset");
    EXPECT_EQ(Text(*bare), "");
    EXPECT_EQ(TakeSounds(), "");
}

TEST_F(TextFieldTest, FieldWithBoundsChildHearsKeysThroughIt) {
    TextField* field = MakeField(*panel, u"name");
    Instance_Movie* bounds = AddMovie(*field, u"_bounds");
    Step();
    Step();
    // The child's handle is registered in place of the field's own, not next to it, so a key is
    // not handled twice.
    ASSERT_EQ(registry->GetGlobalHandlers(), std::vector<InstanceHandle>{bounds->GetMovieHandle()});
    ASSERT_EQ(bounds->GetEventHandler(), field);
    field->OnMouseDown(field->GetMovieHandle(), 0);
    EXPECT_FALSE(field->HasFocus()) << "only \"_bounds\" takes the click";
    field->OnMouseDown(bounds->GetMovieHandle(), 0);
    EXPECT_TRUE(field->HasFocus());
    // Takes the route of a global key: from the registered child to its event handler, which is
    // the field.
    bounds->GetEventHandler()->OnKeyDown(bounds->GetMovieHandle(), 'Q');
    EXPECT_EQ(Text(*field), "q");
}
