// The book: construction, loading, the level changes and the signs. The
// states, the page's input and the console are in MapScreenStates.cpp, the
// buttons and dialogs in MapScreenButtons.cpp.
#include "game/shell/book/MapScreen.h"


#include "engine/core/EngineManager.h"
#include "engine/core/StringUtil.h"
#include "engine/core/console/Console.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "game/shell/ambient/aAmbientSoundSystem.h"
#include "game/shell/book/BookLookup.h"
#include "game/shell/book/LocationView.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/hud/Hud.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(MapScreen, "MapScreen", PhotoAlbum, &CreateNew<MapScreen>, u"MapScreen")

const LuaClassSpec& MapScreen::GetLuaClassSpec() {
    static const LuaClassSpec desc{"MapScreen", {&PhotoAlbum::GetLuaClassName}, {},
                                   &LuaClass<MapScreen>::ConstructFromLua};
    return desc;
}

namespace {

constexpr const char* kMapAmbience = "Ambient\\map.ini";
// The frame the locations spread is sent to before its page is chosen.
constexpr int32_t kLocationsResetFrame = 1000;

void PurgeUnused() {
    if (ResourceManager* resources = ResourceManager::GetInstance()) resources->PurgeUnused();
}

WString LevelPage(const Level* level) { return level ? level->m_LocationsPage : WString(); }

int32_t GameMode() {
    const ProfileInfo* info = GetProfileInfo();
    return info ? info->m_GameMode : 1;
}

bool IsCompleted(const Level* level) { return level && level->IsCompleted(GetProfileLocations()); }

} // namespace

MapScreen* GetGameBook() {
    Game* game = Game::GetInstance();
    return game ? game->GetBook() : nullptr;
}

MapScreen::MapScreen() : m_records(this), m_ambience(std::make_unique<aAmbientSoundSystem>(kMapAmbience)) {
    m_records.ReadFiles();
    SetInputEnabled(false);
}

MapScreen::~MapScreen() {
    // m_console is set only while the commands are registered. The console was given this book as
    // their receiver, so they have to go before the book does.
    if (m_console) RegisterConsoleCommands(*m_console, false);
    // Effects still running must not report to a deleted book.
    for (const auto& [effect, location] : m_enteringEffects.pending)
        if (auto* e = effect.GetMovie<Instance_Effect>()) e->SetDeathHandler(nullptr);
}

void MapScreen::Init(const WString& name) { PhotoAlbum::Init(name); }

void MapScreen::UpdateBook() { StateMachine::Update(); }

Instance_Movie* MapScreen::PagesMovie() const { return GetPages().GetMovie<Instance_Movie>(); }

InstanceHandle MapScreen::Part(const WString& name) { return FindNamed(this, name); }

Hud* MapScreen::GetHudPanel() const { return dynamic_cast<Hud*>(m_hud.GetMovie<Instance_Base>()); }

// Loading -------------------------------------------------------------------

void MapScreen::OnLoad(InstanceHandle handle) {
    // The base class gets each load passed in, but the set-up below runs only for the instance
    // named BookScreen. Without a profile, or during the intro or with a new player pending, the
    // book goes to its new player state; otherwise it opens at the stored level.
    PhotoAlbum::OnLoad(handle);
    const Instance_Base* loaded = handle.GetMovie<Instance_Base>();
    if (!loaded || loaded->GetName() != u"BookScreen") return;
    m_hud = FindComponentByName(this, u"Hud");
    if (Hud* hud = GetHudPanel()) hud->SetOwner(this);
    Game* game = Game::GetInstance();
    if (!GetProfileInfo() || (game && (game->GetState() == eGameIntro || game->IsNewPlayerPending()))) {
        AddPartAsGlobalHandler(FindComponentByName(this, u"okButton"));
        SetState(kBookNewPlayer);
        if (game) game->RemoveLoadingAnimation();
    } else {
        // OpenProfileBook and the sign set-up look for the locations spread among the pages, so
        // the pages go to frame 1 first.
        if (Instance_Movie* pages = PagesMovie()) pages->SetFrame(1);
        OpenProfileBook();
        // Needs a current level, which OpenProfileBook sets to 1 for a profile that has none.
        CreateLocationSigns(GetPages().GetChildByName(u"locations"));
        SetState(GetCurrentLevelNumber() != kGameModeLevel ? kBookShowing : kBookGameMode);
    }
    ShowPart(Part(u"left_btn_anim"), false);
    ShowPart(Part(u"right_btn_anim"), false);
    SetBlocksMouse(false);
}

