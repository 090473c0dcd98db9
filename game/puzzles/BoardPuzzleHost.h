#pragma once
// The puzzle's side of a scene board: every operation the puzzle asks is
// answered by the board, its game panel or the game.
#include "game/puzzles/PuzzleBoard.h"

// A new host for the board; the caller owns it.
PuzzleBoard* CreateBoardHost(Board* board);
