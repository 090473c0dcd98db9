// The book's states, its per-frame work, clicks on the page and the spread's
// frame changes.
#include "game/shell/book/MapScreen.h"

#include "engine/core/StringUtil.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/time/TimeManager.h"
#include "engine/render/audio/Audio.h"
#include "engine/render/audio/SoundFadeMgr.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/RadioButton.h"
#include "game/shell/ambient/aAmbientSoundSystem.h"
#include "game/shell/book/BookLookup.h"
#include "game/shell/game/Game.h"
#include "game/shell/hud/Hud.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/HighScores.h"
#include "game/shell/records/ProfileInfo.h"

using namespace TolvEngine;

namespace {

// A transition page that also counts as an album page, though it lies outside the 55 to 59 range.
constexpr int32_t kTravelAlbumLevel = 48;
// Clicks on the strip below the pages are not the page's.
constexpr float kPageBottom = 710.0f;
// With this many profiles the final page's "new_player" button is disabled.
constexpr size_t kMaxProfiles = 5;
constexpr float kHudSlideSpeed = 0.5f;

// Without a time manager the step is zero, so the completion countdown stands still.
float FrameSeconds(ClockIndex clock) {
    const TimeManager* time = TimeManager::GetInstance();
    return time ? time->GetStepSeconds(clock) : 0.0f;
}

bool IsAlbumPage(int32_t level) {
    return level == kTravelAlbumLevel || (level >= MapScreen::kFirstAlbumLevel && level <= MapScreen::kLastLevel);
}

// A null level counts as not completed, so callers need no check of their own.
bool IsCompleted(const Level* level) { return level && level->IsCompleted(GetProfileLocations()); }

// With stopAtEnd false the sound is not stopped when the fade ends. Main_Theme is faded that way
// and album_music with true.
void FadeOut(const char16_t* name, bool stopAtEnd) {
    if (SoundFadeMgr* fades = SoundFadeMgr::GetInstance()) fades->FadeOut(name, 1.0f, -1.0f, 0.0f, stopAtEnd, false);
}

void FadeIn(const char16_t* name, bool restart) {
    if (SoundFadeMgr* fades = SoundFadeMgr::GetInstance()) fades->FadeIn(name, 1.0f, 0.0f, 1.0f, restart, false, true);
}

// Also lifts a pause on the audio, since a fade-in alone would not be heard while it is paused.
void FadeInMainTheme() {
    FadeIn(u"Main_Theme", true);
    if (Audio* audio = Audio::GetInstance()) audio->SetPaused(false);
}

// The direction is set before playback starts, so the part does not begin by moving the wrong way.
void PlayPart(const InstanceHandle& part, bool reversed) {
    if (Instance_Movie* movie = PartMovie(part)) {
        movie->SetReverse(reversed);
        movie->SetPlaying(true);
    }
}

void PurgeUnused() {
    if (ResourceManager* resources = ResourceManager::GetInstance()) resources->PurgeUnused();
}

} // namespace

// States --------------------------------------------------------------------

void MapScreen::OnEnterState(int32_t state) {
    switch (state) {
    case kBookTurning:
        // Keeps a second click on OK from confirming the page again once the turn has begun.
        EnablePart(FindComponentByName(this, u"okButton"), false);
        break;
    case kBookGameMode: {
        if (Game* game = Game::GetInstance()) game->RemoveLoadingAnimation();
        const InstanceHandle ok = FindComponentByName(this, u"okButton");
        EnablePart(ok, true);
        ShowPart(ok, true);
        // The same button serves two pages with different captions: frame 1 here, frame 0 on the
        // new-player page, where OnUpdate sets it.
        SetPartFrame(ok.GetChildByName(u"text"), 1);
        SetMenuButton(false);
        break;
    }
    case kBookIdle:
        // With no level chosen there is no page to set up.
        if (GetCurrentLevelNumber() != kNoLevel) EnterIdle();
        break;
    default:
        break;
    }
}

