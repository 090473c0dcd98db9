/*
 * Walks a table of class names and compares the runtime class registry with it. For each row the
 * class is found by name, its direct parent is compared, and an object is made and destroyed;
 * where the row names a Lua parent, the Lua registry is asked for the same relation. A missing
 * class or a factory that makes nothing ends the test at once, while a wrong parent is reported
 * and the walk goes on.
 */
#include "engine/ui/widgets/Container.h"
#include "game/minigames/paint/PaintBoard.h"
#include "game/scenes/board/Board.h"
#include "game/minigames/clearing/ClearingBoard.h"
#include "game/puzzles/PopupPanel.h"
#include "tests/game/minigames/MinigameTestSupport.h"
#include "tests/support/LuaEval.h"

namespace mgtest {
namespace {

// Every class a scene record, a definition or a profile names is known by
// name, derives from its parent and can be made by its factory; the scene
// classes are Lua classes of the same name below their Lua parent.
TEST_F(MinigameTest, ClassesAreRegisteredWithTheirParentsFactoriesAndLuaParents) {
    struct Case {
        const char* name;
        RClass* parent;
        const char* luaParent; // null: not script-visible
    };
    // The rows with a null Lua parent are the data stores, which derive from SerialXMLClass. A new
    // mini-game class is covered once it has a row here.
    const Case cases[] = {
        {"PipesBoard", ::Board::GetStaticClass(), "Board"},
        {"Pipe", Container::GetStaticClass(), "Container"},
        {"PipeDataStore", SerialXMLClass::GetStaticClass(), nullptr},
        {"FTMBoard", ::Board::GetStaticClass(), "Board"},
        {"FTMItem", Instance_Movie::GetStaticClass(), "Instance_Movie"},
        {"FTMDataStore", SerialXMLClass::GetStaticClass(), nullptr},
        {"JigsawBoard", ::Board::GetStaticClass(), "Board"},
        {"JigsawPiece", Instance_Movie::GetStaticClass(), "Instance_Movie"},
        {"JigsawDataStore", SerialXMLClass::GetStaticClass(), nullptr},
        {"UnravelBoard", ::Board::GetStaticClass(), "Board"},
        {"UnravelString", Instance_Movie::GetStaticClass(), "Instance_Movie"},
        {"UnravelDataStore", SerialXMLClass::GetStaticClass(), nullptr},
        {"ConBoard", ::Board::GetStaticClass(), "Board"},
        {"PerfectMatchPanel", PopupPanel::GetStaticClass(), "PopupPanel"},
        {"ClearingBoard", ::Board::GetStaticClass(), "Board"},
        {"ClearingJewelerBoard", ClearingBoard::GetStaticClass(), "ClearingBoard"},
        {"ConservatoryBoard", ::Board::GetStaticClass(), "Board"},
        {"Butterfly", Instance_Movie::GetStaticClass(), "Instance_Movie"},
        {"MazeBoard", ::Board::GetStaticClass(), "Board"},
        {"MazeDataStore", SerialXMLClass::GetStaticClass(), nullptr},
        {"FTDBoard", ::Board::GetStaticClass(), "Board"},
        {"FTDDataStore", SerialXMLClass::GetStaticClass(), nullptr},
        {"DictionaryBoard", ::Board::GetStaticClass(), "Board"},
        {"PaintBoard", ::Board::GetStaticClass(), "Board"},
        {"PaintAlmondsBoard", PaintBoard::GetStaticClass(), "PaintBoard"},
        {"PaintCakeBoard", PaintBoard::GetStaticClass(), "PaintBoard"},
        {"PaintAreaDataStore", SerialXMLClass::GetStaticClass(), nullptr},
    };
    lua_State* L = lua->GetState();
    for (const Case& c : cases) {
        RClass* record = RClass::FindClass(c.name);
        ASSERT_NE(record, nullptr) << c.name;
        EXPECT_EQ(record->GetParent(), c.parent) << c.name;
        ASSERT_NE(RInstanceClass::Cast(record), nullptr) << c.name;
        RObject* object = record->CreateObject();
        ASSERT_NE(object, nullptr) << c.name;
        // A factory that made the parent's type, or a class that did not report its own record,
        // would show up here.
        EXPECT_EQ(object->GetClass(), record) << c.name;
        RObject::Delete(object);
        if (!c.luaParent) continue;
        // Names the table that Lua's registry keeps under the class name. For Pipe the finished
        // expression asks whether debug.getregistry()['Pipe'].__parents['Container'] is set.
        const std::string table = "debug.getregistry()['" + std::string(c.name) + "']";
        EXPECT_EQ(tolvtest::LuaEval(L, table + ".__parents['" + c.luaParent + "'] ~= nil"), "true") << c.name;
    }
}

} // namespace
} // namespace mgtest
