/*
 * Finds the puzzle a panel belongs to by walking up its parents.
 */
#include "game/scenes/letters/PuzzleAbove.h"

#include "engine/scene/instances/Instance_Movie.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/board/Board.h"

using namespace TolvEngine;

Puzzle* PuzzleAbove(const Instance_Base& instance) {
    // A popup without a puzzle is passed over and the climb goes on; the instance itself is not
    // tested.
    for (const Instance_Base* at = instance.GetParent(); at; at = at->GetParent())
        if (const auto* popup = dynamic_cast<const Popup*>(at); popup && popup->GetPuzzle()) return popup->GetPuzzle();
    const Board* board = CurrentBoard();
    return board ? dynamic_cast<Puzzle*>(board->GetPuzzle()) : nullptr;
}
