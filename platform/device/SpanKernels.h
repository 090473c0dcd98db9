#pragma once
// The inner loops of the rasterizer over one span of 32-bit A8R8G8B8 pixels.
// Each set (plain, SSE2, AVX2) gives the same bytes for the same input; the
// plain set is the reference the others are tested against.
#include <cstdint>

namespace platform::raster {

// One row of a filtered rectangle: where it lands, its two texel rows (at
// the texel of its first pixel) and their vertical weight.
struct FilteredRow {
    uint32_t* dst;
    const uint32_t* row0;
    const uint32_t* row1;
    uint32_t fy;
};

// Target rows lie a page or more apart, where the processor's own
// prefetching stops: kernels over many rows ask for those a few ahead, when
// the spans are narrow enough not to stream well by themselves.
constexpr int kPrefetchRows = 6;
constexpr int kPrefetchWidest = 128;

[[gnu::always_inline]] static inline void PrefetchSpan(const uint32_t* first, int count)
{
    const char* bytes = reinterpret_cast<const char*>(first);
    for (int offset = 0; offset < count * 4; offset += 64)
        __builtin_prefetch(bytes + offset, 0, 3);
}

// Calls row(r) for every row, with the prefetching above.
template <typename Row>
[[gnu::always_inline]] static inline void ForEachRow(const FilteredRow* rows, int rowCount, int count, Row row)
{
    bool prefetch = rowCount > 1 && count <= kPrefetchWidest;
    if (prefetch)
        for (int r = 0; r < kPrefetchRows && r < rowCount; ++r)
            PrefetchSpan(rows[r].dst, count);
    for (int r = 0; r < rowCount; ++r) {
        if (prefetch && r + kPrefetchRows < rowCount)
            PrefetchSpan(rows[r + kPrefetchRows].dst, count);
        row(rows[r]);
    }
}

struct SpanKernels {
    const char* name;
    // dst[i] = source-over of src[i] onto dst[i].
    void (*blendSrcOver)(uint32_t* dst, const uint32_t* src, int count);
    // dst[i] = additive blend of src[i] onto dst[i].
    void (*blendAdd)(uint32_t* dst, const uint32_t* src, int count);
    // dst[i] = src[i] modulated by a constant colour (dst may be src).
    void (*modulate)(uint32_t* dst, const uint32_t* src, uint32_t color, int count);
    // Bilinear texels at a constant fraction: pixel i from row0/row1 texels i and i + 1.
    void (*bilinearFixed)(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, uint32_t fx, uint32_t fy,
                          int count);
    // Bilinear texels along a stepped coordinate t (16.16, half a texel already
    // taken off); every texel t >> 16 and the one after it lie inside the rows,
    // which hold width texels.
    void (*bilinearStepped)(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, int32_t t, int32_t dt,
                            uint32_t fy, int32_t width, int count);
    // bilinearFixed, modulate by colour, then source-over onto dst, in one
    // pass, over rowCount rows of count pixels at the same fx.
    void (*bilinearFixedOver)(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count);
    // bilinearStepped, modulate by colour, then source-over onto dst, in one
    // pass, over rowCount rows sampled along the same coordinates; the rows
    // (at texel 0) hold width texels.
    void (*bilinearSteppedOver)(const FilteredRow* rows, int rowCount, int32_t t, int32_t dt, uint32_t color,
                                int32_t width, int count);
    // bilinearFixedOver with an additive blend (source alpha, one).
    void (*bilinearFixedAdd)(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count);
    // bilinearSteppedOver with an additive blend (source alpha, one).
    void (*bilinearSteppedAdd)(const FilteredRow* rows, int rowCount, int32_t t, int32_t dt, uint32_t color,
                               int32_t width, int count);
};

const SpanKernels& PlainKernels();
// Null when the processor lacks the instruction set.
const SpanKernels* Sse2Kernels();
const SpanKernels* Avx2Kernels();
const SpanKernels* Avx512Kernels();
// The fastest set this processor runs.
const SpanKernels& BestKernels();

} // namespace platform::raster