// Levels --------------------------------------------------------------------

void MapScreen::SetCurrentLevel(int32_t level, bool animate) {
    // Changes the page either by an animated turn or directly. Without a profile nothing happens
    // beyond the purge. A level above kLastLevel changes neither page nor stored number, but the
    // player name and caption are still brought up to date.
    PurgeUnused();
    ProfileInfo* info = GetProfileInfo();
    if (!info) return;
    Instance_Movie* pages = PagesMovie();
    if (level <= kLastLevel) {
        const int32_t old = info->m_CurrentLevelNumber;
        // Asking for the level already stored never turns the page: OpenProfileBook on a profile
        // at level 12 passes 12 with animate true and gets the direct change.
        const bool turn = old != level && animate;
        CapturePages();
        // From no level, the game mode page or frame 0, the pages move to frame 1 and the
        // locations handle is looked up afresh, with the book as the spread's event handler.
        if (old == kNoLevel || old == kGameModeLevel || (pages && pages->GetCurrentFrame() == 0)) {
            if (pages) pages->SetFrame(1);
            m_locations = GetPages().GetChildByName(u"locations").AsMovie();
            if (Instance_Movie* locations = PartMovie(m_locations)) locations->SetEventHandler(this);
        }
        info->m_CurrentLevelNumber = level;
        Instance_Movie* locations = PartMovie(m_locations);
        if (level != kGameModeLevel && locations) locations->SetFrame(kLocationsResetFrame);
        const Level* current = GetCurrentLevel();
        const WString page = LevelPage(current);
        if (turn) {
            SetState(kBookTurning);
            // Going from 5 to 3 turns backwards. From the last level only the step to the one
            // before it does; another target, such as level 1, counts as going on round and turns
            // forwards. m_turnBackwards overrides this for one turn and is then cleared.
            const bool backwards = (old > level && !(old == kLastLevel && level != kLastLevel - 1)) || m_turnBackwards;
            StartPageTurn(page, backwards);
            m_turnBackwards = false;
            SetPartFrame(m_hud.GetChildByName(u"book_time_remaining"), GameMode() == kGameModeCarefree ? 1 : 0);
            if (Instance_Movie* hud = PartMovie(m_hud)) {
                hud->SetReverse(true);
                hud->SetPlaying(true);
            }
        } else {
            if (locations && locations->GetFrameLabel() != page) {
                locations->SetFrameFromLabel(page);
            } else if (locations && current && !current->m_PageCustomization.empty()) {
                if (Instance_Movie* custom = PartMovie(locations->GetChildByName(u"customization1")))
                    custom->SetFrameFromLabel(current->m_PageCustomization);
            }
            CapturePages();
        }
    }
    if (auto* name = FindNamed(pages, u"playerName").GetMovie<Instance_Text>()) {
        const IProfileMgr* store = IProfileMgr::GetInstance();
        const IProfile* profile = store ? store->GetCurrentProfile() : nullptr;
        if (profile) name->SetText(profile->GetName());
    }
    ShowLevelCaption();
    if (LevelPage(GetCurrentLevel()) == u"BaI") {
        if (GetCurrentLevelNumber() != 29) ShowPart(Part(u"customization1"), false);
        ShowPart(Part(u"clickToContinue"), false);
    }
    PurgeUnused();
}

void MapScreen::ShowLevelCaption() {
    auto* caption = dynamic_cast<Instance_Text*>(FirstChild(FindNamed(PagesMovie(), u"level_captions").GetMovie<Instance_Base>()));
    if (!caption) return;
    const int32_t level = GetCurrentLevelNumber();
    caption->SetText(FormatW(u"|T|CaptionLev%d", level));
    // These two captions stay hidden until their level is completed; for other levels the
    // visibility is left as it was.
    if (level == 38 || level == 47) caption->SetVisible(IsCompleted(GetCurrentLevel()));
}

