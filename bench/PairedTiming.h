#pragma once
// Two pieces of work timed in alternating batches on the thread's own CPU
// clock, keeping the fastest batch of each: the ratio of two costs then
// holds even on a machine busy with other work, where separate benchmarks
// run at different moments under different loads.
#include <benchmark/benchmark.h>

#include <ctime>
#include <limits>

namespace benchpair {

inline double ThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Runs first() and second() once per iteration each, in turn; reports the
// nanoseconds per call of the best batch of each (calls per batch given)
// and their ratio.
template <class First, class Second>
void RunPaired(benchmark::State& state, int callsPerBatch, First first, Second second) {
    double bestFirst = std::numeric_limits<double>::max(), bestSecond = bestFirst;
    for (auto _ : state) {
        double t = ThreadSeconds();
        first();
        double u = ThreadSeconds();
        if (u - t < bestFirst) bestFirst = u - t;
        t = ThreadSeconds();
        second();
        u = ThreadSeconds();
        if (u - t < bestSecond) bestSecond = u - t;
    }
    const double perCall = 1e9 / callsPerBatch;
    state.counters["first_ns"] = bestFirst * perCall;
    state.counters["second_ns"] = bestSecond * perCall;
    state.counters["ratio"] = bestSecond > 0 ? bestFirst / bestSecond : 0.0;
}

} // namespace benchpair
