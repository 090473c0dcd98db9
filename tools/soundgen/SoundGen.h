#pragma once
// Our own small test and sample sounds: tones and noise bursts, written as
// RIFF WAV or Ogg Vorbis (libvorbisenc). Same input, same bytes.
#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

struct Pcm {
    int rate = 44100;
    int channels = 1;
    std::vector<int16_t> samples; // interleaved
    size_t Frames() const { return channels ? samples.size() / size_t(channels) : 0; }
};

// amplitude 1 is full scale (32767).
Pcm Sine(int rate, int channels, double seconds, double frequency, double amplitude);
// White noise under an exponential decay (a burst), from a fixed seed.
Pcm NoiseBurst(int rate, int channels, double seconds, double amplitude, double decayPerSecond, uint32_t seed);
// Adds b into a (clipped), frame for frame over the shorter length.
void MixInto(Pcm& a, const Pcm& b);

std::vector<uint8_t> EncodeWav(const Pcm& pcm);
// quality -0.1 to 1; empty on failure.
std::vector<uint8_t> EncodeOggVorbis(const Pcm& pcm, float quality = 0.4f);

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace soundgen
