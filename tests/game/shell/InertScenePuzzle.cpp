// The shell's tests keep scene records apart from the puzzles: every case
// starts with the inert scene puzzle the records fall back on, whatever the
// linked-in puzzle library installs at start-up (the real puzzle is tested
// with the puzzles). Cases run one to a process, so none may rely on what an
// earlier one left installed.
#include "game/shell/records/ScenePuzzle.h"

#include <gtest/gtest.h>

namespace {

class InertScenePuzzle : public ::testing::Environment {
public:
    void SetUp() override { SetScenePuzzleFactory(nullptr); }
};

[[maybe_unused]] ::testing::Environment* const g_inertScenePuzzle =
    ::testing::AddGlobalTestEnvironment(new InertScenePuzzle);

} // namespace
