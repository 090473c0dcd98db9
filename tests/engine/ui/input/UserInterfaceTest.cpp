// The input dispatcher over small trees built in code: hover passes, the
// eating cut, buttons, drags, keys, raw listeners, the console's claim on
// presses and the window-to-UI mapping.
#include "engine/core/StringUtil.h"
#include "engine/ui/input/UserInterface.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/console/Console.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/scene/IEventListener.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "tests/engine/ui/UiTestSupport.h"
#include "tests/support/LuaEval.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace uitest {

using namespace TolvEngine;

// A leaf of width x height from its origin that reports its movie on a hit.
class HitBox : public Instance_Base {
    TOLV_DECLARE_RCLASS(HitBox)

public:
    // The type is set after the base class has run its own Init, so the value given here is the
    // one that stays.
    void Init(const WString& name) override {
        Instance_Base::Init(name);
        m_type = kInstanceImage;
    }
    // The corners do not run around the edge: both corners at x = 0 come first, then both at x =
    // width. A box of 50 by 20 gives (0,0), (0,20), (50,0), (50,20).
    void ComputeLocalBounds(Point2 c[4]) override {
        c[0] = {0, 0};
        c[1] = {0, height};
        c[2] = {width, 0};
        c[3] = {width, height};
    }
    // Read on each call of ComputeLocalBounds, so AddTarget can set them after the box was
    // created.
    float width = 10, height = 10;
};

TOLV_IMPLEMENT_RINSTANCECLASS(HitBox, "UiTestHitBox", Instance_Base, &CreateNew<HitBox>, u"HitBox", nullptr)

std::vector<std::string>* g_log = nullptr;

// Reached from Lua as note(text) and returns nothing to it. lua_isstring accepts numbers as well
// as strings; other values are dropped without an error, and so is the text while no log is set.
int LuaNote(lua_State* L) {
    if (g_log && lua_isstring(L, 1)) g_log->push_back(lua_tostring(L, 1));
    return 0;
}

// Writes every handler call as "<tag> <event> [value]".
class Recorder : public IInstanceEventHandler {
public:
    // Leaving out eats gives a third state besides yes and no: IsEatingMouse then asks the base
    // class, so the movie's own setting can count.
    Recorder(std::string tag, std::optional<bool> eats = std::nullopt) : m_tag(std::move(tag)), m_eats(eats) {}
    bool IsEatingMouse(InstanceHandle h) override { return m_eats ? *m_eats : IInstanceEventHandler::IsEatingMouse(h); }
    void OnChar(InstanceHandle, uint32_t c) override { Note("char " + std::to_string(c)); }
    void OnKeyDown(InstanceHandle, uint32_t k) override { Note("keydown " + std::to_string(k)); }
    void OnKeyUp(InstanceHandle, uint32_t k) override { Note("keyup " + std::to_string(k)); }
    void OnMouseDown(InstanceHandle, int32_t b) override { Note("down " + std::to_string(b)); }
    void OnMouseUp(InstanceHandle, int32_t b) override { Note("up " + std::to_string(b)); }
    void OnMouseUpOutside(InstanceHandle, int32_t b) override { Note("upoutside " + std::to_string(b)); }
    void OnMouseEnter(InstanceHandle) override { Note("enter"); }
    void OnMouseLeave(InstanceHandle) override { Note("leave"); }

private:
    // The log pointer is null outside the life of a fixture, hence the check.
    void Note(const std::string& text) {
        if (g_log) g_log->push_back(m_tag + " " + text);
    }
    std::string m_tag;
    std::optional<bool> m_eats;
};

// Raw events as "raw <type> b<button> L<left>R<right>M<middle> c<control>s<shift>" or "raw <type> k<code>".
class RawRecorder : public IEventListener {
public:
    // The casts choose the format, because the event arrives as its base type; one that is neither
    // mouse nor key leaves no line. The first number is the event type: in the tests below 0 is a
    // press, 1 a release, 2 a key going down and 3 a key coming up. A mouse line ends with the
    // position, as in "raw 0 b2 L0R0M1 c1s0 @5,6".
    void OnEvent(Event_Base& e) override {
        if (auto* m = dynamic_cast<Event_Mouse*>(&e)) {
            g_log->push_back("raw " + std::to_string(e.type) + " b" + std::to_string(m->button) + " L" +
                             std::to_string(m->leftDown) + "R" + std::to_string(m->rightDown) + "M" +
                             std::to_string(m->middleDown) + " c" + std::to_string(m->control) + "s" +
                             std::to_string(m->shift) + " @" + std::to_string(m->x) + "," + std::to_string(m->y));
        } else if (auto* k = dynamic_cast<Event_Key*>(&e)) {
            g_log->push_back("raw " + std::to_string(e.type) + " k" + std::to_string(k->keyCode));
        }
    }
};

