// Wrong clicks and their penalty, hints, bluebirds, panic, idle nudges, zone
// glow and the time rewards of finds in a row.
#include "engine/render/audio/Audio.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/core/random/Random.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/board/IBoardZone.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/items/Item.h"
#include "game/scenes/rules/BoardRulesAccess.h"
#include "game/scenes/rules/IBoardRulesPanel.h"
#include "game/scenes/rules/IBoardRulesPuzzle.h"
#include "game/scenes/rules/RewardManager.h"
#include "game/shell/game/Game.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"
#include "game/shell/records/ScenePuzzle.h"

#include <algorithm>
#include <cmath>

using namespace TolvEngine;

namespace {

constexpr float kWrongClickWindow = 1.0f;
// Distance from the previous wrong click that a further one must exceed to be counted.
constexpr float kWrongClickSpread = 5.0f;
constexpr int32_t kClicksToPenalty = 3;
constexpr int32_t kBadClicksForBalloon = 6;
constexpr float kClickPenaltySeconds = 30.0f;
constexpr float kPanicSeconds = 240.0f;
constexpr float kPanicNeedsMinutes = 4.0f;
constexpr int32_t kMaxBluebirds = 999;
constexpr int32_t kBluebirdsPerHint = 5;
constexpr int32_t kMaxHints = 5;
constexpr float kIdleSeconds = 10.0f, kLongIdleSeconds = 20.0f;
constexpr float kZoneGlowSeconds = 8.0f, kSeasonedZoneGlowSeconds = 10.4f;
constexpr int32_t kDefaultPlace = -1;

size_t RandomIndex(size_t count) { return Random::Next(Random::GetThreadGenerator()) % count; }

// A group row matches items of its group, another row just the one id. The test for an empty group
// keeps ungrouped items from matching a group row whose id is empty.
bool Matches(const FindListEntry& row, const Item& item) {
    return row.m_IsGroup ? !item.m_group.empty() && row.m_GroupID == item.m_group : row.m_ID == item.m_id;
}

// Gives the middle of the bounds, so 100 to 140 becomes 120. A null movie gives the origin.
Point2 CentreOf(Instance_Base* movie) {
    float l = 0, t = 0, r = 0, b = 0;
    if (movie) movie->GetBounds(l, t, r, b, true);
    return {(l + r) * 0.5f, (t + b) * 0.5f};
}

bool IsCASScene(const SceneInfo* scene) {
    const ProfileInfo* info = GetProfileInfo();
    return info && scene && info->IsCASScene(scene);
}

} // namespace

// Null when there is no panel or it does not implement the rules interface, so callers have to
// test it.
IBoardRulesPanel* RulesPanel(const Board& board) {
    return dynamic_cast<IBoardRulesPanel*>(board.GetGamePanelHandle().GetMovie<Instance_Base>());
}

IBoardRulesPuzzle* RulesPuzzle(const Board& board) { return dynamic_cast<IBoardRulesPuzzle*>(board.GetPuzzle()); }

