#pragma once
// The events a movie's handler receives: input from the dispatcher, life
// cycle and timeline from the movie. Every operation gets the handle of the
// reporting movie first; the defaults do nothing.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>

namespace TolvEngine {

class IInstanceEventHandler {
public:
    virtual ~IInstanceEventHandler() = default;
    // Whether the mouse stops at this instance: by default the movie's own flag.
    virtual bool IsEatingMouse(InstanceHandle handle);
    virtual void OnFrameChanged(InstanceHandle) {}
    virtual void OnChar(InstanceHandle, uint32_t /*character: one UTF-16 unit*/) {}
    virtual void OnKeyDown(InstanceHandle, uint32_t /*virtual-key code*/) {}
    virtual void OnKeyUp(InstanceHandle, uint32_t /*virtual-key code*/) {}
    virtual void OnFrameLabel(InstanceHandle, const WString& /*label*/) {}
    virtual void OnLoad(InstanceHandle) {}
    virtual void OnMouseDown(InstanceHandle, int32_t /*button*/) {}
    virtual void OnMouseEnter(InstanceHandle) {}
    virtual void OnMouseLeave(InstanceHandle) {}
    virtual void OnMouseUp(InstanceHandle, int32_t /*button*/) {}
    virtual void OnMouseUpOutside(InstanceHandle, int32_t /*button*/) {}
    virtual void OnMouseMove(InstanceHandle) {}
    virtual void OnUpdate(InstanceHandle) {}
    virtual void OnTimelineStop(InstanceHandle) {}
    virtual void OnUnload(InstanceHandle) {}
    virtual void OnInstanceCreated(InstanceHandle) {}
};

} // namespace TolvEngine
