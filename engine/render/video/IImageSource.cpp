/*
 * Supplies the video clock in milliseconds: the function given to SetVideoClock when one is set,
 * otherwise engine time, or 0 while there is no frame timer.
 */
#include "engine/render/video/IImageSource.h"

#include "engine/core/FrameTimer.h"

#include <utility>

namespace TolvEngine {

namespace {
std::function<double()>& ClockOverride() {
    static std::function<double()> clock;
    return clock;
}
} // namespace

double VideoNowMs() {
    if (ClockOverride()) return ClockOverride()();
    FrameTimer* timer = FrameTimer::GetInstance();
    return timer ? timer->EngineSeconds() * 1000.0 : 0.0;
}

void SetVideoClock(std::function<double()> nowMs) { ClockOverride() = std::move(nowMs); }

} // namespace TolvEngine
