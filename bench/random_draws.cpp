// Random draws per second from the two sources.
#include "engine/core/random/Random.h"

#include <benchmark/benchmark.h>

namespace {

// Three loops time one random draw per iteration: the first uses a generator held in a local
// variable, the other two use the shared table behind RandomNext and RandomFloat. Fixed seeds are
// set before timing.
void BM_TwisterNext(benchmark::State& state) {
    TolvEngine::Random::Twister twister;
    TolvEngine::Random::Seed(4357, twister);
    for (auto _ : state) benchmark::DoNotOptimize(TolvEngine::Random::Next(twister));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_TwisterNext);

void BM_RandomTableNext(benchmark::State& state) {
    TolvEngine::SeedRandomTable(1);
    for (auto _ : state) benchmark::DoNotOptimize(TolvEngine::RandomNext());
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RandomTableNext);

void BM_RandomFloat(benchmark::State& state) {
    // Seeding again keeps the draws independent of whichever benchmark ran earlier.
    TolvEngine::SeedRandomTable(1);
    for (auto _ : state) benchmark::DoNotOptimize(TolvEngine::RandomFloat(0.0f, 10.0f));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_RandomFloat);

} // namespace
