/*
 * Turns a JPEG 2000 file held in memory into blue, green, red, alpha rows of an ImageTarget
 * through OpenJPEG. DecodeJpeg2000 picks the format from the first bytes, feeds the library from a
 * Jp2MemoryReader through the Stream callbacks, and checks the header against the limits before it
 * asks the target for storage. Samples are then scaled to 8 bits and copied band by band, or the
 * storage is discarded when the data is damaged. The thread count sits in one state for the whole
 * process, which the first decode fills when nobody called Jpeg2000Startup.
 */
#include "engine/render/textures/Jpeg2000Decoder.h"

#include "engine/core/files/FileManager.h"
#include "engine/render/textures/ImageDecoders.h"
#include "engine/render/textures/ImageLimits.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>

namespace TolvEngine {

namespace {

struct Jpeg2000State {
    bool started = false;
    uint32_t threads = 1;
};

Jpeg2000State& State() {
    static Jpeg2000State state;
    return state;
}

constexpr uint32_t kMaxJpeg2000Threads = 4;
constexpr uint8_t kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
constexpr uint8_t kJ2kCodestream[4] = {0xFF, 0x4F, 0xFF, 0x51};

// OpenJPEG takes -1 as the end of the data, while a short count is fine. The request is cut to
// what is left because Read gives all or nothing: with 10 bytes left, a request for 100 returns 10
// and the next one -1.
OPJ_SIZE_T StreamRead(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* reader = static_cast<Jp2MemoryReader*>(user);
    const uint64_t left = reader->Size() - reader->Tell();
    const size_t take = size_t(std::min<uint64_t>(count, left));
    if (take == 0 || !reader->Read(buffer, take)) return static_cast<OPJ_SIZE_T>(-1);
    return take;
}

// Returns the bytes skipped, or -1 with the position unchanged when the skip would leave the file.
OPJ_OFF_T StreamSkip(OPJ_OFF_T count, void* user) {
    auto* reader = static_cast<Jp2MemoryReader*>(user);
    return reader->Seek(count, Jp2MemoryReader::kFromCurrent) ? count : -1;
}

OPJ_BOOL StreamSeek(OPJ_OFF_T position, void* user) {
    return static_cast<Jp2MemoryReader*>(user)->Seek(position, Jp2MemoryReader::kFromStart) ? OPJ_TRUE : OPJ_FALSE;
}

// Keeps only the first message of a decode, without its line end, so that it can be put into why.
void KeepError(const char* message, void* user) {
    auto* text = static_cast<std::string*>(user);
    if (text->empty() && message) {
        *text = message;
        while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    }
}

void Quiet(const char*, void*) {}

// Owns the decoder's objects for one decode.
struct Jpeg2000Decode {
    opj_codec_t* codec = nullptr;
    opj_stream_t* stream = nullptr;
    opj_image_t* image = nullptr;
    // Runs on every return of DecodeJpeg2000, also when some of the three were never made, hence
    // the null checks.
    ~Jpeg2000Decode() {
        if (image) opj_image_destroy(image);
        if (stream) opj_stream_destroy(stream);
        if (codec) opj_destroy_codec(codec);
    }
};

// A sample scaled to 8 bits, signed samples moved to start at 0.
uint8_t To8Bits(int32_t value, const opj_image_comp_t& comp) {
    // The clamp keeps the shifts below in range and top at 1 or more, so the division cannot be by
    // zero.
    const uint32_t precision = std::clamp<uint32_t>(comp.prec, 1, 31);
    int64_t v = value;
    // For 8 signed bits this adds 128: -128 becomes 0 and 127 becomes 255.
    if (comp.sgnd) v += int64_t(1) << (precision - 1);
    const int64_t top = (int64_t(1) << precision) - 1;
    v = std::clamp<int64_t>(v, 0, top);
    // Deep samples lose their low bits (12 bits: 4095 >> 4 = 255). Shallow ones are stretched so
    // that their top value reaches 255 (4 bits: 8 * 255 / 15 = 136).
    if (precision > 8) return uint8_t(v >> (precision - 8));
    if (precision < 8) return uint8_t(v * 255 / top);
    return uint8_t(v);
}

// Whether every band the picture uses has its samples.
bool BandsComplete(const opj_image_t& image, uint32_t bands) {
    // CopyBands divides by dx and dy, takes w - 1 and h - 1 and reads data unchecked, so it may
    // run only after this returned true.
    for (uint32_t b = 0; b < bands; ++b) {
        const opj_image_comp_t& c = image.comps[b];
        if (!c.data || c.w == 0 || c.h == 0 || c.dx == 0 || c.dy == 0) return false;
    }
    return true;
}

// Covers the whole storage, also the part to the right of and below the picture, which CopyBands
// leaves as it is.
void ClearRows(ImageTarget& target, uint8_t value) {
    for (uint32_t y = 0; y < target.TextureHeight(); ++y)
        std::memset(target.Row(y), value, size_t(target.TextureWidth()) * 4);
}

// Grey, grey and alpha, colour, colour and alpha: blue, green, red, alpha rows.
void CopyBands(const opj_image_t& image, uint32_t bands, uint32_t width, uint32_t height, ImageTarget& target) {
    const opj_image_comp_t* c = image.comps;
    const uint32_t colour = bands >= 3 ? 3 : 1;
    const bool alpha = bands == 2 || bands == 4;
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* out = target.Row(y);
        for (uint32_t x = 0; x < width; ++x, out += 4) {
            // Room for four samples, so bands must be at most 4.
            uint8_t s[4] = {0, 0, 0, 0xFF};
            // With dx = 2, x = 5 reads column 2. The min repeats the last column or row where a
            // band ends before the picture does.
            for (uint32_t b = 0; b < bands; ++b) {
                // Subsampled bands are read at their own scale.
                const uint32_t cx = std::min(x / c[b].dx, c[b].w - 1);
                const uint32_t cy = std::min(y / c[b].dy, c[b].h - 1);
                s[b] = To8Bits(c[b].data[size_t(cy) * c[b].w + cx], c[b]);
            }
            if (colour == 1) {
                out[0] = out[1] = out[2] = s[0];
                out[3] = alpha ? s[1] : 0xFF;
            } else {
                // Bands 0, 1 and 2 are taken as red, green and blue, so they are stored in
                // reverse.
                out[0] = s[2];
                out[1] = s[1];
                out[2] = s[0];
                out[3] = alpha ? s[3] : 0xFF;
            }
        }
    }
}

} // namespace