// An overlay that takes presses while asked to.
class ClaimingOverlay : public IConsoleOverlay {
public:
    WString GetName() const override { return u"Claim"; }
    void OnOpen() override {}
    void Draw(UserInterface&, const InstanceHandle&, float, float, float, float) override {}
    // Logs the press before answering, so a test can tell an overlay that declined from one that
    // was not asked.
    bool OnMouse(UserInterface&, const InstanceHandle&, int button, uintptr_t, int32_t) override {
        g_log->push_back("overlay press " + std::to_string(button));
        return claims;
    }
    bool OnKey(UserInterface&, const InstanceHandle&, uint32_t) override { return false; }
    void OnEnter(UserInterface&, const InstanceHandle&) override { g_log->push_back("overlay enter"); }
    void OnLeave(UserInterface&, const InstanceHandle&) override { g_log->push_back("overlay leave"); }
    bool claims = true;
};

class UserInterfaceTest : public ::testing::Test {
protected:
    // The order matters: Lua has to run before its state can be fetched, and note and hook have to
    // exist before AddTarget attaches callbacks.
    UserInterfaceTest() {
        EXPECT_TRUE(lua.Init());
        L = lua.GetState();
        g_log = &log;
        lua_register(L, "note", LuaNote);
        // hook puts one function per callback name into the table t. Each notes the tag, its own
        // name and the argument. A string argument is written as # and the code of its first byte,
        // so "A" gives #65, while a number is written plainly, so 65 gives 65. That is how the key
        // tests tell a character from a key code.
        tolvtest::LuaRun(L, R"(
            function hook(t, tag)
              for _, n in ipairs({"OnLeftMouseDown", "OnRightMouseDown", "OnMiddleMouseDown",
                                  "OnLeftMouseUp", "OnRightMouseUp", "OnMiddleMouseUp",
                                  "OnLeftMouseUpOutside", "OnRightMouseUpOutside", "OnMiddleMouseUpOutside",
                                  "OnMouseEnter", "OnMouseLeave", "OnCharDown", "OnKeyDown", "OnKeyUp"}) do
                t[n] = function(self, a)
                  local text = tag .. " " .. n
                  if type(a) == "string" then text = text .. " #" .. string.byte(a)
                  elseif a ~= nil then text = text .. " " .. a end
                  note(text)
                end
              end
            end)");
        ui = std::make_unique<UserInterface>(nullptr, nullptr);
        EXPECT_TRUE(ui->Init());
        root = ui->GetRoot();
    }
    // The interface goes first and the log pointer last, so a callback raised during the teardown
    // still finds its recorder, the Lua state and the log.
    ~UserInterfaceTest() override {
        ui.reset();
        g_log = nullptr;
    }

