// The book's buttons (new-player and game-mode pages, album arrows, final
// page, build-an-item, menus) and the dialogs, balloons and phone popups it opens.
#include "game/shell/book/MapScreen.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RClass.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/CheckBox.h"
#include "engine/ui/widgets/RadioButton.h"
#include "engine/ui/widgets/TextField.h"
#include "game/scenes/letters/Phone.h"
#include "game/shell/book/BookLookup.h"
#include "game/shell/tutorial/TutorialBalloon.h"
#include "game/shell/tutorial/TutorialBalloons.h"
#include "game/shell/book/LocationView.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/ProfileInfo.h"

using namespace TolvEngine;

namespace {

// The same page as kFinalLevel: after the last album page, a player who has finished the game
// returns here.
constexpr int32_t kCompletedGameReturn = 54;
// The page right after kTravelAlbumLevel (48), where a click opens the album early, so an
// unfinished game carries on from there.
constexpr int32_t kAlbumFromTravelReturn = 49;
// Given to OpenBookScreen as the number, so a phone popup waits ten updates before it opens.
constexpr int32_t kPhonePopupNumber = 10;
constexpr const char16_t* kPhoneSuffix = u"_phone_popup";

// A null class name leaves the choice of class to the screen manager. The result can be null, so
// callers test it before use.
Screen* OpenScreen(const WString& name, const char* className) {
    _ScreenMgr* screens = _ScreenMgr::GetInstance();
    if (!screens) return nullptr;
    const InstanceHandle handle = className ? screens->GetOrCreateScreenOfClass(name, className, name, true, true)
                                            : screens->GetOrCreateScreen(name, name, true, true);
    return handle.GetMovie<Screen>();
}

} // namespace

int32_t GetPhonePopupKind(const WString& name) {
    static const std::pair<const char16_t*, int32_t> kKinds[] = {
        {u"villa_attic_crisis_phone_popup", 3},      {u"level_46_phone_popup", 3},
        {u"level_13_phone_popup", 1},                {u"level_16_phone_popup", 1},
        {u"level_34_ftd_gown_phone_popup", 1},       {u"arbor_2_phone_popup", 1},
        {u"planners_desk_1_phone_popup", 2},         {u"hotel_room_1_phone_popup", 2},
        {u"gown_shop_1_phone_popup", 2},             {u"level_9_phone_popup", 2},
        {u"level_37_after_almonds_phone_popup", 2},  {u"level_41_after_bai_gown_phone_popup", 2}};
    for (const auto& [popup, kind] : kKinds)
        if (name == popup) return kind;
    return 0;
}

// Works as a chain in which order matters, because "okButton" is shared by the two dialogs and the
// new-player and game-mode pages. The dialogs are told apart first by the name of the owning
// container, then come the album arrows and signs, and what is left is matched by button name.
void MapScreen::OnButtonClick(Button* button) {
    if (!button) return;
    const WString& name = button->GetName();
    Container* owner = button->GetOwningContainer();
    const WString dialog = owner ? owner->GetName() : WString();
    Game* game = Game::GetInstance();

    if (name == u"okButton" && dialog == u"Book_LockedSeasonedDialog") {
        if (auto* screen = dynamic_cast<Screen*>(owner)) screen->Close(false);
        return;
    }
    // Whichever button was clicked closes the dialog, and okButton also restarts the game. The
    // return keeps that okButton from reaching the page's own okButton branch below.
    if (dialog == u"Menu_ConfirmNewPlayerDialog") {
        if (auto* screen = dynamic_cast<Screen*>(owner)) screen->Close(false);
        if (name == u"okButton" && game) game->RestartFromIntro();
        return;
    }
    // The arrows are ignored while a page turns. OnAlbumButton returns false for other names, so a
    // button such as "main_menu_bttn" still reaches the chain below on album pages.
    if (GetState() != kBookTurning && GetCurrentLevelNumber() >= kFirstAlbumLevel && OnAlbumButton(name)) return;
    // Signs are buttons too, but their clicks are not handled here; this stops a sign's name from
    // being matched below.
    if (dynamic_cast<LocationView*>(button)) return;
    // Matched by prefix, so several buttons can share the popup. The balloon is placed at 200, 200
    // and opens after 60 updates.
    if (StartsWith(name, u"BaIBtn")) {
        OpenScreen(u"Bai_POPUP_vv5", nullptr);
        ShowTutorialBalloon(u"Game_EnterBAILevelBalloon", 200, 200, 60);
    } else if (name == u"crossButton") {
        if (auto* balloon = dynamic_cast<TutorialBalloon*>(button->GetParent())) balloon->Close(false);
    } else if (name == u"okButton") {
        // The two pages share the OK button. The "profile1" field tells them apart: with it this
        // is the new-player page, without it the game-mode page.
        const InstanceHandle field = FindComponentByName(this, u"profile1");
        if (field.IsValid())
            OnNewPlayerOk(field.GetMovie<Instance_Base>());
        else
            OnGameModeOk(button);
    } else if (name == u"main_menu_bttn") {
        if (game) game->OpenMainMenuDialog(false);
    } else if (name == u"see_again") {
        SetCurrentLevel(kFirstAlbumLevel, true);
    } else if (name == u"play_end") {
        IProfileMgr* store = IProfileMgr::GetInstance();
        if (IProfile* profile = store ? store->GetCurrentProfile() : nullptr) {
            // Order matters: the old records are cleared first, then the game data is ensured, and
            // only then is the profile info fetched and unlocked. An unlock made before the clear
            // would be lost with the old record.
            profile->m_ProfileInfos.clear();
            EnsureProfileGameData();
            if (ProfileInfo* info = GetProfileInfo()) info->m_IsSeasonedTravelerLocked = false;
            // Set before SetCurrentLevel, since the jump from the end of the book to level 0
            // should turn backwards.
            m_turnBackwards = true;
            SetCurrentLevel(kGameModeLevel, true);
        }
    } else if (name == u"new_player") {
        // This helper does not set a listener as OpenBookScreen does. Without this call the
        // dialog's clicks would not reach the Menu_ConfirmNewPlayerDialog branch above.
        if (Screen* confirm = OpenScreen(u"Menu_ConfirmNewPlayerDialog", nullptr)) confirm->SetButtonListener(this);
    } else if (name == u"play_more") {
        OpenScreen(u"MoreGamesDialog", nullptr);
    } else if (name == u"real_life") {
        OpenScreen(u"RealZPKDialog", nullptr);
    } else if (name == u"phone_OK_bttn") {
        if (auto* screen = dynamic_cast<Screen*>(owner)) screen->Close(false);
    }
}