// Brings a freshly shown page to life: records a finished game, picks the music, shows or retracts
// the album arrows, builds the signs, arranges the completion check and starts the HUD. The final
// page leaves halfway through.
void MapScreen::EnterIdle() {
    Game* game = Game::GetInstance();
    if (game) game->RemoveLoadingAnimation();
    ProfileInfo* info = GetProfileInfo();
    const int32_t levelNumber = GetCurrentLevelNumber();
    IProfileMgr* store = IProfileMgr::GetInstance();
    // Page 54 can be entered again, for example from the album's last arrow, so m_HighScoreSet
    // keeps the same game from being inserted twice. The table is expected to be the first global
    // info; if it is not there, the flags are still set. m_IsGameCompleted later sends that arrow
    // to 54 instead of 49.
    if (levelNumber == kFinalLevel && info && !info->m_HighScoreSet && store && store->GetCurrentProfile()) {
        HighScores* scores = store->GetGlobalInfos().empty() ? nullptr
                                                             : dynamic_cast<HighScores*>(store->GetGlobalInfos()[0].get());
        if (scores) scores->Insert(store->GetCurrentProfile()->GetName(), info->m_GameMode, uint32_t(GetTotalRealTime()));
        info->m_IsGameCompleted = true;
        info->m_HighScoreSet = true;
    }
    const InstanceHandle ok = FindComponentByName(this, u"okButton");
    EnablePart(ok, false);
    ShowPart(ok, false);
    SetMenuButton(true);

    const InstanceHandle left = Part(u"left_btn_anim"), right = Part(u"right_btn_anim");
    if (IsAlbumPage(levelNumber)) {
        FadeOut(u"Main_Theme", false);
        FadeIn(u"album_music", false);
        // Level 48 shares the album music but has no arrows set up, as it is left by a click on
        // the page.
        if (levelNumber >= kFirstAlbumLevel) {
            // Frame 0 means the arrows are not out yet, so they are played in once. When moving
            // between album pages they are past frame 0 and stay as they are. The left arrow's
            // frame decides for both.
            if (Instance_Movie* l = PartMovie(left); l && l->GetCurrentFrame() == 0) {
                for (const InstanceHandle& arrow : {left, right}) {
                    SetPartFrame(arrow, 1);
                    PlayPart(arrow, false);
                }
            }
            ShowPart(left, true);
            ShowPart(right, true);
            // Disabled on 55, where going back would lead out of the album to 54. The next arrow
            // stays enabled on 59 because it leads back into the book.
            EnablePart(FindNamed(left.GetMovie<Instance_Base>(), u"prevPageBtn"), levelNumber != kFirstAlbumLevel);
            const InstanceHandle next = FindNamed(right.GetMovie<Instance_Base>(), u"nextPageBtn");
            EnablePart(next, true);
            SetPartFrame(next.GetChildByName(u"prev_exit"), levelNumber == kLastLevel ? 1 : 0);
        }
    } else {
        // Off the album pages the arrows are played in reverse to withdraw them.
        FadeOut(u"album_music", true);
        PlayPart(left, true);
        PlayPart(right, true);
        // The final page has no locations to play, so it returns before the signs, the completion
        // timer, the ambience and the HUD.
        if (levelNumber == kFinalLevel) {
            CreateParticleEffect(u"zpk6_final_gratz", WString(), 745.0f, 242.0f);
            PlayBookSound(u"game_won");
            FadeInMainTheme();
            return;
        }
    }

    CreateLocationSigns(m_locations);
    RefreshLocationSigns();
    // Immediate pages are checked now. Others wait kCompletionDelay, 2.5 seconds of game time
    // counted down in UpdateIdle. The signs are made and refreshed before either kind of check.
    if (IsImmediatePage()) {
        CheckLevelComplete();
        m_completionTimer = kCompletionTimerOff;
    } else {
        m_completionTimer = kCompletionDelay;
    }

    const Level* level = GetCurrentLevel();
    const bool completed = IsCompleted(level);
    // Read again rather than taken from levelNumber, in case the check above changed the level.
    const int32_t number = GetCurrentLevelNumber();
    // Once completed, these two pages swap their background and hide the first child of
    // "bookEffects".
    if ((number == 38 || number == 47) && completed) {
        ShowPart(Part(u"pagesBg"), false);
        ShowPart(Part(u"pagesBg1"), true);
        if (Instance_Base* first = FirstChild(Part(u"bookEffects").GetMovie<Instance_Base>())) first->SetVisible(false);
        ShowLevelCaption();
    }
    SetInputEnabled(true);
    m_ambience->Start();
    if (game) game->SetLoading(false, true);
    CapturePages();

    const WString page = level ? level->m_LocationsPage : WString();
    // The HUD slides in after a full page turn on ordinary pages, not on travel pages or album
    // pages from 55 up. It is rewound to frame 0 first; on a completed level it stays there.
    if (GetTurnTime() >= kTurnLength && number < kFirstAlbumLevel && page != u"transition") {
        if (Instance_Movie* hud = PartMovie(m_hud)) {
            hud->SetFrame(0);
            if (!completed) {
                hud->SetFrameMultiplier(kHudSlideSpeed);
                hud->SetReverse(false);
                hud->SetPlaying(true);
                // The carefree mode uses frame 1 of the time display, the other modes frame 0.
                SetPartFrame(m_hud.GetChildByName(u"book_time_remaining"),
                             info && info->m_GameMode == kGameModeCarefree ? 1 : 0);
            }
        }
    }
    if (page == u"crisis") FadeOut(u"Main_Theme", false);
    // Picks between alert and main theme. Level 38 sounds the alert until completed and then gets
    // the theme; level 40 gets the theme even when unfinished. Album pages keep the music chosen
    // above.
    if ((IsImmediatePage() || number == 38) && !completed && number != 40) {
        PlayBookSound(u"ui_59_vowmere_crisis_alert");
        ShowPart(Part(u"pagesBg1"), false);
    } else if (!IsAlbumPage(number)) {
        FadeInMainTheme();
    }
    // Level 38 carries two versions of its page, and exactly one is shown depending on completion.
    if (number == 38) {
        ShowPart(m_locations.GetChildByName(u"customization1"), completed);
        ShowPart(m_locations.GetChildByName(u"customization2"), !completed);
    }
    if (number == 47 && completed) SetPartFrame(m_locations.GetChildByName(u"customization1.customization_47"), 1);
    // Comes last, after the new page has built its signs.
    PurgeUnused();
}

