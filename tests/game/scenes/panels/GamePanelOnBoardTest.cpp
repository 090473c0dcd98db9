// The game panel framing a real board: the board makes it by definition and
// waits for it; the panel reads the board's state through the default host.
#include "engine/scene/definitions/Definition_Base.h"
#include "engine/ui/widgets/Button.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/scenes/panels/PanelHost.h"
#include "game/scenes/rules/IBoardRulesPanel.h"
#include "game/puzzles/Puzzle.h"
#include "game/shell/records/SceneInfo.h"
#include "tests/game/scenes/board/BoardTestSupport.h"

using namespace TolvEngine;

namespace {

class GamePanelOnBoardTest : public boardtest::BoardTest {
protected:
    // Makes the library's GamePanel definition produce the real class. This has to happen before a
    // test starts the board, since the board creates its panel from that definition.
    void SetUp() override {
        BoardTest::SetUp();
        if (Definition_Base* d = library.Find(u"GamePanel", 0))
            d->GetNuggets().SetInstanceClass(RInstanceClass::Cast(GamePanel::GetStaticClass()));
    }
};

TEST_F(GamePanelOnBoardTest, TheBoardKeepsTheGamePanelAndItsButtonsReachTheGame) {
    Board* board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    auto* panel = board->GetGamePanelHandle().GetMovie<GamePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetName(), u"GamePanel_hall_scene");
    EXPECT_EQ(panel->GetBoard(), board);
    // Added before the steps that load the panel, so that loading can find the button and make the
    // panel its listener, which is checked further down.
    auto* pause = panel->CreateChildInstance(WString(), u"pause_bttn", true,
                                             RInstanceClass::Cast(Button::GetStaticClass()))
                      .GetMovie<Button>();
    ASSERT_NE(pause, nullptr);
    Step(6);
    ASSERT_TRUE(panel->IsLoaded());
    ASSERT_EQ(board->GetState(), kBoardPlaying);
    EXPECT_EQ(GetPanelHost().GetScene(board), hall);
    EXPECT_EQ(GetPanelHost().GetGamePanel(board), panel);

    // A running clock is given to a panel without digit movies, so the step has to cope with their
    // absence.
    level->m_TimeLeft = 75.0f;
    Step();
    EXPECT_EQ(panel->GetMinutes(), nullptr) << "no clock digits in this panel, and no harm";

    // The menu opens only once its cooldown has run out, so the test waits that many steps before
    // asking for it.
    Step(GamePanel::kMenuCooldown);
    panel->OpenMainMenu();
    EXPECT_NE(link.Take().find("MainMenuDialog"), std::string::npos) << "playing and ready: the menu opens";

    ASSERT_EQ(pause->GetListener(), panel);
    panel->OnButtonClick(pause);
    EXPECT_TRUE(game->IsPaused());
}

TEST_F(GamePanelOnBoardTest, TheDefaultHostAsksTheBoardAndItsPuzzle) {
    // Must come before the board starts, or the scene would not get the real puzzle that the cast
    // below relies on.
    InstallPuzzleFactory();
    Board* board = StartBoard(hall);
    ASSERT_NE(board, nullptr);
    Step(6);
    PanelHost& host = GetPanelHost();
    EXPECT_NE(dynamic_cast<IBoardRulesPanel*>(host.GetGamePanel(board)), nullptr);
    // The host's answers are compared with the board's own and not with fixed values, so the test
    // checks the passing on and not the scene's settings.
    EXPECT_EQ(host.IsPerfectMatchScene(board), board->IsPerfectMatchScene());
    EXPECT_EQ(host.IsClearingScene(board), board->IsClearingScene());
    EXPECT_EQ(host.HasHintTarget(board), board->HasHintTarget());

    auto* puzzle = dynamic_cast<Puzzle*>(board->GetPuzzle());
    ASSERT_NE(puzzle, nullptr) << "the scene record's puzzle is the real one";
    // Both values are tried, so a host that gave a constant answer would fail one of them.
    for (bool on : {true, false}) {
        puzzle->SetSnfEnabled(on);
        EXPECT_EQ(host.IsPuzzleFindingEnabled(board), on);
    }
    EXPECT_EQ(host.HasHintableZones(board), puzzle->HasHintableZones());
    // The output string starts with a marker, because a failed lookup must leave the caller's text
    // as it was.
    WString group = u"untouched";
    EXPECT_FALSE(host.FindZoneGroup(board, u"no_such_zone", group));
    EXPECT_EQ(group, u"untouched");

    // No screen manager here: the board opens nothing and goes on playing.
    host.OpenDialog(board, u"Game_LeaveMinigameDialog", 1);
    EXPECT_EQ(board->GetState(), kBoardPlaying);

    // Without a board nothing is asked.
    EXPECT_FALSE(host.IsPuzzleFindingEnabled(nullptr));
    EXPECT_FALSE(host.HasHintTarget(nullptr));
    // Neither call returns anything to compare; getting past them without a board is the check.
    host.UseHint(nullptr);
    host.ShowTutorialBalloon(nullptr, u"balloon", 1, 2, 3, true);
}

} // namespace
