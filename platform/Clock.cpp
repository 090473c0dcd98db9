/*
 * Supplies time either from the monotonic system clock or from a counter moved by hand. Clock()
 * decides on each call: an override wins, then the headless setting selects the virtual clock,
 * otherwise real time is used.
 */
#include "platform/Clock.h"

#include "platform/Environment.h"

#include <ctime>

namespace platform {

namespace {
constexpr int64_t kNanosPerSecond = 1'000'000'000;

int64_t MonotonicNanos() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * kNanosPerSecond + ts.tv_nsec;
}

IClock* g_override = nullptr;
} // namespace

int64_t SystemClock::Counter() { return MonotonicNanos(); }
int64_t SystemClock::Frequency() { return kNanosPerSecond; }
// The cast wraps to 0 after 2^32 ms, about 49.7 days.
uint32_t SystemClock::TickCount() { return uint32_t(MonotonicNanos() / 1'000'000); }

void SystemClock::Sleep(uint32_t milliseconds) {
    timespec ts{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1'000'000L};
    // An interrupted nanosleep writes the remaining time back into ts, so each retry sleeps only
    // the rest.
    while (nanosleep(&ts, &ts) != 0) {
    }
}

uint32_t ManualClock::TickCount() { return uint32_t(m_counter * 1000 / m_frequency); }

void ManualClock::Sleep(uint32_t milliseconds) {
    ++m_sleepCalls;
    // Whole ticks only: at frequency 300, 5 ms adds 1500 / 1000 = 1 tick.
    m_counter += int64_t(milliseconds) * m_frequency / 1000;
}

IClock& Clock() {
    if (g_override) return *g_override;
    if (UseVirtualClock()) {
        static ManualClock virtualClock(1'000'000);
        return virtualClock;
    }
    static SystemClock systemClock;
    return systemClock;
}

void SetClock(IClock* clock) { g_override = clock; }

} // namespace platform
