/*
 * Maps an owner's timer ids to scheduler event ids, so that setting, removing and destroying can
 * cancel the right event.
 */
#include "engine/core/time/Timer2.h"

#include "engine/core/time/EventScheduler.h"

#include <cmath>

namespace TolvEngine {

Timer2::~Timer2() {
    if (EventScheduler* scheduler = EventScheduler::GetInstance())
        for (const auto& [id, eventId] : m_timers) scheduler->Cancel(eventId);
}

void Timer2::SetTimer(int id, float seconds, bool repeat, int clock) {
    RemoveTimer(id);
    EventScheduler* scheduler = EventScheduler::GetInstance();
    if (!scheduler) return;
    // Scripts pass any number: keep the conversion to milliseconds defined.
    constexpr double kMaxMs = 4294967295.0;
    double ms = std::trunc(double(seconds) * 1000.0);
    // Not-a-number fails the comparison and becomes 0 as well.
    if (!(ms > 0.0)) ms = 0.0;
    if (ms > kMaxMs) ms = kMaxMs;
    const int32_t eventId = scheduler->Schedule(uint32_t(ms), id, repeat, this, clock);
    // An event id of 0 means the scheduler refused; the earlier timer of this id is gone even
    // then.
    if (eventId != 0) m_timers[id] = eventId;
}

void Timer2::RemoveTimer(int id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    if (EventScheduler* scheduler = EventScheduler::GetInstance()) scheduler->Cancel(it->second);
    m_timers.erase(it);
}

// The entry goes only if it still names the fired event, so a newer timer under the same id
// survives.
void Timer2::Forget(int id, int32_t eventId) {
    auto it = m_timers.find(id);
    if (it != m_timers.end() && it->second == eventId) m_timers.erase(it);
}

} // namespace TolvEngine
