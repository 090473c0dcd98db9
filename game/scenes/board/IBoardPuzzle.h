#pragma once
// What a board asks of its scene's puzzle. The scene record holds the puzzle;
// the board uses it only when the record's puzzle answers these operations,
// and otherwise plays as a scene without a puzzle.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <vector>

class IBoardZone;

class IBoardPuzzle {
public:
    virtual ~IBoardPuzzle() = default;

    // Loading: every popup has reported its load; then the start-up steps.
    virtual bool AllPopupsFlagged() = 0;
    virtual void RaiseGamePanel() = 0;
    virtual void LinkAfterLoad() = 0;
    virtual void ResumePopupAnimations() = 0;
    virtual void RestoreInventoryItems() = 0;

    // One update while the scene is played.
    virtual void FireStoryEventConditions() = 0;
    // Counts the glow countdown down; below 0 it clears the glow target and restarts.
    virtual void TickGlowCountdown() = 0;
    virtual void ClearHover() = 0;
    virtual void UpdateCursorShape() = 0;

    // Clicks: the enabled mouse-eating popups under the mouse, and whether
    // the puzzle took a press or used a release.
    virtual void CollectMouseEatingRects(std::vector<TolvEngine::InstanceHandle>& popups) = 0;
    // popups: the mouse-eating popups under the mouse; one behind another is passed over.
    virtual bool HandleMouseDown(const std::vector<TolvEngine::InstanceHandle>& popups) = 0;
    virtual bool HandleMouseUp(const std::vector<TolvEngine::InstanceHandle>& popups) = 0;

    // Pausing, winning and leaving.
    virtual void SetPaused(bool paused) = 0;
    virtual void StopLoopedSounds() = 0;
    virtual void EvaluateProgressConditions() = 0;
    // Every popup passes a change on to its popup panel.
    virtual void NotifyPopupPanels() = 0;
    virtual void PlayFoundOnPopups() = 0;
    // The board is current again after a sub-board: every popup applies its frame.
    virtual void ApplyPopupFrames() = 0;
    // The next save writes the state from the popups.
    virtual void MarkChanged() = 0;
    // The scene popup "complete_spopup", when present, advances one frame.
    virtual void AdvanceCompletePopup() = 0;

    // Hidden objects in popups: the zones of the enabled popups' current
    // frames named "H_" + number + "_..."; the twin zone of an item; and,
    // while the popup holding a zone is closed, the zone that opens it.
    virtual void CollectHintZones(int32_t number, std::vector<IBoardZone*>& out) = 0;
    virtual IBoardZone* FindZoneForItem(const TolvEngine::WString& name) = 0;
    virtual IBoardZone* FindZoneOpeningPopupOf(IBoardZone* zone) = 0;

    // The find list: the id of the first item of type "esc" (empty when
    // none) and the ids of the items of type 8.
    virtual TolvEngine::WString FindFirstEscItem() = 0;
    virtual std::vector<TolvEngine::WString> GetType8Items() = 0;
};
