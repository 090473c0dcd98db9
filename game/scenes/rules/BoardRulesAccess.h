#pragma once
// Small helpers shared by the board's rule files.
#include "engine/core/WString.h"

class Board;
class IBoardRulesPanel;
class IBoardRulesPuzzle;

IBoardRulesPanel* RulesPanel(const Board& board);
IBoardRulesPuzzle* RulesPuzzle(const Board& board);
void PlayBoardSound(const TolvEngine::WString& name);
bool IsSeasonedProfile();
// The current profile's game mode; 1 (timed) without a profile.
int32_t ProfileGameMode();

namespace TolvEngine {
class Console;
}
// The console the board's commands go to: the user interface's, unless one
// was set (null goes back to the user interface's).
TolvEngine::Console* BoardConsole();
void SetBoardConsole(TolvEngine::Console* console);