    // A movie under parent with a box child at (x, y) of w x h, a recording
    // handler and script callbacks of the same tag.
    Instance_Movie* AddTarget(Instance_Movie& parent, const char16_t* name, float x, float y, float w, float h,
                              std::optional<bool> eats = std::nullopt) {
        // Only the box is moved, the movie stays at its parent's origin. Positions of nested
        // targets therefore do not count from the parent's box: a button within a panel box at
        // (100, 100) is given as (120, 120), not as (20, 20).
        Instance_Movie* movie = parent.CreateEmptyInstance(name).GetMovie<Instance_Movie>();
        Instance_Base* child = nullptr;
        movie->CreateChildInstance(WString(), u"box", true, RInstanceClass::Cast(HitBox::GetStaticClass()), &child);
        auto* box = static_cast<HitBox*>(child);
        box->width = w;
        box->height = h;
        box->SetPosition(x, y);
        // Handler and script share the tag, so the wording tells them apart: "item enter" comes
        // from the recorder, "item OnMouseEnter" from the script.
        const std::string tag = WideToUtf8(name);
        // The movie is handed a bare pointer, so the fixture owns the recorder. Each one is
        // allocated on its own, which keeps its address valid when the vector grows.
        recorders.push_back(std::make_unique<Recorder>(tag, eats));
        movie->SetEventHandler(recorders.back().get());
        Hook(*movie, tag);
        return movie;
    }
    // Calls hook with the instance's table and the tag as its two arguments; lua_pcall takes the
    // function and both arguments off the stack. After a failure the error text is on top and goes
    // into the message. A failed ASSERT leaves this helper only, not the test that called it.
    void Hook(Instance_Base& instance, const std::string& tag) {
        instance.PushToLua();
        lua_getglobal(L, "hook");
        instance.PushTable();
        lua_pushstring(L, tag.c_str());
        ASSERT_EQ(lua_pcall(L, 2, 0, 0), 0) << lua_tostring(L, -1);
    }
    void MoveTo(int x, int y) { ui->OnMouseMove(x, y); }
    // Empties the log while reading it, so each comparison covers just what happened since the
    // last call. Tests also call it to throw away events they do not check.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
    // Keeps the order of GetHovered, front to back, because the tests compare that order too.
    std::vector<Instance_Movie*> Hovered() const {
        std::vector<Instance_Movie*> out;
        for (const InstanceHandle& h : ui->GetHovered()) out.push_back(h.GetMovie<Instance_Movie>());
        return out;
    }

    // Members are destroyed from the last to the first, so Lua, declared first, outlives the rest.
    LuaMgr2 lua;
    lua_State* L = nullptr;
    std::vector<std::string> log;
    std::vector<std::unique_ptr<Recorder>> recorders;
    std::unique_ptr<UserInterface> ui;
    Instance_Movie* root = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(UserInterfaceTest, InitBuildsTheRootBookmarksItAndPublishesTheScriptObject) {
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), u"root");
    EXPECT_TRUE(ui->GetRootHandle().IsValid());
    EXPECT_EQ(ui->GetRootHandle().GetMovie<Instance_Movie>(), root);
    ASSERT_EQ(ui->GetRegistry().GetBookmarks().size(), 1u);
    EXPECT_EQ(ui->GetRegistry().GetBookmarks()[0], ui->GetRootHandle());
    ASSERT_NE(ui->GetConsole(), nullptr);
    EXPECT_EQ(ui->GetConsole()->GetUserInterface(), ui.get());
    EXPECT_NE(ui->GetDefinitionLibrary(), nullptr);
    EXPECT_EQ(ui->GetRegistry().GetDefinitions(), static_cast<IInstanceDefinitions*>(ui->GetDefinitionLibrary()));
    EXPECT_EQ(UserInterface::GetInstance(), ui.get());

    MoveTo(12, 34);
    EXPECT_EQ(tolvtest::LuaEval(L, "g_UserInterface:GetMousePosition().x"), "12");
    EXPECT_EQ(tolvtest::LuaEval(L, "g_UserInterface:GetMousePosition().y"), "34");
    // Called with a dot and nil in place of the object, so there is no interface to ask and the
    // result reads as nil.
    EXPECT_EQ(tolvtest::LuaEval(L, "g_UserInterface.GetMousePosition(nil)"), "nil");
}

TEST_F(UserInterfaceTest, ADefaultClassThatIsNoMovieGivesWayToTheMovieClass) {
    // The fixture's interface is removed before the second one is made, since GetInstance can name
    // only one at a time.
    ui.reset();
    UserInterface other(nullptr, HitBox::GetStaticClass());
    // HitBox derives straight from Instance_Base, so it cannot serve as the root movie. The
    // replacement is already in place before Init is called.
    EXPECT_EQ(other.GetDefaultMovieClass(), RInstanceClass::Cast(Instance_Movie::GetStaticClass()));
    EXPECT_TRUE(other.Init());
    EXPECT_NE(other.GetRoot(), nullptr);
}

