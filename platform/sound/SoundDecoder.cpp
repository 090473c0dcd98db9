/*
 * Recognises WAV and Ogg data and turns it into interleaved 16-bit samples. DecodeWav and
 * DecodeVorbis produce a whole sound at once, while VorbisStream hands out frames on demand
 * through libvorbisfile, reading from memory. DecodeVorbis is itself built on a VorbisStream over
 * borrowed bytes. Both paths run their format through CheckFormat, and failures are logged and
 * reported as false or null.
 */
#include "platform/sound/SoundDecoder.h"

#include <vorbis/vorbisfile.h>

#include <bit>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// WAV fields are little-endian, so assembling them byte by byte gives the same value on any host
// and at any alignment.
uint32_t ReadU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint16_t kWavFormatPcm = 1;
constexpr uint16_t kWavFormatExtensible = 0xFFFE;

// Applies the limits shared by both formats. The stricter kMaxSampleFrames is left to the callers
// that decode everything into memory, so streams may be longer.
bool CheckFormat(const PcmFormat& f, const char* kind) {
    if (f.channels < 1 || f.channels > 2) {
        LogSoundError("%s sound with %d channels (only mono and stereo play)", kind, f.channels);
        return false;
    }
    if (f.rate < kMinSoundRate || f.rate > kMaxSoundRate) {
        LogSoundError("%s sound with a rate of %d Hz", kind, f.rate);
        return false;
    }
    if (f.frames == 0 || f.frames > kMaxSoundFrames) {
        LogSoundError("%s sound of %llu frames", kind, (unsigned long long)f.frames);
        return false;
    }
    return true;
}

} // namespace

void LogSoundError(const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    // Messages beyond 511 characters are cut, not overrun.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "sound: %s\n", line);
}

// The size tests come first so short input is not read past its end. The Ogg mark names only the
// container; whether it holds Vorbis shows when the stream is opened.
SoundFileKind DetectSoundFile(const uint8_t* data, size_t size) {
    if (size >= 12 && std::memcmp(data, "RIFF", 4) == 0 && std::memcmp(data + 8, "WAVE", 4) == 0)
        return SoundFileKind::Wav;
    if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) return SoundFileKind::OggVorbis;
    return SoundFileKind::Unknown;
}

