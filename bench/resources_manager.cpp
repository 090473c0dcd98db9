// The resource manager over 10,000 registered resources: fetching by id (as
// every drawn quad does) and purging the unused.
#include "engine/core/resources/IRenderedFrames.h"
#include "engine/core/resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace TolvEngine;

namespace {

// Lookups and purges are timed over 10,000 stub textures that hold nothing but a loaded flag. Fill
// registers them under distinct keys, and the benchmarks address them by ids 1 to 10,000. The
// frame counter is a plain field, so the purge benchmark can set the age of each resource's last
// use without rendering anything.
class Frames : public IRenderedFrames {
public:
    uint32_t GetRenderedFrameCount() const override { return count; }
    uint32_t count = 0;
};

class Texture : public ResourceBase {
public:
    uint64_t GetMemorySize() const override { return 256; }
    bool IsLoaded() const override { return loaded; }
    bool CanReload() const override { return true; }
    void Unload() override { loaded = false; }
    bool Load() override { return loaded = true; }
    bool loaded = false;
};

constexpr uint32_t kResources = 10'000;

void Fill(ResourceManager& manager) {
    for (uint32_t i = 0; i < kResources; ++i) {
        auto texture = std::make_unique<Texture>();
        texture->SetKey(Utf8ToWide("texture_" + std::to_string(i) + ".png_dximg"));
        manager.Register(std::move(texture));
    }
}

void BM_GetResource(benchmark::State& state) {
    Frames frames;
    ResourceManager manager(&frames);
    Fill(manager);
    uint32_t id = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.GetResource(id));
        // The id wraps without reaching 0: 9,999 goes to 10,000, and 10,000 goes back to 1.
        id = id % kResources + 1;
    }
}
BENCHMARK(BM_GetResource);

void BM_PurgeUnused(benchmark::State& state) {
    Frames frames;
    ResourceManager manager(&frames);
    Fill(manager);
    for (auto _ : state) {
        state.PauseTiming();
        // Half used just now, half long ago and loaded.
        frames.count = 0;
        // Odd ids are fetched at frame 0 and even ids at frame 100. This is repeated untimed
        // before each purge, since the previous one may have unloaded textures.
        for (uint32_t id = 1; id <= kResources; id += 2) manager.GetResource(id);
        frames.count = 100;
        for (uint32_t id = 2; id <= kResources; id += 2) manager.GetResource(id);
        state.ResumeTiming();
        manager.PurgeUnused();
    }
}
BENCHMARK(BM_PurgeUnused);

} // namespace
