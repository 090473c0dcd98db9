/*
 * Answers the profile, level and scene questions from the running game's current records, and
 * turns a Board into its PuzzleBoard through one installed function pointer.
 */
#include "game/puzzles/PuzzleBoard.h"

#include "game/shell/locations/Locations.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"

namespace {
PuzzleBoardResolver s_resolver = nullptr;
}

ProfileInfo* PuzzleBoard::GetProfile() { return GetProfileInfo(); }

LevelInfo* PuzzleBoard::GetLevel() { return GetCurrentLevelInfo(); }

// Null when the current locations record is missing or no location holds the scene.
SceneInfo* PuzzleBoard::FindSceneRecord(const TolvEngine::WString& name) {
    auto* locations = dynamic_cast<Locations*>(GetCurrentProfileRecord(kProfileLocationsIndex));
    Location* location = locations ? locations->FindLocationOfScene(name) : nullptr;
    return location ? location->FindScene(name) : nullptr;
}

void SetPuzzleBoardResolver(PuzzleBoardResolver resolver) { s_resolver = resolver; }

PuzzleBoard* ResolvePuzzleBoard(Board* board) { return board && s_resolver ? s_resolver(board) : nullptr; }
