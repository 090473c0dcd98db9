/*
 * Turns each menu button into a modal screen, a resumed board or a quit request. A click is
 * matched by button name, first against the cases with their own handling and then against a table
 * of dialogs that are treated alike. Quitting takes two steps: the click only opens a
 * confirmation, and the program ends when that dialog's broadcast arrives in OnScreenMessage.
 */
#include "game/shell/dialogs/MainMenuDialog.h"

#include "engine/core/EngineManager.h"
#include "engine/ui/widgets/Button.h"
#include "game/shell/dialogs/DialogClass.h"
#include "game/shell/dialogs/DialogSupport.h"
#include "game/shell/dialogs/DialogsHost.h"
#include "game/shell/game/GameScreens.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_DIALOG_CLASS(MainMenuDialog)

namespace {

// The dialogs that open centred beside the scene panel and are reported.
struct MenuEntry {
    const char16_t* button;
    const char16_t* screen;
};
constexpr MenuEntry kCentredEntries[] = {
    {u"helpbutton", u"HelpDialog"},
    {u"creditsbutton", u"CreditsDialog"},
    {u"highScoresButton", u"Menu_HighScoresDialog"},
};

} // namespace


void CenterBesideScenePanel(const InstanceHandle& handle) {
    if (!CurrentBoard()) return;
    if (Screen* screen = handle.GetMovie<Screen>()) screen->CenterInArea(MainMenuDialog::kScenePanelRight, 0.0f);
}

void MainMenuDialog::OnScreenLoad() {
    // The button is set only here, so SetFromScene has to be called before the screen loads to
    // have an effect on it.
    if (Component* button = GetComponent(u"switchProfileButton")) button->SetEnabled(!m_fromScene);
    PlayNuggetSound(u"dlg_open");
}

void MainMenuDialog::OnButtonClick(Button* button) {
    if (!button) return;
    const WString& name = button->GetName();
    DialogsHost& host = GetDialogsHost();
    Board* board = CurrentBoard();
    if (name == u"switchProfileButton") {
        const InstanceHandle dialog = OpenModalScreen(u"Menu_ProfileDialog");
        ReportScreenOpened(u"Menu_ProfileDialog");
        // Frame 0 is the page with the player slots; ProfileDialog treats other frames as having
        // no profile.
        if (auto* movie = dialog.GetMovie<Instance_Movie>()) {
            movie->SetFrame(0);
            movie->SetVisible(true);
        }
    } else if (name == u"cancelButton") {
        Close(false);
        if (board) host.Resume(board);
    } else if (name == u"quitButton") {
        if (board && (host.IsPerfectMatchScene(board) || host.IsClearingScene(board))) {
            // The menu has left the board paused, so it is resumed first; mode 1 then pauses it
            // again for the exit dialog. In the opposite order the resume would undo that pause.
            host.Resume(board);
            host.OpenDialog(board, u"Game_ExitFromMinigameDialog", 1);
        } else {
            CenterBesideScenePanel(OpenModalScreen(u"Menu_ConfirmQuitDialog"));
        }
    } else if (name == u"optionsButton") {
        CenterBesideScenePanel(OpenModalScreen(u"OptionsDialog"));
    } else if (name == u"moreGamesButton") {
        OpenModalScreen(u"MoreGamesDialog");
        ReportScreenOpened(u"MoreGamesDialog");
    } else {
        // A button found in neither the cases above nor the table is ignored.
        for (const MenuEntry& entry : kCentredEntries) {
            if (name != entry.button) continue;
            CenterBesideScenePanel(OpenModalScreen(entry.screen));
            ReportScreenOpened(entry.screen);
        }
    }
}

void MainMenuDialog::OnScreenMessage(const WString& message, const WString&) {
    if (message != u"Quit Game") return;
    if (EngineManager* engine = EngineManager::GetInstance()) engine->Quit();
}
