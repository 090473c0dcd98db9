#include "game/puzzles/popups/PuzzlePanel.h"

#include "engine/core/classes/RInstanceClass.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_RINSTANCECLASS(PuzzlePanel, "PuzzlePanel", GamePanel, &CreateNew<PuzzlePanel>, u"PuzzlePanel", nullptr)
