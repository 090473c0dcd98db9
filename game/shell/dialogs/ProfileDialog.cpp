/*
 * Lists the players in fixed slots, tracks which one is chosen, and switches, adds or deletes
 * through the profile manager. Slots in widget names count from 1 and profile indices from 0, so
 * the code converts between them constantly. The chosen name is read back from the text on screen
 * and is what SelectProfile and DeleteProfile receive. Choosing a slot only records it; the switch
 * happens in Close with true. Deletion waits for a message from the confirmation, after which the
 * slots are filled again.
 */
#include "game/shell/dialogs/ProfileDialog.h"

#include "engine/core/StringUtil.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/render/audio/SoundFadeMgr.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/RadioButton.h"
#include "game/shell/dialogs/ConfirmDialogs.h"
#include "game/shell/dialogs/DialogClass.h"
#include "game/shell/dialogs/DialogSupport.h"
#include "game/shell/dialogs/DialogsHost.h"
#include "game/shell/game/Game.h"
#include "game/shell/records/ProfileInfo.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_DIALOG_CLASS(ProfileDialog)

namespace {

constexpr const char16_t* kFieldPrefix = u"profile";
constexpr uint32_t kCurrentSlotColor = 0xBF1D4F;
constexpr uint32_t kOtherSlotColor = 0x000F64;
constexpr const char16_t* kEmptySlotText = u"|T|Profile_Empty";

IProfileMgr* Profiles() { return IProfileMgr::GetInstance(); }

const IProfile* ProfileAt(int32_t index) {
    IProfileMgr* store = Profiles();
    // The negative test comes before the cast, which would otherwise turn -1 into a huge index.
    // The returned pointer belongs to the manager and must not be kept across a deletion.
    if (!store || index < 0 || size_t(index) >= store->GetProfiles().size()) return nullptr;
    return store->GetProfiles()[size_t(index)].get();
}

WString SlotName(const char16_t* prefix, int32_t slot) { return WString(prefix) + FormatW(u"%d", slot); }

} // namespace


// Gives the 1-based slot in a field's name, such as 2 for "profile2", and 0 for a name with
// another prefix, which callers read as no slot.
int32_t ProfileSlotFromName(const WString& name) {
    const WString prefix(kFieldPrefix);
    if (!name.starts_with(prefix)) return 0;
    return ParseInt(name.substr(prefix.size()));
}

Component* ProfileDialog::GetSlotField(int32_t slot) const { return GetComponent(SlotName(kFieldPrefix, slot)); }

RadioButton* ProfileDialog::GetSlotRadio(int32_t slot) const {
    return dynamic_cast<RadioButton*>(GetComponent(SlotName(u"radio", slot)));
}

bool ProfileDialog::IsWithoutProfile() { return GetCurrentFrame() != 0 || !GetProfileInfo(); }

ProfileDialog::SlotState ProfileDialog::GetSlotState(int32_t index) const {
    // Emptiness is tested first, so an index without a profile is never reported as current, even
    // if it equals m_currentIndex.
    if (!ProfileAt(index)) return kSlotEmpty;
    return index == m_currentIndex ? kSlotCurrent : kSlotOther;
}

void ProfileDialog::OnScreenLoad() {
    // Without a profile the dialog switches to frame 1 and returns below before touching the
    // slots.
    if (!GetProfileInfo()) SetFrame(1);
    AddGlobalInputHandler(GetMovieHandle());
    if (IsWithoutProfile()) return;
    const IProfileMgr* store = Profiles();
    const IProfile* current = store ? store->GetCurrentProfile() : nullptr;
    for (int32_t slot = 1; slot <= kSlotCount; ++slot) {
        Component* field = GetSlotField(slot);
        RadioButton* radio = GetSlotRadio(slot);
        Instance_Text* text = AsText(GetFieldTextInstance(field));
        const IProfile* profile = ProfileAt(slot - 1);
        if (profile && profile == current) {
            if (text) text->SetColor(kCurrentSlotColor);
            // The choice starts on the active profile, so pressing OK at once counts as no change
            // in Close. OnScreenMessage calls this method again after a deletion, which resets the
            // choice in the same way.
            m_selectedIndex = m_currentIndex = slot - 1;
            if (radio) radio->SetSelected(true);
        } else if (radio) {
            if (text) text->SetColor(kOtherSlotColor);
            radio->SetSelected(false);
        }
        SetFieldText(field, profile ? profile->GetName() : WString(kEmptySlotText));
    }
}

