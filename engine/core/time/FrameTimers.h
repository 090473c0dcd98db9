#pragma once
// Timers counted in FrameTimer engine time. Each fires every delay (with
// catch-up) until it is cancelled; a cancelled timer is dropped at the next
// update. Timers added from a callback join the pending list after the pass.
#include "engine/core/Singleton.h"
#include "engine/scene/HandleTable.h"
#include "engine/scene/InstanceHandle.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TolvEngine {

class ITimerListener;

class FrameTimers : public Singleton<FrameTimers> {
public:
    static constexpr float kMinDelay = 0.0001f; // seconds
    static constexpr float kMaxDelay = 1.0e6f;  // seconds; longer delays are held here

    struct Record {
        bool cancelled = false;
        ITimerListener* listener = nullptr; // not owned; cleared when the listener goes
        int64_t start = 0;                  // engine-time ticks
        int64_t delay = 0;                  // ticks, at least 1
    };

    FrameTimers() = default;
    ~FrameTimers();
    FrameTimers(const FrameTimers&) = delete;
    FrameTimers& operator=(const FrameTimers&) = delete;

    // A delay below 0.0001 s gives the empty handle. Needs the FrameTimer.
    InstanceHandle AddTimer(ITimerListener* listener, float delaySeconds);
    // Marks the timer cancelled; false when the handle names no timer.
    bool CancelTimer(const InstanceHandle& timer);
    // The live record of a handle, or null.
    Record* Resolve(const InstanceHandle& timer) const;
    // Once per update, before the clocks advance.
    void Update();
    // Shutdown: deletes every record without calling back.
    void Release();

    size_t PendingCount() const { return m_pending.size() + m_added.size(); }

private:
    friend class ITimerListener;
    void ForgetListener(ITimerListener* listener);
    void DeleteRecord(const InstanceHandle& handle, Record* record);

    HandleTable m_table;
    std::vector<InstanceHandle> m_pending;
    std::vector<InstanceHandle> m_added; // added while updating
    bool m_updating = false;
};

} // namespace TolvEngine