void PlayBoardSound(const WString& name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

// Without a profile the first-time visitor's rules apply, which include the time penalties.
int32_t ProfileGameMode() {
    const ProfileInfo* info = GetProfileInfo();
    return info ? info->m_GameMode : kGameModeFirstTimeVisitor;
}

bool IsSeasonedProfile() { return ProfileGameMode() == kGameModeSeasonedTraveler; }

// Actions and wrong clicks ---------------------------------------------------------

void Board::OnPlayerAction() {
    ResetZoneGlowTimer();
    ResetIdleTimers();
    // A valid action breaks a run of wrong clicks, so the next wrong one starts at one again.
    m_wrongClickCount = 0;
    // UpdateIdleNudges compares this count with its thresholds for the in-a-row and bluebird
    // balloons.
    ++m_actionCount;
}

void Board::ResetZoneGlowTimer() { m_zoneGlowTimer = IsSeasonedProfile() ? kSeasonedZoneGlowSeconds : kZoneGlowSeconds; }

// Counts wrong clicks that come quickly and far enough apart; the third in a run costs time.
// Clicks that do not count make no sound and leave the reward state alone.
void Board::OnWrongClick(bool hasPosition, const WString& sound, float x, float y) {
    if (!m_scene || m_scene->m_Type == 3 || m_scene->m_Name == u"kitchen_scene_2" ||
        m_scene->m_Name == u"dining_room_scene_2")
        return;
    // Above the spread of 5, so a click without a position passes the distance test.
    float distance = 10.0f;
    if (hasPosition) {
        distance = std::hypot(x - m_lastWrongX, y - m_lastWrongY);
        // Stored even when the click is not counted, so distance is measured from the previous
        // positioned click and not from the last counted one.
        m_lastWrongX = x;
        m_lastWrongY = y;
    }
    // The first click of a run counts at once. After one at (100, 100), a click at (103, 104) is 5
    // away and ignored, while one at (106, 108) instead is 10 away and counts if the window is
    // still open.
    if (!(m_wrongClickCount == 0 || (distance > kWrongClickSpread && m_wrongClickWindow > 0))) return;
    m_wrongClickWindow = kWrongClickWindow;
    ++m_wrongClickCount;
    // A counted wrong click sends the reward manager back to idle.
    if (m_rewards) m_rewards->SetState(RewardManager::kIdle);
    // The third click returns early: it plays the penalty's sound instead of the usual one and
    // does not add to m_singleBadClicks.
    if (m_wrongClickCount >= kClicksToPenalty) {
        ApplyClickPenalty();
        m_wrongClickCount = 0;
        return;
    }
    ++m_singleBadClicks;
    IBoardRulesPanel* panel = RulesPanel(*this);
    // This counter is not reset with the run, so the balloon is requested from the sixth single
    // wrong click on, provided the hint button is enabled.
    if (m_singleBadClicks >= kBadClicksForBalloon && panel && panel->IsHintEnabled())
        ShowTutorialBalloon(u"Game_SNFSingleBadClickBalloon", 160, 134, 20, true);
    PlayBoardSound(sound.empty() ? WString(u"ui_60_wrong_action_puzzles") : sound);
}

void Board::ApplyClickPenalty() {
    // Scenes without a clock skip the whole penalty, sound included. In carefree mode the sound
    // below still plays but no time is taken.
    if (!m_scene || m_scene->m_TimeOff || IsCASScene(m_scene)) return;
    if (ProfileGameMode() != kGameModeCarefree) {
        IBoardRulesPanel* panel = RulesPanel(*this);
        if (panel && panel->IsHintEnabled())
            ShowTutorialBalloon(u"Game_BadClickingBalloon", 120, 34, 20, true);
        else if (panel && panel->IsSkipEnabled())
            ShowTutorialBalloon(u"Game_BadClickingPanicBalloon", 120, 34, 20, true);
        if (LevelInfo* level = GetCurrentLevelInfo()) {
            level->SubtractTime(kClickPenaltySeconds);
            // The penalty counts as time spent too: 30 seconds leave the clock and 30 are added to
            // the real time.
            level->m_RealTime += int32_t(kClickPenaltySeconds);
        }
    }
    PlayBoardSound(u"random_click_penalty");
}

// Hints -------------------------------------------------------------------------------

namespace {

// The open, visible rows a hint may point at.
std::vector<FindListEntry*> HintRows(const SceneInfo& scene) {
    // The pointers borrow rows owned by the scene's find list and are valid only while those rows
    // exist.
    std::vector<FindListEntry*> rows;
    // An empty result sends UseHint to the puzzle's own hint instead.
    if (scene.m_IsSNFDisabled) return rows;
    for (const auto& row : scene.m_FindList)
        if (!row->m_Found && row->m_IsInISpyList) rows.push_back(row.get());
    return rows;
}

// Order mode 1 points at the first open row; otherwise the row is random. Null means that there
// are no rows, which UseHint rules out before it dereferences the result.
FindListEntry* ChooseRow(const SceneInfo& scene, const std::vector<FindListEntry*>& rows) {
    if (rows.empty()) return nullptr;
    return scene.m_OrderMode == 1 ? rows.front() : rows[RandomIndex(rows.size())];
}

// Collects the items that satisfy one row and can be pointed at now: findable, and either visible
// or, inside a popup, reachable through an enabled twin zone.
std::vector<Item*> HintItems(const Board& board, const std::vector<std::unique_ptr<Item>>& items,
                             const FindListEntry& row) {
    std::vector<Item*> out;
    for (const auto& item : items) {
        if (!Matches(row, *item) || !item->m_findable) continue;
        // An object in a popup is hinted while its twin zone takes clicks.
        if (item->m_inPopup) {
            const IBoardZone* twin = board.FindTwinZone(*item);
            if (twin && !twin->IsZoneDisabled()) out.push_back(item.get());
            continue;
        }
        auto* movie = item->GetMovieHandle().GetMovie<Instance_Base>();
        if (movie && movie->IsVisible()) out.push_back(item.get());
    }
    return out;
}

} // namespace

// Answers for the single row that ChooseRow picks. It changes no hint count and sets no target.
bool Board::HasHintTarget() {
    if (!m_scene) return false;
    const auto rows = HintRows(*m_scene);
    const FindListEntry* row = ChooseRow(*m_scene, rows);
    return row && !HintItems(*this, m_items, *row).empty();
}

void Board::UseHint() {
    const Game* game = Game::GetInstance();
    LevelInfo* level = GetCurrentLevelInfo();
    // The requested state is tested as well, because a second call before the change to
    // kBoardHintShown takes effect would spend another hint.
    if (!m_scene || GetState() != kBoardPlaying || (game && game->IsPaused()) || !level || level->m_Hints <= 0 ||
        GetRequestedState() == kBoardHintShown)
        return;
    const auto rows = HintRows(*m_scene);
    // With no rows to point at, the puzzle may play its own hint; this method then spends nothing
    // itself.
    if (rows.empty()) {
        IBoardRulesPuzzle* puzzle = RulesPuzzle(*this);
        if (puzzle && puzzle->IsSnfHintEnabled()) puzzle->PlayHint();
        return;
    }
    const auto items = HintItems(*this, m_items, *ChooseRow(*m_scene, rows));
    // Returns before the counters change, so a row without a reachable item costs no hint.
    if (items.empty()) return;
    level->m_Hints = std::max(0, level->m_Hints - 1);
    level->m_PreviousHints = std::max(0, level->m_PreviousHints - 1);
    // Remembered for ShowHintEffect, which looks up this item's movie when it draws the effect.
    m_hintTarget = items[RandomIndex(items.size())];
    PlayBoardSound(u"ui_51_bowstring_hint");
    SetState(kBoardHintShown);
}

// Draws the effect on the chosen item, or on the puzzle's hint movie when no item is set. The
// panel is refreshed even if there is no target to draw on.
void Board::ShowHintEffect() {
    Instance_Base* target = m_hintTarget ? HintMovieOf(*m_hintTarget).GetMovie<Instance_Base>()
                                         : m_puzzleHintMovie.GetMovie<Instance_Base>();
    if (Instance_Movie* root = UiRoot(); root && target) {
        const Point2 centre = CentreOf(target);
        root->CreateParticleEffect(u"zpk6_hint_2", WString(), centre.x, centre.y);
    }
    const LevelInfo* level = GetCurrentLevelInfo();
    // A missing level counts as zero hints, which also disables the hint button below.
    const int32_t hints = level ? level->m_Hints : 0;
    if (IBoardRulesPanel* panel = RulesPanel(*this)) panel->SetHintCount(hints);
    if (hints == 0)
        if (IGamePanel* panel = GetGamePanel()) panel->SetHintEnabled(false);
}

// m_hintTarget is a borrowed pointer to one of the board's items, so it must be cleared before
// that item is destroyed.
void Board::ClearHintTargets() {
    m_hintTarget = nullptr;
    m_puzzleHintMovie = InstanceHandle();
}

// Bonus items ---------------------------------------------------------------------------

void Board::OnBluebirdFound(const WString& id) {
    Instance_Movie* root = UiRoot();
    if (Item* item = FindItemById(id); item && root) {
        const Point2 centre = CentreOf(item->GetMovieHandle().GetMovie<Instance_Base>());
        root->CreateParticleEffect(u"zpk6_blue_bird_find", WString(), centre.x, centre.y);
    }
    ProfileInfo* info = GetProfileInfo();
    // The total stops at 999.
    if (info && info->m_BluebirdsFound < kMaxBluebirds) ++info->m_BluebirdsFound;
    if (m_scene)
        for (const auto& entry : m_scene->m_BluebirdList) {
            if (entry->m_ID != id) continue;
            // An entry standing for several birds is counted down: from 3 to 2 to 1, and the next
            // find sets it to 0 and marks it found.
            if (entry->m_Count <= 1) {
                entry->m_Count = 0;
                entry->m_Found = true;
            } else {
                --entry->m_Count;
            }
            break;
        }
    IBoardRulesPanel* panel = RulesPanel(*this);
    // Without a profile the total is taken as 1, which leads to the ordinary find and earns no
    // hint.
    const int32_t found = info ? info->m_BluebirdsFound : 1;
    // Finds 5, 10, 15 and so on earn a hint. At the cap, 999 % 5 is 4, so further finds earn none.
    if (found % kBluebirdsPerHint != 0) {
        PlayBoardSound(u"ui_22_bluebird_found");
        ShowTutorialBalloon(u"Game_AboutBluebirdsBalloon", 160, 134, 20, true);
    } else {
        PlayBoardSound(u"ui_23_new_charge_added_to_hint_counter");
        if (LevelInfo* level = GetCurrentLevelInfo()) {
            // Holds the count from before the gain; the line below then adds one unless the level
            // already has 5.
            level->m_PreviousHints = std::max(0, level->m_Hints);
            if (level->m_Hints + 1 <= kMaxHints) ++level->m_Hints;
            if (panel) panel->SetHintCount(level->m_Hints);
        }
        CreateParticleEffect(u"zpk5_hint_ui", WString(), 90, 156);
        ShowTutorialBalloon(u"Game_HintEarnedBalloon", 160, 134, 40, true);
    }
    // A bluebird counts as a valid action, so the idle and glow timers restart and the run of
    // wrong clicks ends.
    OnPlayerAction();
    if (panel) panel->UpdateBluebirdCounter();
}

// Panic and skip ---------------------------------------------------------------------------

void Board::AskPanic() {
    // Opens the question that fits the mode and remaining time; the skipping itself is done in
    // DoPanic. Seasoned travelers are refused in both methods.
    const int32_t mode = ProfileGameMode();
    if (mode == kGameModeSeasonedTraveler) return;
    if (IsMinigame()) {
        OpenDialog(u"Game_ConfirmSkipMinigameDialog", true);
    } else if (mode != kGameModeCarefree) {
        const LevelInfo* level = GetCurrentLevelInfo();
        const float minutes = level ? level->m_TimeLeft / 60.0f : 0.0f;
        // More than four minutes must be left, which covers the 240 seconds DoPanic takes: at
        // exactly 240 the dialog says there is too little time, at 241 it asks for confirmation.
        if (minutes > kPanicNeedsMinutes)
            OpenDialog(m_scene && m_scene->m_Name.rfind(u"casino_scene_", 0) == 0
                           ? u"Game_ConfirmSkipPuzzlePanicDialog"
                           : u"Game_ConfirmPanicDialog",
                       true);
        else
            OpenDialog(u"Game_NoTimeForPanicDialog", true);
    } else {
        OpenDialog(u"Game_ConfirmPanicTimeFreeDialog", true);
    }
}

// Takes the time and completes the scene. The remaining time is not checked again here; that test
// is made in AskPanic.
void Board::DoPanic() {
    const int32_t mode = ProfileGameMode();
    if (mode == kGameModeSeasonedTraveler || !m_scene) return;
    if (IGamePanel* panel = GetGamePanel()) panel->SetSkipEnabled(false);
    if (mode != kGameModeCarefree)
        if (LevelInfo* level = GetCurrentLevelInfo()) {
            level->SubtractTime(kPanicSeconds);
            level->m_RealTime += int32_t(kPanicSeconds);
        }
    // This scene leads directly into its second part instead of ending in the ordinary way.
    if (m_scene->m_Name == u"kitchen_scene_1")
        CompleteAndGoTo(u"kitchen_scene_2");
    else
        CompleteScene();
}

// Each update of play --------------------------------------------------------------------

void Board::CreateRewardManager() {
    // Repeated calls keep the existing manager and its state.
    if (!m_rewards) m_rewards = std::make_unique<RewardManager>(this);
}

void Board::UpdateRules(float seconds) {
    if (m_wrongClickWindow > 0) {
        // Clamping at zero makes the exact test below reliable. When the window closes the run
        // ends, so the next wrong click is again the first.
        m_wrongClickWindow = std::max(0.0f, m_wrongClickWindow - seconds);
        if (m_wrongClickWindow == 0) m_wrongClickCount = 0;
    }
    UpdateIdleNudges(seconds);
    if (m_rewards) m_rewards->Tick();
}

// Timer A drives the help balloons and timer B the objective effect. Both stand still in CAS
// scenes, and so does the zone glow. The in-a-row and bluebird balloons depend on action counts
// instead of idle time.
void Board::UpdateIdleNudges(float seconds) {
    const bool cas = IsCASScene(m_scene);
    if (!cas) {
        m_idleTimerA += seconds;
        m_idleTimerB += seconds;
    }
    // Timer B is not reset while the effect is off, so switching it on after a long idle spell
    // shows the effect at the next update.
    if (m_idleTimerB > kIdleSeconds && m_objectiveEffectOn) {
        if (Instance_Movie* root = UiRoot()) root->CreateParticleEffect(u"zpk6_objective", WString(), 92, 174);
        m_idleTimerB = 0;
    }
    IBoardRulesPanel* panel = RulesPanel(*this);
    const bool hintButton = panel && panel->HasHintButton();
    const bool skipEnabled = panel && panel->IsSkipEnabled();
    if (m_idleTimerA > kIdleSeconds) {
        if (m_scene && m_scene->m_IsEscape) {
            bool opened = ShowTutorialBalloon(u"Game_DoNothingInPuzzlesBalloon", kDefaultPlace, kDefaultPlace, 20, true);
            // The second balloon is tried just when the first did not open. If neither opens,
            // timer A runs on and both are tried again at later updates, until past 20 seconds the
            // hint message balloon takes over.
            if (!opened && skipEnabled)
                opened = ShowTutorialBalloon(u"Game_DoNothingInEscapesBalloon", 160, 134, 20, true);
            if (opened) {
                m_idleTimerA = 0;
            } else if (m_idleTimerA > kLongIdleSeconds) {
                ShowTutorialBalloon(u"Game_AboutHintMessagesBalloon", 160, 134, 20, true);
                m_idleTimerA = 0;
            }
        } else if (hintButton) {
            bool opened = HasDictionariesToFind() &&
                          ShowTutorialBalloon(u"Game_AboutDictionariesBalloon", 160, 460, 20, true);
            if (!opened && panel->IsHintEnabled()) ShowTutorialBalloon(u"Game_UseHintBalloon", 160, 134, 20, true);
            // Reset whether or not a balloon opened, so in this branch the next attempt comes
            // after another ten seconds.
            m_idleTimerA = 0;
        } else if (skipEnabled && !IsMinigame()) {
            if (ShowTutorialBalloon(u"Game_DoNothingInPuzzlesBalloon", kDefaultPlace, kDefaultPlace, 20, true)) {
                m_idleTimerA = 0;
            } else if (m_idleTimerA > kLongIdleSeconds) {
                ShowTutorialBalloon(u"Game_AboutHintMessagesBalloon", 160, 134, 20, true);
                m_idleTimerA = 0;
            }
        } else {
            m_idleTimerA = 0;
        }
    }
    if (hintButton && m_scene) {
        bool opened = false;
        // Not tied to the idle timer: from the second level on, one valid action is enough in a
        // scene with a find list.
        if (m_actionCount >= 1 && GetCurrentLevelNumber() >= 2 && !m_scene->m_FindList.empty())
            opened = ShowTutorialBalloon(u"Game_AboutInARowBalloon", kDefaultPlace, kDefaultPlace, 20, true);
        // Offered after three actions, and not in the same update in which the balloon above
        // opened.
        if (!opened && m_actionCount >= 3 && m_scene->HasBluebirdsLeft())
            ShowTutorialBalloon(u"Game_AboutBluebirdsBalloon", kDefaultPlace, kDefaultPlace, 20, true);
    }
    if (!cas) {
        m_zoneGlowTimer -= seconds;
        if (m_zoneGlowTimer < 0) {
            // Restarted before the glow, so the rhythm continues even when the puzzle has no zones
            // to light through this interface.
            ResetZoneGlowTimer();
            if (IBoardRulesPuzzle* puzzle = RulesPuzzle(*this)) puzzle->GlowPopupZones();
        }
    }
}

// Time rewards ------------------------------------------------------------------------------

void Board::AddTime(int32_t seconds, InstanceHandle effect) {
    // With a live effect the time is credited when that effect dies, so the clock changes as the
    // animation ends; otherwise it is added at once.
    if (auto* flying = effect.GetMovie<Instance_Effect>()) {
        flying->SetDeathHandler(this);
        // The effect pointer is the key OnEffectDeath looks up; the handle is stored beside it so
        // that DetachTimeRewards can reach the effect later.
        m_pendingTimeRewards[flying] = PendingReward{seconds, effect};
        return;
    }
    if (LevelInfo* level = GetCurrentLevelInfo()) level->m_TimeLeft += float(seconds);
}

void Board::OnEffectDeath(Instance_Effect* effect) {
    if (!effect) return;
    const WString& name = effect->GetName();
    if (name.rfind(u"zpk5_hearts_hint", 0) == 0) return;
    // Rewards are paid here just for effects whose name starts with this text, so an effect passed
    // to AddTime has to carry such a name.
    if (name.rfind(u"zpk6_add_time_3", 0) != 0) return;
    const auto pending = m_pendingTimeRewards.find(effect);
    if (pending == m_pendingTimeRewards.end()) return;
    // Copied out first, because erasing the entry invalidates the iterator.
    const int32_t seconds = pending->second.seconds;
    m_pendingTimeRewards.erase(pending);
    // The empty handle takes AddTime's immediate path, so the seconds go to the clock and are not
    // queued again.
    AddTime(seconds, InstanceHandle());
}

// Pays out waiting rewards without letting their effects finish. Detaching afterwards keeps the
// later death of those effects from paying a second time.
void Board::CreditPendingRewards() {
    LevelInfo* level = GetCurrentLevelInfo();
    for (const auto& [effect, pending] : m_pendingTimeRewards)
        if (level) level->m_TimeLeft += float(pending.seconds);
    DetachTimeRewards();
}

// Drops waiting rewards without crediting them. The handler is removed only where it is still this
// board, so an effect that has since been given another handler keeps it.
void Board::DetachTimeRewards() {
    for (const auto& [effect, pending] : m_pendingTimeRewards)
        if (auto* flying = pending.effect.GetMovie<Instance_Effect>(); flying && flying->GetDeathHandler() == this)
            flying->SetDeathHandler(nullptr);
    m_pendingTimeRewards.clear();
}
