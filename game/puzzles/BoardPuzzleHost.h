#pragma once
// The puzzle's side of a scene board: what the puzzle asks, answered by the
// board and its game panel. Operations the board does not offer yet keep the
// quiet defaults of PuzzleBoard.
#include "game/puzzles/PuzzleBoard.h"

// A new host for the board; the caller owns it.
PuzzleBoard* CreateBoardHost(Board* board);