// Only a count of 0 is limited to kMaxJpeg2000Threads; a count the caller gives is taken as it is.
// hardware_concurrency may return 0 when it does not know, which the clamp turns into 1; 16
// processors give 4. A library built without threads gets 1 whatever was asked.
void Jpeg2000Startup(uint32_t threads) {
    Jpeg2000State& state = State();
    if (state.started) return;
    if (threads == 0) threads = std::clamp<uint32_t>(std::thread::hardware_concurrency(), 1, kMaxJpeg2000Threads);
    state.threads = opj_has_thread_support() ? threads : 1;
    state.started = true;
}

// Back to not started and one thread, so the next start or decode picks the count anew.
void Jpeg2000Shutdown() { State() = Jpeg2000State{}; }
bool Jpeg2000IsStarted() { return State().started; }
uint32_t Jpeg2000Threads() { return State().threads; }

// The old file is dropped first, so a failed open leaves an empty reader of size 0. m_source is
// held because m_bytes points into its data.
int Jp2MemoryReader::Open(const WString& fileName) {
    m_source.Reset();
    m_bytes = {};
    m_position = 0;
    FileManager* files = FileManager::GetInstance();
    StreamRef source = files ? files->OpenSource(fileName) : StreamRef();
    if (!source || !source->GetData()) return kErrorFileNotFound;
    m_source = source;
    m_bytes = {source->GetData(), source->GetSize()};
    return 0;
}

void Jp2MemoryReader::Open(std::span<const uint8_t> bytes) {
    m_source.Reset();
    m_bytes = bytes;
    m_position = 0;
}

// A target outside 0 to Size() fails and leaves the position alone; Size() itself is allowed. In
// 100 bytes, -12 from the end gives 88 and +1 from the end fails. As the position never passes the
// size, the subtractions in Read and StreamRead cannot wrap.
bool Jp2MemoryReader::Seek(int64_t offset, int origin) {
    int64_t base = 0;
    switch (origin) {
    case kFromStart: base = 0; break;
    case kFromCurrent: base = int64_t(m_position); break;
    case kFromEnd: base = int64_t(m_bytes.size()); break;
    default: return false;
    }
    const int64_t target = base + offset;
    if (target < 0 || uint64_t(target) > m_bytes.size()) return false;
    m_position = uint64_t(target);
    return true;
}

