#include "game/scenes/panels/GamePanel.h"
#include "game/shell/dialogs/MainMenuDialog.h"
#include "game/shell/game/EngineUiLink.h"
#include "tests/game/shell/dialogs/DialogTestSupport.h"

using namespace dialogtest;

namespace {

// The program's own host: what the dialogs ask reaches the real book, board and menu.
class DefaultDialogsHostTest : public DialogTest {
protected:
    DefaultDialogsHostTest() { SetDialogsHost(nullptr); }
};

TEST_F(DefaultDialogsHostTest, WithoutBookOrBoardEveryCallIsSafe) {
    DialogsHost& host = GetDialogsHost();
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
    EXPECT_FALSE(host.IsClearingScene(board));
    host.UpdatePauseButton(board);
    host.Resume(board);
}

TEST_F(DefaultDialogsHostTest, ABookWithoutHudLeavesTheClockAlone) {
    Instance_Base* made = nullptr;
    root->CreateChildInstance(WString(), u"book", true, RInstanceClass::Cast(MapScreen::GetStaticClass()), &made);
    auto* book = dynamic_cast<MapScreen*>(made);
    ASSERT_NE(book, nullptr);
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
    engineLink.SetOpenedFromScene(InstanceHandle(), true);
}

} // namespace
