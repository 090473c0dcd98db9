#include "engine/core/WString.h"
#include "engine/render/textures/ImageDecoders.h"
#include "engine/render/textures/ImageLimits.h"

#include <cstring>

namespace TolvEngine {

namespace {
constexpr size_t kTgaHeaderBytes = 18;
}

bool DecodeTga(ImageBytes file, ImageTarget& target, std::string& why) {
    if (file.size() < kTgaHeaderBytes) {
        why = "shorter than the 18-byte TGA header";
        return false;
    }
    const uint32_t width = file[12] | uint32_t(file[13]) << 8;
    const uint32_t height = file[14] | uint32_t(file[15]) << 8;
    const uint32_t bits = file[16];
    if (width > kMaxImageSide || height > kMaxImageSide) {
        why = FormatA("TGA of %u x %u is larger than %u", width, height, kMaxImageSide);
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
    size_t at = kTgaHeaderBytes + file[0];
    for (uint32_t y = 0; y < height; ++y, at += rowBytes) {
        if (at > file.size() || file.size() - at < rowBytes) {
            target.Discard();
            why = FormatA("TGA pixel rows end at row %u of %u", y, height);
            return false;
        }
        std::memcpy(target.Row(y), file.data() + at, rowBytes);
    }
    return true;
}

} // namespace TolvEngine