// Undoes the ambience and menu button set up by EnterIdle. The ambience may not have been started,
// as on the final page, so Stop can run without a matching Start.
void MapScreen::OnExitState(int32_t state) {
    if (state != kBookIdle) return;
    m_ambience->Stop();
    SetMenuButton(false);
}

void MapScreen::SetMenuButton(bool enabled) {
    // The book's Escape: the main-menu button answers it whenever it is enabled.
    const InstanceHandle menu = FindComponentByName(this, u"main_menu_bttn");
    EnablePart(menu, enabled);
    // Done on both calls; only the enabled flag differs between them.
    if (Button* button = menu.GetMovie<Button>()) button->SetCancelButton(true);
    AddPartAsGlobalHandler(menu);
}

// kBookShowing lasts a single update, so the work of EnterIdle begins on the update after the page
// was shown.
void MapScreen::OnUpdateState(int32_t state) {
    if (state == kBookShowing) {
        SetState(kBookIdle);
    } else if (state == kBookIdle) {
        UpdateIdle();
    }
}

void MapScreen::UpdateIdle() {
    const int32_t number = GetCurrentLevelNumber();
    IProfileMgr* store = IProfileMgr::GetInstance();
    // Applied on each update so that the button stays disabled at five or more profiles while the
    // page is open.
    if (number == kFinalLevel && store && store->GetProfiles().size() >= kMaxProfiles) {
        const InstanceHandle button = Part(u"new_player");
        EnablePart(button, false);
        SetPartFrame(button, 3);
    }
    const Level* level = GetCurrentLevel();
    if (!level) return;
    // The ambience runs on the system clock, the completion wait on the game's.
    m_ambience->Update(FrameSeconds(kSystemTime));
    _ScreenMgr* screens = _ScreenMgr::GetInstance();
    // Waits until the main menu dialog is closed so the balloon does not open over it. The call
    // repeats on each update, and ShowTutorialBalloon drops it once the balloon has been shown.
    if (number == 1 && !(screens && screens->FindOpenScreen(u"MainMenuDialog")))
        ShowTutorialBalloon(u"Game_EnterBookLevelBalloon", 222, 200, 100);
    // The frames of "bookEffects" are indexed by level number. Comparing first avoids setting the
    // same frame again on each update.
    if (Instance_Movie* effects = PartMovie(Part(u"bookEffects")); effects && effects->GetCurrentFrame() != number)
        effects->SetFrame(number);
    // Repeated after the frame is set, because a frame change can bring in a new first child that
    // EnterIdle did not hide.
    if (number == 38 && IsCompleted(level))
        if (Instance_Base* first = FirstChild(Part(u"bookEffects").GetMovie<Instance_Base>())) first->SetVisible(false);
    // The exact comparison works because the off value is assigned, not computed. With steps of
    // 0.02 seconds the 2.5 second wait takes about 125 updates.
    if (m_completionTimer != kCompletionTimerOff) {
        m_completionTimer -= FrameSeconds(kGameTime);
        if (m_completionTimer <= 0) {
            // Turned off before the check, so it runs once per wait and a new wait begun during
            // the check would not be wiped out.
            m_completionTimer = kCompletionTimerOff;
            CheckLevelComplete();
        }
    }
}

