/*
 * Checks that the game's native classes can be made and extended from Lua scripts. A table pairs
 * class names with their Lua parents, and the fixture runs a real Lua state in which the tests
 * evaluate expressions and look into the class tables kept in the registry. Objects made by a
 * script are deleted by the test that made them, while the Lua table lives on and reports itself
 * invalid. Tests clear their globals when done, and the fixture checks at the end that the Lua
 * stack is empty.
 */
#include "game/scriptbind/ScriptClasses.h"

#include "engine/core/classes/RClass.h"
#include "game/minigames/paint/PaintBoard.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/script/LuaObject.h"
#include "engine/core/time/EventScheduler.h"
#include "engine/core/time/TimeManager.h"
#include "platform/Clock.h"
#include "tests/support/LuaEval.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace TolvEngine;

namespace {

// The parent is the one scripts see, which need not be the direct C++ base.
struct BoundClass {
    const char* name;
    const char* luaParent;
};

// Every script-visible game class and its one Lua parent.
const BoundClass kClasses[] = {
    {"Pipe", "Container"}, {"Board", "Panel"}, {"PipesBoard", "Board"}, {"JigsawBoard", "Board"},
    {"JigsawPiece", "Instance_Movie"}, {"Butterfly", "Instance_Movie"}, {"ConservatoryBoard", "Board"},
    {"MazeBoard", "Board"}, {"FTDBoard", "Board"}, {"BuildAnItemDialog", "Screen"},
    {"BuildAnItemPreview", "Component"}, {"PhoneKeys", "Panel"}, {"TutorialBalloon", "Screen"},
    {"PopupPanel", "Panel"}, {"FakeEmpty", "PopupPanel"}, {"Letter", "Screen"},
    {"SceneCompleteMessage", "Screen"}, {"Phone", "Letter"}, {"Popup", "Panel"}, {"ScenePopup", "Popup"},
    {"CASPopup", "Popup"}, {"CarsLSpopup", "Popup"}, {"BagsLSpopup", "Popup"}, {"LightingLSpopup", "Popup"},
    {"LadyLSpopup", "Popup"}, {"MinigamePopup", "Popup"}, {"ItemView", "Panel"}, {"ItemCell", "Panel"},
    {"GamePanel", "Panel"}, {"PuzzlePanel", "GamePanel"}, {"CentralPanel", "Panel"},
    {"ISpyCentralPanel", "CentralPanel"}, {"ISpyDictionaryCentralPanel", "CentralPanel"},
    {"FTMCentralPanel", "CentralPanel"}, {"UnravelCentralPanel", "CentralPanel"},
    {"BaboliGardenCentralPanel", "CentralPanel"}, {"FTDCentralPanel", "CentralPanel"},
    {"PuzzleCentralPanel", "CentralPanel"}, {"ISpyImgTextCentralPanel", "CentralPanel"},
    {"ISpyImgCounterTextCentralPanel", "CentralPanel"}, {"ISpyImgCounterText7CentralPanel", "CentralPanel"},
    {"EmptyCentralPanel", "CentralPanel"}, {"CleaningCentralPanel", "CentralPanel"}, {"Hud", "Panel"},
    {"PhotoAlbum", "Panel"}, {"MapScreen", "PhotoAlbum"}, {"RakeBoard", "Board"}, {"DictionaryBoard", "Board"},
    {"PerfectMatchPanel", "PopupPanel"}, {"ClearingBoard", "Board"}, {"ClearingJewelerBoard", "ClearingBoard"},
    {"ConBoard", "Board"}, {"PaintBoard", "Board"}, {"PaintCakeBoard", "PaintBoard"},
    {"PaintAlmondsBoard", "PaintBoard"}, {"LocationView", "Instance_Movie"}, {"MainMenuDialog", "Screen"},
    {"ConfirmDeleteDialog", "Screen"}, {"ConfirmAddDialog", "Screen"}, {"ConfirmQuitDialog", "Screen"},
    {"OptionsDialog", "Screen"}, {"HelpDialog", "Screen"}, {"MoreGamesDialog", "Screen"},
    {"RealZPDialog", "Screen"}, {"CreditsDialog", "Screen"}, {"HighScoresDialog", "Screen"},
    {"ObjectiveDialog", "Screen"}, {"FTMBoard", "Board"}, {"FTMItem", "Instance_Movie"},
    {"UnravelBoard", "Board"}, {"UnravelString", "Instance_Movie"}, {"BathroomCabinetLockHandler", "Panel"},
    {"ProfileDialog", "Screen"},
};

class ScriptBindingTest : public ::testing::Test {
protected:
    // The clock is set before the managers are made, and Lua comes last. A constructor cannot use
    // ASSERT, so a failed Init is reported and construction goes on.
    ScriptBindingTest() {
        platform::SetClock(&clock);
        time = std::make_unique<TimeManager>();
        scheduler = std::make_unique<EventScheduler>();
        files = std::make_unique<FileManager>();
        lua = std::make_unique<LuaMgr2>();
        EXPECT_TRUE(lua->Init());
        L = lua->GetState();
    }
    ~ScriptBindingTest() override {
        // Must run before lua.reset(), since L belongs to that object. The managers then go in the
        // reverse of the order they were made in, and the clock is released last.
        EXPECT_EQ(lua_gettop(L), 0) << "the stack is balanced";
        lua.reset();
        files.reset();
        scheduler.reset();
        time.reset();
        platform::SetClock(nullptr);
    }

