#pragma once
// Decoded 4:2:0 pictures to 32-bit pixels (bytes blue, green, red, alpha),
// in table-driven integer arithmetic, two luma rows and columns per chroma sample.
#include <cstddef>
#include <cstdint>

namespace TolvEngine {

struct YCbCrPicture {
    const uint8_t* y = nullptr;
    const uint8_t* cb = nullptr;
    const uint8_t* cr = nullptr;
    ptrdiff_t yStride = 0, cbStride = 0, crStride = 0; // may be negative (bottom-up planes)
};

// Full colour, alpha 255; the picture must cover width x height luma samples.
void ConvertYCbCrToBgra(const YCbCrPicture& picture, uint32_t width, uint32_t height, uint8_t* pixels);
// Brightness only: n = Y - 16 (0 below 16). With alphaOnly n becomes each
// pixel's alpha and its colour stays; otherwise the pixel is grey n, alpha 255.
void ConvertLumaToBgra(const uint8_t* y, ptrdiff_t yStride, uint32_t width, uint32_t height, uint8_t* pixels,
                       bool alphaOnly);

} // namespace TolvEngine
