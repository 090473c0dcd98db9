// Creating sounds from memory: WAV PCM variants, Ogg Vorbis, and bad data.
#include "tests/platform/sound/SoundTestSupport.h"

#include "platform/sound/SoundDecoder.h"

#include <cmath>
#include <cstring>

namespace {

using platform::SoundResult;
using soundtest::SoundTest;

class DecoderTest : public SoundTest {};

// A WAV file with a chosen format chunk around `data`.
std::vector<uint8_t> Wav(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data,
                         bool extraChunk = false) {
    std::vector<uint8_t> out;
    // WAV stores numbers with the lowest byte first: 8000 is 0x1F40 and is written as 40 1F 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tagOf = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    tagOf("RIFF");
    u32(0); // a wrong RIFF size must not matter
    tagOf("WAVE");
    if (extraChunk) {
        tagOf("LIST");
        // The size leaves out the padding byte. A reader that skips 3 bytes instead of 4 looks for
        // the next chunk one byte too early and misses the format.
        u32(3);
        out.insert(out.end(), {'a', 'b', 'c', 0}); // odd size, padded
    }
    tagOf("fmt ");
    // The six fields below take 2 + 2 + 4 + 4 + 2 + 2 = 16 bytes.
    u32(16);
    u16(tag);
    u16(channels);
    u32(rate);
    // Bytes per second, then bytes per frame: 16-bit stereo at 8000 Hz gives 32000 and 4.
    u32(rate * channels * bits / 8);
    u16(uint16_t(channels * bits / 8));
    u16(bits);
    tagOf("data");
    // No padding follows the data, even for an odd size such as the three bytes of the 8-bit case,
    // where the file simply ends.
    u32(uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(WavDecode, IntegerPcmBecomesSixteenBit) {
    struct Case {
        const char* name;
        uint16_t channels;
        uint16_t bits;
        std::vector<uint8_t> data;
        std::vector<int16_t> expected;
        bool extra;
    };
    // 8-bit samples are unsigned around 128: 0 becomes -128 x 256 = -32768 and 255 becomes 127 x
    // 256 = 32512. Wider samples keep their top 16 bits: 0x1234AA gives 0x1234, and 0xC0000000
    // gives 0xC000, which is -16384.
    const Case cases[] = {
        {"8-bit", 1, 8, {0, 128, 255}, {-32768, 0, 32512}, false},
        {"16-bit stereo", 2, 16, {0x01, 0x80, 0xFF, 0x7F}, {-32767, 32767}, true},
        {"24-bit", 1, 24, {0xAA, 0x34, 0x12}, {0x1234}, false},
        {"32-bit", 1, 32, {0, 0, 0x00, 0xC0}, {-16384}, false},
    };
    for (const Case& c : cases) {
        const auto file = Wav(1, c.channels, 8000, c.bits, c.data, c.extra);
        platform::PcmFormat format;
        std::vector<int16_t> pcm;
        ASSERT_TRUE(platform::DecodeWav(file.data(), file.size(), format, pcm)) << c.name;
        EXPECT_EQ(format.channels, c.channels) << c.name;
        EXPECT_EQ(format.rate, 8000) << c.name;
        EXPECT_EQ(pcm, c.expected) << c.name;
    }
}

TEST_F(DecoderTest, BadDataFailsToCreate) {
    const std::vector<uint8_t> two = {0, 0, 0, 0};
    auto cut = Wav(1, 1, 8000, 16, two);
    // The RIFF header takes 12 bytes and the chunk header 8, so the format fields start at byte
    // 20. Cutting at 30 keeps 10 of their 16 bytes.
    cut.resize(30); // inside the format chunk
    const std::vector<uint8_t> oggHeaderOnly = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0};
    const std::vector<uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"float WAV", Wav(3, 1, 8000, 32, {0, 0, 0, 0})},
        {"three channels", Wav(1, 3, 8000, 16, {0, 0, 0, 0, 0, 0})},
        {"12 bits", Wav(1, 1, 8000, 12, two)},
        {"rate 0", Wav(1, 1, 0, 16, two)},
        {"no frames", Wav(1, 1, 8000, 16, {})},
        {"cut format chunk", cut},
        {"Ogg page without Vorbis", oggHeaderOnly},
        {"text", text},
    };
    for (const auto& c : cases) {
        // A non-null marker that is never dereferenced. Only a CreateSound that clears the pointer
        // on failure passes the check below.
        platform::Sound* sound = reinterpret_cast<platform::Sound*>(1);
        EXPECT_EQ(m_system.CreateSound(c.bytes.data(), c.bytes.size(), 0, sound), SoundResult::BadData) << c.name;
        EXPECT_EQ(sound, nullptr) << c.name;
        // Bad data has to be refused when a stream is created too, not later when it plays.
        EXPECT_EQ(m_system.CreateSound(c.bytes.data(), c.bytes.size(), platform::kSoundStream, sound),
                  SoundResult::BadData)
            << c.name;
    }
    platform::Sound* sound = nullptr;
    EXPECT_EQ(m_system.CreateSound(nullptr, 0, 0, sound), SoundResult::InvalidParam);
    // The text alone gives BadData, as shown above. InvalidParam here means that the unknown flag
    // is refused before the data is judged.
    EXPECT_EQ(m_system.CreateSound(text.data(), text.size(), 0x100, sound), SoundResult::InvalidParam);
}

