#pragma once
// Events in milliseconds on clock 0 or 1 of the TimeManager, delivered to a
// Timer2 owner; one-shot or repeating. Events due at the same time fire in
// the order they were scheduled.
#include "engine/core/Singleton.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace TolvEngine {

class Timer2;

class EventScheduler : public Singleton<EventScheduler> {
public:
    static constexpr int kClockCount = 2;

    EventScheduler() = default;
    ~EventScheduler() = default; // pending events are dropped without a call
    EventScheduler(const EventScheduler&) = delete;
    EventScheduler& operator=(const EventScheduler&) = delete;

    // The new event's id (from 1); 0 when the clock or the target is invalid.
    int32_t Schedule(uint32_t delayMs, int32_t parameter, bool repeating, Timer2* target, int clock);
    void Cancel(int32_t eventId);
    // Delivers the events of the clock that are due at its current time.
    void RunClock(int clock);

    bool IsScheduled(int32_t eventId) const { return m_events.count(eventId) != 0; }
    size_t EventCount() const { return m_events.size(); }

private:
    struct Event;
    using Queue = std::multimap<uint32_t, Event*>;
    struct Event {
        int32_t id = 0;
        uint32_t interval = 0;
        int32_t parameter = 0;
        bool repeating = false;
        uint32_t due = 0;
        Timer2* target = nullptr; // not owned; its destructor cancels the event
        Queue::iterator position;
        int clock = 0;
    };
    struct Fired {
        Timer2* target;
        int32_t id;
        int32_t parameter;
        bool repeating;
        bool cancelled;
    };

    std::map<int32_t, Event> m_events;
    std::vector<Fired> m_fired;
    Queue m_queues[kClockCount];
    int32_t m_nextId = 0;
};

} // namespace TolvEngine
