#pragma once
// Called back by a frame timer (FrameTimers). A listener that goes away
// cancels its pending timers, so a timer never calls a deleted object.
#include "engine/scene/InstanceHandle.h"

#include <cstdint>

namespace TolvEngine {

class ITimerListener {
public:
    virtual ~ITimerListener();
    virtual void OnTimer(InstanceHandle timer) = 0;

    ITimerListener() = default;
    ITimerListener(const ITimerListener&) {}         // timers stay with the original
    ITimerListener& operator=(const ITimerListener&) { return *this; }

private:
    friend class FrameTimers;
    uint32_t m_timerCount = 0; // records of FrameTimers that call this listener
};

} // namespace TolvEngine
