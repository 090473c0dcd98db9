/*
 * Copies the pixel bytes of an 8-bit BMP into the alpha of an already decoded target. All header
 * checks come before the first write, so a rejected mask changes nothing, and a mask smaller than
 * the target leaves the remaining alpha as it was.
 */
#include "engine/core/WString.h"
#include "engine/render/textures/ImageDecoders.h"

namespace TolvEngine {

namespace {

constexpr size_t kMinBmpBytes = 54; // file header and the start of the info header

uint32_t U32(const uint8_t* p) { return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

} // namespace

bool ApplyBmpMask(ImageBytes file, ImageTarget& target, std::string& why) {
    if (file.size() < kMinBmpBytes || file[0] != 'B' || file[1] != 'M') {
        why = "mask is not a BMP file";
        return false;
    }
    const uint32_t offset = U32(&file[10]);
    const int32_t width = static_cast<int32_t>(U32(&file[18]));
    const int32_t height = static_cast<int32_t>(U32(&file[22]));
    const uint32_t bits = file[28] | uint32_t(file[29]) << 8;
    // A negative size (a top-down file) is not a mask this reader understands.
    if (width < 0 || height < 0 || uint32_t(width) > target.TextureWidth() ||
        uint32_t(height) > target.TextureHeight()) {
        why = FormatA("mask of %d x %d does not fit the %u x %u texture", width, height, target.TextureWidth(),
                      target.TextureHeight());
        return false;
    }
    if (bits != 8) {
        why = FormatA("mask of %u bits per pixel, not 8", bits);
        return false;
    }
    // BMP rows are padded to four bytes: a width of 5 takes 8.
    const size_t stride = (size_t(width) + 3) & ~size_t(3);
    // The offset is tested first so that the subtraction cannot wrap. Dividing avoids a product of
    // stride and height, and a width of 0 divides by 1.
    if (offset > file.size() || (file.size() - offset) / (stride ? stride : 1) < size_t(height)) {
        why = "mask pixel rows end early";
        return false;
    }
    // Rows are stored bottom-up.
    for (int32_t i = 0; i < height; ++i) {
        const uint8_t* src = file.data() + offset + size_t(height - 1 - i) * stride;
        uint8_t* dst = target.Row(uint32_t(i));
        // Byte 3 of each four-byte pixel is the alpha; the colour bytes stay.
        for (int32_t x = 0; x < width; ++x) dst[size_t(x) * 4 + 3] = src[x];
    }
    return true;
}

} // namespace TolvEngine
