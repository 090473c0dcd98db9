/*
 * Gates tutorial balloons on the current profile and opens the ones that pass. ShowTutorialBalloon
 * needs a screen manager first, then a successful claim, and only then creates the screen. The
 * claim writes the shown mark into ProfileInfo, and that mark turns down later requests for the
 * same name.
 */
#include "game/shell/tutorial/TutorialBalloons.h"

#include "engine/ui/screens/_ScreenMgr.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/tutorial/TutorialBalloon.h"

#include <algorithm>
#include <array>

using namespace TolvEngine;

namespace {
constexpr float kNoPlace = -1.0f;

constexpr std::array<const char16_t*, 10> kEssentialBalloons{
    u"Game_EnterBookLevelBalloon",    u"Game_LockedLocationBalloon",     u"Game_UseHintBalloon",
    u"Game_RemindPhoneBalloon",       u"Game_BadClickingPanicBalloon",   u"Game_BadClickingBalloon",
    u"Game_SNFSingleBadClickBalloon", u"Game_EnterLongSNFLevelBalloon",  u"Game_EnterBAILevelBalloon",
    u"Game_AboutPhotosInVillaAtticBalloon",
};
} // namespace

bool IsEssentialBalloon(const WString& name) {
    return std::any_of(kEssentialBalloons.begin(), kEssentialBalloons.end(),
                       [&name](const char16_t* essential) { return name == essential; });
}

bool ClaimTutorialBalloon(const WString& name) {
    ProfileInfo* info = GetProfileInfo();
    if (!info || info->m_GameMode == kGameModeSeasonedTraveler) return false;
    if (!info->m_TutorialBalloonsEnable && !IsEssentialBalloon(name)) return false;
    if (info->IsTutorialShown(name)) return false;
    // The mark is set before any screen exists, so a balloon that then fails to open still counts
    // as shown.
    info->SetTutorialShown(name, true);
    return true;
}

TutorialBalloon* ShowTutorialBalloon(const WString& name, float x, float y) {
    _ScreenMgr* screens = _ScreenMgr::GetInstance();
    // The manager is tested before the claim: the other order would use up the balloon with
    // nowhere to show it.
    if (!screens || !ClaimTutorialBalloon(name)) return nullptr;
    const InstanceHandle handle = screens->GetOrCreateScreenOfClass(name, "TutorialBalloon", WString(), true, true);
    auto* balloon = handle.GetMovie<TutorialBalloon>();
    // The comparison is exact, so -0.5 is still a position.
    if (balloon && x != kNoPlace && y != kNoPlace) balloon->SetPosition(x, y);
    return balloon;
}
