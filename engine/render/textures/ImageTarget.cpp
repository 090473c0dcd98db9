/*
 * Rounds texture sides up and backs a decode with a byte vector, pixel (x, y) starting at byte (y
 * * m_textureWidth + x) * 4.
 */
#include "engine/render/textures/ImageTarget.h"

namespace TolvEngine {

uint32_t NextPowerOfTwo(uint32_t n) {
    // In 64 bits p can pass 0x80000000 without wrapping to 0 and looping forever: n = 0x80000001
    // ends at 2^32 and gives 0.
    uint64_t p = 1;
    while (p < n) p <<= 1;
    return p > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(p);
}

bool ImageBuffer::Begin(uint32_t width, uint32_t height) {
    Discard();
    if (width > m_maxSide || height > m_maxSide) return false;
    m_width = width;
    m_height = height;
    m_textureWidth = NextPowerOfTwo(width);
    m_textureHeight = NextPowerOfTwo(height);
    m_pixels.assign(static_cast<size_t>(m_textureWidth) * m_textureHeight * 4, 0);
    return true;
}

void ImageBuffer::Discard() {
    // The swap frees the memory; clear() would keep the capacity.
    std::vector<uint8_t>().swap(m_pixels);
    m_width = m_height = m_textureWidth = m_textureHeight = 0;
}

uint32_t ImageBuffer::Pixel(uint32_t x, uint32_t y) const {
    const uint8_t* p = m_pixels.data() + (static_cast<size_t>(y) * m_textureWidth + x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace TolvEngine