// Returns true when the name was an arrow and the page change was started. The caller has already
// checked that the level is 55 or higher.
bool MapScreen::OnAlbumButton(const WString& name) {
    const int32_t current = GetCurrentLevelNumber();
    if (name == u"nextPageBtn") {
        const ProfileInfo* info = GetProfileInfo();
        // From 56 this gives 57. From 59 it gives 54 if the game is completed, otherwise 49; a
        // missing profile info counts as not completed.
        const int32_t next = current != kLastLevel                   ? current + 1
                             : info && info->m_IsGameCompleted ? kCompletedGameReturn
                                                               : kAlbumFromTravelReturn;
        SetCurrentLevel(next, true);
        return true;
    }
    if (name == u"prevPageBtn") {
        SetCurrentLevel(current - 1, true);
        return true;
    }
    return false;
}

// Selects an existing profile or creates a new one. The text comes from the TextField when the
// part is one, otherwise from TypedText. Trimming serves only the empty test: the name is compared
// and stored as typed.
void MapScreen::OnNewPlayerOk(Instance_Base* nameField) {
    auto* entry = dynamic_cast<TextField*>(nameField);
    const WString typed = entry ? entry->GetText() : nameField ? TypedText(nameField->GetHandle()) : WString();
    IProfileMgr* store = IProfileMgr::GetInstance();
    Game* game = Game::GetInstance();
    // The page offers its button only for a name; a click without one does nothing.
    if (!store || Trim(typed).empty()) return;
    const InstanceHandle ok = FindComponentByName(this, u"okButton");
    for (const auto& profile : store->GetProfiles()) {
        if (profile->GetName() != typed) continue;
        // A known name resumes its profile and returns before CreateProfile, so no second profile
        // of that name is made and the game mode is not asked for again here.
        ShowPart(ok, false);
        EnablePart(ok, false);
        EnablePart(FindComponentByName(this, u"main_menu_bttn"), true);
        store->SelectProfile(typed);
        if (game) game->SetNewPlayerPending(false);
        EnterProfile(true);
        return;
    }
    store->CreateProfile(typed);
    // While this flag is set OnMouseUp ignores clicks on the page, so both paths clear it before
    // they leave the new-player page.
    if (game) game->SetNewPlayerPending(false);
    EnsureProfileGameData();
    SetCurrentLevel(kGameModeLevel, true);
}