// Clicks, updates and frames ------------------------------------------------

void MapScreen::OnMouseUp(InstanceHandle handle, int32_t) {
    Game* game = Game::GetInstance();
    // The pending flag is tested first, so the locked-mode dialog cannot open while a new player
    // is still being entered.
    if ((game && game->IsNewPlayerPending()) || HandleLockedSeasonedClick()) return;
    if (GetLocalMousePosition().y >= kPageBottom) return;
    Instance_Movie* pages = PagesMovie();
    const Level* level = GetCurrentLevel();
    // A click on a travel page starts the journey. The state test keeps further clicks from
    // starting a second one, since the block itself ends in kBookTurning.
    if (pages && level && level->m_LocationsPage == u"transition" && GetState() != kBookTurning) {
        if (level->m_Number == kTravelAlbumLevel) {
            SetCurrentLevel(kFirstAlbumLevel, true);
            return;
        }
        if (Instance_Movie* clicked = handle.GetMovie<Instance_Movie>())
            if (Instance_Movie* travel = PartMovie(clicked->GetChildByName(u"customization1.transition")))
                travel->SetPlaying(true);
        const int32_t n = level->m_Number;
        // Levels 11 and 44 share one train effect, 39 has its own, 51 has its own plane, and the
        // rest use the common plane.
        const char16_t* effect = n == 11 || n == 44 ? u"zpk6_book_train_lvl_11"
                                 : n == 39          ? u"zpk6_book_train_lvl_39"
                                 : n == 51          ? u"zpk6_plane_fly_51"
                                                    : u"zpk6_plane_fly";
        // Must list the same levels as the train effects above, or the sound will not fit the
        // picture.
        const bool train = n == 11 || n == 44 || n == 39;
        // The book listens for the effect's end, and OnEffectDeath then continues the journey.
        if (auto* e = CreateParticleEffect(effect, u"zpk6_transition", 0.0f, 0.0f).GetMovie<Instance_Effect>())
            e->SetDeathHandler(this);
        PlayBookSound(train ? u"book_transition_train" : u"book_transition_plane");
        SetState(kBookTurning);
    }
    // Also reached after the travel block above, where the BaI test fails because the page is
    // "transition". A BaI page moves on only once its "clickToContinue" part is visible; level 47
    // moves on once completed.
    if (pages && pages->GetCurrentFrame() == 1) {
        const Instance_Base* more = Part(u"clickToContinue").GetMovie<Instance_Base>();
        const Level* current = GetCurrentLevel();
        if (more && more->IsVisible() && current && current->m_LocationsPage == u"BaI") GoToNextLevel();
        if (GetCurrentLevelNumber() == 47 && IsCompleted(GetCurrentLevel())) GoToNextLevel();
    }
}

