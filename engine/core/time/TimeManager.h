#pragma once
// The engine's millisecond clocks. Clock 0 ("SYSTEM_TIME") advances at every
// update, clock 1 ("GAME_TIME") only at updates that render; each follows the
// real time between updates, capped at 50 ms, and can be paused.
#include "engine/core/Singleton.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace TolvEngine {

enum ClockIndex : int {
    kSystemTime = 0, // script constant "SYSTEM_TIME"
    kGameTime = 1,   // script constant "GAME_TIME"
};

struct ClockRecord {
    uint32_t previous = 0; // ms
    uint32_t current = 0;  // ms
    uint32_t step = 0;     // ms
    float stepSeconds = 0.0f;
    float speed = 1.0f;
    bool paused = false;
};

class TimeManager : public Singleton<TimeManager> {
public:
    static constexpr int kClockCount = 2;      // the clocks that advance and carry events
    static constexpr int kRealTimeBase = 3;    // the record that follows the real clock
    static constexpr uint32_t kMaxStepMs = 50;
    static constexpr size_t kRecordCount = 4; // 0, 1, one unused, the real-time base

    // The script constants naming the clocks, for the preprocessor's define table.
    struct ScriptConstant {
        const char* name;
        int value;
    };
    static constexpr std::array<ScriptConstant, 2> kScriptConstants{{{"SYSTEM_TIME", kSystemTime}, {"GAME_TIME", kGameTime}}};

    TimeManager();
    ~TimeManager() = default;

    // The real clock in ms (32 bits, wraps after about 49.7 days).
    uint32_t MillisecondClock() const;
    // Once per update: the real time since the last update, capped.
    void UpdateRealTime();
    // Moves clock 0 or 1 by the real step times the speeds (nothing while paused).
    void AdvanceClock(int clock);

    const ClockRecord& GetClock(int clock) const { return Valid(clock) ? m_clocks[clock] : s_none; }
    uint32_t GetTime(int clock) const { return GetClock(clock).current; }
    uint32_t GetStep(int clock) const { return GetClock(clock).step; }
    float GetStepSeconds(int clock) const { return GetClock(clock).stepSeconds; }
    bool IsPaused(int clock) const { return GetClock(clock).paused; }
    void SetPaused(int clock, bool paused);
    // Negative or not-a-number speeds are refused.
    bool SetSpeed(int clock, float speed);
    uint32_t GetMaxStep() const { return m_maxStep; }

private:
    static bool Valid(int clock) { return clock >= 0 && clock < int(kRecordCount); }

    static inline const ClockRecord s_none{};

    std::array<ClockRecord, kRecordCount> m_clocks{};
    uint32_t m_maxStep = kMaxStepMs;
    int64_t m_ticksPerMs = 1;
};

} // namespace TolvEngine
