#pragma once
// What the board asks of a puzzle zone: the zone an item was carried away
// from (put back enabled at its first frame, or kept switched off once the
// item was used), and the twin zone of a hidden object that lies in a popup
// (switched with the item, clicked or told when the item is found).
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

class IBoardZone {
public:
    virtual ~IBoardZone() = default;
    virtual TolvEngine::InstanceHandle GetBoardZoneMovie() const = 0;
    virtual void SetZoneDisabled(bool disabled) = 0;
    virtual bool IsZoneDisabled() const = 0;
    virtual void GotoFirstFrame() = 0;
    virtual void GotoZoneFrame(int32_t index) = 0;
    // The zone's own id, and what the find list calls its object.
    virtual TolvEngine::WString GetZoneId() const = 0;
    virtual TolvEngine::WString GetZoneViewName() const = 0;
    virtual TolvEngine::WString GetZoneViewNamePlural() const = 0;
    virtual TolvEngine::WString GetZoneGroupId() const = 0;
    // The zone plays the item's found animation itself (is_snf_animable).
    virtual bool IsFoundAnimable() const = 0;
    // A click on the zone, as the player's; true when it took it.
    virtual bool ClickZone() = 0;
    // The zone's item view hears that its item was found.
    virtual void NotifyItemView() = 0;
};
