#pragma once
// Two pieces of work timed in alternating batches on the thread's own CPU
// clock, keeping the fastest batch of each: the ratio of two costs then
// holds even on a machine busy with other work, where separate benchmarks
// run at different moments under different loads.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <limits>
#include <vector>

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

// The thread CPU seconds of work() run once in a child process, which starts
// from a copy of this process's heap; negative when the child could not run.
template <class Work>
double SecondsInChild(Work work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        const double t = ThreadSeconds();
        work();
        const double seconds = ThreadSeconds() - t;
        const ssize_t written = write(pipeEnds[1], &seconds, sizeof seconds);
        _exit(written == sizeof seconds ? 0 : 1);
    }
    close(pipeEnds[1]);
    double seconds = -1;
    if (child < 0 || read(pipeEnds[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
    close(pipeEnds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return seconds;
}

// As RunPaired, but each call runs alone in a fresh child process forked
// from the same parent: both start from the same heap, as a document read
// once at start-up does, instead of from the free lists the other left.
// Reports the best and the median call of each and their ratios.
template <class First, class Second>
void RunPairedInChildren(benchmark::State& state, First first, Second second) {
    std::vector<double> firstTimes, secondTimes;
    for (auto _ : state) {
        const double a = SecondsInChild(first);
        const double b = SecondsInChild(second);
        if (a < 0 || b < 0) {
            state.SkipWithError("fork failed");
            return;
        }
        firstTimes.push_back(a);
        secondTimes.push_back(b);
    }
    if (firstTimes.empty()) return;
    std::sort(firstTimes.begin(), firstTimes.end());
    std::sort(secondTimes.begin(), secondTimes.end());
    const size_t middle = firstTimes.size() / 2;
    state.counters["first_ms"] = firstTimes.front() * 1e3;
    state.counters["second_ms"] = secondTimes.front() * 1e3;
    state.counters["ratio"] = firstTimes.front() / secondTimes.front();
    state.counters["median_ratio"] = firstTimes[middle] / secondTimes[middle];
}

} // namespace benchpair