TEST_F(UserInterfaceTest, APanelEatsTheMouseSoTheSceneBehindGetsNothing) {
    RawRecorder raw;
    ui->AddEventListener(&raw);
    Instance_Movie* scene = AddTarget(*root, u"scene", 0, 0, 1024, 768);
    // Added after the scene, the panel lies in front of it, and the button, as its child, lies in
    // front of the panel. Eating cuts off what comes behind the eater but not the eater itself or
    // what lies before it. So button and panel are hovered, while scene and root are not.
    Instance_Movie* panel = AddTarget(*root, u"panel", 100, 100, 200, 200, true);
    Instance_Movie* button = AddTarget(*panel, u"button", 120, 120, 50, 50);
    MoveTo(130, 130);
    EXPECT_EQ(Hovered(), (std::vector<Instance_Movie*>{button, panel}));
    EXPECT_EQ(Take(), (Log{"button enter", "button OnMouseEnter", "panel enter", "panel OnMouseEnter"}));

    // The flag 0x4 arrives as shift, seen as s1. The raw listener is told first, then the hovered
    // instances from front to back, and for each of them the handler comes before the script.
    ui->OnMouseDown(0, 0x4);
    EXPECT_EQ(Take(), (Log{"raw 0 b0 L1R0M0 c0s1 @130,130", "button down 0", "button OnLeftMouseDown",
                           "panel down 0", "panel OnLeftMouseDown"}));
    ui->OnMouseUp(0, 0);
    EXPECT_EQ(Take(), (Log{"raw 1 b0 L0R0M0 c0s0 @130,130", "button up 0", "button OnLeftMouseUp", "panel up 0",
                           "panel OnLeftMouseUp"}));

    // Without the eating panel the scene and the root come after it, the root last.
    panel->SetEventHandler(nullptr);
    // This move runs the hover pass that notices the change. Button and panel stay hovered and are
    // not entered a second time; only the scene reports. The root is entered too but leaves no
    // line, having neither a recorder nor a hook.
    MoveTo(131, 130);
    EXPECT_EQ(Hovered(), (std::vector<Instance_Movie*>{button, panel, scene, root}));
    EXPECT_EQ(Take(), (Log{"scene enter", "scene OnMouseEnter"}));
    // The movie's own flag, as scripts set it, eats as well.
    panel->SetEatingMouse(true);
    MoveTo(130, 130);
    EXPECT_EQ(Hovered(), (std::vector<Instance_Movie*>{button, panel}));
    EXPECT_EQ(Take(), (Log{"scene leave", "scene OnMouseLeave"}));
    // The listener lives on the stack of this test while the interface lives on in the fixture, so
    // it has to be taken off before the test returns.
    ui->RemoveEventListener(&raw);
}

TEST_F(UserInterfaceTest, ARightPressWhileTheLeftIsHeldRaisesBothScriptCallbacks) {
    AddTarget(*root, u"item", 0, 0, 100, 100);
    MoveTo(10, 10);
    ui->OnMouseDown(0, 0);
    Take();
    ui->OnMouseDown(1, 0);
    // The handler is told only the button that changed. The script gets a callback for each button
    // now held, so the left one, down since before, is raised again beside the right one. A
    // release is different: below, it raises the callback of the released button alone.
    EXPECT_EQ(Take(), (Log{"item down 1", "item OnLeftMouseDown", "item OnRightMouseDown"}));
    // A second press of a held button and a release of a free one change nothing.
    ui->OnMouseDown(1, 0);
    ui->OnMouseUp(2, 0);
    EXPECT_EQ(Take(), Log{});
    ui->OnMouseUp(1, 0);
    EXPECT_EQ(Take(), (Log{"item up 1", "item OnRightMouseUp"}));
    EXPECT_TRUE(ui->IsButtonHeld(0));
    EXPECT_FALSE(ui->IsButtonHeld(1));
}

