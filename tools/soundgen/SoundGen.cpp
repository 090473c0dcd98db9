/*
 * Synthesises 16-bit interleaved sound and encodes it as WAV or Ogg Vorbis bytes in memory. Sine
 * and NoiseBurst make the samples, MixInto layers one sound over another, and either encoder takes
 * the result. WAV is a fixed header followed by the samples, while Vorbis runs them through nested
 * loops from blocks to packets to pages. Nothing random or time-based goes in, and WriteFile puts
 * the bytes on disk.
 */
#include "tools/soundgen/SoundGen.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace soundgen {

namespace {

// Rounds to the nearest integer before limiting, so 40000 becomes 32767 rather than wrapping to a
// negative sample.
int16_t Clip(double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(tag[i]));
}

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

Pcm Sine(int rate, int channels, double seconds, double frequency, double amplitude) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    const auto frames = size_t(std::lround(seconds * rate));
    pcm.samples.resize(frames * size_t(channels));
    for (size_t i = 0; i < frames; ++i) {
        const int16_t s = Clip(32767.0 * amplitude * std::sin(2.0 * std::numbers::pi * frequency * double(i) / rate));
        // Every channel gets the same sample, so a stereo tone sits in the middle.
        for (int c = 0; c < channels; ++c) pcm.samples[i * size_t(channels) + size_t(c)] = s;
    }
    return pcm;
}

Pcm NoiseBurst(int rate, int channels, double seconds, double amplitude, double decayPerSecond, uint32_t seed) {
    Pcm pcm;
    pcm.rate = rate;
    pcm.channels = channels;
    const auto frames = size_t(std::lround(seconds * rate));
    pcm.samples.resize(frames * size_t(channels));
    // Seed 0 is replaced, so it gives the same burst as seed 1.
    uint32_t state = seed ? seed : 1;
    for (size_t i = 0; i < frames; ++i) {
        // With amplitude 0.15 and decay 0.3, the level falls to about 0.061 after 3 seconds.
        const double envelope = amplitude * std::exp(-decayPerSecond * double(i) / rate);
        for (int c = 0; c < channels; ++c) {
            state = state * 1664525u + 1013904223u; // a fixed LCG: the same burst every run
            // Reading the state as signed and dividing by 2^31 gives -1 up to just under 1. The
            // state moves on for each channel, so the channels carry different noise.
            const double white = double(int32_t(state)) / 2147483648.0;
            pcm.samples[i * size_t(channels) + size_t(c)] = Clip(32767.0 * envelope * white);
        }
    }
    return pcm;
}

void MixInto(Pcm& a, const Pcm& b) {
    // Counts interleaved samples, not frames, and compares neither rate nor channels; both sounds
    // must share them for the frames to line up.
    const size_t n = std::min(a.samples.size(), b.samples.size());
    for (size_t i = 0; i < n; ++i) a.samples[i] = Clip(double(a.samples[i]) + double(b.samples[i]));
}

std::vector<uint8_t> EncodeWav(const Pcm& pcm) {
    const auto dataBytes = uint32_t(pcm.samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the tag and itself, 8 of the 44 header bytes: 1000 mono samples
    // give 2000 data bytes, 2036 here and a file of 2044.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, 1); // integer PCM
    PutU16(out, uint16_t(pcm.channels));
    PutU32(out, uint32_t(pcm.rate));
    // Bytes per second, then bytes per frame: 176400 and 4 for stereo at 44100.
    PutU32(out, uint32_t(pcm.rate * pcm.channels * 2));
    PutU16(out, uint16_t(pcm.channels * 2));
    PutU16(out, 16);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (int16_t s : pcm.samples) PutU16(out, uint16_t(s));
    return out;
}

std::vector<uint8_t> EncodeOggVorbis(const Pcm& pcm, float quality) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // Rejects rates, channel counts or qualities the encoder has no mode for; the caller sees that
    // as an empty result.
    if (vorbis_encode_init_vbr(&info, pcm.channels, pcm.rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_comment_add_tag(&comment, "ENCODER", "soundgen");
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x534F554E); // a fixed serial keeps the bytes the same
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing closes the page after the three headers, since Vorbis audio has to begin on a fresh
    // one.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    constexpr size_t kChunk = 1024;
    const size_t frames = pcm.Frames();
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        // Reaches 0 once all frames are in: 22050 frames go as 21 full chunks, one of 546, then
        // the empty round that ends the stream.
        const size_t n = std::min(kChunk, frames - at);
        if (n == 0) {
            // A count of 0 tells the encoder that the input is over, so that it drains and marks
            // its last packet.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            // The encoder wants one float array per channel, so the interleaved samples are split
            // up and scaled to -1 up to just under 1.
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = float(pcm.samples[(at + i) * size_t(pcm.channels) + size_t(c)]) / 32768.0f;
            vorbis_analysis_wrote(&dsp, int(n));
            at += n;
        }
        // One chunk may complete no block or several, so this runs until the encoder asks for more
        // input.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        // Ends the loop even if the last round brought no end-of-stream page, after writing out
        // what is still held.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
            eos = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Writing beside the target and renaming at the end keeps a half-written file from appearing
    // under the real name.
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the test so that the file is closed even after a short write, and its
    // own failure counts too.
    if (std::fclose(f) != 0 || !ok) {
        std::remove(temp.c_str());
        return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace soundgen
