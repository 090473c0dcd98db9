// AVX2 span kernels: eight pixels at a time, the rest by the plain rules, so
// the bytes match the plain set exactly. Built with -mavx2 (this file only);
// reached only after the processor has been asked (SpanKernels.cpp).
#include "platform/device/SpanKernels.h"

#include "platform/device/PixelMath.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

namespace platform::raster {

namespace {

inline __m256i Load(const uint32_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
inline void Store(uint32_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// round(x / 255) on 16-bit lanes holding at most 65025: with y = x + 128,
// (y + (y >> 8)) >> 8 equals (y * 257) >> 16, one high multiply.
inline __m256i Div255(__m256i x)
{
    return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// The alpha word of each pixel copied into its four channel lanes.
inline __m256i SpreadAlpha(__m256i px16)
{
    const __m256i spread = _mm256_setr_epi8(6, 7, 6, 7, 6, 7, 6, 7, 14, 15, 14, 15, 14, 15, 14, 15, 6, 7, 6, 7, 6, 7, 6,
                                            7, 14, 15, 14, 15, 14, 15, 14, 15);
    return _mm256_shuffle_epi8(px16, spread);
}

inline __m256i AlphaBits() { return _mm256_set1_epi32(static_cast<int>(0xFF000000u)); }

// Every pixel's alpha is 0.
inline bool AllTransparent(__m256i s) { return _mm256_testz_si256(s, AlphaBits()); }
// Every pixel's alpha is 255.
inline bool AllOpaque(__m256i s) { return _mm256_testc_si256(s, AlphaBits()); }

void SrcOver(uint32_t* dst, const uint32_t* src, int count)
{
    const __m256i zero = _mm256_setzero_si256(), ff = _mm256_set1_epi16(255);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        if (AllTransparent(s))
            continue;
        if (AllOpaque(s)) {
            Store(dst + i, s);
            continue;
        }
        __m256i d = Load(dst + i);
        __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
        __m256i dl = _mm256_unpacklo_epi8(d, zero), dh = _mm256_unpackhi_epi8(d, zero);
        __m256i al = SpreadAlpha(sl), ah = SpreadAlpha(sh);
        __m256i ol = Div255(_mm256_add_epi16(_mm256_mullo_epi16(sl, al), _mm256_mullo_epi16(dl, _mm256_sub_epi16(ff, al))));
        __m256i oh = Div255(_mm256_add_epi16(_mm256_mullo_epi16(sh, ah), _mm256_mullo_epi16(dh, _mm256_sub_epi16(ff, ah))));
        Store(dst + i, _mm256_packus_epi16(ol, oh));
    }
    for (; i < count; ++i)
        dst[i] = BlendSrcOver(dst[i], src[i]);
}

void Add(uint32_t* dst, const uint32_t* src, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        if (AllTransparent(s))
            continue;
        __m256i sl = _mm256_unpacklo_epi8(s, zero), sh = _mm256_unpackhi_epi8(s, zero);
        __m256i ml = Div255(_mm256_mullo_epi16(sl, SpreadAlpha(sl)));
        __m256i mh = Div255(_mm256_mullo_epi16(sh, SpreadAlpha(sh)));
        Store(dst + i, _mm256_adds_epu8(Load(dst + i), _mm256_packus_epi16(ml, mh)));
    }
    for (; i < count; ++i)
        dst[i] = BlendAdd(dst[i], src[i]);
}

void ModulateSpan(uint32_t* dst, const uint32_t* src, uint32_t color, int count)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i c = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(color)), zero);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i s = Load(src + i);
        __m256i l = Div255(_mm256_mullo_epi16(_mm256_unpacklo_epi8(s, zero), c));
        __m256i h = Div255(_mm256_mullo_epi16(_mm256_unpackhi_epi8(s, zero), c));
        Store(dst + i, _mm256_packus_epi16(l, h));
    }
    for (; i < count; ++i)
        dst[i] = Modulate(src[i], color);
}

