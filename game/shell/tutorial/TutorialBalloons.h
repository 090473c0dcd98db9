#pragma once
// Which tutorial balloons the current profile gets: each at most once, none
// in Seasoned Traveler mode, and only the essential ones once the player has
// switched balloons off.
#include "engine/core/WString.h"

class TutorialBalloon;

// The balloons shown even with balloons switched off (exact names).
bool IsEssentialBalloon(const TolvEngine::WString& name);
// Whether the current profile may see the balloon now; when it may, the
// balloon is marked shown. False without a progress record.
bool ClaimTutorialBalloon(const TolvEngine::WString& name);
// The balloon, when claimed, opened modal through the screen manager from
// the definition of its name, and moved to (x, y) unless either is -1.
// Null when it is not to be shown or cannot be made.
TutorialBalloon* ShowTutorialBalloon(const TolvEngine::WString& name, float x, float y);