// Walks the chunks to find format and data, checks them, then converts. On failure format may
// already be partly filled.
bool DecodeWav(const uint8_t* data, size_t size, PcmFormat& format, std::vector<int16_t>& pcm) {
    if (DetectSoundFile(data, size) != SoundFileKind::Wav) {
        LogSoundError("not a RIFF WAVE file");
        return false;
    }
    // The RIFF size may lie; the chunks are checked against the real size.
    size_t at = 12;
    int bits = 0;
    uint16_t blockAlign = 0;
    bool haveFormat = false;
    const uint8_t* samples = nullptr;
    size_t sampleBytes = 0;
    // Written as a sum because a missing pad byte can leave at one past size, where size - at
    // would wrap around.
    while (at + 8 <= size) {
        const uint32_t chunkSize = ReadU32(data + at + 4);
        const uint8_t* body = data + at + 8;
        const size_t room = size - at - 8;
        if (std::memcmp(data + at, "fmt ", 4) == 0) {
            // The fields read below reach 16 bytes into the body, so a shorter or cut chunk cannot
            // be used.
            if (chunkSize < 16 || chunkSize > room) {
                LogSoundError("WAV file with a damaged format chunk");
                return false;
            }
            uint16_t tag = ReadU16(body);
            // The extensible form stores the real format in the first two bytes of its sub-format,
            // at offset 24; 40 bytes are needed for that field to be complete.
            if (tag == kWavFormatExtensible && chunkSize >= 40) tag = ReadU16(body + 24); // the sub-format
            if (tag != kWavFormatPcm) {
                LogSoundError("WAV file of format %u (only integer PCM plays)", unsigned(tag));
                return false;
            }
            format.channels = ReadU16(body + 2);
            // A rate above the limit becomes 0, so a huge value cannot turn negative in the
            // conversion to int.
            format.rate = int(ReadU32(body + 4) > uint32_t(kMaxSoundRate) ? 0 : ReadU32(body + 4));
            blockAlign = ReadU16(body + 12);
            bits = ReadU16(body + 14);
            haveFormat = true;
        } else if (std::memcmp(data + at, "data", 4) == 0) {
            samples = body;
            sampleBytes = chunkSize <= room ? chunkSize : room; // a cut file plays what it has
            // Data found before the format does not end the search, since the samples cannot be
            // interpreted yet.
            if (haveFormat) break;
        }
        // Nothing can follow a chunk that runs past the end. Stopping here also keeps the step
        // below from overflowing.
        if (chunkSize > room) break;
        // Chunks are padded to even length: a 5-byte body advances by 8 + 5 + 1 = 14.
        at += 8 + size_t(chunkSize) + (chunkSize & 1);
    }
    if (!haveFormat || !samples) {
        LogSoundError("WAV file without %s chunk", haveFormat ? "a data" : "a format");
        return false;
    }
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        LogSoundError("WAV file of %d bits per sample", bits);
        return false;
    }
    const int bytesPerSample = bits / 8;
    // Requiring tightly packed frames lets the conversion step sample by sample, and rules out a
    // zero divisor below.
    if (format.channels < 1 || format.channels > 2 || blockAlign != format.channels * bytesPerSample) {
        LogSoundError("WAV file with %d channels and a block of %u bytes", format.channels, unsigned(blockAlign));
        return false;
    }
    // Rounds down, so an incomplete last frame is dropped.
    format.frames = sampleBytes / blockAlign;
    if (!CheckFormat(format, "WAV")) return false;
    if (format.frames > kMaxSampleFrames) {
        LogSoundError("WAV sound of %llu frames is too long to hold decoded", (unsigned long long)format.frames);
        return false;
    }
    const size_t count = size_t(format.frames) * size_t(format.channels);
    pcm.resize(count);
    const uint8_t* p = samples;
    for (size_t i = 0; i < count; ++i, p += bytesPerSample) {
        switch (bytesPerSample) {
        // 8-bit WAV samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
        // becomes 32512.
        case 1: pcm[i] = int16_t((int(p[0]) - 128) * 256); break;
        case 2: pcm[i] = int16_t(ReadU16(p)); break;
        // The high bytes come last, so 24-bit samples are read from offset 1 and 32-bit ones from
        // offset 2. Lower bits are cut off without rounding.
        default: pcm[i] = int16_t(ReadU16(p + bytesPerSample - 2)); break; // the top 16 bits
        }
    }
    return true;
}

// libvorbisfile reads through these callbacks from a memory cursor.
struct VorbisStream::Impl {
    // Filled only by Open. OpenView leaves it empty and points data at the caller's memory.
    std::vector<uint8_t> owned;
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t cursor = 0;
    OggVorbis_File file{};
    bool open = false;
    bool damaged = false;

    // Behaves like fread: copies whole items only and returns their number, 0 at the end.
    // Comparing against left / size avoids overflow in a product.
    static size_t ReadCb(void* out, size_t size, size_t count, void* self) {
        auto* s = static_cast<Impl*>(self);
        if (size == 0) return 0;
        const size_t left = s->size - s->cursor;
        size_t n = count;
        if (n > left / size) n = left / size;
        std::memcpy(out, s->data + s->cursor, n * size);
        s->cursor += n * size;
        return n;
    }
    // Refuses targets outside the data and leaves the cursor alone, so the subtraction in ReadCb
    // cannot wrap. The end itself is a valid position.
    static int SeekCb(void* self, ogg_int64_t offset, int whence) {
        auto* s = static_cast<Impl*>(self);
        ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(s->cursor) : ogg_int64_t(s->size);
        const ogg_int64_t to = base + offset;
        if (to < 0 || to > ogg_int64_t(s->size)) return -1;
        s->cursor = size_t(to);
        return 0;
    }
    static long TellCb(void* self) { return long(static_cast<Impl*>(self)->cursor); }
};

VorbisStream::VorbisStream() : m_impl(std::make_unique<Impl>()) {}

VorbisStream::~VorbisStream() {
    // A failed ov_open_callbacks leaves nothing to clear, hence the flag.
    if (m_impl->open) ov_clear(&m_impl->file);
}

std::unique_ptr<VorbisStream> VorbisStream::Open(std::vector<uint8_t> bytes) {
    std::unique_ptr<VorbisStream> s(new VorbisStream());
    s->m_impl->owned = std::move(bytes);
    // The pointer must be taken after the move, when the vector has its final buffer.
    s->m_impl->data = s->m_impl->owned.data();
    s->m_impl->size = s->m_impl->owned.size();
    if (!s->OpenImpl()) return nullptr;
    return s;
}