// Moves one level on and stops at kLastLevel. Whether the page turns depends on the level being
// left, so it is worked out before SetCurrentLevel changes that level.
void MapScreen::GoToNextLevel() {
    const ProfileInfo* info = GetProfileInfo();
    if (!info || info->m_CurrentLevelNumber >= kLastLevel) return;
    PlayBookSound(u"ui_28_level_unlocks");
    const int32_t current = info->m_CurrentLevelNumber;
    const bool animate = current == kNoLevel || current == 38 || current == 47 || !IsImmediatePage();
    int32_t next = current + 1;
    // Level 53 is played in Seasoned Traveler mode only.
    if (next == 53 && info->m_GameMode != kGameModeSeasonedTraveler) next = 54;
    SetCurrentLevel(next, animate);
}

// Tells whether GoToNextLevel may leave the current page without a turn: true for crisis pages
// other than level 38's, for level 40, and when there is no level.
bool MapScreen::IsImmediatePage() const {
    const Level* level = GetCurrentLevel();
    if (!level) return true;
    if (level->m_LocationsPage == u"crisis" && level->m_Number != 38) return true;
    return level->m_Number == 40;
}

// Marks are cleared even when the level isn't finished. For a finished level the time spent is
// added to the profile's total before moving on, because GoToNextLevel changes the current level.
void MapScreen::CheckLevelComplete() {
    ClearLevelSignMarks();
    Level* level = GetCurrentLevel();
    ProfileInfo* info = GetProfileInfo();
    if (!info || !IsCompleted(level)) return;
    if (const LevelInfo* clock = level->m_LevelInfo.get()) {
        const float initial = info->m_GameMode == kGameModeSeasonedTraveler ? clock->m_SeasonedInitialTime : clock->m_InitialTime;
        // An initial time of 600 with 150.5 left gives 449.5, and the cast adds 449.
        info->m_OverallTime += int32_t(initial - clock->m_TimeLeft);
    }
    // Level 47 waits for a click on the page.
    if (level->m_Number != 47) GoToNextLevel();
}

void MapScreen::RestartCurrentLevel() {
    Level* level = GetCurrentLevel();
    ProfileInfo* info = GetProfileInfo();
    if (!level || !info) return;
    level->Restart(GetProfileLocations(), &m_records.GetLocations());
    // This is the level already stored, so the page is set directly although animate is true.
    SetCurrentLevel(info->m_CurrentLevelNumber, true);
    // These flags live in the profile, not in the scenes, so they are put back here for levels
    // holding the scenes concerned.
    if (level->HasScenes({u"restaurant_scene_1"})) info->m_IsFirstPMSceneCompleted = false;
    if (level->HasScenes({u"your_room_scene_2"})) info->m_IsSecondPMSceneCompleted = false;
    if (level->HasScenes({u"hotel_lobby_scene_2", u"brides_room_scene_2"})) {
        info->SetTransmitedInfo(u"TI_IsKeyForBridesRoomTaken", false);
        info->SetTransmitedInfo(u"TI_IsNumberOfBridesRoomShown", false);
        info->SetTransmitedInfo(u"TI_IsWasInstructionToVisitBridesRoom", true);
    }
}

// Asks the profile's locations in the order of the level's entries and returns the first scene
// that FindSceneByEscape gives for this scene's name. Only the current level is searched; null
// means no parent was found there.
SceneInfo* MapScreen::FindEscapeParentScene(const SceneInfo* scene) const {
    const Level* level = GetCurrentLevel();
    const Locations* locations = GetProfileLocations();
    if (!level || !locations || !scene) return nullptr;
    for (const auto& entry : level->m_LevelEntries)
        if (const Location* location = locations->FindLocationByTitle(entry->m_LocationTitle))
            if (SceneInfo* found = location->FindSceneByEscape(scene->m_Name)) return found;
    return nullptr;
}

// Signs ---------------------------------------------------------------------

