// The mixer's cost per second of audio: sixteen 44.1 kHz stereo channels, two
// of them streamed, beside decoding the same files with ov_read alone.
// The figure is the ratio of BM_SoundMixSixteenChannels to the decode runs.
#include "platform/Clock.h"
#include "platform/sound/SoundDecoder.h"
#include "platform/sound/SoundSystem.h"
#include "tools/soundgen/SoundGen.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kChannels = 16;
constexpr int kStreams = 2;

// Fourteen 2 s clips and two 8 s music streams, all stereo Ogg Vorbis.
const std::vector<std::vector<uint8_t>>& Files() {
    static const std::vector<std::vector<uint8_t>> files = [] {
        std::vector<std::vector<uint8_t>> out;
        for (int i = 0; i < kChannels; ++i) {
            const bool stream = i < kStreams;
            soundgen::Pcm pcm = soundgen::Sine(kRate, 2, stream ? 8.0 : 2.0, 220.0 + 40.0 * i, 0.3);
            soundgen::MixInto(pcm, soundgen::NoiseBurst(kRate, 2, stream ? 8.0 : 2.0, 0.2, 0.5, uint32_t(i + 1)));
            out.push_back(soundgen::EncodeOggVorbis(pcm));
        }
        return out;
    }();
    return files;
}

void BM_SoundMixSixteenChannels(benchmark::State& state) {
    platform::ManualClock clock(kRate);
    platform::SetClock(&clock);
    {
        platform::SoundSystem system;
        system.SetOutput(platform::SoundOutput::NoSound);
        system.Init(kChannels);
        std::vector<platform::SoundChannel> channels;
        for (int i = 0; i < kChannels; ++i) {
            const auto& file = Files()[size_t(i)];
            platform::Sound* sound = nullptr;
            const uint32_t flags = platform::kSoundLoop | (i < kStreams ? uint32_t(platform::kSoundStream) : 0u);
            system.CreateSound(file.data(), file.size(), flags, sound);
            platform::SoundChannel channel;
            system.PlaySound(*sound, false, channel);
            channel.SetVolume(0.5f);
            channel.SetPan(float(i % 5) / 2.0f - 1.0f);
        }
        for (auto _ : state) {
            clock.Advance(kRate); // one second of audio per iteration
            system.Update();
        }
        state.SetItemsProcessed(state.iterations()); // items: seconds of audio
    }
    platform::SetClock(nullptr);
}
BENCHMARK(BM_SoundMixSixteenChannels)->Unit(benchmark::kMillisecond);

// One second of each file through ov_read, as a decoder alone would pay.
void DecodeSeconds(benchmark::State& state, int files) {
    std::vector<std::unique_ptr<platform::VorbisStream>> streams;
    for (int i = 0; i < files; ++i) streams.push_back(platform::VorbisStream::Open(Files()[size_t(i)]));
    std::vector<int16_t> buffer(size_t(kRate) * 2);
    for (auto _ : state) {
        for (auto& stream : streams) {
            if (stream->Read(buffer.data(), kRate) < size_t(kRate)) {
                stream->Seek(0);
                stream->Read(buffer.data(), kRate);
            }
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_OvReadSixteenFiles(benchmark::State& state) { DecodeSeconds(state, kChannels); }
void BM_OvReadTwoStreams(benchmark::State& state) { DecodeSeconds(state, kStreams); }
BENCHMARK(BM_OvReadSixteenFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OvReadTwoStreams)->Unit(benchmark::kMillisecond);

} // namespace
