#pragma once
// Caps on what an image file may ask for, checked before anything is
// allocated for it. The device makes no texture larger than 4096 on a side,
// so no decoder accepts a larger picture.
#include <cstddef>
#include <cstdint>

namespace TolvEngine {

// Largest picture side in pixels, for every decoder.
constexpr uint32_t kMaxImageSide = 4096;
// Largest PNG chunk libpng is allowed to buffer (text, profiles).
constexpr size_t kMaxPngChunkBytes = 8u << 20;
// libjpeg's working memory (coefficient buffers of progressive files).
constexpr long kMaxJpegWorkingBytes = 256L << 20;
// JPEG 2000 bands read (grey, grey + alpha, colour, colour + alpha).
constexpr uint32_t kMaxJpeg2000Bands = 4;

} // namespace TolvEngine
