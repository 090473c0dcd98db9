/*
 * Makes pictures in memory and encodes them as TGA, PNG, JPEG, BMP or JPEG 2000, each result being
 * a string of file bytes that WriteFile can save. TGA and BMP are put together by hand from
 * little-endian fields, while the other formats go through libpng, libjpeg and OpenJPEG. libpng
 * and OpenJPEG write through callbacks that collect their output in a string; libjpeg fills a
 * buffer of its own that is copied out. No state is kept between calls.
 */
#include "tools/imagegen/ImageGen.h"

#include <png.h>
#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <openjpeg.h>

#include <algorithm>
#include <fstream>

namespace imagegen {

namespace {

// Low byte first: 0x1234 becomes 34 12. Bits above the sixteenth are dropped.
void Put16(std::string& s, uint32_t v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// The shift picks the channel: 24 alpha, 16 red, 8 green, 0 blue. The cast cuts off what lies
// above it, so 0x80FF4020 with shift 8 gives 0x40.
uint8_t Channel(uint32_t argb, int shift) { return uint8_t(argb >> shift); }

void PngToString(png_structp png, png_bytep data, size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Has to exist although it does nothing: given a null flush function, libpng falls back to one
// that treats the io pointer as a FILE, and here that pointer is a string.
void PngFlush(png_structp) {}

// Samples are 8 bits each and packed without row padding, so there must be height * width *
// channels of them, with channels matching the colour type.
std::string WritePng(uint32_t width, uint32_t height, int colourType, int channels, bool interlaced,
                     const std::vector<uint8_t>& samples) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngToString, PngFlush);
    png_set_IHDR(png, info, width, height, 8, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_bytep> rows(height);
    // With width 13 and 4 channels, row 2 starts at byte 104. Handing over all rows at once lets
    // libpng make the passes of Adam7 itself.
    for (uint32_t y = 0; y < height; ++y)
        rows[y] = const_cast<png_bytep>(samples.data()) + size_t(y) * width * channels;
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The encoder's output stream into a string that grows as it is written.
struct Sink {
    std::string bytes;
    // Where the next write lands; after a seek back it lies before the end of bytes.
    size_t position = 0;
};

// Grows the string only past its end, so a write after a seek back replaces bytes in place: with
// 100 bytes and position 40, writing 8 leaves the size at 100, while from position 96 it becomes
// 104.
OPJ_SIZE_T SinkWrite(void* buffer, OPJ_SIZE_T count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    if (sink->bytes.size() < sink->position + count) sink->bytes.resize(sink->position + count);
    std::memcpy(sink->bytes.data() + sink->position, buffer, count);
    sink->position += count;
    return count;
}
OPJ_OFF_T SinkSkip(OPJ_OFF_T count, void* user) {
    auto* sink = static_cast<Sink*>(user);
    sink->position += size_t(count);
    // resize fills the skipped gap with zeros until something is written there.
    if (sink->bytes.size() < sink->position) sink->bytes.resize(sink->position);
    return count;
}
OPJ_BOOL SinkSeek(OPJ_OFF_T position, void* user) {
    auto* sink = static_cast<Sink*>(user);
    sink->position = size_t(position);
    if (sink->bytes.size() < sink->position) sink->bytes.resize(sink->position);
    return OPJ_TRUE;
}

} // namespace

Picture SolidPicture(uint32_t width, uint32_t height, uint32_t argb) {
    return Picture{width, height, std::vector<uint32_t>(size_t(width) * height, argb)};
}

Picture PatternPicture(uint32_t width, uint32_t height, bool withAlpha) {
    Picture p{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Each channel has its own step to the right and down, wrapping at 256: red, green and
            // blue are 0, 0, 40 at (0, 0), then 7, 5, 53 at (1, 0) and 3, 11, 42 at (0, 1).
            const uint32_t r = (x * 7 + y * 3) & 0xFF, g = (x * 5 + y * 11) & 0xFF, b = (x * 13 + y * 2 + 40) & 0xFF;
            const uint32_t a = withAlpha ? ((x + y * 3) * 9 + 17) & 0xFF : 0xFF;
            p.argb[size_t(y) * width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return p;
}

Picture GradientPicture(uint32_t width, uint32_t height) {
    Picture p{width, height, std::vector<uint32_t>(size_t(width) * height)};
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Dividing by the size less one makes the last column and row reach 255: at width 24,
            // x = 12 gives 133 and x = 23 gives 255. A size of one divides by 1 instead of 0.
            const uint32_t r = x * 255 / (width > 1 ? width - 1 : 1), g = y * 255 / (height > 1 ? height - 1 : 1);
            const uint32_t b = (r + g) / 2;
            p.argb[size_t(y) * width + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    return p;
}

std::string EncodeTga(const Picture& picture, uint32_t bitsPerPixel) {
    std::string s;
    s += char(0);    // id-field length
    s += char(0);    // no colour map
    s += char(2);    // uncompressed true colour
    s.append(5, 0);  // no colour map
    Put16(s, 0);
    Put16(s, 0);
    Put16(s, picture.width);
    Put16(s, picture.height);
    s += char(bitsPerPixel);
    s += char(0x28); // 8 alpha bits, origin top-left
    // TGA stores blue, green, red, then alpha, which is the word from its low byte up.
    for (uint32_t v : picture.argb) {
        s += char(Channel(v, 0));
        s += char(Channel(v, 8));
        s += char(Channel(v, 16));
        if (bitsPerPixel == 32) s += char(Channel(v, 24));
    }
    return s;
}

std::string EncodePng(const Picture& picture, bool withAlpha, bool interlaced) {
    const int channels = withAlpha ? 4 : 3;
    std::vector<uint8_t> samples;
    samples.reserve(picture.argb.size() * channels);
    for (uint32_t v : picture.argb) {
        samples.push_back(Channel(v, 16));
        samples.push_back(Channel(v, 8));
        samples.push_back(Channel(v, 0));
        if (withAlpha) samples.push_back(Channel(v, 24));
    }
    return WritePng(picture.width, picture.height, withAlpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                    channels, interlaced, samples);
}

std::string EncodeGreyPng(uint32_t width, uint32_t height) {
    std::vector<uint8_t> samples(size_t(width) * height, 0x80);
    return WritePng(width, height, PNG_COLOR_TYPE_GRAY, 1, false, samples);
}

std::string EncodeJpeg(const Picture& picture, int quality, bool grey) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Starting from null and 0 makes libjpeg allocate the buffer and enlarge it as needed; freeing
    // it is left to this function.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = picture.width;
    info.image_height = picture.height;
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Reads in_color_space, so that is set first. It also sets a default quality, so
    // jpeg_set_quality has to follow.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<uint8_t> row(size_t(picture.width) * 3);
    while (info.next_scanline < info.image_height) {
        const uint32_t y = info.next_scanline;
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint32_t v = picture.At(x, y);
            if (grey) {
                // Grey is the green channel alone, not a weighted mix of the three.
                row[x] = Channel(v, 8);
            } else {
                row[x * 3] = Channel(v, 16);
                row[x * 3 + 1] = Channel(v, 8);
                row[x * 3 + 2] = Channel(v, 0);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        // Advances next_scanline, which is what ends the loop.
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size are final only once jpeg_finish_compress has run.
    std::string out(reinterpret_cast<const char*>(buffer), size);
    free(buffer);
    return out;
}

namespace {

// The stride must already be padded to a multiple of 4. Pixels start after both headers and the
// palette: at 54 without one, at 1078 with 256 entries.
std::string BmpHeaders(uint32_t width, uint32_t height, uint32_t bits, uint32_t paletteEntries, uint32_t stride) {
    const uint32_t offset = 14 + 40 + paletteEntries * 4;
    std::string s = "BM";
    Put32(s, offset + stride * height);
    Put32(s, 0);
    Put32(s, offset);
    Put32(s, 40);
    Put32(s, width);
    // A positive height means that the bottom row is stored first.
    Put32(s, height);
    Put16(s, 1);
    Put16(s, bits);
    Put32(s, 0); // no compression
    Put32(s, stride * height);
    Put32(s, 2835);
    Put32(s, 2835);
    Put32(s, paletteEntries);
    Put32(s, 0);
    return s;
}

} // namespace

std::string EncodeBmp8(uint32_t width, uint32_t height, const std::vector<uint8_t>& bytes) {
    // Rows are padded to 4 bytes: a width of 7 gives 8, and 8 stays 8.
    const uint32_t stride = (width + 3) & ~3u;
    std::string s = BmpHeaders(width, height, 8, 256, stride);
    for (uint32_t i = 0; i < 256; ++i) Put32(s, i * 0x010101u);
    // Testing before the decrement lets the unsigned counter run from height - 1 down to 0 and
    // skips the loop for height 0.
    for (uint32_t row = height; row-- > 0;) {
        s.append(reinterpret_cast<const char*>(bytes.data()) + size_t(row) * width, width);
        s.append(stride - width, 0);
    }
    return s;
}

std::string EncodeBmp24(uint32_t width, uint32_t height) {
    const uint32_t stride = (width * 3 + 3) & ~3u;
    std::string s = BmpHeaders(width, height, 24, 0, stride);
    s.append(size_t(stride) * height, char(0x7F));
    return s;
}

std::string EncodeJp2(const Picture& picture, bool withAlpha) {
    const uint32_t bands = withAlpha ? 4 : 3;
    opj_image_cmptparm_t parameters[4];
    std::memset(parameters, 0, sizeof parameters);
    for (uint32_t b = 0; b < bands; ++b) {
        parameters[b].dx = parameters[b].dy = 1;
        parameters[b].w = picture.width;
        parameters[b].h = picture.height;
        parameters[b].prec = 8;
        parameters[b].sgnd = 0;
    }
    opj_image_t* image = opj_image_create(bands, parameters, OPJ_CLRSPC_SRGB);
    if (!image) return {};
    image->x0 = image->y0 = 0;
    image->x1 = picture.width;
    image->y1 = picture.height;
    // Marks the fourth band as opacity rather than one more colour.
    if (withAlpha) image->comps[3].alpha = 1;
    for (size_t i = 0; i < picture.argb.size(); ++i) {
        const uint32_t v = picture.argb[i];
        image->comps[0].data[i] = Channel(v, 16);
        image->comps[1].data[i] = Channel(v, 8);
        image->comps[2].data[i] = Channel(v, 0);
        if (withAlpha) image->comps[3].data[i] = Channel(v, 24);
    }
    opj_cparameters_t settings;
    opj_set_default_encoder_parameters(&settings); // reversible wavelet, lossless
    // Turns on the colour transform, which works on the first three bands and leaves alpha alone.
    settings.tcp_mct = 1;
    // Small pictures need fewer wavelet levels than the default six.
    int levels = 1;
    while (levels < 6 && (std::min(picture.width, picture.height) >> levels) > 0) ++levels;
    // This counts resolutions, the full size included. A shorter side of 7 gives 3, as 7 >> 3 is
    // the first shift to reach 0; from 32 up it is 6.
    settings.numresolution = levels;
    opj_codec_t* codec = opj_create_compress(OPJ_CODEC_JP2);
    Sink sink;
    opj_stream_t* stream = opj_stream_default_create(OPJ_FALSE);
    // No free function is given because the sink lives on this function's stack; it must outlast
    // the stream.
    opj_stream_set_user_data(stream, &sink, nullptr);
    opj_stream_set_write_function(stream, SinkWrite);
    opj_stream_set_skip_function(stream, SinkSkip);
    opj_stream_set_seek_function(stream, SinkSeek);
    // The calls depend on this order, and the first failure skips the rest. Cleanup below runs
    // either way.
    const bool ok = opj_setup_encoder(codec, &settings, image) && opj_start_compress(codec, image, stream) &&
                    opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? sink.bytes : std::string();
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace imagegen