void MapScreen::CreateLocationSigns(const InstanceHandle& locationsHandle) {
    // Rebuilds the list for the current level. The spread's signs are all hidden first, then those
    // named by a level entry are bound and shown. An entry whose button or location can't be found
    // is skipped.
    m_signs.clear();
    Instance_Movie* locations = PartMovie(locationsHandle);
    const Level* level = GetCurrentLevel();
    // A page's signs serve several levels: only those this level binds are shown.
    if (locations)
        for (Instance_Base* child : locations->Children())
            if (dynamic_cast<LocationView*>(child)) child->SetVisible(false);
    if (locations && level) {
        for (const auto& entry : level->m_LevelEntries) {
            auto* sign = locations->GetChildByName(entry->m_LocationBtn).GetMovie<LocationView>();
            Location* location = m_records.GetLocations().FindLocationByTitle(entry->m_LocationTitle);
            if (!sign || !location) continue;
            // The sign keeps the location from the book's records but takes the scene from the
            // profile's location, where the player's progress is. If the profile lacks it the
            // scene is null: the sign is shown but takes no mouse.
            const Location* own = FindProfileLocation(location);
            sign->Bind(location, this, entry->m_SceneName, own ? own->FindScene(entry->m_SceneName) : nullptr);
            sign->SetVisible(true);
            // Handles are kept instead of pointers, so GetSigns can leave out a sign that no
            // longer resolves.
            m_signs.push_back(sign->GetHandle());
        }
    }
    if (locations) locations->SetVisible(true);
}

std::vector<LocationView*> MapScreen::GetSigns() const {
    std::vector<LocationView*> signs;
    for (const InstanceHandle& handle : m_signs)
        if (auto* sign = handle.GetMovie<LocationView>()) signs.push_back(sign);
    return signs;
}

LocationView* MapScreen::FindSign(const WString& locationTitle) const {
    for (LocationView* sign : GetSigns())
        if (sign->GetLocation() && sign->GetLocation()->m_Title == locationTitle) return sign;
    return nullptr;
}

void MapScreen::RefreshLocationSigns() {
    const Level* level = GetCurrentLevel();
    if (!level) return;
    for (const auto& entry : level->m_LevelEntries)
        if (LocationView* sign = FindSign(entry->m_LocationTitle)) sign->Refresh();
    if (level->m_LocationsPage == u"BaI")
        if (Instance_Movie* custom = PartMovie(m_locations.GetChildByName(u"customization2")))
            custom->SetEatingMouse(true);
}

// A Refresh after this runs a newly completed sign's effect forward at once, so a Refresh meant to
// let the clicked sign's effect form has to come first.
void MapScreen::ClearLevelSignMarks() {
    const Level* level = GetCurrentLevel();
    if (!level) return;
    for (const auto& entry : level->m_LevelEntries)
        if (LocationView* sign = FindSign(entry->m_LocationTitle)) sign->SetMarked(false);
}

// Profiles ------------------------------------------------------------------

void MapScreen::OpenProfileBook() {
    const IProfileMgr* store = IProfileMgr::GetInstance();
    ProfileInfo* info = GetProfileInfo();
    if (!store || !store->GetCurrentProfile() || !info) return;
    m_locations = GetPages().GetChildByName(u"locations").AsMovie();
    if (Instance_Movie* locations = PartMovie(m_locations)) locations->SetEventHandler(this);
    // A profile without a level starts at 1. The stored number differs from 1, so SetCurrentLevel
    // starts a page turn, and the idle state is asked for after it.
    if (info->m_CurrentLevelNumber == kNoLevel) {
        PlayBookSound(u"ui_37_book_appearing");
        SetCurrentLevel(1, true);
        SetState(kBookIdle);
    } else {
        SetCurrentLevel(info->m_CurrentLevelNumber, true);
    }
}

void MapScreen::EnterProfile(bool show) {
    // Done even when the book isn't shown, and before OpenProfileBook, which gives up without
    // profile data.
    EnsureProfileGameData();
    if (!show) return;
    OpenProfileBook();
    SetState(kBookShowing);
    const ProfileInfo* info = GetProfileInfo();
    Game* game = Game::GetInstance();
    if (GameCursor* cursor = game ? game->GetCursor() : nullptr; cursor && info) {
        cursor->SetEnabled(info->m_CustomCursor);
        cursor->Refresh();
    }
}