// Vertical pass: per channel top * (128 - fy) + bottom * fy, in 16-bit lanes.
inline void Vertical(__m256i top, __m256i bottom, __m256i wt, __m256i wb, __m256i* lo, __m256i* hi)
{
    const __m256i zero = _mm256_setzero_si256();
    *lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(top, zero), wt),
                        _mm256_mullo_epi16(_mm256_unpacklo_epi8(bottom, zero), wb));
    *hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(top, zero), wt),
                        _mm256_mullo_epi16(_mm256_unpackhi_epi8(bottom, zero), wb));
}

// Horizontal pass of one pair of pixels: (left * wl + right * wr + 8192) >> 14 per channel.
inline __m256i Horizontal(__m256i left, __m256i right, __m256i w0, __m256i w1)
{
    const __m256i round = _mm256_set1_epi32(1 << (2 * kBilinearBits - 1));
    __m256i p0 = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpacklo_epi16(left, right), w0), round), 14);
    __m256i p1 = _mm256_srai_epi32(_mm256_add_epi32(_mm256_madd_epi16(_mm256_unpackhi_epi16(left, right), w1), round), 14);
    return _mm256_packs_epi32(p0, p1);
}

void BilinearFixed(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, uint32_t fx, uint32_t fy, int count)
{
    const __m256i wt = _mm256_set1_epi16(static_cast<short>(kBilinearOne - fy));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(fy));
    const __m256i wx = _mm256_set1_epi32(static_cast<int>((fx << 16) | (kBilinearOne - fx)));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i a = Load(row0 + i), b = Load(row0 + i + 1), c = Load(row1 + i), d = Load(row1 + i + 1);
        __m256i l0, l1, r0, r1;
        Vertical(a, c, wt, wb, &l0, &l1);
        Vertical(b, d, wt, wb, &r0, &r1);
        Store(dst + i, _mm256_packus_epi16(Horizontal(l0, r0, wx, wx), Horizontal(l1, r1, wx, wx)));
    }
    for (; i < count; ++i)
        dst[i] = Bilinear(row0[i], row0[i + 1], row1[i], row1[i + 1], fx, fy);
}

void BilinearStepped(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, int32_t t, int32_t dt, uint32_t fy,
                     [[maybe_unused]] int32_t width, int count)
{
    const __m256i wt = _mm256_set1_epi16(static_cast<short>(kBilinearOne - fy));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(fy));
    const __m256i steps = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(dt));
    const __m256i one = _mm256_set1_epi32(1), mask = _mm256_set1_epi32(kBilinearOne - 1);
    const int* r0 = reinterpret_cast<const int*>(row0);
    const int* r1 = reinterpret_cast<const int*>(row1);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i tk = _mm256_add_epi32(_mm256_set1_epi32(t + i * dt), steps);
        __m256i x = _mm256_srai_epi32(tk, 16), x1 = _mm256_add_epi32(x, one);
        __m256i fx = _mm256_and_si256(_mm256_srli_epi32(tk, 16 - kBilinearBits), mask);
        __m256i w = _mm256_or_si256(_mm256_slli_epi32(fx, 16), _mm256_sub_epi32(_mm256_set1_epi32(kBilinearOne), fx));
        __m256i a, b, c, d;
        int32_t x0 = (t + i * dt) >> 16, x7 = (t + (i + 7) * dt) >> 16;
        if (dt > 0 && x7 - x0 <= 6 && x0 + 8 <= width) {
            // Magnified: the eight pixels read from eight neighbouring texels.
            __m256i rel = _mm256_sub_epi32(x, _mm256_set1_epi32(x0)), rel1 = _mm256_add_epi32(rel, one);
            __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + x0));
            __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + x0));
            a = _mm256_permutevar8x32_epi32(top, rel);
            b = _mm256_permutevar8x32_epi32(top, rel1);
            c = _mm256_permutevar8x32_epi32(bottom, rel);
            d = _mm256_permutevar8x32_epi32(bottom, rel1);
        } else {
            a = _mm256_i32gather_epi32(r0, x, 4);
            b = _mm256_i32gather_epi32(r0, x1, 4);
            c = _mm256_i32gather_epi32(r1, x, 4);
            d = _mm256_i32gather_epi32(r1, x1, 4);
        }
        __m256i l0, l1, q0, q1;
        Vertical(a, c, wt, wb, &l0, &l1);
        Vertical(b, d, wt, wb, &q0, &q1);
        __m256i w0 = _mm256_shuffle_epi32(w, _MM_SHUFFLE(0, 0, 0, 0)), w1 = _mm256_shuffle_epi32(w, _MM_SHUFFLE(1, 1, 1, 1));
        __m256i w2 = _mm256_shuffle_epi32(w, _MM_SHUFFLE(2, 2, 2, 2)), w3 = _mm256_shuffle_epi32(w, _MM_SHUFFLE(3, 3, 3, 3));
        Store(dst + i, _mm256_packus_epi16(Horizontal(l0, q0, w0, w1), Horizontal(l1, q1, w2, w3)));
    }
    for (; i < count; ++i) {
        int32_t tk = t + i * dt;
        int32_t x = tk >> 16;
        dst[i] = Bilinear(row0[x], row0[x + 1], row1[x], row1[x + 1], BilinearFraction(tk), fy);
    }
}


