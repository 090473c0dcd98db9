// The program links the puzzles: every scene record, read from a profile or
// attached to a board, gets the real puzzle without the test installing it.
#include "engine/core/xml/XmlNode.h"
#include "game/puzzles/Puzzle.h"
#include "game/shell/records/ScenePuzzle.h"
#include "game/shell/records/SceneInfo.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TolvEngine;

namespace {

TEST(PuzzleFactoryProgramTest, SceneRecordsGetTheRealPuzzle) {
    std::unique_ptr<ScenePuzzle> made(CreateScenePuzzle());
    EXPECT_NE(dynamic_cast<Puzzle*>(made.get()), nullptr);

    XmlNode node(u"SceneInfo");
    SceneInfo scene;
    ASSERT_TRUE(scene.LoadXML(&node));
    EXPECT_NE(dynamic_cast<Puzzle*>(scene.GetPuzzle()), nullptr);
}

} // namespace
