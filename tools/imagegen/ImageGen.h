#pragma once
// Our generator of small pictures in the formats the engine reads: the
// sample data's images and the fixtures of the texture tests and benchmarks.
// Pictures are ARGB words, rows from the top.
#include <cstdint>
#include <string>
#include <vector>

namespace imagegen {

struct Picture {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb; // width x height
    uint32_t At(uint32_t x, uint32_t y) const { return argb[size_t(y) * width + x]; }
};

Picture SolidPicture(uint32_t width, uint32_t height, uint32_t argb);
// A pattern whose every pixel differs from its neighbours in each channel.
Picture PatternPicture(uint32_t width, uint32_t height, bool withAlpha);
// Smooth gradients, the kind of picture lossy coders keep close.
Picture GradientPicture(uint32_t width, uint32_t height);

// 32-bit uncompressed TGA, rows from the top (descriptor 0x28).
std::string EncodeTga(const Picture& picture, uint32_t bitsPerPixel = 32);
// 8-bit RGB (alpha dropped) or RGBA PNG.
std::string EncodePng(const Picture& picture, bool withAlpha, bool interlaced = false);
std::string EncodeGreyPng(uint32_t width, uint32_t height);
std::string EncodeJpeg(const Picture& picture, int quality = 95, bool grey = false);
// 8-bit BMP of the bytes given (rows from the top), stored bottom-up with a grey palette.
std::string EncodeBmp8(uint32_t width, uint32_t height, const std::vector<uint8_t>& bytes);
std::string EncodeBmp24(uint32_t width, uint32_t height);
// Lossless JPEG 2000 (JP2 file) of 3 bands, or 4 with alpha.
std::string EncodeJp2(const Picture& picture, bool withAlpha);

bool WriteFile(const std::string& path, const std::string& bytes);

} // namespace imagegen
