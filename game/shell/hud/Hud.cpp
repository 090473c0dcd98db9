/*
 * Fills the book's panel from the current profile's records. OnLoad finds the widgets and keeps
 * them as handles; OnFrameChanged runs Refresh when the panel comes to frame 0, and Refresh
 * rewrites the name, the counts and the clock. The two counts start hidden and ShowValue reveals
 * them with their value. BindClockDigits has to find the clock's digits before SetClock can write
 * to them.
 */
#include "game/shell/hud/Hud.h"

#include "engine/core/profiles/IProfileMgr.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/ui/bitmapnumber/BitmapNumber.h"
#include "game/shell/hud/WidgetLookups.h"
#include "game/shell/locations/Locations.h"
#include "game/shell/locations/ProfileRecords.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

#include <cmath>

using namespace TolvEngine;

namespace {
// The frames of the clock and of "book_time_remaining".
constexpr int32_t kTimedFace = 0;
constexpr int32_t kUntimedFace = 1;
// The active icon of a hidden-object scene.
constexpr int32_t kHiddenObjectIcon = 0;

// A handle that leads to no instance is passed over, so callers need not check first.
void Show(const InstanceHandle& handle, bool shown) {
    if (Instance_Base* instance = handle.GetMovie<Instance_Base>()) instance->SetVisible(shown);
}

void ShowFrame(const InstanceHandle& handle, int32_t frame) {
    if (Instance_Movie* movie = handle.GetMovie<Instance_Movie>()) movie->SetFrame(frame);
}

void ShowValue(BitmapNumber* number, int32_t value) {
    if (!number) return;
    number->SetVisible(true);
    number->SetValue(value);
}

void Centre(BitmapNumber* number) {
    if (!number) return;
    number->SetAlignment(BitmapNumber::kAlignCentre);
    number->SetVisible(false);
}
} // namespace

TOLV_IMPLEMENT_LUA_RCLASS(Hud, "Hud", Panel, &CreateNew<Hud>, u"Hud")

const LuaClassSpec& Hud::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Hud", {&Panel::GetLuaClassName}, {}, &LuaClass<Hud>::ConstructFromLua};
    return desc;
}

// Resolved and checked by class on each call, so no pointer to a number is held between calls.
BitmapNumber* Hud::Number(const InstanceHandle& handle) { return AsBitmapNumber(handle.GetMovie<Instance_Movie>()); }

InstanceHandle Hud::NumberHandle(const InstanceHandle& handle) {
    return Number(handle) ? handle : InstanceHandle();
}

void Hud::OnLoad(InstanceHandle handle) {
    if (!IsOwnLoad(handle)) return;
    Panel::OnLoad(handle);
    m_clock = FindComponentByName(*this, u"book_clock");
    // Hidden until UpdateClock or BindClockDigits shows it.
    Show(m_clock, false);
    const InstanceHandle self = GetMovieHandle();
    m_objectsRemaining = NumberHandle(FindChildHandle(self, u"book_objects_remaining.value"));
    Centre(GetObjectsRemaining());
    m_nameLabel = FindChildHandle(self, u"book_seasoned_traveler.text").AsText();
    m_bluebirdsFound = NumberHandle(FindChildHandle(self, u"book_bluebirds_found.value"));
    Centre(GetBluebirdsFound());
    if (GetProfileInfo()) UpdateClock();
    else BindClockDigits();
}

void Hud::OnFrameChanged(InstanceHandle handle) {
    if (handle != GetMovieHandle() || GetCurrentFrame() != 0) return;
    // The clock is looked up again because the handle from an earlier frame may no longer name the
    // one on this frame; Refresh then works with the new handle.
    m_clock = FindComponentByName(*this, u"book_clock");
    Refresh();
}

void Hud::Refresh() {
    const ProfileInfo* info = GetProfileInfo();
    if (!info) return;
    UpdateName();
    UpdateObjectsRemaining();
    ShowValue(GetBluebirdsFound(), info->m_BluebirdsFound);
    UpdateClock();
}

void Hud::UpdateName() {
    auto* label = m_nameLabel.GetMovie<Instance_Text>();
    if (!label) return;
    const IProfileMgr* store = IProfileMgr::GetInstance();
    const IProfile* profile = store ? store->GetCurrentProfile() : nullptr;
    // Without a store or a current profile the text becomes empty, which wipes the name shown
    // before.
    label->SetText(profile ? profile->GetName() : WString());
    label->SetColor(kNameColor);
}

