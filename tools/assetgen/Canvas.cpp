/*
 * Draws fills, gradients, antialiased shapes and grain into a float pixel buffer and converts it
 * to 8-bit ARGB at the end. Fill, Gradient, Shape and Draw all put their pixels down through
 * Blend, which expects premultiplied input, so straight colours pass through Premultiply first.
 * Rect and Ellipse only supply a point test; Shape does the sampling and clipping for both.
 * Coordinates are those of the picture, with the origin subtracted only when indexing m_pixels.
 * Noise changes stored pixels directly, so it affects just what was drawn before it.
 */
#include "tools/assetgen/Canvas.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

Pixel Premultiply(const Colour& c) { return {c.r * c.a, c.g * c.a, c.b * c.a, c.a}; }

namespace {

// Clamps before rounding, so a small overshoot such as 1.0001 gives 255 instead of wrapping.
uint8_t ToByte(float v) { return uint8_t(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

Pixel Mix(const Pixel& a, const Pixel& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

} // namespace

// Pixel's default values are zero, so the new canvas is transparent without a separate clear.
Canvas::Canvas(uint32_t width, uint32_t height, int originX, int originY)
    : m_width(width), m_height(height), m_originX(originX), m_originY(originY),
      m_pixels(size_t(width) * height) {}

bool Canvas::Contains(int x, int y) const {
    return x >= m_originX && y >= m_originY && x < m_originX + int(m_width) && y < m_originY + int(m_height);
}

Pixel Canvas::At(int x, int y) const { return Contains(x, y) ? m_pixels[Index(x, y)] : Pixel{}; }

// Premultiplied source-over: what is already there is kept in proportion to 1 - p.a.
// Half-transparent red (0.5, 0, 0, 0.5) over opaque blue (0, 0, 1, 1) gives (0.5, 0, 0.5, 1).
// Pixels outside the canvas are ignored, so callers may pass them.
void Canvas::Blend(int x, int y, const Pixel& p) {
    if (!Contains(x, y) || p.a <= 0) return;
    Pixel& d = m_pixels[Index(x, y)];
    const float keep = 1.0f - p.a;
    d.r = p.r + d.r * keep;
    d.g = p.g + d.g * keep;
    d.b = p.b + d.b * keep;
    d.a = p.a + d.a * keep;
}

void Canvas::Draw(const Canvas& layer) {
    // The overlap of the two rectangles in picture coordinates. Inside it the layer's Index is in
    // range, and with no overlap the loops do not run.
    const int x0 = std::max(m_originX, layer.m_originX), y0 = std::max(m_originY, layer.m_originY);
    const int x1 = std::min(m_originX + int(m_width), layer.m_originX + int(layer.m_width));
    const int y1 = std::min(m_originY + int(m_height), layer.m_originY + int(layer.m_height));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) Blend(x, y, layer.m_pixels[layer.Index(x, y)]);
}

// Blends instead of overwriting, so a half-transparent fill keeps part of the picture below.
void Canvas::Fill(const Colour& c) {
    const Pixel p = Premultiply(c);
    for (int y = m_originY; y < m_originY + int(m_height); ++y)
        for (int x = m_originX; x < m_originX + int(m_width); ++x) Blend(x, y, p);
}

void Canvas::Gradient(const Colour& from, const Colour& to, GradientDirection direction, const Box& box) {
    if (box.w <= 0 || box.h <= 0) return;
    // Straight colours are mixed, so a fade to transparent keeps its hue.
    const Pixel a{from.r, from.g, from.b, from.a}, b{to.r, to.g, to.b, to.a};
    const float cx = box.x + box.w * 0.5f, cy = box.y + box.h * 0.5f;
    for (int y = std::max(box.y, m_originY); y < std::min(box.y + box.h, m_originY + int(m_height)); ++y)
        for (int x = std::max(box.x, m_originX); x < std::min(box.x + box.w, m_originX + int(m_width)); ++x) {
            float t = 0;
            switch (direction) {
            // Dividing by h - 1 makes the first and last rows exactly the end colours: with h = 5
            // the rows get t = 0, 0.25, 0.5, 0.75 and 1. A single row would divide by zero, so it
            // takes the first colour.
            case GradientDirection::Vertical: t = box.h > 1 ? float(y - box.y) / float(box.h - 1) : 0.0f; break;
            case GradientDirection::Horizontal: t = box.w > 1 ? float(x - box.x) / float(box.w - 1) : 0.0f; break;
            case GradientDirection::Radial: {
                // Offsets are measured from the pixel's centre in units of the half size, so t
                // reaches 1 on the ellipse that touches the box's sides; the corners beyond it are
                // held at the end colour.
                const float dx = (x + 0.5f - cx) / (box.w * 0.5f), dy = (y + 0.5f - cy) / (box.h * 0.5f);
                t = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
                break;
            }
            }
            const Pixel s = Mix(a, b, t);
            Blend(x, y, Premultiply({s.r, s.g, s.b, s.a}));
        }
}

// Tests a fixed 4 x 4 grid of points per pixel, at offsets 0.125, 0.375, 0.625 and 0.875, and
// blends the body and ring colours by their share of the 16 hits. The template needs no
// declaration elsewhere, as Rect and Ellipse in this file are what call it.
template <class Inside>
void Canvas::Shape(const Box& box, const Colour& body, const Outline& outline, Inside inside) {
    if (box.w <= 0 || box.h <= 0) return;
    const Pixel fill = Premultiply(body), ring = outline.on ? Premultiply(outline.colour) : fill;
    constexpr float kStep = 1.0f / kSamples, kWeight = 1.0f / (kSamples * kSamples);
    for (int y = std::max(box.y, m_originY); y < std::min(box.y + box.h, m_originY + int(m_height)); ++y)
        for (int x = std::max(box.x, m_originX); x < std::min(box.x + box.w, m_originX + int(m_width)); ++x) {
            int inBody = 0, inRing = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const int where = inside(x + (sx + 0.5f) * kStep, y + (sy + 0.5f) * kStep);
                    inBody += where == 2;
                    inRing += where == 1;
                }
            if (inBody + inRing == 0) continue;
            // With 8 points in the body and 4 in the ring, fb is 0.5 and fr 0.25, leaving a
            // quarter of the pixel uncovered. Both parts go into one Blend, so no background seam
            // shows between ring and body.
            const float fb = inBody * kWeight, fr = inRing * kWeight;
            Blend(x, y, {fill.r * fb + ring.r * fr, fill.g * fb + ring.g * fr, fill.b * fb + ring.b * fr,
                         fill.a * fb + ring.a * fr});
        }
}

namespace {

// Inside a box with rounded corners of the radius.
bool InRoundedBox(float px, float py, float x0, float y0, float x1, float y1, float radius) {
    if (px < x0 || py < y0 || px > x1 || py > y1) return false;
    // The radius is limited to half the shorter side and to zero at least, so an oversized radius
    // gives round ends and a negative one gives square corners.
    const float r = std::max(0.0f, std::min({radius, (x1 - x0) * 0.5f, (y1 - y0) * 0.5f}));
    // The distance past the straight part, zero within it. In a box from 0 to 10 with r = 2, the
    // point (0.5, 0.5) has dx = dy = 1.5; 4.5 exceeds 4, so it lies outside the corner.
    const float dx = std::max({x0 + r - px, 0.0f, px - (x1 - r)});
    const float dy = std::max({y0 + r - py, 0.0f, py - (y1 - r)});
    return dx * dx + dy * dy <= r * r;
}

bool InEllipse(float px, float py, float cx, float cy, float rx, float ry) {
    if (rx <= 0 || ry <= 0) return false;
    const float dx = (px - cx) / rx, dy = (py - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

} // namespace

void Canvas::Rect(const Box& box, const Colour& c, float radius, const Outline& outline) {
    const float x0 = float(box.x), y0 = float(box.y), x1 = float(box.x + box.w), y1 = float(box.y + box.h);
    const float ow = outline.on ? outline.width : 0.0f;
    Shape(box, c, outline, [&](float px, float py) {
        if (!InRoundedBox(px, py, x0, y0, x1, y1, radius)) return 0;
        if (ow <= 0) return 2;
        // Shrinking the radius with the box keeps the ring equally wide round the corners. If the
        // outline is wider than half the box, the inner box is inverted, contains no point, and
        // the whole shape becomes ring.
        return InRoundedBox(px, py, x0 + ow, y0 + ow, x1 - ow, y1 - ow, radius - ow) ? 2 : 1;
    });
}

void Canvas::Ellipse(const Box& box, const Colour& c, const Outline& outline) {
    const float cx = box.x + box.w * 0.5f, cy = box.y + box.h * 0.5f, rx = box.w * 0.5f, ry = box.h * 0.5f;
    const float ow = outline.on ? outline.width : 0.0f;
    Shape(box, c, outline, [&](float px, float py) {
        if (!InEllipse(px, py, cx, cy, rx, ry)) return 0;
        if (ow <= 0) return 2;
        // Radii of zero or less after subtracting the width contain nothing, which makes the
        // ellipse all ring.
        return InEllipse(px, py, cx, cy, rx - ow, ry - ow) ? 2 : 1;
    });
}

uint32_t Hash3(uint32_t a, uint32_t b, uint32_t c) {
    // A different multiplier per word keeps the arguments from being interchangeable, so (x, y)
    // and (y, x) do not simply share a value. Unsigned arithmetic wraps by definition, giving the
    // same result on each platform.
    uint32_t h = a * 0x9E3779B1u ^ b * 0x85EBCA77u ^ c * 0xC2B2AE3Du;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

void Canvas::Noise(float amount, uint32_t seed) {
    for (int y = m_originY; y < m_originY + int(m_height); ++y)
        for (int x = m_originX; x < m_originX + int(m_width); ++x) {
            Pixel& p = m_pixels[Index(x, y)];
            if (p.a <= 0) continue;
            // The upper 24 bits fit a float exactly, so u stays below 1.
            const float u = float(Hash3(seed, uint32_t(x), uint32_t(y)) >> 8) / float(1u << 24);
            // One delta for the three channels changes brightness, not hue, and scaling by p.a
            // suits premultiplied values: u = 0.75, amount 0.1 and alpha 0.5 give 0.025. Clamping
            // to p.a keeps the pixel valid.
            const float delta = (u * 2.0f - 1.0f) * amount * p.a;
            p.r = std::clamp(p.r + delta, 0.0f, p.a);
            p.g = std::clamp(p.g + delta, 0.0f, p.a);
            p.b = std::clamp(p.b + delta, 0.0f, p.a);
        }
}

imagegen::Picture Canvas::ToPicture() const {
    imagegen::Picture out;
    out.width = m_width;
    out.height = m_height;
    out.argb.resize(m_pixels.size());
    for (size_t i = 0; i < m_pixels.size(); ++i) {
        const Pixel& p = m_pixels[i];
        const uint8_t a = ToByte(p.a);
        uint32_t v = uint32_t(a) << 24;
        // Alpha that rounds to zero yields the word 0 with no colour, which also avoids dividing
        // by a zero alpha.
        if (a > 0) {
            const float inv = 1.0f / p.a;
            v |= uint32_t(ToByte(p.r * inv)) << 16 | uint32_t(ToByte(p.g * inv)) << 8 | ToByte(p.b * inv);
        }
        out.argb[i] = v;
    }
    return out;
}

// Uses the same rounding as ToPicture, so the answer matches the alpha bytes that get encoded.
bool Canvas::Opaque() const {
    for (const Pixel& p : m_pixels)
        if (ToByte(p.a) != 255) return false;
    return true;
}

} // namespace assetgen