    void Run(const std::string& code) { tolvtest::LuaRun(L, code); }
    std::string Eval(const std::string& expression) { return tolvtest::LuaEval(L, expression); }

    // The native object behind the global table; the test deletes it, as
    // nothing owns what a script constructs.
    RObject* ObjectOf(const char* global) {
        lua_getglobal(L, global);
        // The reference is read before the pop, while the table is still at the top of the stack.
        // The pop leaves the stack as it was, which the destructor checks. The result is null when
        // the native object is not an RObject, so tests assert on it.
        WeakRef ref = lua::GetObjectRef(L, -1);
        lua_pop(L, 1);
        return dynamic_cast<RObject*>(ref.Get());
    }

    platform::ManualClock clock{1'000'000};
    std::unique_ptr<TimeManager> time;
    std::unique_ptr<EventScheduler> scheduler;
    std::unique_ptr<FileManager> files;
    std::unique_ptr<LuaMgr2> lua;
    lua_State* L = nullptr;
};

TEST_F(ScriptBindingTest, EveryClassIsMadeByNameFromScriptsWithItsParentsMethods) {
    // Guards the table's size, so a row dropped or added by accident shows up at once.
    ASSERT_EQ(std::size(kClasses), 73u);
    // Compares each entry of the parent's __index with the child's. It returns the name of the
    // first one that differs, so a failure tells which method is missing, then checks the ancestor
    // entry, and gives 'ok' when both hold.
    Run("function Inherits(name, parent) local r = debug.getregistry() "
        "for k, v in pairs(r[parent].__index) do if r[name].__index[k] ~= v then return k end end "
        "if r[name].__parents[parent] ~= r[parent] then return 'no ancestor' end return 'ok' end");
    for (const BoundClass& c : kClasses) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        EXPECT_EQ(Eval("Inherits('" + name + "', '" + c.luaParent + "')"), "ok");

        // Native side: same name, the Lua parent among its ancestors, made by name.
        RClass* record = RClass::FindClass(c.name);
        ASSERT_NE(record, nullptr);
        RClass* parent = RClass::FindClass(c.luaParent);
        ASSERT_NE(parent, nullptr);
        // The parent is passed as the required base, so this also shows that the native class
        // derives from it.
        RObject* byName = RClass::CreateObjectByName(c.name, parent, true);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->GetClass(), record);
        byName->DeleteThis();

        // Hangs a temporary OnCreate on the class and removes it in the same chunk, so the next
        // class starts without it. The arguments 1, 'x' and true are joined to "1xtrue", which
        // shows that they arrive in order and with their types.
        Run("local r = debug.getregistry() r['" + name + "'].__index.OnCreate = "
            "function(self, a, b, c) self.got = tostring(a) .. b .. tostring(c) end "
            "made = Make('" + name + "')(1, 'x', true) "
            "r['" + name + "'].__index.OnCreate = nil");
        EXPECT_EQ(Eval("getmetatable(made) == debug.getregistry()['" + name + "']"), "true");
        EXPECT_EQ(Eval("made.got"), "1xtrue");
        EXPECT_EQ(Eval("made:_IsValid()"), "true");
        RObject* object = ObjectOf("made");
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetClass(), record);
        // Deletes only the native half; the global "made" still holds the table, which must now
        // answer that it is not valid.
        object->DeleteThis();
        EXPECT_EQ(Eval("made:_IsValid()"), "false");
    }
    Run("made = nil");
}

