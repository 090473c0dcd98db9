// The screens a board opens over its scene: dialogs, tutorial balloons,
// letters and phone calls; the balloon that introduces a scene; the answers
// to their buttons; and the road after a lost scene.
#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/ui/screens/Screen.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Button.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/board/IBoardPuzzle.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/letters/Phone.h"
#include "game/scenes/rules/BoardRulesAccess.h"
#include "game/scenes/rules/IBoardRulesPuzzle.h"
#include "game/shell/locations/LocationHost.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"
#include "game/shell/tutorial/TutorialBalloons.h"

#include <algorithm>
#include <initializer_list>

using namespace TolvEngine;

namespace {

constexpr int32_t kSceneCursor = 1;
constexpr float kDialogAreaLeft = 200.0f;
// Stands in for both x and y when a balloon is opened without a place of its own.
constexpr float kDefaultBalloonPlace = 160.0f;
// The next three are opening delays in updates, handed to OpenScreen as its number.
constexpr int32_t kEnterBalloonNumber = 80;
constexpr int32_t kPhoneNumber = 30;
constexpr int32_t kLetterNumber = 40;
// One screen serves every phone call; the popup's own name goes to SetUpCall, which is told which
// call to show.
constexpr const char16_t* kPhoneScreen = u"phone_popups";
constexpr const char16_t* kPhoneSuffix = u"_phone_popup";
constexpr const char16_t* kMobilePopup = u"mobile_spopup";

bool StartsWith(const WString& text, const WString& head) { return text.compare(0, head.size(), head) == 0; }
bool EndsWith(const WString& text, const WString& tail) {
    // The size test must come first, as a text shorter than the tail would give compare a start
    // below zero.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
bool OneOf(const WString& text, std::initializer_list<const char16_t*> names) {
    return std::any_of(names.begin(), names.end(), [&text](const char16_t* name) { return text == name; });
}

// The run-time class of a screen opened by name; null for a name of no listed kind.
const char* ScreenClassFor(const WString& name) {
    if (EndsWith(name, u"Dialog")) return "Screen";
    if (EndsWith(name, u"Balloon")) return "TutorialBalloon";
    // The shared screen's name ends in "popups", so the suffix test alone would miss it and no
    // call could open.
    if (name == kPhoneScreen || EndsWith(name, kPhoneSuffix)) return "Phone";
    if (EndsWith(name, u"_letter")) return "Letter";
    return nullptr;
}

// Climbs from the instance itself through its parents and stops at the nearest screen; a null
// instance, or one outside a screen, gives null.
Screen* ScreenOf(Instance_Base* instance) {
    for (Instance_Base* at = instance; at; at = at->GetParent())
        if (auto* screen = dynamic_cast<Screen*>(at)) return screen;
    return nullptr;
}

// Keeps these scenes out of the plain search balloon's row and lets them into the crisis row of
// ShowEnterLevelBalloon.
bool IsCrisisScene(const WString& name) {
    return OneOf(name, {u"boboli_garden_crisis", u"kitchen_crisis", u"villa_attic_scene_crisis",
                        u"villa_garden_scene_crisis"});
}

} // namespace

// Opening --------------------------------------------------------------------------------

Screen* Board::OpenScreen(const WString& name, int32_t x, int32_t y, int32_t number, bool pause) {
    _ScreenMgr* screens = _ScreenMgr::GetInstance();
    if (!screens) return nullptr;
    // A screen already up is handed back untouched: no second Pause, no new place and no new
    // delay.
    if (screens->IsScreenOpen(name)) return screens->FindOpenScreen(name);
    // The kind is settled before anything is created, so a name with an unlisted ending returns
    // null with the board still running.
    const char* className = ScreenClassFor(name);
    if (!className) return nullptr;
    Screen* screen = screens->GetOrCreateScreenOfClass(name, className, name, true, true).GetMovie<Screen>();
    // A screen the libraries cannot make must not leave the board paused
    // behind nothing: the scene would stop for good.
    if (!screen) {
        Log(kLogGame, "Board: no screen %s can be made; the scene goes on", WideToUtf8(name).c_str());
        return nullptr;
    }
    // Comes after every null return above, because the Resume that answers it is called from the
    // screen's own buttons.
    if (pause) Pause();
    if (EndsWith(name, u"Dialog")) {
        screen->CenterInArea(kDialogAreaLeft, 0.0f);
    } else if (EndsWith(name, u"Balloon")) {
        // Both coordinates must be given: x 300 with y -1 puts the balloon at 160, 160, not at
        // 300, 160. Phones and letters are not placed here at all.
        const bool place = x != -1 && y != -1;
        screen->SetPosition(place ? float(x) : kDefaultBalloonPlace, place ? float(y) : kDefaultBalloonPlace);
    }
    // Clicks on the screen's buttons now arrive at the board's OnButtonClick, which closes the
    // screen and decides how play goes on.
    screen->SetButtonListener(this);
    // The number is the opening delay, in updates (-1: none); a screen
    // already up keeps its state.
    if (screen->GetScreenState() <= kScreenOpening) screen->SetOpenDelay(number);
    // A drag in progress ends here even when the caller did not ask for a pause.
    CancelDrag();
    if (Game* game = Game::GetInstance())
        if (GameCursor* cursor = game->GetCursor(); cursor && cursor->GetCurrentKind() != kSceneCursor) {
            cursor->SetKind(kSceneCursor, true);
            cursor->Refresh();
        }
    return screen;
}

bool Board::ShowTutorialBalloon(const WString& name, int32_t x, int32_t y, int32_t number, bool onlyWhenOn) {
    // Returns true when the balloon was really opened by this call, which is how
    // ShowEnterLevelBalloon knows to stop looking. A balloon turned away by the tests below is not
    // marked as shown, so it can still come at a later call.
    ProfileInfo* info = GetProfileInfo();
    if (!info || info->m_GameMode == kGameModeSeasonedTraveler) return false;
    // With balloons switched off in the profile, the essential ones still pass; a caller that
    // gives false for onlyWhenOn skips this test.
    if (onlyWhenOn && !info->m_TutorialBalloonsEnable && !IsEssentialBalloon(name)) return false;
    // The requested state is tested too, so a pause already asked for but not yet entered also
    // holds the balloon back. An open letter or phone call does the same through m_openMessages.
    if (GetState() != kBoardPlaying || GetRequestedState() != kBoardPlaying || m_openMessages > 0) return false;
    // One open screen named Game_ is enough to refuse, and the balloons of ShowEnterLevelBalloon
    // carry that prefix themselves, so they never stack.
    if (_ScreenMgr* screens = _ScreenMgr::GetInstance())
        for (Screen* screen : screens->GetOpenScreens())
            if (StartsWith(screen->GetName(), u"Game_")) return false;
    bool opened = false;
    if (!info->IsTutorialShown(name)) opened = OpenScreen(name, x, y, number, true) != nullptr;
    info->SetTutorialShown(name, true);
    return opened;
}

void Board::ShowEnterLevelBalloon() {
    // Also called by CloseMessagePopup, so a balloon held back by a letter or call gets its chance
    // when that closes.
    if (!m_scene || !IsCurrentBoard()) return;
    const SceneInfo& scene = *m_scene;
    const WString& name = scene.m_Name;
    const uint32_t initial = scene.GetInitialItemsToWin();
    // A starting count of 0 or 999 counts as items left whatever the present count is. With a
    // starting count of 12, it is true until the items to win reach 0.
    const bool itemsLeft = initial == 0 || initial == 999 || scene.GetItemsToWin() != 0;
    const WString& central = scene.m_CentralPanel;
    auto show = [this](const char16_t* balloon) {
        return ShowTutorialBalloon(balloon, -1, -1, kEnterBalloonNumber, true);
    };
    // The first balloon that opens pauses the board; the rest wait for a later entry.
    struct Row {
        bool when;
        const char16_t* balloon;
    };
    // The order is the priority, and all conditions are worked out before the first balloon is
    // tried. villa_garden_scene_crisis with items left matches both the drag row and the crisis
    // row: the drag balloon comes first, and the crisis one can follow at a later entry. A
    // starting count of 100 is kept out of the first row so that the long-level row can take it.
    const Row rows[] = {
        {central == u"ISpyCentralPanel" && itemsLeft && initial != 100 && !IsCrisisScene(name),
         u"Game_EnterSNFLevelBalloon"},
        {itemsLeft && OneOf(name, {u"arbor_rummage_scene_1", u"desk_drawer_scene_1", u"fountain_rummage_scene_1"}),
         u"Game_EnterRummageBalloon"},
        {itemsLeft && OneOf(name, {u"boboli_garden_scene_1", u"fountain_scene_1", u"villa_garden_scene_crisis"}),
         u"Game_EnterDragSNFLevelBalloon"},
        {itemsLeft && name == u"villa_courtyard_scene_2", u"Game_EnterRecreateSNFLevelBalloon"},
        {central == u"ISpyDictionaryCentralPanel" && itemsLeft && HasDictionariesToFind(),
         u"Game_EnterDictionarySNFLevelBalloon"},
        {initial == 100 && itemsLeft, u"Game_EnterLongSNFLevelBalloon"},
        {IsCrisisScene(name) && itemsLeft, u"Game_EnterCrisisSNFLevelBalloon"},
        {m_mode == kBoardZoom, u"Game_EnterZoomBalloon"},
        {scene.m_IsEscape, u"Game_EnterEscapeLevelBalloon"},
        {central == u"PuzzleCentralPanel" && !scene.m_IsEscape && name != u"villa_courtyard_scene_2",
         u"Game_EnterPuzzleLevelBalloon"},
        {IsPerfectMatchScene(), u"Game_EnterPerfectMatchLevelBalloon"},
        {name == u"ftm_rings_scene", u"Game_EnterFTMLevelBalloon"},
        {OneOf(name, {u"cake_ftd_scene", u"ravioli_recipe_ftd_scene", u"vowmere_bouquet_ftd_scene",
                      u"vowmere_gown_ftd_scene"}),
         u"Game_EnterFTDLevelBalloon"},
        {name == u"pipes_scene_1", u"Game_EnterPipesLevelBalloon"},
        {name == u"kitchen_scene_2", u"Game_EnterPaintingCakeLevelBalloon"},
        {name == u"dining_room_scene_2", u"Game_EnterPaintingAlmondsLevelBalloon"},
        {name == u"maze_scene_1", u"Game_EnterMazeLevelBalloon"},
        {name == u"fountain_clearing_scene_1", u"Game_EnterFountainCleaningLevelBalloon"},
        {name == u"jeweler_clearing_scene_1", u"Game_EnterEngraveLevelBalloon"},
        {name == u"entry_door_unravel_scene", u"Game_EnterUnravelVinesLevelBalloon"},
        {name == u"necklaces_unravel_scene", u"Game_EnterUnravelNecklacesLevelBalloon"},
        {OneOf(name, {u"centerpiece_jigsaw_scene", u"fountain_jigsaw_scene"}), u"Game_EnterJigsawSimpleLevelBalloon"},
        {OneOf(name, {u"bottles_jigsaw_scene", u"brida_jeweler_jigsaw_scene"}),
         u"Game_EnterJigsawMorePiecesLevelBalloon"},
        {name == u"fountain_jigsaw_shape_scene", u"Game_EnterJigsawShapesLevelBalloon"},
    };
    // A matching row whose balloon was shown before returns false, and the search goes on to the
    // next match.
    for (const Row& row : rows)
        if (row.when && show(row.balloon)) return;
}

// Messages ------------------------------------------------------------------------------------

void Board::ShowMessagePopup(const WString& name) {
    // A phone name never reaches OpenScreen itself: the shared phone screen is opened and then
    // told which call to set up. Other names are opened directly, and one that turns out to be a
    // letter gets the board as its listener.
    if (EndsWith(name, kPhoneSuffix)) {
        if (auto* phone = dynamic_cast<Phone*>(OpenScreen(kPhoneScreen, -1, -1, kPhoneNumber, true)))
            phone->SetUpCall(name, this);
    } else if (auto* letter = dynamic_cast<Letter*>(OpenScreen(name, -1, -1, kLetterNumber, true))) {
        letter->SetListener(this);
    }
    // Taken off again in CloseMessagePopup; while it is above zero, ShowTutorialBalloon refuses.
    ++m_openMessages;
}

void Board::CloseMessagePopup(Button* button) {
    // The count goes down and the board resumes before the enter balloon is tried, since that
    // balloon needs a playing board with no open message. The test keeps the count from falling
    // below zero when the button was not on a counted message.
    if (m_openMessages > 0) --m_openMessages;
    if (Screen* screen = ScreenOf(button)) screen->Close(false);
    Resume();
    ShowEnterLevelBalloon();
}

// Buttons ---------------------------------------------------------------------------------------

void Board::OnButtonClick(Button* button) {
    // Works in two stages. Story buttons are recognised by their own names, and each such branch
    // returns; what is left is judged by the name of the screen the button sits on. A new story
    // button must therefore be handled before the second stage.
    if (!button || !m_scene) return;
    const WString name = button->GetName();
    IBoardRulesPuzzle* puzzle = RulesPuzzle(*this);
    // Does nothing when the scene's puzzle lacks the rules interface, so the branches below can
    // call it without a test.
    auto advance = [puzzle](const char16_t* popup) {
        if (puzzle) puzzle->AdvanceScenePopup(popup);
    };
    if (name == u"phone_OK_bttn") {
        // In this scene the call does not complete the scene by itself: it enables a condition and
        // then asks for the win check, so the condition must be on before CheckWinCondition runs.
        // In other scenes the same button completes the scene at once.
        if (m_scene->m_Name == u"planners_desk_scene_1") {
            CloseMessagePopup(button);
            advance(kMobilePopup);
            if (puzzle) puzzle->EnableCondition(u"check_win_snf");
            CheckWinCondition();
        } else {
            advance(kMobilePopup);
            CloseMessagePopup(button);
            CompleteScene();
        }
        return;
    }
    if (OneOf(name, {u"planners_desk_1_letter_OK_bttn", u"hotel_room_2_letter_OK_bttn", u"brides_room_2_OK_bttn"})) {
        CloseMessagePopup(button);
        CompleteScene();
        return;
    }
    if (OneOf(name, {u"courtyard_2_letter_OK_bttn", u"fountain_dnd_letter_OK_bttn", u"close_bttn"})) {
        CloseMessagePopup(button);
        return;
    }
    if (name == u"end_bttn") {
        // Read before the calls below, so the choice rests on the scene as it was at the click. An
        // escape scene is completed but its board is not closed from here.
        const bool escape = m_scene->m_IsEscape;
        CloseMessagePopup(button);
        CompleteScene();
        if (!escape)
            if (Game* game = Game::GetInstance()) game->CloseCurrentBoard(false);
        return;
    }
    if (OneOf(name, {u"brides_room_OK_button", u"your_room_OK_button", u"bakery_phone_OK_bttn"})) {
        CloseMessagePopup(button);
        advance(kMobilePopup);
        CompleteScene();
        return;
    }
    if (name == u"your_room_coupons_OK_bttn") {
        advance(u"fake_progress_spopup");
        if (puzzle) puzzle->SetZoneFrame(u"envelop_view_scene", 3);
        CloseMessagePopup(button);
        return;
    }
    if (name == u"your_room_phone_OK_bttn") {
        advance(u"fake_progress_spopup");
        CloseMessagePopup(button);
        return;
    }
    if (name == u"lobby_OK_button") {
        CloseMessagePopup(button);
        advance(kMobilePopup);
        return;
    }
    if (OneOf(name, {u"conservatory_phone_OK_bttn", u"pool_OK_button"})) {
        CloseMessagePopup(button);
        AddItems(2);
        advance(kMobilePopup);
        return;
    }
    if (OneOf(name, {u"boutique1_phone_OK_bttn", u"boutique2_phone_OK_bttn", u"souvenir_shop_phone_OK_bttn"})) {
        CloseMessagePopup(button);
        // The reverse of the branch above: two items are taken away where that one adds two.
        RemoveItems(2);
        advance(kMobilePopup);
        return;
    }

    // Any other button is judged by its screen.
    Screen* screen = ScreenOf(button);
    if (!screen) return;
    const WString screenName = screen->GetName();
    // On these dialogs okButton alone means yes; another button counts as a refusal, and the
    // answer is passed on to Close.
    const bool ok = name == u"okButton";
    auto close = [screen, ok] { screen->Close(ok); };
    if (OneOf(screenName, {u"Game_YouLoseDialog", u"Game_YouLoseCrisisDialog", u"Game_LoseCleaningDialog",
                           u"Game_LoseCleaningJewelerDialog"})) {
        // A lost scene has no other way on from here, so a button other than OK leaves the dialog
        // open.
        if (!ok) return;
        close();
        LeaveAfterLoss();
    } else if (EndsWith(screenName, u"Balloon") || screenName == u"Game_NoTimeForPanicDialog") {
        close();
        Resume();
    } else if (screenName == u"Game_ConfirmSkipMinigameDialog") {
        close();
        // The dialog is closed first in both cases. OK disables the panel's skip button and hands
        // over to Skip without a Resume here; a refusal goes back to play.
        if (ok) {
            if (IGamePanel* panel = GetGamePanel()) panel->SetSkipEnabled(false);
            Skip();
        } else {
            Resume();
        }
    } else if (OneOf(screenName, {u"Game_ConfirmPanicDialog", u"Game_ConfirmPanicTimeFreeDialog"})) {
        close();
        if (ok)
            DoPanic();
        else
            Resume();
    } else if (screenName == u"Game_ConfirmSkipPuzzlePanicDialog") {
        close();
        if (ok) DoPanic();
        Resume();
    } else if (screenName == u"Game_LeaveMinigameDialog") {
        close();
        // Leaving closes the current board, so just the refusal needs a Resume.
        if (!ok)
            Resume();
        else if (Game* game = Game::GetInstance())
            game->CloseCurrentBoard(false);
    } else if (screenName == u"Game_ExitFromMinigameDialog") {
        close();
        if (ok)
            if (_ScreenMgr* screens = _ScreenMgr::GetInstance()) screens->BroadcastMessage("Quit Game");
    }
}

// Losing ------------------------------------------------------------------------------------------

WString Board::GetLoseDialogName() const {
    // Without a scene the name stays empty and the general dialog is chosen. The two clearing
    // scenes are tested before the active icon, so they keep their own dialogs even when the icon
    // is 3. A name added here must also join the lose dialogs in OnButtonClick, or its OK will not
    // lead to LeaveAfterLoss.
    const WString name = m_scene ? m_scene->m_Name : WString();
    if (name == u"jeweler_clearing_scene_1") return u"Game_LoseCleaningJewelerDialog";
    if (name == u"fountain_clearing_scene_1") return u"Game_LoseCleaningDialog";
    if (m_scene && m_scene->GetActiveIcon() == 3) return u"Game_YouLoseCrisisDialog";
    return u"Game_YouLoseDialog";
}

bool Board::IsPerfectMatchScene() const {
    return m_scene && OneOf(m_scene->m_Name, {u"pm_scene_from_restaurant_scene_1", u"pm_scene_from_your_room_2"});
}

bool Board::IsClearingScene() const {
    return m_scene && OneOf(m_scene->m_Name, {u"fountain_clearing_scene_1", u"jeweler_clearing_scene_1"});
}

void Board::LeaveAfterLoss() {
    // Up through the close-ups to the scene the book started.
    Board* top = this;
    // Starts with this board, so a scene without a parent ends up as its own top. From a close-up
    // inside a close-up the loop visits three boards, stops the looped sounds of each puzzle and
    // leaves top at the outermost.
    for (Board* board = this; board; board = board->GetParentBoard()) {
        if (IBoardPuzzle* puzzle = board->Puzzle()) puzzle->StopLoopedSounds();
        top = board;
    }
    // The level starts again with its clock and hints, so the next entry is not lost at once.
    GetLocationHost().RestartCurrentLevel(m_book);
    Game* game = Game::GetInstance();
    if (!game) return;
    // CloseCurrentBoard works on the current board, so the outermost one has to be made current
    // first; otherwise the close would fall on a close-up.
    if (game->GetCurrentBoard() != top) game->SetCurrentBoard(top);
    game->CloseCurrentBoard(false);
}
