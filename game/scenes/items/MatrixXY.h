#pragma once
// A copy of an item's picture for pixel-exact clicks and for the outline
// along which its found sparkles burst.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace TolvEngine {
class Instance_Base;
}

struct OutlinePoint {
    float x = 0, y = 0;
    bool operator==(const OutlinePoint&) const = default;
};

// Reads an image instance's picture into 32-bit pixels (alpha in the top
// byte); false when the instance has none.
using ImagePixelReader = std::function<bool(TolvEngine::Instance_Base& image, uint32_t& width, uint32_t& height,
                                            std::vector<uint32_t>& pixels)>;
// Image instances by default; tests put their own in (null restores the default).
void SetImagePixelReader(ImagePixelReader reader);
// Reads through the installed reader; false when it gives no whole picture.
bool ReadImagePixels(TolvEngine::Instance_Base& image, uint32_t& width, uint32_t& height,
                     std::vector<uint32_t>& pixels);
// The reverse: rows of width pixels into the picture the image shows (shared
// by every image of that picture); false when the instance has none.
using ImagePixelWriter = std::function<bool(TolvEngine::Instance_Base& image, uint32_t width, uint32_t height,
                                            const std::vector<uint32_t>& pixels)>;
void SetImagePixelWriter(ImagePixelWriter writer);
bool WriteImagePixels(TolvEngine::Instance_Base& image, uint32_t width, uint32_t height,
                      const std::vector<uint32_t>& pixels);

// Shadow pictures (lower-cased names) are never an item's own picture.
bool IsShadowImageName(const TolvEngine::WString& lowerName);

class MatrixXY {
public:
    // An alpha above this is part of the picture.
    static constexpr uint8_t kOpaqueAlpha = 30;

    virtual ~MatrixXY() = default;
    virtual void BuildOutline(float dx, float dy);

    // Copies the picture of the movie's first own image (else its first child).
    bool Capture(const TolvEngine::InstanceHandle& movie);
    void SetPixels(int32_t width, int32_t height, std::vector<uint32_t> pixels, int32_t x = 0, int32_t y = 0);
    // Any pixel of the 6 by 6 window around (x, y) is opaque.
    bool IsOpaqueNear(int32_t x, int32_t y) const;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    const std::vector<OutlinePoint>& GetOutline() const { return m_outline; }

private:
    uint8_t Alpha(int32_t x, int32_t y) const {
        return uint8_t(m_pixels[size_t(y) * size_t(m_width) + size_t(x)] >> 24);
    }
    bool IsOutlinePoint(int32_t x, int32_t y) const;

    std::vector<uint32_t> m_pixels;
    int32_t m_width = 0, m_height = 0;
    int32_t m_x = 0, m_y = 0;
    std::vector<OutlinePoint> m_outline;
};