TEST_F(ScriptBindingTest, TableConnectsBeforeCreateAndAFailingCreateStillGivesTheTable) {
    // Each hook adds its word to "order" before anything else, so the text records the sequence
    // even though OnCreate then raises an error. Were that error to leave Make, "made" would not
    // be assigned and the lines that clear the hooks would not run.
    Run("local i = debug.getregistry().Board.__index order = '' "
        "i.OnTableConnect = function(self) order = order .. 'connect ' end "
        "i.OnCreate = function(self, a, b, c) order = order .. 'create' .. select('#', a, b, c) error('boom') end "
        "made = Make('Board')(1, 2, 3) i.OnTableConnect = nil i.OnCreate = nil");
    EXPECT_EQ(Eval("order"), "connect create3");
    EXPECT_EQ(Eval("type(made)"), "table");
    RObject* board = ObjectOf("made");
    // The failed OnCreate does not undo the construction: a live Board stands behind the table and
    // has to be deleted here.
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->IsKindOf(Board::GetStaticClass()));
    board->DeleteThis();
    Run("made = nil");
}

TEST_F(ScriptBindingTest, MethodsAddedLaterReachTheClassButNotItsCopies) {
    // A class gets its parent's methods as copies in its own __index. A function added to Board
    // afterwards is therefore found on a Board, even one made earlier, but not on a PaintBoard.
    Run("board = Make('Board')() paint = Make('PaintBoard')() "
        "getmetatable(board).__index.Later = function() return 'late' end");
    EXPECT_EQ(Eval("board:Later()"), "late");
    EXPECT_EQ(Eval("paint.Later"), "nil");
    ObjectOf("board")->DeleteThis();
    ObjectOf("paint")->DeleteThis();
    Run("board = nil paint = nil");
}

TEST_F(ScriptBindingTest, AncestorsFollowTheLuaParentsNotTheCppBases) {
    // pairs gives keys in no fixed order, so they are sorted before being joined and compared as
    // text.
    Run("function Ancestors(name) local keys = {} "
        "for k in pairs(debug.getregistry()[name].__parents) do keys[#keys + 1] = k end "
        "table.sort(keys) return table.concat(keys, ' ') end");
    EXPECT_EQ(Eval("Ancestors('PaintCakeBoard')"),
              "Board Component Container Instance_Base Instance_Movie LuaSubclass PaintBoard Panel");
    EXPECT_EQ(Eval("Ancestors('LocationView')"), "Instance_Base Instance_Movie LuaSubclass");
    EXPECT_EQ(Eval("debug.getregistry().LocationView.__index.SetEnable"), "nil") << "not a Component in Lua";
    // These four have Popup as their Lua parent, so ScenePopup must not turn up among their
    // ancestors.
    for (const char* popup : {"CarsLSpopup", "BagsLSpopup", "LightingLSpopup", "LadyLSpopup"}) {
        EXPECT_EQ(Eval("debug.getregistry()." + std::string(popup) + ".__parents.ScenePopup"), "nil") << popup;
        EXPECT_EQ(Eval("debug.getregistry()." + std::string(popup) + ".__parents.Popup == debug.getregistry().Popup"),
                  "true")
            << popup;
    }
}

TEST_F(ScriptBindingTest, AnObjectKeepsItsFirstTable) {
    // Lives on the C++ stack and goes away with the test, so there is no DeleteThis here.
    PaintBoard board;
    // Without a name the object takes its own class, PaintBoard. The later call that asks for
    // "Board" changes nothing, because the first table is kept.
    board.PushToLua(nullptr);
    ASSERT_TRUE(board.PushTable());
    // lua_setglobal pops the table that PushTable left behind, which keeps the stack balanced.
    lua_setglobal(L, "first");
    board.PushToLua("Board");
    ASSERT_TRUE(board.PushTable());
    lua_setglobal(L, "second");
    // rawequal compares identity and passes over metamethods, so it proves one table and not two
    // alike.
    EXPECT_EQ(Eval("rawequal(first, second)"), "true");
    EXPECT_EQ(Eval("getmetatable(second) == debug.getregistry().PaintBoard"), "true");
    Run("first = nil second = nil");
}

TEST_F(ScriptBindingTest, AScriptClassDerivedFromAGameClassMakesThatClass) {
    // The type is defined purely in Lua, with ClearingBoard as its parent. Make('MyBoard')(7)
    // calls the OnCreate given in _fields, so "made.n" becomes 7.
    Run("BuildType({_type = 'MyBoard', _parents = {'ClearingBoard'}, _fields = {"
        "OnCreate = function(self, n) self.n = n end}}) made = Make('MyBoard')(7)");
    EXPECT_EQ(Eval("made.n"), "7");
    EXPECT_EQ(Eval("getmetatable(made) == debug.getregistry().MyBoard"), "true");
    RObject* object = ObjectOf("made");
    ASSERT_NE(object, nullptr);
    // The two sides differ on purpose: the table's metatable is MyBoard, while the native object
    // is a plain ClearingBoard, the nearest class that exists in C++.
    EXPECT_STREQ(object->GetClass()->GetName(), "ClearingBoard");
    object->DeleteThis();
    Run("made = nil");
}

} // namespace
