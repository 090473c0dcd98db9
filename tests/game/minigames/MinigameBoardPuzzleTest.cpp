/*
 * Checks that a board's request to advance a scene popup goes to the puzzle attached to its scene,
 * and gives false while there is no scene or when that puzzle lacks the popup.
 */
#include "game/minigames/MinigameBoard.h"
#include "game/puzzles/Puzzle.h"
#include "tests/game/minigames/MinigameTestSupport.h"

using namespace mgtest;

namespace {

TEST_F(MinigameTest, TheScenePopupIsLookedUpInTheScenesOwnPuzzle) {
    InstallPuzzleFactory();
    definitions.factories[u"board"] = [] { return new MinigameBoard(); };
    Instance_Base* child = nullptr;
    root->CreateChildInstance(u"board", u"plain_board", true, nullptr, &child);
    auto* board = dynamic_cast<MinigameBoard*>(child);
    ASSERT_NE(board, nullptr);
    EXPECT_FALSE(board->AdvanceScenePopup(u"mobile_popup")) << "no scene yet: no puzzle to ask";
    scene.m_Name = u"pipes_scene";
    board->Setup(&scene, 0);
    scene.AttachPuzzle(board);
    ASSERT_NE(dynamic_cast<Puzzle*>(board->GetPuzzle()), nullptr);
    EXPECT_FALSE(board->AdvanceScenePopup(u"mobile_popup")) << "the puzzle has no such popup";
    // Clears the shared puzzle factory so that later tests start without it.
    SetScenePuzzleFactory(nullptr);
}

} // namespace
