/*
 * Asks a yes-or-no question and acts on the answer inside Close. The shared OnButtonClick turns
 * the clicked button into Close's result; the derived Close does its work only on true, then
 * passes the result to Screen::Close in both cases.
 */
#include "game/shell/dialogs/ConfirmDialogs.h"

#include "engine/core/profiles/IProfileMgr.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Button.h"
#include "game/shell/dialogs/DialogClass.h"
#include "game/shell/dialogs/DialogSupport.h"
#include "game/shell/game/Game.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_DIALOG_CLASS(ConfirmAddDialog)
TOLV_IMPLEMENT_DIALOG_CLASS(ConfirmDeleteDialog)


void ConfirmDialog::OnButtonClick(Button* button) { Close(button && button->GetName() == u"okButton"); }

void ConfirmAddDialog::OnScreenLoad() {
    const IProfileMgr* store = IProfileMgr::GetInstance();
    const IProfile* current = store ? store->GetCurrentProfile() : nullptr;
    // Used twice in the sentence, with its own spaces around the quotes; without a current profile
    // the quotes stay empty.
    const WString quoted = u" \"" + (current ? current->GetName() : WString()) + u"\" ";
    SetChildText(this, u"_foo",
                 Translate(u"MapDialog8") + quoted + Translate(u"MapDialog9") + quoted + Translate(u"MapDialog10"));
}

void ConfirmAddDialog::Close(bool ok) {
    if (ok)
        if (Game* game = Game::GetInstance()) game->RestartFromIntro();
    Screen::Close(ok);
}

// The name is read once, at screen load; setting it later does not alter the shown text.
void ConfirmDeleteDialog::OnScreenLoad() {
    SetChildText(this, u"_foo", Translate(u"MapDialog6") + u" \"" + m_profileName + u"\"?");
}

void ConfirmDeleteDialog::Close(bool ok) {
    if (ok)
        if (_ScreenMgr* manager = _ScreenMgr::GetInstance()) manager->BroadcastMessage2(u"Delete Profile", WString());
    Screen::Close(ok);
}
