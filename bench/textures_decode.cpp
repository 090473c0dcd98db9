// Decode speed of a 1024 x 768 picture (the size of a scene background) in
// each compressed format the engine reads, into 32-bit rows in memory.
// Bytes per second are the decoded picture's (1024 x 768 x 4).
#include "engine/render/textures/ImageDecoders.h"
#include "engine/render/textures/Jpeg2000Decoder.h"
#include "tools/imagegen/ImageGen.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace TolvEngine;

namespace {

constexpr uint32_t kWidth = 1024, kHeight = 768;

const imagegen::Picture& Background() {
    // Gradients with a little texture, so no coder gets a flat picture for free.
    static const imagegen::Picture picture = [] {
        imagegen::Picture p = imagegen::GradientPicture(kWidth, kHeight);
        for (uint32_t y = 0; y < kHeight; ++y)
            for (uint32_t x = 0; x < kWidth; ++x) {
                const uint32_t noise = ((x * 7 + y * 13) ^ (x * y)) & 0x0F;
                uint32_t& v = p.argb[size_t(y) * kWidth + x];
                v = (v & 0xFFF0F0F0u) | noise << 16 | noise << 8 | noise;
            }
        return p;
    }();
    return picture;
}

void Decode(benchmark::State& state, const std::string& file, bool (*decode)(ImageBytes, ImageTarget&, std::string&)) {
    const ImageBytes bytes{reinterpret_cast<const uint8_t*>(file.data()), file.size()};
    for (auto _ : state) {
        ImageBuffer target;
        std::string why;
        if (!decode(bytes, target, why)) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(target.Row(0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 4);
    state.counters["file_bytes"] = double(file.size());
}

void BM_DecodePng(benchmark::State& state) {
    static const std::string file = imagegen::EncodePng(Background(), false);
    Decode(state, file, DecodePng);
}

void BM_DecodeJpeg(benchmark::State& state) {
    static const std::string file = imagegen::EncodeJpeg(Background(), 90);
    Decode(state, file, DecodeJpeg);
}

// Arg: the decoder's worker threads.
void BM_DecodeJpeg2000(benchmark::State& state) {
    static const std::string file = imagegen::EncodeJp2(Background(), false);
    Jpeg2000Shutdown();
    Jpeg2000Startup(uint32_t(state.range(0)));
    Decode(state, file, DecodeJpeg2000);
    Jpeg2000Shutdown();
}

} // namespace

BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpeg2000)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
