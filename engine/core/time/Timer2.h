#pragma once
// The timers of one owner on the event scheduler, by the owner's own timer
// ids. The destructor cancels every pending event, so the scheduler never
// calls a deleted owner.
#include <cstddef>
#include <cstdint>
#include <map>

namespace TolvEngine {

class Timer2 {
public:
    Timer2() = default;
    virtual ~Timer2();
    Timer2(const Timer2&) = delete;
    Timer2& operator=(const Timer2&) = delete;

    virtual void OnTimer(int id) = 0;

    // Replaces an earlier timer of the same id. Negative delays count as 0; a
    // clock other than 0 or 1 sets nothing.
    void SetTimer(int id, float seconds, bool repeat, int clock);
    void RemoveTimer(int id);
    bool HasTimer(int id) const { return m_timers.count(id) != 0; }
    size_t TimerCount() const { return m_timers.size(); }

private:
    friend class EventScheduler;
    // A one-shot event has fired: its id is forgotten before the call back.
    void Forget(int id, int32_t eventId);

    std::map<int, int32_t> m_timers; // timer id -> scheduler event id
};

} // namespace TolvEngine
