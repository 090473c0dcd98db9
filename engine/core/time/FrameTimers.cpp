/*
 * Keeps repeating timers as records reached through handles, timed in engine ticks. AddTimer
 * creates a record, Update calls the listeners that are due, and cancelling only marks a record,
 * which Update or Release later deletes. Each listener's m_timerCount matches the records that
 * name it, so its destructor can skip the search when it has none.
 */
#include "engine/core/time/FrameTimers.h"

#include "engine/core/FrameTimer.h"
#include "engine/core/Log.h"
#include "engine/core/time/ITimerListener.h"

#include <cmath>

namespace TolvEngine {

ITimerListener::~ITimerListener() {
    if (m_timerCount == 0) return;
    if (FrameTimers* timers = FrameTimers::GetInstance()) timers->ForgetListener(this);
}

FrameTimers::~FrameTimers() { Release(); }

InstanceHandle FrameTimers::AddTimer(ITimerListener* listener, float delaySeconds) {
    // Written as a negated comparison so that a not-a-number delay is refused too.
    if (!(delaySeconds >= kMinDelay) || !listener) return InstanceHandle();
    const FrameTimer* frameTimer = FrameTimer::GetInstance();
    if (!frameTimer || frameTimer->Frequency() <= 0) {
        Log(kLogTime, "frame timer: no frame clock, timer not added");
        return InstanceHandle();
    }
    const double seconds = std::fmin(double(delaySeconds), double(kMaxDelay));
    auto* record = new Record;
    record->listener = listener;
    record->start = frameTimer->EngineTicks();
    // The product is cut to whole ticks: 0.0001 s at 1000 ticks per second is 0.1, which becomes 0
    // and is raised to 1 below.
    record->delay = int64_t(seconds * double(frameTimer->Frequency()));
    if (record->delay < 1) record->delay = 1; // a zero delay would fire without end
    ++listener->m_timerCount;

    const InstanceHandle handle = m_table.Add(record, kHandleKindFrameTimer);
    (m_updating ? m_added : m_pending).push_back(handle);
    return handle;
}

FrameTimers::Record* FrameTimers::Resolve(const InstanceHandle& timer) const {
    // A handle from another table must not reach the cast below.
    if (timer.GetTable() != &m_table) return nullptr;
    return static_cast<Record*>(timer.GetObject(kHandleKindFrameTimer));
}

bool FrameTimers::CancelTimer(const InstanceHandle& timer) {
    Record* record = Resolve(timer);
    if (!record) return false;
    // The record stays in place because Update may be inside its callback; cancelling again before
    // it is dropped also gives true.
    record->cancelled = true;
    return true;
}

void FrameTimers::DeleteRecord(const InstanceHandle& handle, Record* record) {
    if (record->listener) --record->listener->m_timerCount;
    m_table.Remove(handle);
    delete record;
}

void FrameTimers::Update() {
    const FrameTimer* frameTimer = FrameTimer::GetInstance();
    const int64_t now = frameTimer ? frameTimer->EngineTicks() : 0;
    m_updating = true;
    // Last to first; removed handles are compacted out afterwards, keeping order.
    std::vector<bool> drop(m_pending.size(), false);
    for (size_t i = m_pending.size(); i-- > 0;) {
        const InstanceHandle handle = m_pending[i];
        Record* record = Resolve(handle);
        if (!record) {
            drop[i] = true;
            continue;
        }
        if (record->cancelled) {
            DeleteRecord(handle, record);
            drop[i] = true;
            continue;
        }
        int64_t elapsed = now - record->start;
        bool fired = false;
        // Both flags are read again after each call, since the callback may cancel this timer or
        // destroy the listener. With a delay of 100 and 250 ticks elapsed it calls twice, and the
        // remaining 50 are not carried over.
        while (elapsed >= record->delay && !record->cancelled && record->listener) {
            record->listener->OnTimer(handle);
            elapsed -= record->delay;
            fired = true;
        }
        if (fired) record->start = now;
    }
    size_t kept = 0;
    for (size_t i = 0; i < m_pending.size(); ++i)
        if (!drop[i]) m_pending[kept++] = m_pending[i];
    m_pending.resize(kept);
    m_updating = false;
    // Joining only now keeps m_pending from growing during the walk; these timers are first
    // checked at the next update.
    m_pending.insert(m_pending.end(), m_added.begin(), m_added.end());
    m_added.clear();
}

// Searches both lists, as a listener may go during a pass that has just added timers for it. The
// records are left for Update to delete, without touching the listener again.
void FrameTimers::ForgetListener(ITimerListener* listener) {
    for (const auto* list : {&m_pending, &m_added}) {
        for (const InstanceHandle& handle : *list) {
            Record* record = Resolve(handle);
            if (record && record->listener == listener) {
                record->listener = nullptr;
                record->cancelled = true;
            }
        }
    }
    listener->m_timerCount = 0;
}

void FrameTimers::Release() {
    for (auto* list : {&m_pending, &m_added}) {
        for (const InstanceHandle& handle : *list)
            if (Record* record = Resolve(handle)) DeleteRecord(handle, record);
        list->clear();
    }
    m_updating = false;
}

} // namespace TolvEngine
