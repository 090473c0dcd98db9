#pragma once
// What the zoom asks of the puzzle zone that opens a close-up: the movie
// whose area the view zooms into, and a way to switch the zone off once
// the close-up is won.
#include "engine/scene/InstanceHandle.h"

class IZoomZone {
public:
    virtual ~IZoomZone() = default;
    virtual TolvEngine::InstanceHandle GetZoneMovie() const = 0;
    virtual void SetDisabled(bool disabled) = 0;
};
