#pragma once
// What the board's rules ask of the scene's puzzle beyond the board's own
// puzzle interface: its own hints, the zone glow and the scene popups that
// the board's dialog buttons advance.
#include "engine/core/WString.h"

class IBoardRulesPuzzle {
public:
    virtual ~IBoardRulesPuzzle() = default;
    // puzzle_snf_enable: the hint goes to the puzzle when the list offers none.
    virtual bool IsSnfHintEnabled() = 0;
    virtual void PlayHint() = 0;
    virtual void GlowPopupZones() = 0;
    // The scene popup of that name, when present, goes to its next frame.
    virtual void AdvanceScenePopup(const TolvEngine::WString& name) = 0;
    virtual void EnableCondition(const TolvEngine::WString& name) = 0;
    virtual void SetZoneFrame(const TolvEngine::WString& zone, int32_t frame) = 0;
};
