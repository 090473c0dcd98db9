/*
 * Turns the platform counter into millisecond clocks. UpdateRealTime measures the capped real step
 * in the base record, and AdvanceClock scales that step onto clock 0 or 1, so it must run after
 * UpdateRealTime or it adds the old step again.
 */
#include "engine/core/time/TimeManager.h"

#include "platform/Clock.h"

#include <cmath>
#include <limits>

namespace TolvEngine {

TimeManager::TimeManager() {
    m_ticksPerMs = platform::Clock().Frequency() / 1000;
    if (m_ticksPerMs < 1) m_ticksPerMs = 1; // a coarse counter must not divide by zero
    const uint32_t now = MillisecondClock();
    // The base starts at the present time, so the first step does not span the counter's whole
    // past; clocks 0 and 1 start at 0.
    for (size_t i = 2; i < kRecordCount; ++i) {
        m_clocks[i].previous = m_clocks[i].current = now;
    }
}

uint32_t TimeManager::MillisecondClock() const {
    return uint32_t(uint64_t(platform::Clock().Counter()) / uint64_t(m_ticksPerMs));
}

void TimeManager::UpdateRealTime() {
    ClockRecord& base = m_clocks[kRealTimeBase];
    base.previous = base.current;
    base.current = MillisecondClock();
    // Unsigned subtraction survives the wrap: from 4294967290 to 4 is a step of 10.
    base.step = base.current - base.previous;
    if (base.step > m_maxStep) base.step = m_maxStep;
}

void TimeManager::AdvanceClock(int clock) {
    if (clock < 0 || clock >= kClockCount) return;
    ClockRecord& c = m_clocks[clock];
    if (c.paused) {
        c.step = 0;
        c.stepSeconds = 0.0f;
        return;
    }
    const ClockRecord& base = m_clocks[kRealTimeBase];
    const double scaled = double(base.step) * double(base.speed) * double(c.speed);
    constexpr double kMax = double(std::numeric_limits<uint32_t>::max());
    c.previous = c.current;
    // Converting a double beyond the 32-bit range is undefined, hence the limit.
    c.step = scaled >= kMax ? std::numeric_limits<uint32_t>::max() : uint32_t(scaled);
    c.current += c.step;
    c.stepSeconds = float(c.step / 1000.0);
}

void TimeManager::SetPaused(int clock, bool paused) {
    if (Valid(clock)) m_clocks[clock].paused = paused;
}

bool TimeManager::SetSpeed(int clock, float speed) {
    // Zero is accepted and holds the clock still; infinity times a zero step would be
    // not-a-number.
    if (!Valid(clock) || !(speed >= 0.0f) || std::isinf(speed)) return false;
    m_clocks[clock].speed = speed;
    return true;
}

} // namespace TolvEngine
