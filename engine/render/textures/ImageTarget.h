#pragma once
// Where a decoder puts a picture: storage of the next powers of two at least
// as large as the picture (a texture), written row by row as 32-bit pixels in
// the byte order blue, green, red, alpha. The picture takes the top-left
// corner; the rest stays as the storage was made.
#include "engine/render/textures/ImageLimits.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TolvEngine {

// The smallest power of two not below n (1 for 0); 0 when there is none.
uint32_t NextPowerOfTwo(uint32_t n);

class ImageTarget {
public:
    virtual ~ImageTarget() = default;
    // Makes the storage for a width x height picture, dropping any earlier one.
    virtual bool Begin(uint32_t width, uint32_t height) = 0;
    // Row y (below TextureHeight) of the storage, TextureWidth pixels long.
    virtual uint8_t* Row(uint32_t y) = 0;
    virtual uint32_t TextureWidth() const = 0;
    virtual uint32_t TextureHeight() const = 0;
    // Drops what Begin made (a failed decode).
    virtual void Discard() = 0;
};

// A target in processor memory, zero-filled: decoder tests, fuzzing, benchmarks.
class ImageBuffer final : public ImageTarget {
public:
    // Pictures with a side above maxSide are refused as a device would refuse them.
    explicit ImageBuffer(uint32_t maxSide = kMaxImageSide) : m_maxSide(maxSide) {}

    bool Begin(uint32_t width, uint32_t height) override;
    uint8_t* Row(uint32_t y) override { return m_pixels.data() + static_cast<size_t>(y) * m_textureWidth * 4; }
    uint32_t TextureWidth() const override { return m_textureWidth; }
    uint32_t TextureHeight() const override { return m_textureHeight; }
    void Discard() override;

    bool HasPicture() const { return !m_pixels.empty(); }
    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    // The pixel as an ARGB word.
    uint32_t Pixel(uint32_t x, uint32_t y) const;

private:
    uint32_t m_maxSide;
    uint32_t m_width = 0, m_height = 0;
    uint32_t m_textureWidth = 0, m_textureHeight = 0;
    std::vector<uint8_t> m_pixels;
};

} // namespace TolvEngine
