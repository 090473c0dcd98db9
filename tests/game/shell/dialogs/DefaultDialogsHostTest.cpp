/*
 * Checks the default dialogs host, which acts on the real book and board, where the other dialog
 * tests use a recorder. The fixture removes the recorder after the base class has installed it,
 * and the tests then call the host with null, with a current board or with a bare book and look at
 * the objects themselves. For links, a script placed first on the search path stands in for the
 * system's opener. The last test goes through the engine's link to the main menu instead of the
 * host.
 */
#include "game/scenes/panels/GamePanel.h"
#include "game/shell/dialogs/MainMenuDialog.h"
#include "game/shell/game/EngineUiLink.h"
#include "tests/game/shell/dialogs/DialogTestSupport.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

#include <unistd.h>

using namespace dialogtest;

namespace {

// The program's own host: what the dialogs ask reaches the real book, board and menu.
class DefaultDialogsHostTest : public DialogTest {
protected:
    DefaultDialogsHostTest() { SetDialogsHost(nullptr); }
};

TEST_F(DefaultDialogsHostTest, WithoutBookOrBoardEveryCallIsSafe) {
    DialogsHost& host = GetDialogsHost();
    // The local name hides the inherited recorder. If both were the same object, the calls below
    // would only be logged and would prove nothing about the real host.
    ASSERT_NE(&host, &this->host);
    host.EnterProfile(nullptr, true);
    host.OpenPhonePopup(nullptr, u"phone");
    host.UpdateHudClock(nullptr);
    host.Resume(nullptr);
    host.OpenDialog(nullptr, u"Game_ExitFromMinigameDialog", 1);
    host.UpdatePauseButton(nullptr);
    EXPECT_FALSE(host.IsPerfectMatchScene(nullptr));
    EXPECT_FALSE(host.IsClearingScene(nullptr));
}

TEST_F(DefaultDialogsHostTest, TheBoardAnswersForItsScene) {
    EnterScene();
    Board* board = game->GetCurrentBoard();
    ASSERT_NE(board, nullptr);
    DialogsHost& host = GetDialogsHost();
    // A board without a scene is neither kind of special scene and has no panel to update.
    EXPECT_EQ(host.IsPerfectMatchScene(board), board->IsPerfectMatchScene());
    EXPECT_EQ(host.IsClearingScene(board), board->IsClearingScene());
    // The comparisons above only show that the host passes on the board's answer; this one pins
    // the answer itself.
    EXPECT_FALSE(host.IsClearingScene(board));
    host.UpdatePauseButton(board);
    host.Resume(board);
}

TEST_F(DefaultDialogsHostTest, ResumingReachesThePausedBoard) {
    EnterScene();
    Board* board = game->GetCurrentBoard();
    ASSERT_NE(board, nullptr);
    board->Pause();
    board->Update();
    // Without this check a board that never paused would also pass the final one.
    ASSERT_EQ(board->GetState(), kBoardPaused);
    GetDialogsHost().Resume(board);
    board->Update();
    EXPECT_EQ(board->GetState(), kBoardPlaying);
}

// The link opener gets the address as exactly one argument, unchanged, however
// much shell syntax it holds: a recording opener stands first on the path.
TEST_F(DefaultDialogsHostTest, ALinkReachesTheOpenerAsOneUnchangedArgument) {
    tolvtest::TempDir bin;
    const std::filesystem::path record = bin.Path() / "argv.txt";
    const std::filesystem::path opener = bin.Path() / "xdg-open";
    // The script writes the number of its arguments and then each on a line of its own. It writes
    // to a ".part" file and renames it at the end, so the loop that waits for the record never
    // sees half of it.
    tolvtest::WriteFileBytes(opener, "#!/bin/sh\n"
                                     "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"" +
                                         record.string() + ".part\"\n"
                                         "mv \"" + record.string() + ".part\" \"" + record.string() + "\"\n");
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    // The old path stays behind the new folder because the script itself still needs to find mv.
    tolvtest::ScopedEnv onPath("PATH", (bin.Path().string() + ":" + (path ? path : "/usr/bin:/bin")).c_str());
    // A shell reading this text would split it at the spaces and semicolons and run the touch,
    // leaving a file "pwned" in the working directory; the last check looks for that file.
    const std::string address = "https://example.org/a?b=\"c\"&d=$(touch pwned);e='f' `g` ; exit 1";
    ASSERT_TRUE(GetDialogsHost().OpenLink(TolvEngine::Utf8ToWide(address)));
    // The opener runs in the background; it has at most ten seconds to record.
    for (int i = 0; i < 1000 && !std::filesystem::exists(record); ++i) usleep(10000);
    EXPECT_EQ(tolvtest::ReadFileBytes(record), "1\n" + address + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

TEST_F(DefaultDialogsHostTest, ABookWithoutHudLeavesTheClockAlone) {
    Instance_Base* made = nullptr;
    root->CreateChildInstance(WString(), u"book", true, RInstanceClass::Cast(MapScreen::GetStaticClass()), &made);
    auto* book = dynamic_cast<MapScreen*>(made);
    ASSERT_NE(book, nullptr);
    // States the precondition: with a panel present, the call below would no longer cover the case
    // without one.
    EXPECT_EQ(book->GetHudPanel(), nullptr);
    GetDialogsHost().UpdateHudClock(book);
}

TEST_F(DefaultDialogsHostTest, TheEngineLinkMarksTheMainMenuOpenedFromAScene) {
    auto* menu = CreateScreen<MainMenuDialog>(u"MainMenuDialog");
    ASSERT_NE(menu, nullptr);
    EngineUiLink engineLink;
    engineLink.SetOpenedFromScene(menu->GetHandle(), true);
    EXPECT_TRUE(menu->IsFromScene());
    engineLink.SetOpenedFromScene(menu->GetHandle(), false);
    EXPECT_FALSE(menu->IsFromScene());
    // An empty handle leads to no menu, so the call only has to return.
    engineLink.SetOpenedFromScene(InstanceHandle(), true);
}

} // namespace