TEST(VorbisDecode, RoundTripKeepsLengthAndLevel) {
    const soundgen::Pcm source = soundgen::Sine(44100, 2, 0.5, 440.0, 0.5);
    const auto ogg = soundgen::EncodeOggVorbis(source);
    ASSERT_FALSE(ogg.empty());
    platform::PcmFormat format;
    std::vector<int16_t> pcm;
    ASSERT_TRUE(platform::DecodeVorbis(ogg.data(), ogg.size(), format, pcm));
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.rate, 44100);
    // The codec works in blocks, but the decoded length must match the source to the frame, or a
    // loop would gain a gap.
    EXPECT_EQ(format.frames, source.Frames());
    double error = 0, energy = 0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        error += std::pow(double(pcm[i]) - source.samples[i], 2);
        energy += std::pow(double(source.samples[i]), 2);
    }
    // Both sums are squares, so 0.01 allows an average error of about a tenth of the signal's
    // level.
    EXPECT_LT(error / energy, 0.01); // lossy, but close

    // A damaged middle still decodes what it can, without crashing.
    std::vector<uint8_t> damaged = ogg;
    // The XOR value is not zero, so each of the 64 bytes really changes. The result is ignored
    // because either answer is acceptable, as long as the call returns.
    for (size_t i = damaged.size() / 2; i < damaged.size() / 2 + 64; ++i) damaged[i] ^= 0x5A;
    platform::PcmFormat f2;
    std::vector<int16_t> p2;
    platform::DecodeVorbis(damaged.data(), damaged.size(), f2, p2);
    // And a file cut short.
    std::vector<uint8_t> cut(ogg.begin(), ogg.begin() + ptrdiff_t(ogg.size() / 3));
    platform::DecodeVorbis(cut.data(), cut.size(), f2, p2);
}

TEST(SoundGenerator, SameInputSameBytes) {
    const soundgen::Pcm burst = soundgen::NoiseBurst(22050, 1, 0.2, 0.7, 20.0, 5);
    // An Ogg stream carries a serial number, so an encoder that drew it at random would fail here.
    EXPECT_EQ(soundgen::EncodeOggVorbis(burst), soundgen::EncodeOggVorbis(burst));
    const auto wav = soundgen::EncodeWav(burst);
    // The header is 12 bytes of RIFF, 24 of format chunk and 8 of data chunk header. Each sample
    // then takes two bytes.
    EXPECT_EQ(wav.size(), 44 + burst.samples.size() * 2);
    EXPECT_EQ(std::memcmp(wav.data(), "RIFF", 4), 0);
}

} // namespace
