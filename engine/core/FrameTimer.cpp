/*
 * Turns the performance counter into fixed update periods and measures the frame rate. Init comes
 * first, since Poll and EndFrame depend on the frequency it reads; Poll then grants at most one
 * period per call, so a backlog is worked off over several polls.
 */
#include "engine/core/FrameTimer.h"

#include "platform/Clock.h"

namespace TolvEngine {

bool FrameTimer::Init() {
    platform::IClock& clock = platform::Clock();
    m_frequency = clock.Frequency();
    m_period = m_frequency / kUpdatesPerSecond;
    m_nextBase = m_start = clock.Counter();
    m_engineTime = 0;
    m_elapsed = m_previousElapsed = 0;
    m_frameRate = m_slowTime = 0.0;
    m_slowThreshold = 12.0;
    m_slowAlert = 20.0;
    m_updateDue = false;
    m_history.clear();
    return true;
}

void FrameTimer::Poll() {
    const int64_t now = platform::Clock().Counter();
    const int64_t late = now - m_nextBase;
    // Beyond this limit the backlog is dropped: the base jumps to now and engine time does not
    // advance for the lost span.
    if (late > kResyncPeriods * m_period) {
        m_nextBase = now;
        m_updateDue = false;
    } else if (late > m_period) {
        m_engineTime += m_period;
        m_nextBase += m_period;
        m_updateDue = true;
    } else {
        m_updateDue = false;
    }
}

void FrameTimer::EndFrame() {
    m_elapsed = platform::Clock().Counter() - m_start;
    double seconds = double(m_elapsed) / double(m_frequency) - double(m_previousElapsed) / double(m_frequency);
    // The two limits keep the rate between about 1 and 1000 and let one long stall add at most a
    // second to the slow time.
    if (seconds < 0.001) seconds = double(0.001f);
    if (seconds > 1.0) seconds = 1.0;
    m_frameRate = 1.0 / seconds;
    m_previousElapsed = m_elapsed;
    while (m_history.size() >= kHistory) m_history.pop_front();
    m_history.push_back(m_frameRate);
    if (m_slowThreshold > m_frameRate)
        m_slowTime += seconds;
    else
        m_slowTime = 0.0;
}

void FrameTimer::ResetBase() { m_nextBase = platform::Clock().Counter(); }

} // namespace TolvEngine