TEST_F(UserInterfaceTest, DraggingOffAndReleasingReportsUpOutsideAndComingBackMakesItAnOrdinaryUp) {
    Instance_Movie* item = AddTarget(*root, u"item", 0, 0, 100, 100);
    MoveTo(10, 10);
    ui->OnMouseDown(0, 0);
    Take();
    MoveTo(300, 300);
    EXPECT_EQ(Take(), (Log{"item leave", "item OnMouseLeave"}));
    // The point (300, 300) is outside the 100 by 100 box, and the root is hit only through what
    // lies in it, so both are left. They are kept for button 0 in hover order, item first.
    EXPECT_EQ(ui->GetLeftWhileHeld(0), (std::vector<InstanceHandle>{item->GetMovieHandle(), root->GetMovieHandle()}));
    ui->OnMouseUp(0, 0);
    // The release is reported to the instances on the list, after which the list is empty. The
    // root was on it as well but has nothing that writes to the log.
    EXPECT_EQ(Take(), (Log{"item upoutside 0", "item OnLeftMouseUpOutside"}));
    EXPECT_TRUE(ui->GetLeftWhileHeld(0).empty());

    MoveTo(10, 10);
    ui->OnMouseDown(0, 0);
    MoveTo(300, 300);
    MoveTo(20, 20);
    EXPECT_TRUE(ui->GetLeftWhileHeld(0).empty()) << "entering again takes it off the list";
    Take();
    ui->OnMouseUp(0, 0);
    // Having come back, the item gets one ordinary up and no up outside besides.
    EXPECT_EQ(Take(), (Log{"item up 0", "item OnLeftMouseUp"}));
}

TEST_F(UserInterfaceTest, AnInstanceLeftWithoutAPressIsNoUpOutsideTarget) {
    AddTarget(*root, u"item", 0, 0, 100, 100);
    AddTarget(*root, u"other", 200, 200, 100, 100);
    MoveTo(10, 10);
    // No button is held during this move, so leaving "item" puts it on no list.
    MoveTo(250, 250);
    ui->OnMouseDown(0, 0);
    MoveTo(10, 10); // "other" is left while the button is held, "item" was left before
    Take();
    ui->OnMouseUp(0, 0);
    // The ordinary up goes to what is under the pointer now, even though the press began on
    // "other". Hovered instances are served first, then the ones left while the button was held.
    EXPECT_EQ(Take(), (Log{"item up 0", "item OnLeftMouseUp", "other upoutside 0", "other OnLeftMouseUpOutside"}));
}

TEST_F(UserInterfaceTest, AnInstanceCreatedUnderAStillPointerIsEnteredOnlyAtTheNextMouseInput) {
    MoveTo(50, 50);
    AddTarget(*root, u"late", 0, 0, 100, 100);
    // Creating an instance runs no hover pass, so the pointer at (50, 50) is not yet counted as
    // being over the new box.
    EXPECT_TRUE(ui->GetHovered().empty());
    EXPECT_EQ(Take(), Log{});
    ui->OnMouseDown(0, 0); // a button change runs a hover pass too
    // The pass runs before the press is handed out, so the new instance is entered and still
    // receives this same press.
    EXPECT_EQ(Take(), (Log{"late enter", "late OnMouseEnter", "late down 0", "late OnLeftMouseDown"}));
}

TEST_F(UserInterfaceTest, HiddenInstancesAreHoveredButInputOffHidesTheWholeSubtree) {
    Instance_Movie* hidden = AddTarget(*root, u"hidden", 0, 0, 100, 100);
    hidden->SetVisible(false);
    MoveTo(10, 10);
    // Visibility plays no part in the hit test, so code that hides something and wants it out of
    // reach has to switch its input off as well.
    EXPECT_EQ(Hovered(), (std::vector<Instance_Movie*>{hidden, root}));

    Instance_Movie* off = AddTarget(*root, u"off", 200, 0, 100, 100);
    // This box spans 210 to 230 across and 10 to 30 down, within the box of "off", so the point
    // (215, 15) would hit both.
    Instance_Movie* inner = AddTarget(*off, u"inner", 210, 10, 20, 20);
    off->SetInputEnabled(false);
    MoveTo(215, 15);
    // The root is missing as well, because nothing below it was hit.
    EXPECT_TRUE(ui->GetHovered().empty());
    off->SetInputEnabled(true);
    MoveTo(216, 15);
    EXPECT_EQ(Hovered(), (std::vector<Instance_Movie*>{inner, off, root}));
    // Input switched off after it was hovered: no press reaches it, the release's script still does.
    Take();
    inner->SetInputEnabled(false);
    ui->OnMouseDown(0, 0);
    EXPECT_EQ(Hovered(), (std::vector<Instance_Movie*>{off, root})) << "the press's hover pass leaves it";
    // The leave comes ahead of the press, and "inner" gets no down although it was hovered until
    // then.
    EXPECT_EQ(Take(), (Log{"inner leave", "inner OnMouseLeave", "off down 0", "off OnLeftMouseDown"}));
}

