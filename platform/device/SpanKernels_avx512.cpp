// AVX-512 span kernels: the fused whole-texel sprite kernels sixteen pixels at
// a time (the rows' last pixels under a lane mask), the other kernels those
// of the AVX2 set. The arithmetic is the AVX2 set's, lane for lane, so the
// bytes match the plain set exactly. Built with -mavx512f -mavx512bw (this
// file only); reached only after the processor has been asked.
#include "platform/device/SpanKernels.h"

#include "platform/device/PixelMath.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace platform::raster {

const SpanKernels& Avx2KernelTable();

namespace {

// round(x / 255) on 16-bit lanes holding at most 65025, by one high multiply.
inline __m512i Div255(__m512i x)
{
    return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

// The alpha word of each pixel copied into its four channel lanes.
inline __m512i SpreadAlpha(__m512i px16)
{
    // Bytes 6, 7 (the first pixel's alpha word) four times, then 14, 15, in every 128-bit lane.
    const __m512i spread = _mm512_set4_epi32(0x0F0E0F0E, 0x0F0E0F0E, 0x07060706, 0x07060706);
    return _mm512_shuffle_epi8(px16, spread);
}

enum class Op { Over, Add };

template <Op op, bool kTinted, bool kBytePairs>
void FixedLoop(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    const __m512i zero = _mm512_setzero_si512(), ff = _mm512_set1_epi16(255), scale = _mm512_set1_epi16(1 << 8);
    const __m512i wxb = _mm512_set1_epi16(static_cast<short>((fx << 8) | (kBilinearOne - fx)));
    const __m512i c = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(color)), zero);
    const __m512i alphaBits = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    // The horizontal pass of one texel row, exact in 16 bits (see the AVX2 set).
    auto across = [&](__m512i left, __m512i right, __m512i* h0, __m512i* h1) __attribute__((always_inline)) {
        if (kBytePairs) {
            *h0 = _mm512_maddubs_epi16(_mm512_unpacklo_epi8(left, right), wxb);
            *h1 = _mm512_maddubs_epi16(_mm512_unpackhi_epi8(left, right), wxb);
        } else {
            *h0 = _mm512_slli_epi16(_mm512_unpacklo_epi8(left, zero), kBilinearBits);
            *h1 = _mm512_slli_epi16(_mm512_unpackhi_epi8(left, zero), kBilinearBits);
        }
    };
    // Sixteen pixels under mask m (the lanes outside it neither read nor written).
    auto step = [&](uint32_t* dp, const uint32_t* r0p, const uint32_t* r1p, __m512i wy, __mmask16 m)
                    __attribute__((always_inline)) {
        __m512i a = _mm512_maskz_loadu_epi32(m, r0p), b = _mm512_maskz_loadu_epi32(m, r0p + 1);
        __m512i e = _mm512_maskz_loadu_epi32(m, r1p), d = _mm512_maskz_loadu_epi32(m, r1p + 1);
        // Four transparent neighbours give a transparent texel: nothing to draw.
        if (_mm512_test_epi32_mask(_mm512_or_si512(_mm512_or_si512(a, b), _mm512_or_si512(e, d)), alphaBits) == 0)
            return;
        __m512i h0, h1, g0, g1;
        across(a, b, &h0, &h1);
        across(e, d, &g0, &g1);
        __m512i s0 = _mm512_mulhrs_epi16(_mm512_add_epi16(h0, _mm512_mulhrs_epi16(_mm512_sub_epi16(g0, h0), wy)), scale);
        __m512i s1 = _mm512_mulhrs_epi16(_mm512_add_epi16(h1, _mm512_mulhrs_epi16(_mm512_sub_epi16(g1, h1), wy)), scale);
        if (kTinted) {
            s0 = Div255(_mm512_mullo_epi16(s0, c));
            s1 = Div255(_mm512_mullo_epi16(s1, c));
        }
        __m512i dv = _mm512_maskz_loadu_epi32(m, dp), out;
        if (op == Op::Add) {
            __m512i m0 = Div255(_mm512_mullo_epi16(s0, SpreadAlpha(s0)));
            __m512i m1 = Div255(_mm512_mullo_epi16(s1, SpreadAlpha(s1)));
            out = _mm512_adds_epu8(dv, _mm512_packus_epi16(m0, m1));
        } else {
            __m512i dl = _mm512_unpacklo_epi8(dv, zero), dh = _mm512_unpackhi_epi8(dv, zero);
            __m512i a0 = SpreadAlpha(s0), a1 = SpreadAlpha(s1);
            __m512i o0 = Div255(
                _mm512_add_epi16(_mm512_mullo_epi16(s0, a0), _mm512_mullo_epi16(dl, _mm512_sub_epi16(ff, a0))));
            __m512i o1 = Div255(
                _mm512_add_epi16(_mm512_mullo_epi16(s1, a1), _mm512_mullo_epi16(dh, _mm512_sub_epi16(ff, a1))));
            out = _mm512_packus_epi16(o0, o1);
        }
        _mm512_mask_storeu_epi32(dp, m, out);
    };
    ForEachRow(rows, rowCount, count, [&](const FilteredRow& r) __attribute__((always_inline)) {
        // Locals: the vector stores may alias the row record.
        uint32_t* dst = r.dst;
        const uint32_t *row0 = r.row0, *row1 = r.row1;
        const __m512i wy = _mm512_set1_epi16(static_cast<short>(r.fy << 8));
        int i = 0;
        for (; i + 16 <= count; i += 16, dst += 16, row0 += 16, row1 += 16)
            step(dst, row0, row1, wy, 0xFFFF);
        if (int rest = count - i; rest > 0)
            step(dst, row0, row1, wy, static_cast<__mmask16>((1u << rest) - 1));
    });
}

template <Op op>
void FixedBlend(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    bool tinted = color != 0xFFFFFFFF, bytePairs = fx != 0;
    if (tinted)
        (bytePairs ? FixedLoop<op, true, true> : FixedLoop<op, true, false>)(rows, rowCount, fx, color, count);
    else
        (bytePairs ? FixedLoop<op, false, true> : FixedLoop<op, false, false>)(rows, rowCount, fx, color, count);
}

void BilinearFixedOver(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    FixedBlend<Op::Over>(rows, rowCount, fx, color, count);
}

void BilinearFixedAdd(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    FixedBlend<Op::Add>(rows, rowCount, fx, color, count);
}

} // namespace

const SpanKernels& Avx512KernelTable()
{
    static const SpanKernels kernels = [] {
        SpanKernels k = Avx2KernelTable();
        k.name = "avx512";
        k.bilinearFixedOver = BilinearFixedOver;
        k.bilinearFixedAdd = BilinearFixedAdd;
        return k;
    }();
    return kernels;
}

} // namespace platform::raster

#endif