bool Jp2MemoryReader::Read(void* buffer, size_t count) {
    if (count > m_bytes.size() - m_position) return false;
    std::memcpy(buffer, m_bytes.data() + m_position, count);
    m_position += count;
    return true;
}

bool DecodeJpeg2000(ImageBytes file, ImageTarget& target, std::string& why) {
    Jpeg2000Startup();
    OPJ_CODEC_FORMAT format;
    // The size is tested first so that memcmp does not read past the end of a short file.
    if (file.size() >= sizeof kJp2Signature && std::memcmp(file.data(), kJp2Signature, sizeof kJp2Signature) == 0)
        format = OPJ_CODEC_JP2;
    else if (file.size() >= sizeof kJ2kCodestream &&
             std::memcmp(file.data(), kJ2kCodestream, sizeof kJ2kCodestream) == 0)
        format = OPJ_CODEC_J2K;
    else {
        why = "not a JPEG 2000 file";
        return false;
    }
    // reader and error are declared before d because the stream and the codec hold pointers to
    // them; locals die in reverse order, so d goes first.
    Jp2MemoryReader reader;
    reader.Open(file);
    std::string error;
    Jpeg2000Decode d;
    d.codec = opj_create_decompress(format);
    d.stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!d.codec || !d.stream) {
        why = "JPEG 2000 decoder could not start";
        return false;
    }
    // No free function is given, as the reader is a local that the library must not release.
    opj_stream_set_user_data(d.stream, &reader, nullptr);
    opj_stream_set_user_data_length(d.stream, reader.Size());
    opj_stream_set_read_function(d.stream, StreamRead);
    opj_stream_set_skip_function(d.stream, StreamSkip);
    opj_stream_set_seek_function(d.stream, StreamSeek);
    // Set before the set-up and the header read, so that their errors are caught too.
    opj_set_error_handler(d.codec, KeepError, &error);
    opj_set_warning_handler(d.codec, Quiet, nullptr);
    opj_set_info_handler(d.codec, Quiet, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(d.codec, &parameters)) {
        why = "JPEG 2000 decoder could not start";
        return false;
    }
    // OpenJPEG accepts a thread count only between opj_setup_decoder and opj_read_header.
    if (Jpeg2000Threads() > 1) opj_codec_set_threads(d.codec, int(Jpeg2000Threads()));
    if (!opj_read_header(d.stream, d.codec, &d.image) || !d.image) {
        why = "JPEG 2000 header: " + (error.empty() ? std::string("unreadable") : error);
        return false;
    }
    const opj_image_t& image = *d.image;
    // Must come before the subtraction below, which is unsigned and would wrap for an inverted
    // area.
    if (image.x1 <= image.x0 || image.y1 <= image.y0 || image.numcomps == 0) {
        why = "JPEG 2000 holds no picture";
        return false;
    }
    const uint32_t width = image.x1 - image.x0, height = image.y1 - image.y0;
    if (width > kMaxImageSide || height > kMaxImageSide) {
        why = FormatA("JPEG 2000 of %u x %u is larger than %u", width, height, kMaxImageSide);
        return false;
    }
    if (image.numcomps > kMaxJpeg2000Bands) {
        why = FormatA("JPEG 2000 of %u bands, more than %u", image.numcomps, kMaxJpeg2000Bands);
        return false;
    }
    // The header's band count is kept for the check and the copy after the decode.
    const uint32_t bands = image.numcomps;
    if (!target.Begin(width, height)) {
        why = "no texture for the JPEG 2000 picture";
        return false;
    }
    // Opaque white under bands the picture does not fill.
    ClearRows(target, 0xFF);
    const bool decoded = opj_decode(d.codec, d.stream, d.image) && opj_end_decompress(d.codec, d.stream);
    if (!decoded || !BandsComplete(*d.image, bands)) {
        // Damaged data fails the load: a blank picture would be kept as if
        // it were the image (the texture cache would store it for good).
        target.Discard();
        why = "JPEG 2000 data: " + (error.empty() ? std::string("incomplete") : error);
        return false;
    }
    CopyBands(*d.image, bands, width, height, target);
    return true;
}

} // namespace TolvEngine
