#pragma once
// The game panel of a puzzle scene, known by a class name of its own.
#include "game/scenes/panels/GamePanel.h"

class PuzzlePanel : public GamePanel {
    TOLV_DECLARE_RCLASS(PuzzlePanel)
    TOLV_DECLARE_LUA_CLASS(PuzzlePanel)

public:
    PuzzlePanel() = default;
};