void BilinearFixedOver(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, uint32_t fx, uint32_t fy,
                       uint32_t color, int count)
{
    const __m256i zero = _mm256_setzero_si256(), ff = _mm256_set1_epi16(255);
    const __m256i wt = _mm256_set1_epi16(static_cast<short>(kBilinearOne - fy));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(fy));
    const __m256i wx = _mm256_set1_epi32(static_cast<int>((fx << 16) | (kBilinearOne - fx)));
    const __m256i c = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(color)), zero);
    const bool tinted = color != 0xFFFFFFFF;
    const bool opaqueTint = (color >> 24) == 255;
    // With a right-hand weight the two weights fit signed bytes, so the
    // horizontal pass runs on bytes first (the sum is the same either way).
    const bool bytePairs = fx != 0;
    const __m256i wxb = _mm256_set1_epi16(static_cast<short>((fx << 8) | (kBilinearOne - fx)));
    const __m256i wy = _mm256_set1_epi32(static_cast<int>((fy << 16) | (kBilinearOne - fy)));
    const __m256i round = _mm256_set1_epi32(1 << (2 * kBilinearBits - 1));
    auto vertical = [&](__m256i top, __m256i bottom) {
        __m256i p0 = _mm256_madd_epi16(_mm256_unpacklo_epi16(top, bottom), wy);
        __m256i p1 = _mm256_madd_epi16(_mm256_unpackhi_epi16(top, bottom), wy);
        p0 = _mm256_srai_epi32(_mm256_add_epi32(p0, round), 2 * kBilinearBits);
        p1 = _mm256_srai_epi32(_mm256_add_epi32(p1, round), 2 * kBilinearBits);
        return _mm256_packs_epi32(p0, p1);
    };
    auto step = [&](uint32_t* dp, const uint32_t* r0p, const uint32_t* r1p) {
        __m256i a = Load(r0p), b = Load(r0p + 1), e = Load(r1p), d = Load(r1p + 1);
        // Four transparent neighbours give a transparent texel: nothing to draw.
        __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(e, d));
        if (AllTransparent(any))
            return;
        __m256i s0, s1;
        if (bytePairs) {
            __m256i h0 = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), wxb);
            __m256i h1 = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), wxb);
            __m256i g0 = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(e, d), wxb);
            __m256i g1 = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(e, d), wxb);
            s0 = vertical(h0, g0);
            s1 = vertical(h1, g1);
        } else {
            __m256i l0, l1, r0, r1;
            Vertical(a, e, wt, wb, &l0, &l1);
            Vertical(b, d, wt, wb, &r0, &r1);
            s0 = Horizontal(l0, r0, wx, wx);
            s1 = Horizontal(l1, r1, wx, wx);
        }
        if (tinted) {
            s0 = Div255(_mm256_mullo_epi16(s0, c));
            s1 = Div255(_mm256_mullo_epi16(s1, c));
        }
        // Four opaque neighbours and an opaque tint: the texel is opaque.
        __m256i all = _mm256_and_si256(_mm256_and_si256(a, b), _mm256_and_si256(e, d));
        if (opaqueTint && AllOpaque(all)) {
            Store(dp, _mm256_packus_epi16(s0, s1));
            return;
        }
        __m256i dv = Load(dp);
        __m256i dl = _mm256_unpacklo_epi8(dv, zero), dh = _mm256_unpackhi_epi8(dv, zero);
        __m256i a0 = SpreadAlpha(s0), a1 = SpreadAlpha(s1);
        __m256i o0 = Div255(_mm256_add_epi16(_mm256_mullo_epi16(s0, a0), _mm256_mullo_epi16(dl, _mm256_sub_epi16(ff, a0))));
        __m256i o1 = Div255(_mm256_add_epi16(_mm256_mullo_epi16(s1, a1), _mm256_mullo_epi16(dh, _mm256_sub_epi16(ff, a1))));
        Store(dp, _mm256_packus_epi16(o0, o1));
    };
    int i = 0;
    for (; i + 8 <= count; i += 8)
        step(dst + i, row0 + i, row1 + i);
    // The last pixels run through the same vector step on padded copies.
    if (int rest = count - i; rest > 0) {
        uint32_t d[8] = {}, t0[9] = {}, t1[9] = {};
        std::memcpy(d, dst + i, static_cast<size_t>(rest) * 4);
        std::memcpy(t0, row0 + i, static_cast<size_t>(rest + 1) * 4);
        std::memcpy(t1, row1 + i, static_cast<size_t>(rest + 1) * 4);
        step(d, t0, t1);
        std::memcpy(dst + i, d, static_cast<size_t>(rest) * 4);
    }
}

