// One frame update's time services with 1,000 repeating scheduler events and
// 1,000 frame timers pending.
#include "engine/core/FrameTimer.h"
#include "engine/core/time/EventScheduler.h"
#include "engine/core/time/FrameTimers.h"
#include "engine/core/time/ITimerListener.h"
#include "engine/core/time/TimeManager.h"
#include "engine/core/time/Timer2.h"
#include "platform/Clock.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace TolvEngine;

namespace {

// The callback only counts, so the benchmark times the dispatch and not work done by the timers.
class CountingTimer : public Timer2 {
public:
    void OnTimer(int) override { ++calls; }
    int calls = 0;
};

class CountingListener : public ITimerListener {
public:
    void OnTimer(InstanceHandle) override { ++calls; }
    int calls = 0;
};

void BM_TimeUpdate(benchmark::State& state) {
    // The clock moves only by hand, so the time step of an iteration does not depend on the
    // machine's speed.
    platform::ManualClock clock{600'000};
    platform::SetClock(&clock);
    {
        FrameTimer frameTimer;
        frameTimer.Init();
        FrameTimers timers;
        TimeManager time;
        EventScheduler scheduler;
        constexpr int kCount = 1000;
        std::vector<std::unique_ptr<CountingTimer>> owners;
        CountingListener listener;
        for (int i = 0; i < kCount; ++i) {
            owners.push_back(std::make_unique<CountingTimer>());
            // Periods of 16 ms to 1 s on both clocks, so some fire each update.
            owners.back()->SetTimer(i, 0.016f + 0.001f * float(i % 985), true, i % 2);
            // One listener serves all the frame timers; the values run from 0.1 (i = 0) to 0.99 (i
            // = 89), then repeat.
            timers.AddTimer(&listener, 0.1f + 0.01f * float(i % 90));
        }
        for (auto _ : state) {
            // One more than the period, so each pass steps beyond a full frame. The calls below
            // keep the order of EngineManager::Step, where a clock is advanced before its events
            // run.
            clock.Advance(frameTimer.Period() + 1);
            frameTimer.Poll();
            timers.Update();
            time.UpdateRealTime();
            time.AdvanceClock(kSystemTime);
            scheduler.RunClock(kSystemTime);
            time.AdvanceClock(kGameTime);
            scheduler.RunClock(kGameTime);
        }
        benchmark::DoNotOptimize(listener.calls);
        owners.clear();
    }
    // The clock is a local, so it is uninstalled before it goes, after the inner block has
    // destroyed the services.
    platform::SetClock(nullptr);
}
BENCHMARK(BM_TimeUpdate);

} // namespace
