#pragma once
// Integer colour arithmetic shared by every drawing path, so that the fast
// kernels, their SIMD twins and the general pixel path give the same bytes.
// Internal linkage on purpose: the SIMD files compile these with their own
// instruction-set flags, and the linker must not hand those copies to the
// plain code.
#include <cstdint>

namespace platform::raster {

// round(x / 255) for 0 <= x <= 65535.
static inline uint32_t Div255(uint32_t x)
{
    x += 128;
    return (x + (x >> 8)) >> 8;
}

// round(a * b / 255) for bytes.
static inline uint32_t Mul255(uint32_t a, uint32_t b) { return Div255(a * b); }

static inline uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFF; }

static inline uint32_t Modulate(uint32_t a, uint32_t b)
{
    return (Mul255(a >> 24, b >> 24) << 24) | (Mul255(Channel(a, 16), Channel(b, 16)) << 16) |
           (Mul255(Channel(a, 8), Channel(b, 8)) << 8) | Mul255(a & 0xFF, b & 0xFF);
}

// Bilinear weights are 7-bit fractions (0..127) of a texel.
constexpr int kBilinearBits = 7;
constexpr uint32_t kBilinearOne = 1u << kBilinearBits;

// The weighted sum of the four texels is rounded as two rounded halvings by
// kBilinearOne would round it (half up, then half up again), so that vector
// code may filter one direction, round to 16 bits and filter the other.
constexpr uint32_t kBilinearRound = (1u << (2 * kBilinearBits - 1)) + (1u << (kBilinearBits - 1));

// One texel from the four around the sample.
static inline uint32_t Bilinear(uint32_t c00, uint32_t c10, uint32_t c01, uint32_t c11, uint32_t fx, uint32_t fy)
{
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t left = Channel(c00, shift) * (kBilinearOne - fy) + Channel(c01, shift) * fy;
        uint32_t right = Channel(c10, shift) * (kBilinearOne - fy) + Channel(c11, shift) * fy;
        uint32_t v = (left * (kBilinearOne - fx) + right * fx + kBilinearRound) >> (2 * kBilinearBits);
        out |= v << shift;
    }
    return out;
}

// Texel coordinates are 16.16 fixed point; the weight of a coordinate
// already moved back by half a texel.
static inline uint32_t BilinearFraction(int32_t t) { return (static_cast<uint32_t>(t) >> (16 - kBilinearBits)) & (kBilinearOne - 1); }

// Source over: colour and alpha both by (source alpha, inverse source alpha).
static inline uint32_t BlendSrcOver(uint32_t d, uint32_t s)
{
    uint32_t a = s >> 24, ia = 255 - a, out = 0;
    for (int shift = 0; shift < 32; shift += 8)
        out |= Div255(Channel(s, shift) * a + Channel(d, shift) * ia) << shift;
    return out;
}

// Additive: (source alpha, one), clamped.
static inline uint32_t BlendAdd(uint32_t d, uint32_t s)
{
    uint32_t a = s >> 24, out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t v = Channel(d, shift) + Mul255(Channel(s, shift), a);
        out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
}

} // namespace platform::raster