void BilinearSteppedOver(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, int32_t t, int32_t dt, uint32_t fy,
                         uint32_t color, [[maybe_unused]] int32_t width, int count)
{
    const __m256i zero = _mm256_setzero_si256(), ff = _mm256_set1_epi16(255);
    const __m256i wt = _mm256_set1_epi16(static_cast<short>(kBilinearOne - fy));
    const __m256i wb = _mm256_set1_epi16(static_cast<short>(fy));
    const __m256i c = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(color)), zero);
    const bool tinted = color != 0xFFFFFFFF;
    const bool opaqueTint = (color >> 24) == 255;
    const __m256i steps = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(dt));
    const __m256i one = _mm256_set1_epi32(1), mask = _mm256_set1_epi32(kBilinearOne - 1);
    const int* r0p = reinterpret_cast<const int*>(row0);
    const int* r1p = reinterpret_cast<const int*>(row1);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i tk = _mm256_add_epi32(_mm256_set1_epi32(t + i * dt), steps);
        __m256i x = _mm256_srai_epi32(tk, 16), x1 = _mm256_add_epi32(x, one);
        __m256i fxv = _mm256_and_si256(_mm256_srli_epi32(tk, 16 - kBilinearBits), mask);
        __m256i w = _mm256_or_si256(_mm256_slli_epi32(fxv, 16), _mm256_sub_epi32(_mm256_set1_epi32(kBilinearOne), fxv));
        __m256i a, b, e, d;
        int32_t x0 = (t + i * dt) >> 16, x7 = (t + (i + 7) * dt) >> 16;
        if (dt > 0 && x7 - x0 <= 6 && x0 + 8 <= width) {
            // Magnified: the eight pixels read from eight neighbouring texels.
            __m256i rel = _mm256_sub_epi32(x, _mm256_set1_epi32(x0)), rel1 = _mm256_add_epi32(rel, one);
            __m256i top = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row0 + x0));
            __m256i bottom = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row1 + x0));
            a = _mm256_permutevar8x32_epi32(top, rel);
            b = _mm256_permutevar8x32_epi32(top, rel1);
            e = _mm256_permutevar8x32_epi32(bottom, rel);
            d = _mm256_permutevar8x32_epi32(bottom, rel1);
        } else {
            a = _mm256_i32gather_epi32(r0p, x, 4);
            b = _mm256_i32gather_epi32(r0p, x1, 4);
            e = _mm256_i32gather_epi32(r1p, x, 4);
            d = _mm256_i32gather_epi32(r1p, x1, 4);
        }
        __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(e, d));
        if (AllTransparent(any))
            continue;
        __m256i l0, l1, r0, r1;
        Vertical(a, e, wt, wb, &l0, &l1);
        Vertical(b, d, wt, wb, &r0, &r1);
        __m256i w0 = _mm256_shuffle_epi32(w, _MM_SHUFFLE(0, 0, 0, 0)), w1 = _mm256_shuffle_epi32(w, _MM_SHUFFLE(1, 1, 1, 1));
        __m256i w2 = _mm256_shuffle_epi32(w, _MM_SHUFFLE(2, 2, 2, 2)), w3 = _mm256_shuffle_epi32(w, _MM_SHUFFLE(3, 3, 3, 3));
        __m256i s0 = Horizontal(l0, r0, w0, w1), s1 = Horizontal(l1, r1, w2, w3);
        if (tinted) {
            s0 = Div255(_mm256_mullo_epi16(s0, c));
            s1 = Div255(_mm256_mullo_epi16(s1, c));
        }
        __m256i all = _mm256_and_si256(_mm256_and_si256(a, b), _mm256_and_si256(e, d));
        if (opaqueTint && AllOpaque(all)) {
            Store(dst + i, _mm256_packus_epi16(s0, s1));
            continue;
        }
        __m256i dv = Load(dst + i);
        __m256i dl = _mm256_unpacklo_epi8(dv, zero), dh = _mm256_unpackhi_epi8(dv, zero);
        __m256i a0 = SpreadAlpha(s0), a1 = SpreadAlpha(s1);
        __m256i o0 = Div255(_mm256_add_epi16(_mm256_mullo_epi16(s0, a0), _mm256_mullo_epi16(dl, _mm256_sub_epi16(ff, a0))));
        __m256i o1 = Div255(_mm256_add_epi16(_mm256_mullo_epi16(s1, a1), _mm256_mullo_epi16(dh, _mm256_sub_epi16(ff, a1))));
        Store(dst + i, _mm256_packus_epi16(o0, o1));
    }
    for (; i < count; ++i) {
        int32_t tk = t + i * dt;
        int32_t x = tk >> 16;
        uint32_t s = Bilinear(row0[x], row0[x + 1], row1[x], row1[x + 1], BilinearFraction(tk), fy);
        if (tinted)
            s = Modulate(s, color);
        dst[i] = BlendSrcOver(dst[i], s);
    }
}

void Prefetch(const void* first, int64_t bytes)
{
    const char* p = static_cast<const char*>(first);
    for (int64_t offset = 0; offset < bytes; offset += 64)
        _mm_prefetch(p + offset, _MM_HINT_T0);
}

} // namespace

const SpanKernels& Avx2KernelTable()
{
    static const SpanKernels kernels{"avx2", SrcOver, Add, ModulateSpan, BilinearFixed, BilinearStepped, BilinearFixedOver,
                                     BilinearSteppedOver, Prefetch};
    return kernels;
}

} // namespace platform::raster

#endif
