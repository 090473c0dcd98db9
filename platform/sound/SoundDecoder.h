#pragma once
// Decoding of sound files held in memory: RIFF WAV PCM, and Ogg Vorbis
// through libvorbisfile. Bad data gives one log line and a failure.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// Decoded samples larger than this must be streamed.
constexpr uint64_t kMaxSampleFrames = uint64_t(1) << 25;
// Positions are 32.32 fixed point: no sound may be longer.
constexpr uint64_t kMaxSoundFrames = uint64_t(1) << 31;
constexpr int kMinSoundRate = 1000;
constexpr int kMaxSoundRate = 384000;

struct PcmFormat {
    int channels = 0; // 1 or 2
    int rate = 0;
    uint64_t frames = 0;
};

enum class SoundFileKind { Unknown, Wav, OggVorbis };
SoundFileKind DetectSoundFile(const uint8_t* data, size_t size);

// Whole-file decoders into interleaved 16-bit frames.
bool DecodeWav(const uint8_t* data, size_t size, PcmFormat& format, std::vector<int16_t>& pcm);
bool DecodeVorbis(const uint8_t* data, size_t size, PcmFormat& format, std::vector<int16_t>& pcm);

void LogSoundError(const char* format, ...);

// An Ogg Vorbis stream read from memory it owns.
class VorbisStream {
public:
    ~VorbisStream();
    VorbisStream(const VorbisStream&) = delete;
    VorbisStream& operator=(const VorbisStream&) = delete;

    // Null (after a log line) when the bytes are not a Vorbis stream we play.
    static std::unique_ptr<VorbisStream> Open(std::vector<uint8_t> bytes);
    static std::unique_ptr<VorbisStream> OpenView(const uint8_t* data, size_t size);

    const PcmFormat& Format() const { return m_format; }
    // Up to `frames` frames; fewer only at the end (or on damaged data).
    size_t Read(int16_t* out, size_t frames);
    bool Seek(uint64_t frame);

private:
    struct Impl;
    VorbisStream();
    bool OpenImpl();

    std::unique_ptr<Impl> m_impl;
    PcmFormat m_format;
};

} // namespace platform