// Does not copy: the bytes must stay valid and unchanged for as long as the stream exists.
std::unique_ptr<VorbisStream> VorbisStream::OpenView(const uint8_t* data, size_t size) {
    std::unique_ptr<VorbisStream> s(new VorbisStream());
    s->m_impl->data = data;
    s->m_impl->size = size;
    if (!s->OpenImpl()) return nullptr;
    return s;
}

bool VorbisStream::OpenImpl() {
    // The close callback is null because the memory belongs to the Impl or the caller, not to the
    // library.
    ov_callbacks callbacks{&Impl::ReadCb, &Impl::SeekCb, nullptr, &Impl::TellCb};
    const int rc = ov_open_callbacks(m_impl.get(), &m_impl->file, nullptr, 0, callbacks);
    if (rc != 0) {
        LogSoundError("not an Ogg Vorbis stream (error %d)", rc);
        return false;
    }
    // Set before the remaining checks, so that a rejection below still has the destructor free the
    // library's state.
    m_impl->open = true;
    const vorbis_info* info = ov_info(&m_impl->file, 0);
    const ogg_int64_t total = ov_pcm_total(&m_impl->file, -1);
    if (!info || total < 0) {
        LogSoundError("Ogg Vorbis stream without a length");
        return false;
    }
    // Chained streams must keep one format; the mixer has one per sound.
    for (long link = 1; link < ov_streams(&m_impl->file); ++link) {
        const vorbis_info* other = ov_info(&m_impl->file, int(link));
        if (!other || other->channels != info->channels || other->rate != info->rate) {
            LogSoundError("chained Ogg Vorbis stream changes its format");
            return false;
        }
    }
    m_format.channels = info->channels;
    m_format.rate = info->rate > kMaxSoundRate ? 0 : int(info->rate);
    m_format.frames = uint64_t(total);
    return CheckFormat(m_format, "Ogg Vorbis");
}

// One ov_read call usually returns less than asked, so it is repeated until the request is filled.
// A short count means the end or damage.
size_t VorbisStream::Read(int16_t* out, size_t frames) {
    const int bigEndian = std::endian::native == std::endian::big ? 1 : 0;
    const size_t frameBytes = size_t(m_format.channels) * 2;
    char* dst = reinterpret_cast<char*>(out);
    size_t done = 0;
    while (done < frames && !m_impl->damaged) {
        const size_t want = (frames - done) * frameBytes;
        int bitstream = 0;
        // The cap of 1 MiB keeps the byte count within int; the loop fetches the rest. The
        // arguments after it ask for signed 16-bit samples in the host's byte order.
        const long got = ov_read(&m_impl->file, dst + done * frameBytes, int(want > 1 << 20 ? 1 << 20 : want),
                                 bigEndian, 2, 1, &bitstream);
        if (got == 0) break;
        if (got == OV_HOLE) continue; // a gap in the data: play on
        if (got < 0) {
            LogSoundError("damaged Ogg Vorbis data (error %ld); the sound ends here", got);
            m_impl->damaged = true;
            break;
        }
        done += size_t(got) / frameBytes;
    }
    return done;
}

bool VorbisStream::Seek(uint64_t frame) {
    // Damage may be confined to one place, so a seek gives Read another chance.
    m_impl->damaged = false;
    return ov_pcm_seek(&m_impl->file, ogg_int64_t(frame)) == 0;
}

bool DecodeVorbis(const uint8_t* data, size_t size, PcmFormat& format, std::vector<int16_t>& pcm) {
    auto stream = VorbisStream::OpenView(data, size);
    if (!stream) return false;
    format = stream->Format();
    if (format.frames > kMaxSampleFrames) {
        LogSoundError("Ogg Vorbis sound of %llu frames is too long to hold decoded", (unsigned long long)format.frames);
        return false;
    }
    // Sized from the stream's declared length, which decoding may not reach.
    pcm.assign(size_t(format.frames) * size_t(format.channels), 0);
    const size_t got = stream->Read(pcm.data(), size_t(format.frames));
    if (got == 0) {
        LogSoundError("Ogg Vorbis sound without audio frames");
        return false;
    }
    // Frames and buffer shrink together, so the sound ends at the last decoded frame and not in
    // trailing silence.
    if (got < format.frames) {
        format.frames = got;
        pcm.resize(got * size_t(format.channels));
    }
    return true;
}

} // namespace platform