// Console -------------------------------------------------------------------

namespace {

struct MapCommand {
    const char16_t* name;
    int parameters;
};
// One table serves both registering and unregistering, so a command added here is also removed
// with the book.
constexpr MapCommand kMapCommands[] = {{u"map.winlevel", 0},
                                       {u"map.gotolevel", 1},
                                       {u"map.changeHoneymoon", 0},
                                       {u"map.setAllItemsAvailable", 0},
                                       {u"map.unsetAllItemsAvailable", 0}};

} // namespace

void MapScreen::RegisterConsoleCommands(bool on) {
    EngineManager* engine = EngineManager::GetInstance();
    if (Console* console = engine ? engine->GetConsole() : nullptr) RegisterConsoleCommands(*console, on);
}

void MapScreen::RegisterConsoleCommands(Console& console, bool on) {
    m_console = on ? &console : nullptr;
    for (const MapCommand& command : kMapCommands) {
        if (on)
            console.RegisterFunction(command.name, command.parameters, this);
        else
            console.UnregisterFunction(command.name);
    }
}

void MapScreen::OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle&) {
    if (tokens.empty()) return;
    if (tokens[0] == u"map.winlevel") {
        if (const Level* level = GetCurrentLevel()) level->CompleteAllScenes(GetProfileLocations());
        // Uses the normal end of a level, so the time is added and level 47 still waits for its
        // click.
        CheckLevelComplete();
    } else if (tokens[0] == u"map.gotolevel" && tokens.size() > 1) {
        const int32_t level = ParseInt(tokens[1]);
        if (level < 1 || level > kLastLevel) return;
        SetCurrentLevel(level, true);
        // A page turn started by SetCurrentLevel asks for the turning state; the command goes on
        // to idle at once.
        if (GetState() != kBookIdle) SetState(kBookIdle);
    }
    // The other commands are accepted and do nothing.
}

// Effects -------------------------------------------------------------------

void MapScreen::OnEffectDeath(Instance_Effect* effect) {
    // The end of the transition effect leads to the next level; other effects are ignored here.
    // Entering effects report to m_enteringEffects instead.
    if (effect && effect->GetName() == u"zpk6_transition") GoToNextLevel();
}

// Starts an effect and ties its end to the receiver. The location is called back later in both
// cases: on the effect's death, or from StartMissing when no effect could be created.
void MapScreen::CreateEnteringEffect(const WString& effect, float x, float y, Location* receiver) {
    auto* instance = CreateParticleEffect(effect, WString(), x, y).GetMovie<Instance_Effect>();
    if (!instance) {
        // Without its effect the scene still starts, but not from inside the
        // click: the sign sets the book's state after asking for the effect.
        m_enteringEffects.missing.emplace_back(effect, receiver);
        return;
    }
    instance->SetDeathHandler(&m_enteringEffects);
    m_enteringEffects.pending.emplace_back(instance->GetHandle(), receiver);
}

void MapScreen::EnteringEffects::StartMissing() {
    std::vector<std::pair<WString, Location*>> due;
    // The list is emptied before the calls: a location may ask for another effect from inside
    // OnEffectDeath, and a missing one then waits for the next StartMissing instead of growing the
    // list being walked.
    due.swap(missing);
    for (const auto& [effect, location] : due)
        if (location) location->OnEffectDeath(effect);
}

void MapScreen::EnteringEffects::OnEffectDeath(Instance_Effect* effect) {
    for (auto it = pending.begin(); it != pending.end(); ++it) {
        if (!effect || it->first != effect->GetHandle()) continue;
        // The receiver is copied and the entry erased before the call, because the callback may
        // add pending effects and so invalidate the iterator; for the same reason the loop ends
        // here.
        Location* location = it->second;
        pending.erase(it);
        if (location) location->OnEffectDeath(effect->GetName());
        return;
    }
}