// Writes the choices of the game-mode page into the profile, then opens level 1. Without a profile
// info the choices are dropped but the page still turns.
void MapScreen::OnGameModeOk(Button* button) {
    ProfileInfo* info = GetProfileInfo();
    if (info) {
        const auto* carefree = Part(u"carefree").GetMovie<RadioButton>();
        const auto* ftv = Part(u"ftv").GetMovie<RadioButton>();
        // A radio button that is missing counts as not selected, so the mode is 2 when neither
        // "carefree" nor "ftv" is selected.
        const int32_t mode = carefree && carefree->IsSelected() ? 0 : ftv && ftv->IsSelected() ? 1 : 2;
        info->m_GameMode = info->m_GameModeForHighScores = mode;
        // The other modes leave both flags as they are.
        if (mode == kGameModeSeasonedTraveler) {
            info->m_TutorialBalloonsEnable = false;
            info->m_LockMessages = true;
        }
        // Hints and time left depend on the mode, so each level that has a LevelInfo is reset to
        // the starting values of the chosen mode, overwriting what it held.
        if (Levels* levels = GetProfileLevels()) {
            for (const auto& level : levels->m_Levels) {
                LevelInfo* clock = level->m_LevelInfo.get();
                if (!clock) continue;
                clock->m_Hints = mode == kGameModeSeasonedTraveler ? clock->m_SeasonedInitialHints : clock->m_InitialHints;
                clock->m_TimeLeft = mode == kGameModeSeasonedTraveler ? clock->m_SeasonedInitialTime : clock->m_InitialTime;
            }
        }
        if (const auto* box = Part(u"customCursor").GetMovie<CheckBox>()) {
            Game* game = Game::GetInstance();
            if (GameCursor* cursor = game ? game->GetCursor() : nullptr) {
                cursor->SetEnabled(box->IsChecked());
                cursor->Refresh();
                if (cursor->GetCurrentKind() != kCursorBook) {
                    cursor->SetRequestedKind(kCursorBook);
                    cursor->SetCurrentKind(kCursorBook);
                    cursor->Refresh();
                }
            }
            // Stored even when there is no cursor object to apply it to.
            info->m_CustomCursor = box->IsChecked();
        }
    }
    SetCurrentLevel(1, true);
    // Entering kBookGameMode disabled the menu button, so it is enabled again here.
    EnablePart(FindComponentByName(this, u"main_menu_bttn"), true);
    EnablePart(button->GetHandle(), false);
    ShowPart(button->GetHandle(), false);
    if (info) info->m_GameStarted = true;
}

// Returns true when the click was used up by opening the dialog, and OnMouseUp then does nothing
// more with it. The hit test takes the bounds of the "seasoned_txt" part, edges included.
bool MapScreen::HandleLockedSeasonedClick() {
    const ProfileInfo* info = GetProfileInfo();
    if (GetCurrentLevelNumber() != kGameModeLevel || !info || !info->m_IsSeasonedTravelerLocked) return false;
    Instance_Base* text = Part(u"seasoned_txt").GetMovie<Instance_Base>();
    const InstanceRegistry* registry = InstanceRegistry::GetInstance();
    if (!text || !registry) return false;
    float left = 0, top = 0, right = 0, bottom = 0;
    text->GetBounds(left, top, right, bottom, true);
    const float x = float(registry->GetMouseX()), y = float(registry->GetMouseY());
    if (x < left || x > right || y < top || y > bottom) return false;
    OpenBookScreen(u"Book_LockedSeasonedDialog");
    return true;
}

// Seasoned travelers get no balloons at all. With balloons turned off, the essential ones still
// appear.
void MapScreen::ShowTutorialBalloon(const WString& name, int32_t x, int32_t y, int32_t number) {
    ProfileInfo* info = GetProfileInfo();
    if (!info || info->m_GameMode == kGameModeSeasonedTraveler) return;
    if (!info->m_TutorialBalloonsEnable && !IsEssentialBalloon(name)) return;
    if (info->IsTutorialShown(name)) return;
    // Recorded before opening. UpdateIdle asks for its balloon on each update, and this record is
    // what keeps it from opening again.
    info->SetTutorialShown(name, true);
    OpenBookScreen(name, x, y, number);
}

// The name's ending picks the class: "Game_EnterBAILevelBalloon" becomes a TutorialBalloon,
// "level_9_phone_popup" a Phone, and other names leave the class to the screen manager.
Screen* MapScreen::OpenBookScreen(const WString& name, int32_t x, int32_t y, int32_t number) {
    Screen* screen = nullptr;
    if (EndsWith(name, u"Balloon")) {
        screen = OpenScreen(name, "TutorialBalloon");
        // A -1 in either coordinate leaves the screen where it is.
        if (screen && x != -1 && y != -1) screen->SetPosition(float(x), float(y));
    } else if (name == u"phone_popups" || EndsWith(name, kPhoneSuffix)) {
        screen = OpenScreen(name, "Phone");
    } else {
        screen = OpenScreen(name, nullptr);
    }
    if (!screen) return nullptr;
    // Routes the screen's buttons to OnButtonClick, which closes dialogs and balloons.
    screen->SetButtonListener(this);
    // The number is the opening delay, in updates (-1: none); a screen
    // already up keeps its state.
    if (screen->GetScreenState() <= kScreenOpening) screen->SetOpenDelay(number);
    return screen;
}

// Calls share the one "phone_popups" screen, and SetUpCall tells it which call to show. Names
// without the phone suffix are ignored. The ring plays whether or not the cast to Phone succeeds.
void MapScreen::OpenPhonePopup(const WString& name) {
    if (!EndsWith(name, kPhoneSuffix)) return;
    if (auto* phone = dynamic_cast<Phone*>(OpenBookScreen(u"phone_popups", -1, -1, kPhonePopupNumber)))
        phone->SetUpCall(name, this);
    PlayBookSound(u"phone_ring");
}