TEST_F(UserInterfaceTest, LeavingTheWindowLeavesEveryHoveredInstance) {
    AddTarget(*root, u"item", 0, 0, 100, 100);
    MoveTo(10, 10);
    EXPECT_TRUE(ui->IsPointerInside());
    Take();
    // A pass with the pointer at rest must change nothing: the log checked below holds the leave
    // and no second enter.
    ui->UpdateHover();
    ui->OnMouseLeftWindow();
    EXPECT_EQ(Take(), (Log{"item leave", "item OnMouseLeave"}));
    EXPECT_TRUE(ui->GetHovered().empty());
    EXPECT_FALSE(ui->IsPointerInside());
    // Windows shows the cursor while its display count is zero or more, so the sign is checked and
    // not a fixed number.
    EXPECT_GE(ui->GetCursorDisplayCount(), 0) << "the system cursor is shown";
}

TEST_F(UserInterfaceTest, KeysReachEveryGlobalHandlerNewestFirstAndHighCodesHaveNoCharacterCallbacks) {
    Instance_Movie* first = AddTarget(*root, u"first", 0, 0, 10, 10);
    Instance_Movie* second = AddTarget(*root, u"second", 0, 0, 10, 10);
    RawRecorder raw;
    ui->AddEventListener(&raw);
    ui->AddGlobalHandler(first->GetMovieHandle());
    ui->AddGlobalHandler(second->GetMovieHandle());
    ui->AddGlobalHandler(first->GetMovieHandle()); // once only

    ui->OnKeyDown(65);
    // On key down the newest handler comes first, and each one gets the character script, the key
    // script and then the native call. Key up and OnChar go the other way round, oldest first, as
    // the checks below show.
    EXPECT_EQ(Take(), (Log{"raw 2 k65", "second OnCharDown #65", "second OnKeyDown 65", "second keydown 65",
                           "first OnCharDown #65", "first OnKeyDown 65", "first keydown 65"}));
    ui->OnKeyDown(200);
    // Code 200 skips both scripts on the way down and reaches only the native handlers. On release
    // the script is called all the same, with the code as a one-byte string, hence #200.
    EXPECT_EQ(Take(), (Log{"raw 2 k200", "second keydown 200", "first keydown 200"}));
    ui->OnKeyUp(200);
    EXPECT_EQ(Take(), (Log{"raw 3 k200", "first OnKeyUp #200", "first keyup 200", "second OnKeyUp #200",
                           "second keyup 200"}));
    // U+00E9 is 233 in decimal. Characters go to the native handlers alone: neither the raw
    // listener nor a script leaves a line.
    ui->OnChar(u'\u00e9');
    EXPECT_EQ(Take(), (Log{"first char 233", "second char 233"}));

    // A removed handler is dropped when a key meets it.
    first->Delete(false);
    ui->OnKeyUp(66);
    EXPECT_EQ(Take(), (Log{"raw 3 k66", "second OnKeyUp #66", "second keyup 66"}));
    // The deleted movie's entry is really taken out of the list, not just passed over.
    EXPECT_EQ(ui->GetRegistry().GetGlobalHandlers().size(), 1u);
    ui->RemoveEventListener(&raw);
}

// A listener that removes another one: the removed one is not told.
class RemovingListener : public IEventListener {
public:
    // Changes the listener list in the middle of a dispatch, so the loop that walks it must cope
    // with an entry vanishing ahead of it.
    void OnEvent(Event_Base&) override {
        g_log->push_back("remover");
        ui->RemoveEventListener(victim);
    }
    // Both pointers are set by the test before the listener is added, because OnEvent uses ui
    // without a check.
    UserInterface* ui = nullptr;
    IEventListener* victim = nullptr;
};

