#pragma once
// The performance counter, the millisecond tick count and sleeping.
// Headless runs use a virtual clock that only moves when the program sleeps
// (or a test advances it), so a run is the same every time.
#include <cstdint>

namespace platform {

class IClock {
public:
    virtual ~IClock() = default;
    virtual int64_t Counter() = 0;    // ticks of the performance counter
    virtual int64_t Frequency() = 0;  // ticks per second
    virtual uint32_t TickCount() = 0; // milliseconds since an arbitrary start
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// Monotonic system time, nanosecond ticks.
class SystemClock final : public IClock {
public:
    int64_t Counter() override;
    int64_t Frequency() override;
    uint32_t TickCount() override;
    void Sleep(uint32_t milliseconds) override;
};

// Time that moves only by Advance, Set or Sleep.
class ManualClock final : public IClock {
public:
    explicit ManualClock(int64_t frequency = 1'000'000) : m_frequency(frequency) {}
    int64_t Counter() override { return m_counter; }
    int64_t Frequency() override { return m_frequency; }
    uint32_t TickCount() override;
    void Sleep(uint32_t milliseconds) override;
    void Advance(int64_t ticks) { m_counter += ticks; }
    void Set(int64_t counter) { m_counter = counter; }
    uint32_t SleepCalls() const { return m_sleepCalls; }

private:
    int64_t m_frequency;
    int64_t m_counter = 0;
    uint32_t m_sleepCalls = 0;
};

// The process's clock: the system clock, or a virtual one in headless runs.
IClock& Clock();
// Replaces the process's clock (tests); null restores the default.
void SetClock(IClock* clock);

} // namespace platform