void ProfileDialog::Update() {
    Screen::Update();
    IProfileMgr* store = Profiles();
    const size_t count = store ? store->GetProfiles().size() : 0;
    // Recomputed on each update, so the buttons follow additions and deletions made through other
    // dialogs.
    if (Component* add = GetComponent(u"addButton")) add->SetEnabled(count < size_t(kSlotCount));
    for (int32_t slot = 1; slot <= kSlotCount; ++slot) {
        if (RadioButton* radio = GetSlotRadio(slot)) radio->SetEnabled(ProfileAt(slot - 1) != nullptr);
        // Names are chosen here, not edited.
        if (Component* field = GetSlotField(slot)) field->SetInputEnabled(false);
    }
    // Only an occupied slot other than the current one can be deleted, which keeps the active
    // profile from being removed here.
    if (Component* remove = GetComponent(u"deleteButton")) remove->SetEnabled(GetSlotState(m_selectedIndex) == kSlotOther);
}

void ProfileDialog::OnButtonClick(Button* button) {
    if (!button) return;
    const WString& name = button->GetName();
    if (name == u"deleteButton") {
        const InstanceHandle confirm = OpenModalScreen(u"Menu_ConfirmDeleteDialog");
        // Nothing is deleted yet; the name only tells the confirmation which player is meant.
        if (auto* dialog = confirm.GetMovie<ConfirmDeleteDialog>()) dialog->SetProfileName(m_selectedName);
    } else if (name == u"okButton") {
        Close(true);
    } else if (name == u"addButton") {
        OpenModalScreen(u"Menu_ConfirmAddDialog");
    } else if (name == u"cancelButton") {
        Close(false);
    }
}

void ProfileDialog::OnRadioButtonSelected(RadioButton* radio) {
    if (!radio) return;
    m_selectedIndex = radio->GetGroupIndex();
    // The index is stored before this check, so Update sees an empty choice too and disables the
    // delete button.
    if (!ProfileAt(m_selectedIndex)) return;
    if (Component* ok = GetComponent(u"okButton"))
        if (auto* text = ok->GetChildByName(WString(u"text")).GetMovie<Instance_Movie>()) text->SetFrame(0);
    UpdateSelectedName();
}

void ProfileDialog::UpdateSelectedName() {
    // The text's handle is kept along with the name because OnScreenMessage reads it when the
    // deletion is confirmed.
    m_selectedText = GetFieldTextInstance(GetSlotField(m_selectedIndex + 1));
    const Instance_Text* text = AsText(m_selectedText);
    m_selectedName = text ? text->GetDisplayText() : WString();
}

// Lets a click on a name act like a click on its radio button: focus on "profile2" gives slot 2
// and selects "radio2". Disabled radios, which Update leaves on empty slots, are passed over. The
// base class gets the focus in every case.
void ProfileDialog::SetFocus(Component* component) {
    const int32_t slot = component ? ProfileSlotFromName(component->GetName()) : 0;
    RadioButton* radio = slot > 0 ? GetSlotRadio(slot) : nullptr;
    if (radio && radio->IsEnabled()) {
        OnRadioButtonSelected(radio);
        SelectRadioInGroup(m_radioGroup, radio);
        PlayNuggetSound(u"rb_click");
    }
    Screen::SetFocus(component);
}

void ProfileDialog::Close(bool ok) {
    IProfileMgr* store = Profiles();
    if (ok && m_selectedIndex != m_currentIndex && store) {
        const IProfile* before = store->GetCurrentProfile();
        // The volume is copied as a number before the switch, since afterwards the manager's
        // current profile is another one.
        const double oldVolume = before ? before->m_MusicVolume : 0.0;
        store->SelectProfile(m_selectedName);
        const IProfile* after = store->GetCurrentProfile();
        // The music crosses over only if the new player's volume is at least the old one: going
        // from 0.3 to 0.5 starts the fades, going to 0.2 does not.
        if (after && after->m_MusicVolume >= oldVolume) {
            if (SoundFadeMgr* fades = SoundFadeMgr::GetInstance()) {
                fades->FadeIn(u"Main_Theme", 1.0f, float(oldVolume), 1.0f, false, true, true);
                fades->FadeOut(u"album_music", 1.0f, -1.0f, 0.0f, true, false);
            }
        }
        // The book is told after SelectProfile, so that it enters with the new profile, and a
        // board still open from the previous player is closed.
        if (MapScreen* book = CurrentBook()) GetDialogsHost().EnterProfile(book, true);
        if (CurrentBoard())
            if (Game* game = Game::GetInstance()) game->CloseCurrentBoard(false);
    }
    Screen::Close(ok);
}

void ProfileDialog::OnScreenMessage(const WString& message, const WString&) {
    if (message != u"Delete Profile") return;
    const Instance_Text* text = AsText(m_selectedText);
    if (IProfileMgr* store = Profiles(); store && text) store->DeleteProfile(text->GetDisplayText());
    // Refills the slots, as the remaining profiles may now sit at other indices.
    OnScreenLoad();
}