TEST_F(UserInterfaceTest, RawListenersSeeTheButtonStatesAfterTheChangeBeforeAnyInstance) {
    AddTarget(*root, u"item", 0, 0, 100, 100);
    RawRecorder raw;
    RemovingListener remover;
    remover.ui = ui.get();
    remover.victim = &raw;
    ui->AddEventListener(&raw);
    // Adding the same listener twice must not double its reports: each press below gives one raw
    // line.
    ui->AddEventListener(&raw);
    MoveTo(5, 6);
    Take();
    ui->OnMouseDown(2, 0x8);
    ui->OnMouseDown(0, 0);
    // The second raw line shows L1 and M1, as the middle button is still held when the left one
    // goes down. The handler hears of button 0 only, while the scripts run for both held buttons,
    // left before middle whatever the order of pressing.
    EXPECT_EQ(Take(), (Log{"raw 0 b2 L0R0M1 c1s0 @5,6", "item down 2", "item OnMiddleMouseDown",
                           "raw 0 b0 L1R0M1 c0s0 @5,6", "item down 0", "item OnLeftMouseDown",
                           "item OnMiddleMouseDown"}));
    // Puts the remover ahead of its victim. The list goes from raw, remover to remover alone,
    // stays so at the repeated add, and ends as remover, raw. In the first order raw would be told
    // before it could be removed.
    ui->AddEventListener(&remover);
    ui->RemoveEventListener(&raw);
    ui->AddEventListener(&remover);
    ui->AddEventListener(&raw);
    ui->OnMouseUp(0, 0);
    EXPECT_EQ(Take(), (Log{"remover", "item up 0", "item OnLeftMouseUp"}));
    EXPECT_EQ(ui->GetRegistry().GetEventListeners().size(), 1u);
    ui->RemoveEventListener(&remover);
}

TEST_F(UserInterfaceTest, ControlWithTheRightButtonOnlyPrintsTheHoveredInstances) {
    AddTarget(*root, u"item", 0, 0, 100, 100);
    MoveTo(10, 10);
    ui->OnMouseDown(1, 0x8);
    MoveTo(300, 300); // left while the right button is held
    Take();
    // The item was left while the right button was down, so without control it would get an up
    // outside. With control it gets nothing, yet the list for button 1 must still be emptied, or
    // the entry would wait for a later release.
    ui->OnMouseUp(1, 0x8);
    EXPECT_EQ(Take(), Log{});
    EXPECT_TRUE(ui->GetLeftWhileHeld(1).empty());
}

TEST_F(UserInterfaceTest, WhatInstancesPrintGoesToTheConsole) {
    AddTarget(*root, u"item", 0, 0, 100, 100);
    // The console may hold lines from before, so the search below starts at the first line added
    // after this point.
    const size_t before = ui->GetConsole()->GetOutput().size();
    MoveTo(10, 10);
    ui->OnMouseDown(1, 0x8); // Ctrl with the right button prints the hovered instances
    // A reference and not a copy, so the last check sees the line that the "list" command adds.
    const std::vector<WString>& output = ui->GetConsole()->GetOutput();
    ASSERT_GT(output.size(), before);
    EXPECT_NE(std::find_if(output.begin() + long(before), output.end(),
                           [](const WString& line) { return StartsWith(line, u"Frame: "); }),
              output.end())
        << "the movie's frame line is among them";
    ui->OnMouseUp(1, 0x8);
    EXPECT_TRUE(root->ExecuteConsoleCommand({u"list"}));
    EXPECT_EQ(output.back(), u"Printed 1 instances");
}

