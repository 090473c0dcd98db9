/*
 * Scalar loops for blending, tinting and bilinear filtering of pixel spans, gathered in one
 * function table, plus the choice of table for the running processor. Callers reach the loops
 * through the table's pointers, so a vector set can replace them without changes at the call site.
 * BestKernels asks the processor once and falls back to the scalar table, which needs no special
 * instructions.
 */
#include "platform/device/SpanKernels.h"

#include "platform/device/PixelMath.h"

namespace platform::raster {

static void PlainSrcOver(uint32_t* dst, const uint32_t* src, int count)
{
    for (int i = 0; i < count; ++i) {
        uint32_t s = src[i];
        uint32_t a = s >> 24;
        // Both ends skip the blend: alpha 255 replaces the target outright and alpha 0 leaves it
        // untouched.
        if (a == 255)
            dst[i] = s;
        else if (a != 0)
            dst[i] = BlendSrcOver(dst[i], s);
    }
}

static void PlainAdd(uint32_t* dst, const uint32_t* src, int count)
{
    for (int i = 0; i < count; ++i)
        if (src[i] >> 24)
            dst[i] = BlendAdd(dst[i], src[i]);
}

static void PlainModulate(uint32_t* dst, const uint32_t* src, uint32_t color, int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = Modulate(src[i], color);
}

// Reads count + 1 texels from both rows, since the last pixel also needs its right-hand neighbour:
// 4 pixels read texels 0 to 4.
static void PlainBilinearFixed(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, uint32_t fx, uint32_t fy,
                               int count)
{
    for (int i = 0; i < count; ++i)
        dst[i] = Bilinear(row0[i], row0[i + 1], row1[i], row1[i + 1], fx, fy);
}

static void PlainBilinearStepped(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, int32_t t, int32_t dt,
                                 uint32_t fy, int32_t, int count)
{
    for (int i = 0; i < count; ++i, t += dt) {
        // The high half of t is the texel, the low half its fraction: from t = 0x18000 with dt =
        // 0xC000, the pixels start at texels 1, 2 and 3.
        int32_t x = t >> 16;
        dst[i] = Bilinear(row0[x], row0[x + 1], row1[x], row1[x + 1], BilinearFraction(t), fy);
    }
}

// The fused kernels: filter, modulate by colour, blend, pixel by pixel.
template <uint32_t (*Blend)(uint32_t, uint32_t)>
static void PlainFixedBlend(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    for (int r = 0; r < rowCount; ++r) {
        const FilteredRow& row = rows[r];
        for (int i = 0; i < count; ++i) {
            uint32_t s = Bilinear(row.row0[i], row.row0[i + 1], row.row1[i], row.row1[i + 1], fx, row.fy);
            // White would leave the texel unchanged, so the multiply is skipped.
            if (color != 0xFFFFFFFF)
                s = Modulate(s, color);
            row.dst[i] = Blend(row.dst[i], s);
        }
    }
}

template <uint32_t (*Blend)(uint32_t, uint32_t)>
static void PlainSteppedBlend(const FilteredRow* rows, int rowCount, int32_t t0, int32_t dt, uint32_t color, int32_t,
                              int count)
{
    for (int r = 0; r < rowCount; ++r) {
        const FilteredRow& row = rows[r];
        // Restarts for every row, because all rows sample the same columns.
        int32_t t = t0;
        for (int i = 0; i < count; ++i, t += dt) {
            int32_t x = t >> 16;
            uint32_t s = Bilinear(row.row0[x], row.row0[x + 1], row.row1[x], row.row1[x + 1], BilinearFraction(t),
                                  row.fy);
            if (color != 0xFFFFFFFF)
                s = Modulate(s, color);
            row.dst[i] = Blend(row.dst[i], s);
        }
    }
}

const SpanKernels& PlainKernels()
{
    // Filled by position, so the order must follow the struct's fields; the Over and Add entries
    // share signatures, and a swap would still compile.
    static const SpanKernels kernels{"plain",
                                     PlainSrcOver,
                                     PlainAdd,
                                     PlainModulate,
                                     PlainBilinearFixed,
                                     PlainBilinearStepped,
                                     PlainFixedBlend<BlendSrcOver>,
                                     PlainSteppedBlend<BlendSrcOver>,
                                     PlainFixedBlend<BlendAdd>,
                                     PlainSteppedBlend<BlendAdd>};
    return kernels;
}

#if defined(__x86_64__) || defined(__i386__)
const SpanKernels& Sse2KernelTable();
const SpanKernels& Avx2KernelTable();
const SpanKernels& Avx512KernelTable();

// The table function is called only after the check succeeds, as its file may be built with
// instructions this processor lacks.
const SpanKernels* Sse2Kernels() { return __builtin_cpu_supports("sse2") ? &Sse2KernelTable() : nullptr; }
const SpanKernels* Avx2Kernels() { return __builtin_cpu_supports("avx2") ? &Avx2KernelTable() : nullptr; }
const SpanKernels* Avx512Kernels()
{
    // All three features must be present; if one is missing the result is null.
    bool supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("avx512f") &&
                     __builtin_cpu_supports("avx512bw");
    return supported ? &Avx512KernelTable() : nullptr;
}
#else
// On other architectures these return null, which leaves BestKernels with the plain set.
const SpanKernels* Sse2Kernels() { return nullptr; }
const SpanKernels* Avx2Kernels() { return nullptr; }
const SpanKernels* Avx512Kernels() { return nullptr; }
#endif

const SpanKernels& BestKernels()
{
    // Tried from widest to narrowest, and kept in a static so that the processor is queried only
    // on the first call.
    static const SpanKernels* best = [] {
        if (const SpanKernels* k = Avx512Kernels())
            return k;
        if (const SpanKernels* k = Avx2Kernels())
            return k;
        if (const SpanKernels* k = Sse2Kernels())
            return k;
        return &PlainKernels();
    }();
    return *best;
}

} // namespace platform::raster
