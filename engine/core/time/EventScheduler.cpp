#include "engine/core/time/EventScheduler.h"

#include "engine/core/Log.h"
#include "engine/core/time/TimeManager.h"
#include "engine/core/time/Timer2.h"

#include <cstdint>

namespace TolvEngine {

namespace {

uint32_t ClockNow(int clock) {
    const TimeManager* time = TimeManager::GetInstance();
    return time ? time->GetTime(clock) : 0;
}

} // namespace

int32_t EventScheduler::Schedule(uint32_t delayMs, int32_t parameter, bool repeating, Timer2* target, int clock) {
    if (clock < 0 || clock >= kClockCount || !target) {
        Log(kLogTime, "event scheduler: no clock %d or no target, event not scheduled", clock);
        return 0;
    }
    // Ids wrap after 2^31 events and never take one still pending.
    do {
        m_nextId = m_nextId == INT32_MAX ? 1 : m_nextId + 1;
    } while (m_events.count(m_nextId));
    const int32_t id = m_nextId;
    Event& event = m_events[id];
    event.id = id;
    event.interval = delayMs;
    event.parameter = parameter;
    event.repeating = repeating;
    event.due = ClockNow(clock) + delayMs; // wraps with the clock
    event.target = target;
    event.clock = clock;
    // Equal keys go after those present: insertion order among equal due times.
    event.position = m_queues[clock].emplace(event.due, &event);
    return id;
}

void EventScheduler::Cancel(int32_t eventId) {
    auto it = m_events.find(eventId);
    if (it != m_events.end()) {
        m_queues[it->second.clock].erase(it->second.position);
        m_events.erase(it);
    }
    for (Fired& fired : m_fired)
        if (fired.id == eventId) fired.cancelled = true;
}

void EventScheduler::RunClock(int clock) {
    if (clock < 0 || clock >= kClockCount) return;
    const uint32_t now = ClockNow(clock);
    Queue& queue = m_queues[clock];
    // A run started from inside a callback uses the end of the fired list;
    // cancellation marks every run's entries.
    const size_t first = m_fired.size();

    for (auto walk = queue.begin(); walk != queue.end() && walk->first <= now;) {
        Event* event = walk->second;
        ++walk;
        m_fired.push_back({event->target, event->id, event->parameter, event->repeating, false});
        if (!event->repeating) {
            queue.erase(event->position);
            m_events.erase(event->id);
        } else if (event->interval > 0) {
            event->due += event->interval;
            queue.erase(event->position);
            event->position = queue.emplace(event->due, event);
        }
        // Repeating with interval 0: stays, and fires at every run.
    }

    const size_t last = m_fired.size();
    for (size_t i = first; i < last; ++i) {
        const Fired fired = m_fired[i];
        if (fired.cancelled) continue;
        if (!fired.repeating) fired.target->Forget(fired.parameter, fired.id);
        fired.target->OnTimer(fired.parameter);
    }
    m_fired.resize(first);
}

} // namespace TolvEngine
