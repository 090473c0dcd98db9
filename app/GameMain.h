#pragma once
// The entry function's work, callable from tests: builds the engine and the
// game, starts, runs and shuts down; returns the process exit code.
#include "engine/core/StartupConfig.h"

// The start-up record the game gives the engine.
TolvEngine::StartupConfig MakeGameStartupConfig();

int GameMain();