void MapScreen::OnUpdate(InstanceHandle handle) {
    PhotoAlbum::OnUpdate(handle);
    // The base class sees updates from any handle, while the work below is done for the book's own
    // handles.
    if (handle != GetMovieHandle() && handle != GetHandle()) return;
    m_enteringEffects.StartMissing();
    // The added second moves the time off the reported value, so the state after a turn is set
    // only once. Level 0 leads to the game-mode page, other levels to idle.
    if (GetTurnTime() == kTurnReported) {
        SetState(GetCurrentLevelNumber() != kGameModeLevel ? kBookIdle : kBookGameMode);
        SetTurnTime(GetTurnTime() + 1.0);
    }
    Instance_Movie* pages = PagesMovie();
    // On the new-player page OK is enabled only while the name holds more than blanks. Level 0 is
    // exempt because it asks for no name.
    if (pages && pages->GetCurrentFrame() == 0) {
        const InstanceHandle ok = FindComponentByName(this, u"okButton");
        const bool named = !Trim(TypedText(FindNamed(pages, u"text"))).empty();
        EnablePart(ok, named || GetCurrentLevelNumber() == kGameModeLevel);
        SetPartFrame(ok.GetChildByName(u"text"), 0);
    }
    const Level* level = GetCurrentLevel();
    if (level && m_locations.IsValid() && level->m_LocationsPage == u"BaI") {
        Instance_Movie* custom = PartMovie(m_locations.GetChildByName(u"customization2"));
        const Instance_Movie* paper = custom ? PartMovie(custom->GetChildByName(u"paper_anim")) : nullptr;
        // Frames count from zero, so a 30-frame animation ends at 29. Until then "customization2"
        // keeps the mouse from what lies under it.
        if (paper && paper->GetCurrentFrame() == paper->GetNumFrames() - 1) custom->SetEatingMouse(false);
    }
}

void MapScreen::OnFrameChanged(InstanceHandle handle) {
    const Instance_Movie* movie = handle.GetMovie<Instance_Movie>();
    if (!movie) return;
    const bool isPages = handle == GetPages() || movie == PagesMovie();
    const bool isLocations = m_locations.IsValid() && movie == PartMovie(m_locations);
    // Sets up the game-mode choices that OnGameModeOk later reads. Unlocked, "seasoned" is shown,
    // enabled and selected. Locked, it is hidden, its text goes to frame 1 and "ftv" is selected
    // instead.
    if (isPages || (isLocations && movie->GetFrameLabel() == u"choose")) {
        const ProfileInfo* info = GetProfileInfo();
        if (!info) return;
        const bool locked = info->m_IsSeasonedTravelerLocked;
        const InstanceHandle seasoned = Part(u"seasoned");
        ShowPart(seasoned, !locked);
        EnablePart(seasoned, !locked);
        if (auto* radio = seasoned.GetMovie<RadioButton>(); radio && !locked) radio->SetSelected(true);
        SetPartFrame(Part(u"seasoned_txt"), locked ? 1 : 0);
        if (auto* ftv = Part(u"ftv").GetMovie<RadioButton>(); ftv && locked) ftv->SetSelected(true);
        return;
    }
    if (!isLocations) return;
    const Level* level = GetCurrentLevel();
    if (!level) return;
    // The final page picks its version by game mode, not by the level's customization label.
    if (level->m_Number == kFinalLevel) {
        const ProfileInfo* info = GetProfileInfo();
        SetPartFrame(m_locations.GetChildByName(u"customization1"), info && info->m_GameMode == kGameModeSeasonedTraveler ? 1 : 0);
    } else if (!level->m_PageCustomization.empty()) {
        // A page need not have all three parts; those that are missing are skipped.
        for (const char16_t* name : {u"customization1", u"customization2", u"customization3"})
            if (Instance_Movie* custom = PartMovie(m_locations.GetChildByName(name)))
                custom->SetFrameFromLabel(level->m_PageCustomization);
    }
    // Done after the customization frames are set, so that the signs are made from the layout the
    // page ends up showing.
    CreateLocationSigns(m_locations);
    RefreshLocationSigns();
    if (Hud* hud = GetHudPanel()) hud->Refresh();
}
