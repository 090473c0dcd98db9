#pragma once
// The picture an image element draws into: premultiplied RGBA floats, with
// an origin so a layer can cover just part of a picture. Shapes are
// antialiased by a fixed grid of samples, so the output is repeatable.
#include "tools/imagegen/ImageGen.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// Straight (not premultiplied) colour, channels 0..1.
struct Colour {
    float r = 0, g = 0, b = 0, a = 0;
};

// Premultiplied pixel.
struct Pixel {
    float r = 0, g = 0, b = 0, a = 0;
};

Pixel Premultiply(const Colour& c);

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
};

enum class GradientDirection { Vertical, Horizontal, Radial };

// An optional outline of a shape, drawn inside its box.
struct Outline {
    bool on = false;
    Colour colour;
    float width = 0;
};

class Canvas {
public:
    // Samples per pixel side for shape edges.
    static constexpr int kSamples = 4;

    Canvas() = default;
    // Transparent, covering (originX, originY) to (originX + width, originY + height).
    Canvas(uint32_t width, uint32_t height, int originX = 0, int originY = 0);

    uint32_t Width() const { return m_width; }
    uint32_t Height() const { return m_height; }
    int OriginX() const { return m_originX; }
    int OriginY() const { return m_originY; }
    // Picture coordinates; a transparent pixel outside.
    Pixel At(int x, int y) const;
    Pixel& Ref(int x, int y) { return m_pixels[Index(x, y)]; }
    bool Contains(int x, int y) const;

    // Source over the pixel (premultiplied).
    void Blend(int x, int y, const Pixel& p);
    // The layer drawn over this picture where the two overlap.
    void Draw(const Canvas& layer);

    void Fill(const Colour& c);
    void Gradient(const Colour& from, const Colour& to, GradientDirection direction, const Box& box);
    void Rect(const Box& box, const Colour& c, float radius, const Outline& outline);
    void Ellipse(const Box& box, const Colour& c, const Outline& outline);
    // Grain: the same pixels get the same change for the same seed.
    void Noise(float amount, uint32_t seed);

    // 8-bit straight ARGB, rounded.
    imagegen::Picture ToPicture() const;
    // Every pixel fully opaque after rounding.
    bool Opaque() const;

private:
    size_t Index(int x, int y) const { return size_t(y - m_originY) * m_width + size_t(x - m_originX); }
    // inside(px, py) -> 0 outside, 1 in the outline ring, 2 in the body.
    template <class Inside>
    void Shape(const Box& box, const Colour& body, const Outline& outline, Inside inside);

    uint32_t m_width = 0, m_height = 0;
    int m_originX = 0, m_originY = 0;
    std::vector<Pixel> m_pixels;
};

// 32-bit mixing hash of three words, for repeatable grain.
uint32_t Hash3(uint32_t a, uint32_t b, uint32_t c);

} // namespace assetgen
