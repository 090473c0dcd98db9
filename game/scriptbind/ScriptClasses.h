#pragma once
// Script-visible game classes that add nothing of their own yet: each is a
// run-time class (created by class name) and a Lua class with one Lua parent,
// constructible from scripts. A row moves to the class's own files when the
// class gains behaviour.
#include "engine/core/script/LuaClass.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/widgets/Panel.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupPanel.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/panels/CentralPanel.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/scenes/popups/ScenePopup.h"

#define TOLV_SCRIPT_CLASS(Class, Base)  \
    class Class : public Base {         \
        TOLV_DECLARE_RCLASS(Class)      \
        TOLV_DECLARE_LUA_CLASS(Class)   \
    };

// Class, its C++ base; parents before children.

#undef TOLV_SCRIPT_CLASS
