// The quad batcher on the software device: collecting quads on the processor
// side (canvas-flagged batches are uploaded but not drawn) and whole frames of
// small textured quads, with one texture and with two alternating. The
// alternating case shows what one batch per quad costs over the state cache.
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/Materials.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderManager.h"
#include "platform/device/SoftwareDevice.h"

#include "bench/BenchTexture.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace TolvEngine;

namespace {

using Texture = benchsupport::BenchTexture;

struct Setup {
    Setup() {
        manager.SetFactoryProvider([] { return std::make_unique<platform::SoftwareDeviceFactory>(); });
        manager.Init(0, false);
        a = resources.Register(std::make_unique<Texture>(manager.GetDevice()));
        b = resources.Register(std::make_unique<Texture>(manager.GetDevice()));
    }
    ResourceManager resources;
    RenderManager manager;
    uint32_t a = 0, b = 0;
};

void Quads(benchmark::State& state, bool alternate, uint32_t material) {
    Setup setup;
    const auto quads = static_cast<uint32_t>(state.range(0));
    setup.manager.Hooks().renderScene = [&](RenderManager& m) {
        QuadBatcher* batcher = m.GetBatcher();
        for (uint32_t i = 0; i < quads; ++i) {
            const uint32_t texture = alternate && (i & 1) ? setup.b : setup.a;
            batcher->DrawImage(TexRect{}, MakeRectTransform(16, float(i % 60) * 16, float(i / 60 % 45) * 16, 16),
                               texture, 0xFFFFFFFF, material, false, true);
        }
    };
    for (auto _ : state) setup.manager.RenderFrame();
    state.SetItemsProcessed(int64_t(state.iterations()) * quads);
}

void BM_BatcherCollect(benchmark::State& state) { Quads(state, false, eMaterialAlpha | eMaterialCanvas); }
void BM_BatcherFrameOneTexture(benchmark::State& state) { Quads(state, false, eMaterialAlpha); }
void BM_BatcherFrameAlternating(benchmark::State& state) { Quads(state, true, eMaterialAlpha); }

} // namespace

BENCHMARK(BM_BatcherCollect)->Arg(2000)->Arg(6000);
BENCHMARK(BM_BatcherFrameOneTexture)->Arg(2000);
BENCHMARK(BM_BatcherFrameAlternating)->Arg(2000);