TEST_F(UserInterfaceTest, AVisibleConsoleMayTakeThePressAndItsReleaseIsThenIgnored) {
    // Set before a canvas is asked for, so the movies get a RegionCanvas and the static casts
    // below hold.
    ui->GetRegistry().SetCanvasFactory([] { return std::make_unique<uitest::RegionCanvas>(); });
    AddTarget(*root, u"item", 0, 0, 100, 100);
    Instance_Movie* consoleMovie = root->CreateEmptyInstance(u"console").GetMovie<Instance_Movie>();
    Instance_Movie* overlayMovie = root->CreateEmptyInstance(u"overlay").GetMovie<Instance_Movie>();
    overlayMovie->SetVisible(false);
    Console& console = *ui->GetConsole();
    console.SetRootMovie(consoleMovie->GetMovieHandle());
    ClaimingOverlay overlay;
    // The console already has its "Log" overlay, so this one becomes number 2. Number 0 means that
    // none is chosen.
    console.AddOverlay(&overlay, overlayMovie->GetMovieHandle());
    auto* canvas = static_cast<RegionCanvas*>(consoleMovie->GetCanvas(true));
    const int32_t next[4] = {2, 0, 1, 0};
    // The region covers the corner from (0, 0) to (20, 20) and lies over the item, so a press at
    // (10, 10) could go to either. The console is asked first.
    canvas->AddRectRegion(0, 0, 20, 20, next);
    MoveTo(10, 10);
    Take();

    // Hidden console: it is not asked.
    consoleMovie->SetVisible(false);
    ui->OnMouseDown(0, 0);
    ui->OnMouseUp(0, 0);
    // Press and release each give one line from the handler and one from the script.
    EXPECT_EQ(Take().size(), 4u);

    // The overlay chooser takes the press: "Log" (1), then the claiming overlay (2).
    consoleMovie->SetVisible(true);
    EXPECT_TRUE(console.IsVisible());
    // Two presses without a release between them both count, because a press the console takes
    // does not mark the button as held. They step from 0 to 1 and on to 2.
    ui->OnMouseDown(0, 0);
    ui->OnMouseDown(0, 0);
    EXPECT_EQ(console.GetCurrentOverlay(), 2);
    EXPECT_TRUE(overlayMovie->IsVisible());
    EXPECT_EQ(Take(), (Log{"overlay enter"}));
    EXPECT_FALSE(ui->IsButtonHeld(0));
    ui->OnMouseUp(0, 0);
    EXPECT_EQ(Take(), Log{}) << "the button never went down";

    // Outside the chooser the current overlay is asked.
    MoveTo(50, 50);
    Take();
    ui->OnMouseDown(0, 0);
    // The pointer is over the item, but the overlay claimed the press, so the item hears nothing.
    EXPECT_EQ(Take(), (Log{"overlay press 0"}));
    overlay.claims = false;
    // Once the overlay declines, the same press goes on to the item and the button counts as held,
    // so it has to be released before the next step.
    ui->OnMouseDown(0, 0);
    EXPECT_EQ(Take(), (Log{"overlay press 0", "item down 0", "item OnLeftMouseDown"}));
    ui->OnMouseUp(0, 0);
    Take();

    // Past the last overlay comes none.
    MoveTo(10, 10);
    ui->OnMouseDown(0, 0);
    EXPECT_EQ(console.GetCurrentOverlay(), 0);
    EXPECT_FALSE(overlayMovie->IsVisible());
    EXPECT_EQ(Take(), (Log{"overlay leave"}));
}

TEST_F(UserInterfaceTest, RenderingClearsWhatWasDrawnOnTheRootCanvas) {
    ui->GetRegistry().SetCanvasFactory([] { return std::make_unique<uitest::RegionCanvas>(); });
    auto* canvas = static_cast<uitest::RegionCanvas*>(root->GetCanvas(true));
    const int32_t values[4] = {1, 2, 3, 4};
    canvas->AddRectRegion(0, 0, 1, 1, values);
    // The region added by hand plays the part of an earlier drawing. If Render kept it, old
    // regions would pile up and, being first in the list, win over new ones in QueryRegions.
    ui->Render();
    EXPECT_TRUE(canvas->IsClear());
}

// The expected value is (screen - window + frame - offset) / scale. The frame is added, which is
// why the values below are negative: 100 - 50 - 8 - 0 gives 42.
struct MappingCase {
    int32_t screen, window, frame, offset;
    float scale;
    int32_t expected;
};

TEST(ScreenToUI, LetterboxOffsetAndScaleTruncateTowardZero) {
    // With screen 79, offset 80 and scale 2 the quotient is -0.5 and becomes 0, where rounding
    // down would give -1. In the last row 300 - 100 - 3 - 40 is 157, and 157 / 1.5 is about
    // 104.67, cut to 104.
    const MappingCase cases[] = {
        {80, 0, 0, 80, 1.0f, 0},   {79, 0, 0, 80, 1.0f, -1},  {79, 0, 0, 80, 2.0f, 0},
        {81, 0, 0, 80, 2.0f, 0},   {82, 0, 0, 80, 2.0f, 1},   {100, 50, -8, 0, 1.0f, 42},
        {300, 100, -3, 40, 1.5f, 104},
    };
    for (const MappingCase& c : cases)
        EXPECT_EQ(MapScreenToUI(c.screen, c.window, c.frame, c.offset, c.scale), c.expected)
            << c.screen << " " << c.window << " " << c.frame << " " << c.offset << " " << c.scale;
}

} // namespace uitest
