/*
 * Copies uncompressed 32-bit TGA pixels into an ImageTarget row by row. Size, type and depth are
 * checked before the target is begun, so a refused header leaves it untouched; once begun, a file
 * that runs out of rows discards it.
 */
#include "engine/core/WString.h"
#include "engine/render/textures/ImageDecoders.h"
#include "engine/render/textures/ImageLimits.h"

#include <cstring>

namespace TolvEngine {

namespace {
constexpr size_t kTgaHeaderBytes = 18;
// Uncompressed true colour: the only image type read; run-length and
// colour-mapped pictures would be copied as if they were pixels.
constexpr uint8_t kTgaTrueColour = 2;
// Descriptor bit: rows are stored from the top; clear, from the bottom.
constexpr uint8_t kTgaOriginTop = 0x20;
}

bool DecodeTga(ImageBytes file, ImageTarget& target, std::string& why) {
    if (file.size() < kTgaHeaderBytes) {
        why = "shorter than the 18-byte TGA header";
        return false;
    }
    // Sizes are little-endian pairs: bytes 0x00, 0x02 give 512.
    const uint32_t width = file[12] | uint32_t(file[13]) << 8;
    const uint32_t height = file[14] | uint32_t(file[15]) << 8;
    const uint32_t bits = file[16];
    if (width > kMaxImageSide || height > kMaxImageSide) {
        why = FormatA("TGA of %u x %u is larger than %u", width, height, kMaxImageSide);
        return false;
    }
    if (file[2] != kTgaTrueColour) {
        why = FormatA("TGA of image type %u, not uncompressed true colour (2)", unsigned(file[2]));
        return false;
    }
    if (bits != 32) {
        why = FormatA("TGA of %u bits per pixel, not 32", bits);
        return false;
    }
    if (!target.Begin(width, height)) {
        why = "no texture for the TGA";
        return false;
    }
    const size_t rowBytes = size_t(width) * 4;
    const bool topDown = (file[17] & kTgaOriginTop) != 0;
    // Pixels follow the header and an optional ID field of file[0] bytes; with 10 ID bytes they
    // start at 28.
    size_t at = kTgaHeaderBytes + file[0];
    for (uint32_t row = 0; row < height; ++row, at += rowBytes) {
        // For a bottom-up file of height 4, row 0 goes to y = 3.
        const uint32_t y = topDown ? row : height - 1 - row;
        // Testing `at` first keeps the unsigned subtraction from wrapping.
        if (at > file.size() || file.size() - at < rowBytes) {
            target.Discard();
            why = FormatA("TGA pixel rows end at row %u of %u", row, height);
            return false;
        }
        std::memcpy(target.Row(y), file.data() + at, rowBytes);
    }
    return true;
}

} // namespace TolvEngine
