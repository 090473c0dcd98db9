#pragma once
// What the board asks of the puzzle zone an item was carried away from: its
// movie, and putting the zone back (enabled at its first frame) or keeping
// it switched off once the item was used.
#include "engine/scene/InstanceHandle.h"

class IBoardZone {
public:
    virtual ~IBoardZone() = default;
    virtual TolvEngine::InstanceHandle GetBoardZoneMovie() const = 0;
    virtual void SetZoneDisabled(bool disabled) = 0;
    virtual void GotoFirstFrame() = 0;
};
