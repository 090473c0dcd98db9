#pragma once
// How the small panels of particular puzzle scenes (the phone keypad, the
// code lock) reach their scene: the game's current board (CurrentBoard) and
// the puzzle of the popup that shows them.
#include "game/shell/dialogs/DialogSupport.h"

namespace TolvEngine {
class Instance_Base;
}
class Puzzle;

// The puzzle of the nearest popup above the instance, else the current
// board's puzzle; null when there is neither.
Puzzle* PuzzleAbove(const TolvEngine::Instance_Base& instance);
