// AVX-512 span kernels: the fused whole-texel (and halving) sprite kernels
// sixteen pixels at a time (the rows' last pixels under a lane mask), the
// other kernels those of the AVX2 set. The arithmetic is the AVX2 set's, lane for lane, so the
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

// The texels of sixteen pixels kStride (1 or 2) texels apart from p and each
// one's right-hand neighbour, for the pixels under mask m (the others 0).
template <int kStride>
inline void FetchPairs(const uint32_t* p, __mmask16 m, __m512i* left, __m512i* right)
{
    if (kStride == 1) {
        *left = _mm512_maskz_loadu_epi32(m, p);
        *right = _mm512_maskz_loadu_epi32(m, p + 1);
        return;
    }
    // Thirty-two neighbouring texels: the even ones and the odd ones.
    uint32_t texels = static_cast<uint32_t>(m) | (static_cast<uint32_t>(m) << 16);
    if (m != 0xFFFF) {
        int n = 2 * __builtin_popcount(m);
        texels = (1u << n) - 1;
    }
    __m512i lo = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(texels), p);
    __m512i hi = _mm512_maskz_loadu_epi32(static_cast<__mmask16>(texels >> 16), p + 16);
    const __m512i even = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    *left = _mm512_permutex2var_epi32(lo, even, hi);
    *right = _mm512_permutex2var_epi32(lo, _mm512_add_epi32(even, _mm512_set1_epi32(1)), hi);
}

template <Op op, bool kTinted, bool kBytePairs, int kStride>
void FixedLoop(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count, int32_t first)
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
        __m512i a, b, e, d;
        FetchPairs<kStride>(r0p, m, &a, &b);
        FetchPairs<kStride>(r1p, m, &e, &d);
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
        const uint32_t *row0 = r.row0 + first, *row1 = r.row1 + first;
        const __m512i wy = _mm512_set1_epi16(static_cast<short>(r.fy << 8));
        int i = 0;
        for (; i + 16 <= count; i += 16, dst += 16, row0 += 16 * kStride, row1 += 16 * kStride)
            step(dst, row0, row1, wy, 0xFFFF);
        if (int rest = count - i; rest > 0)
            step(dst, row0, row1, wy, static_cast<__mmask16>((1u << rest) - 1));
    });
}

// Rows read from the texel first on.
template <Op op, int kStride = 1>
void FixedBlend(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count, int32_t first = 0)
{
    bool tinted = color != 0xFFFFFFFF, bytePairs = fx != 0;
    if (tinted)
        (bytePairs ? FixedLoop<op, true, true, kStride> : FixedLoop<op, true, false, kStride>)(rows, rowCount, fx,
                                                                                            color, count, first);
    else
        (bytePairs ? FixedLoop<op, false, true, kStride> : FixedLoop<op, false, false, kStride>)(rows, rowCount, fx,
                                                                                              color, count, first);
}

void BilinearFixedOver(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    FixedBlend<Op::Over>(rows, rowCount, fx, color, count);
}

void BilinearFixedAdd(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    FixedBlend<Op::Add>(rows, rowCount, fx, color, count);
}

// Halving (two whole texels a step keep the fraction constant) here, other
// steps by the AVX2 set.
template <Op op>
void SteppedBlend(const FilteredRow* rows, int rowCount, int32_t t, int32_t dt, uint32_t color, int32_t width,
                  int count)
{
    if (dt == 0x20000) {
        FixedBlend<op, 2>(rows, rowCount, BilinearFraction(t), color, count, t >> 16);
        return;
    }
    const SpanKernels& avx2 = Avx2KernelTable();
    (op == Op::Over ? avx2.bilinearSteppedOver : avx2.bilinearSteppedAdd)(rows, rowCount, t, dt, color, width, count);
}

} // namespace

const SpanKernels& Avx512KernelTable()
{
    static const SpanKernels kernels = [] {
        SpanKernels k = Avx2KernelTable();
        k.name = "avx512";
        k.bilinearFixedOver = BilinearFixedOver;
        k.bilinearFixedAdd = BilinearFixedAdd;
        k.bilinearSteppedOver = SteppedBlend<Op::Over>;
        k.bilinearSteppedAdd = SteppedBlend<Op::Add>;
        return k;
    }();
    return kernels;
}

} // namespace platform::raster

#endif
