/*
 * Registers the puzzle scene's panel class with the engine and with Lua, naming GamePanel as its
 * base and adding no behaviour.
 */
#include "game/puzzles/popups/PuzzlePanel.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/script/LuaClass.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(PuzzlePanel, "PuzzlePanel", GamePanel, &CreateNew<PuzzlePanel>, u"PuzzlePanel")

const LuaClassSpec& PuzzlePanel::GetLuaClassSpec() {
    static const LuaClassSpec desc{"PuzzlePanel", {&GamePanel::GetLuaClassName}, {}, &LuaClass<PuzzlePanel>::ConstructFromLua};
    return desc;
}