std::vector<SceneInfo*> Hud::CurrentLevelScenes() {
    std::vector<SceneInfo*> scenes;
    const Level* level = GetCurrentLevel();
    const Locations* locations = GetProfileLocations();
    if (!level || !locations) return scenes;
    // Entries that are null, or whose location title and scene name match no scene, are skipped,
    // so the list may be shorter than the level's entries but holds no null.
    for (const auto& entry : level->m_LevelEntries)
        if (SceneInfo* scene = entry ? locations->FindScene(entry->m_LocationTitle, entry->m_SceneName) : nullptr)
            scenes.push_back(scene);
    return scenes;
}

void Hud::UpdateObjectsRemaining() {
    BitmapNumber* number = GetObjectsRemaining();
    if (!number) return;
    // Scenes with another active icon do not count: hidden-object scenes with 5 and 7 items beside
    // a scene of 4 under another icon give 12. Without a level the total is 0, and that is shown
    // too.
    uint32_t total = 0;
    for (const SceneInfo* scene : CurrentLevelScenes())
        if (scene->GetActiveIcon() == kHiddenObjectIcon) total += scene->GetTotalItemsToWin();
    ShowValue(number, int32_t(total));
}

void Hud::UpdateClock() {
    // The name label serves as the sign that OnLoad has found the panel's children; without it the
    // clock stays as it is.
    if (!m_nameLabel.IsValid()) return;
    const ProfileInfo* info = GetProfileInfo();
    if (!info) return;
    Show(m_clock, true);
    const InstanceHandle timeRemaining = FindChildHandle(GetMovieHandle(), u"book_time_remaining");
    // Carefree turns both movies to the untimed face and leaves the digits unwritten.
    if (info->m_GameMode == kGameModeCarefree) {
        ShowFrame(m_clock, kUntimedFace);
        ShowFrame(timeRemaining, kUntimedFace);
    } else {
        ShowFrame(m_clock, kTimedFace);
        ShowFrame(timeRemaining, kTimedFace);
        // The order matters: the frame is set, then the digits are looked up, then the time is
        // written, since SetClock drops the value when either digit is missing.
        BindClockDigits();
        const LevelInfo* level = GetCurrentLevelInfo();
        // The fraction is dropped, so 125.9 seconds left become 125, that is 2 minutes and 5
        // seconds; no current level gives zero.
        SetClock(level ? int32_t(std::trunc(level->m_TimeLeft)) : 0);
    }
    // The mode's number completes the text, so mode 2 gives "|T|difLevel2", in timed and untimed
    // play alike.
    if (auto* difficulty = FindChildHandle(GetMovieHandle(), u"book_seasoned_traveler.difLevel").GetMovie<Instance_Text>())
        difficulty->SetText(u"|T|difLevel" + Utf8ToWide(std::to_string(info->m_GameMode)));
}

void Hud::BindClockDigits() {
    Instance_Movie* clock = m_clock.GetMovie<Instance_Movie>();
    if (!clock) return;
    clock->SetVisible(true);
    m_minutes = NumberHandle(FindChildHandle(m_clock, u"minutes"));
    m_seconds = NumberHandle(FindChildHandle(m_clock, u"seconds"));
    if (BitmapNumber* minutes = GetMinutes()) minutes->SetAlignment(BitmapNumber::kAlignRight);
    if (BitmapNumber* seconds = GetSeconds()) {
        seconds->SetAlignment(BitmapNumber::kAlignRight);
        // Five seconds past the minute should read 05, not 5; the minutes go without the zeros.
        seconds->SetLeadingZeros(true);
    }
}

void Hud::SetClock(int32_t seconds) {
    BitmapNumber* minutesNumber = GetMinutes();
    BitmapNumber* secondsNumber = GetSeconds();
    // Both numbers are written or neither, so new minutes never stand beside old seconds. Minutes
    // are not carried into hours: 3725 gives 62 and 5.
    if (!minutesNumber || !secondsNumber) return;
    minutesNumber->SetValue(seconds / 60);
    secondsNumber->SetValue(seconds % 60);
}
