#pragma once
// The fixed 60 Hz update clock of the frame loop, in performance-counter ticks.
#include "engine/core/Singleton.h"

#include <cstdint>
#include <cstddef>
#include <deque>

namespace TolvEngine {

class FrameTimer : public Singleton<FrameTimer> {
public:
    static constexpr int kUpdatesPerSecond = 60;
    static constexpr int64_t kResyncPeriods = 600; // more than 10 s behind: resynchronise
    static constexpr size_t kHistory = 30;

    bool Init();
    // Sets the update-due flag: one period of catch-up per poll.
    void Poll();
    void EndFrame();
    // Forget the time spent blocked (loading, device creation, activation).
    void ResetBase();

    bool IsUpdateDue() const { return m_updateDue; }
    int64_t Period() const { return m_period; }
    int64_t Frequency() const { return m_frequency; }
    int64_t EngineTicks() const { return m_engineTime; }
    double EngineSeconds() const { return m_frequency ? double(m_engineTime) / double(m_frequency) : 0.0; }
    double FrameRate() const { return m_frameRate; }
    const std::deque<double>& FrameRateHistory() const { return m_history; }
    double SlowTime() const { return m_slowTime; }
    double SlowThreshold() const { return m_slowThreshold; }
    double SlowAlert() const { return m_slowAlert; }
    void SetSlowThreshold(double fps) { m_slowThreshold = fps; }
    void SetSlowAlert(double seconds) { m_slowAlert = seconds; }

private:
    int64_t m_period = 0;
    bool m_updateDue = false;
    int64_t m_nextBase = 0;
    int64_t m_engineTime = 0;
    int64_t m_frequency = 0;
    int64_t m_start = 0;
    int64_t m_elapsed = 0;
    int64_t m_previousElapsed = 0;
    double m_frameRate = 0.0;
    std::deque<double> m_history;
    double m_slowTime = 0.0;
    double m_slowThreshold = 12.0;
    double m_slowAlert = 20.0;
};

} // namespace TolvEngine
