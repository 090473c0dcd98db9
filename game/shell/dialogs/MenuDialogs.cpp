/*
 * Handles the clicks and layout of four small screens that share no state. The quit confirmation
 * ends nothing itself but broadcasts a message that the main menu acts on. The help pages keep
 * their position in the current frame of a child movie, so the arrow buttons are recomputed from
 * it on load and after a click.
 */
#include "game/shell/dialogs/MenuDialogs.h"

#include "engine/render/text/Instance_Text.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Button.h"
#include "game/shell/dialogs/DialogClass.h"
#include "game/shell/dialogs/DialogSupport.h"
#include "game/shell/dialogs/DialogsHost.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_DIALOG_CLASS(ConfirmQuitDialog)
TOLV_IMPLEMENT_DIALOG_CLASS(HelpDialog)
TOLV_IMPLEMENT_DIALOG_CLASS(ObjectiveDialog)
TOLV_IMPLEMENT_DIALOG_CLASS(RealZPDialog)

void ConfirmQuitDialog::OnButtonClick(Button* button) {
    // This path returns without closing, as the broadcast is meant to end the program. Any other
    // click, even one with a null button, closes the dialog.
    if (button && button->GetName() == u"okButton") {
        if (_ScreenMgr* manager = _ScreenMgr::GetInstance()) manager->BroadcastMessage2(u"Quit Game", WString());
        return;
    }
    Close(false);
}

void HelpDialog::OnScreenLoad() { UpdatePageButtons(); }

void HelpDialog::UpdatePageButtons() {
    const auto* pages = GetChildByName(WString(u"helpFrames")).GetMovie<Instance_Movie>();
    const int32_t frame = pages ? pages->GetCurrentFrame() : 0;
    const int32_t count = pages ? pages->GetNumFrames() : 0;
    if (Component* prev = GetComponent(u"prevButton")) prev->SetEnabled(frame != 0);
    // Frames count from 0, so with three pages the last is frame 2 and 2 + 1 < 3 fails, which
    // disables the button. Without the pages movie both values are 0 and both buttons are
    // disabled.
    if (Component* next = GetComponent(u"nextButton")) next->SetEnabled(frame + 1 < count);
}

void HelpDialog::OnButtonClick(Button* button) {
    if (!button) return;
    const WString& name = button->GetName();
    auto* pages = GetChildByName(WString(u"helpFrames")).GetMovie<Instance_Movie>();
    // Closing is handled before the check for the pages, so the dialog can be left even when they
    // are missing.
    if (name == u"cancelButton") {
        Close(false);
        return;
    }
    if (!pages) return;
    const int32_t frame = pages->GetCurrentFrame();
    if (name == u"prevButton" && frame > 0) pages->SetFrame(frame - 1);
    else if (name == u"nextButton" && frame + 1 < pages->GetNumFrames()) pages->SetFrame(frame + 1);
    UpdatePageButtons();
}

void ObjectiveDialog::OnButtonClick(Button* button) {
    if (!button || button->GetName() != u"cancelButton") return;
    Close(false);
    if (Board* board = CurrentBoard()) GetDialogsHost().Resume(board);
}

void RealZPDialog::OnLoad(InstanceHandle handle) {
    Screen::OnLoad(handle);
    if (handle != GetMovieHandle()) return;
    auto* caption = GetChildByName(WString(u"caption")).GetMovie<Instance_Movie>();
    if (!caption) return;
    // The text is taken to be centred in the caption, so each ornament is placed from the middle
    // outwards. With a caption 300 wide, text 100 wide and a left ornament 20 wide, the left one
    // starts at 150 - 50 - 8 - 20 = 72 and the right one at 150 + 50 + 8 = 208. Without a text,
    // half is 0 and only the gaps remain around the middle.
    const float centre = caption->GetWidth(false) / 2;
    Instance_Text* text = AsText(caption->GetChildByName(WString(u"caption")));
    const float half = float((text ? text->GetRenderSize().width : 0) / 2);
    if (auto* left = caption->GetChildByName(WString(u"cap_left")).GetMovie<Instance_Base>())
        left->SetLocalX(centre - half - kOrnamentGap - left->GetWidth(false));
    if (auto* right = caption->GetChildByName(WString(u"cap_right")).GetMovie<Instance_Base>())
        right->SetLocalX(centre + half + kOrnamentGap);
}
