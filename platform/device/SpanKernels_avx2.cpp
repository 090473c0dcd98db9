// AVX2 span kernels: eight pixels at a time, the rest by the plain rules, so
// the bytes match the plain set exactly. Built with -mavx2 (this file only);
// reached only after the processor has been asked (SpanKernels.cpp).
#include "platform/device/SpanKernels.h"

#include "platform/device/PixelMath.h"

#include <algorithm>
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

// The four texels around each of eight stepped samples.
struct SteppedTexels {
    __m256i a, b, e, d;
};

// Where the eight pixels of one group read their texels, the same on every
// row of a span: steps of up to two texels read one or two runs of
// neighbouring texels from x0 and permute them (by rel and rel1, the upper
// run where high and high1 are set); wider steps and the last, partial group
// gather (rel and rel1 are then texel indices). f0 and f1 hold each pixel's
// fraction << 8 in its four channel words, as the filter lays pixels out.
struct StepPlan {
    __m256i rel, rel1, high, high1, f0, f1;
    int32_t x0;
    int kind;
};

enum : int { kEightTexels, kSixteenTexels, kGathered };

inline StepPlan PlanStep(__m256i tk, int32_t x0, int kind)
{
    const __m256i one = _mm256_set1_epi32(1), mask = _mm256_set1_epi32(kBilinearOne - 1);
    StepPlan plan;
    plan.x0 = x0;
    plan.kind = kind;
    __m256i x = _mm256_srai_epi32(tk, 16);
    plan.rel = kind == kGathered ? x : _mm256_sub_epi32(x, _mm256_set1_epi32(x0));
    plan.rel1 = _mm256_add_epi32(plan.rel, one);
    const __m256i seven = _mm256_set1_epi32(7);
    plan.high = _mm256_cmpgt_epi32(plan.rel, seven);
    plan.high1 = _mm256_cmpgt_epi32(plan.rel1, seven);
    __m256i w = _mm256_slli_epi32(_mm256_and_si256(_mm256_srli_epi32(tk, 16 - kBilinearBits), mask), 8);
    const __m256i low = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1, 4, 5,
                                         4, 5, 4, 5, 4, 5);
    const __m256i high = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9, 8, 9, 8,
                                          9, 12, 13, 12, 13, 12, 13, 12, 13);
    plan.f0 = _mm256_shuffle_epi8(w, low);
    plan.f1 = _mm256_shuffle_epi8(w, high);
    return plan;
}

// The plan of the whole group of samples from t0.
inline StepPlan PlanGroup(int32_t t0, int32_t dt, __m256i steps, int32_t width)
{
    __m256i tk = _mm256_add_epi32(_mm256_set1_epi32(t0), steps);
    int32_t x0 = t0 >> 16, x7 = (t0 + 7 * dt) >> 16;
    if (dt > 0 && x7 - x0 <= 6 && x0 + 8 <= width)
        return PlanStep(tk, x0, kEightTexels);
    if (dt > 0 && x7 - x0 <= 14 && x0 + 16 <= width)
        return PlanStep(tk, x0, kSixteenTexels);
    return PlanStep(tk, x0, kGathered);
}

inline SteppedTexels FetchPlanned(const StepPlan& plan, const uint32_t* row0, const uint32_t* row1)
{
    SteppedTexels q;
    if (plan.kind == kEightTexels) {
        __m256i top = Load(row0 + plan.x0), bottom = Load(row1 + plan.x0);
        q.a = _mm256_permutevar8x32_epi32(top, plan.rel);
        q.b = _mm256_permutevar8x32_epi32(top, plan.rel1);
        q.e = _mm256_permutevar8x32_epi32(bottom, plan.rel);
        q.d = _mm256_permutevar8x32_epi32(bottom, plan.rel1);
    } else if (plan.kind == kSixteenTexels) {
        __m256i t0l = Load(row0 + plan.x0), t0h = Load(row0 + plan.x0 + 8);
        __m256i t1l = Load(row1 + plan.x0), t1h = Load(row1 + plan.x0 + 8);
        auto pick = [](__m256i lo, __m256i hi, __m256i idx, __m256i upper) {
            return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(lo, idx), _mm256_permutevar8x32_epi32(hi, idx), upper);
        };
        q.a = pick(t0l, t0h, plan.rel, plan.high);
        q.b = pick(t0l, t0h, plan.rel1, plan.high1);
        q.e = pick(t1l, t1h, plan.rel, plan.high);
        q.d = pick(t1l, t1h, plan.rel1, plan.high1);
    } else {
        const int* r0 = reinterpret_cast<const int*>(row0);
        const int* r1 = reinterpret_cast<const int*>(row1);
        q.a = _mm256_i32gather_epi32(r0, plan.rel, 4);
        q.b = _mm256_i32gather_epi32(r0, plan.rel1, 4);
        q.e = _mm256_i32gather_epi32(r1, plan.rel, 4);
        q.d = _mm256_i32gather_epi32(r1, plan.rel1, 4);
    }
    return q;
}

// Filters stepped texels, the eight results as the low and high 16-bit
// halves: the vertical pass first, exact in 16 bits (on bytes, when fy leaves
// both weights in signed bytes; a whole-texel fy only scales), then the
// horizontal pass at each pixel's own fraction and the last rounding by
// rounding high multiplies, as the constant-fraction filter does.
template <bool kBytePairs>
inline void FilterStepped(const SteppedTexels& q, const StepPlan& plan, __m256i wyb, __m256i* s0, __m256i* s1)
{
    __m256i l0, l1, r0, r1;
    if (kBytePairs) {
        l0 = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(q.a, q.e), wyb);
        l1 = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(q.a, q.e), wyb);
        r0 = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(q.b, q.d), wyb);
        r1 = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(q.b, q.d), wyb);
    } else {
        const __m256i zero = _mm256_setzero_si256();
        l0 = _mm256_slli_epi16(_mm256_unpacklo_epi8(q.a, zero), kBilinearBits);
        l1 = _mm256_slli_epi16(_mm256_unpackhi_epi8(q.a, zero), kBilinearBits);
        r0 = _mm256_slli_epi16(_mm256_unpacklo_epi8(q.b, zero), kBilinearBits);
        r1 = _mm256_slli_epi16(_mm256_unpackhi_epi8(q.b, zero), kBilinearBits);
    }
    const __m256i scale = _mm256_set1_epi16(1 << 8);
    *s0 = _mm256_mulhrs_epi16(_mm256_add_epi16(l0, _mm256_mulhrs_epi16(_mm256_sub_epi16(r0, l0), plan.f0)), scale);
    *s1 = _mm256_mulhrs_epi16(_mm256_add_epi16(l1, _mm256_mulhrs_epi16(_mm256_sub_epi16(r1, l1), plan.f1)), scale);
}

inline __m256i StepsOf(int32_t dt)
{
    return _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(dt));
}

// Copy: the filtered texels replace the target's.
enum class Op { Over, Add, Copy };

// Writes eight filtered (and tinted) pixels, held as 16-bit halves, onto dp.
// Opaque texels are blended too: telling them apart costs more than the
// blend, in tests and mispredicted branches, on sprites' soft edges.
template <Op op>
inline void Finish(uint32_t* dp, __m256i s0, __m256i s1)
{
    const __m256i zero = _mm256_setzero_si256(), ff = _mm256_set1_epi16(255);
    if (op == Op::Copy) {
        Store(dp, _mm256_packus_epi16(s0, s1));
        return;
    }
    if (op == Op::Add) {
        __m256i m0 = Div255(_mm256_mullo_epi16(s0, SpreadAlpha(s0)));
        __m256i m1 = Div255(_mm256_mullo_epi16(s1, SpreadAlpha(s1)));
        Store(dp, _mm256_adds_epu8(Load(dp), _mm256_packus_epi16(m0, m1)));
        return;
    }
    __m256i dv = Load(dp);
    __m256i dl = _mm256_unpacklo_epi8(dv, zero), dh = _mm256_unpackhi_epi8(dv, zero);
    __m256i a0 = SpreadAlpha(s0), a1 = SpreadAlpha(s1);
    __m256i o0 = Div255(_mm256_add_epi16(_mm256_mullo_epi16(s0, a0), _mm256_mullo_epi16(dl, _mm256_sub_epi16(ff, a0))));
    __m256i o1 = Div255(_mm256_add_epi16(_mm256_mullo_epi16(s1, a1), _mm256_mullo_epi16(dh, _mm256_sub_epi16(ff, a1))));
    Store(dp, _mm256_packus_epi16(o0, o1));
}

// Modulates 16-bit halves by the colour spread as c.
inline void Tint(__m256i c, __m256i* s0, __m256i* s1)
{
    *s0 = Div255(_mm256_mullo_epi16(*s0, c));
    *s1 = Div255(_mm256_mullo_epi16(*s1, c));
}

struct FixedWeights {
    __m256i wxb, wy, scale;
};

// Filtering at a constant fraction: the horizontal pass first, exact in 16
// bits (on bytes, when the right-hand weight makes both weights fit signed
// bytes; a whole-texel fraction only scales), then the vertical pass and the
// last rounding by rounding high multiplies:
// v = top + round((bottom - top) * fy / 128), out = round(v / 128).
template <bool kBytePairs>
inline void FilterFixed(const FixedWeights& w, __m256i a, __m256i b, __m256i e, __m256i d, __m256i* s0, __m256i* s1)
{
    __m256i h0, h1, g0, g1;
    if (kBytePairs) {
        h0 = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), w.wxb);
        h1 = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), w.wxb);
        g0 = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(e, d), w.wxb);
        g1 = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(e, d), w.wxb);
    } else {
        const __m256i zero = _mm256_setzero_si256();
        h0 = _mm256_slli_epi16(_mm256_unpacklo_epi8(a, zero), kBilinearBits);
        h1 = _mm256_slli_epi16(_mm256_unpackhi_epi8(a, zero), kBilinearBits);
        g0 = _mm256_slli_epi16(_mm256_unpacklo_epi8(e, zero), kBilinearBits);
        g1 = _mm256_slli_epi16(_mm256_unpackhi_epi8(e, zero), kBilinearBits);
    }
    __m256i v0 = _mm256_add_epi16(h0, _mm256_mulhrs_epi16(_mm256_sub_epi16(g0, h0), w.wy));
    __m256i v1 = _mm256_add_epi16(h1, _mm256_mulhrs_epi16(_mm256_sub_epi16(g1, h1), w.wy));
    *s0 = _mm256_mulhrs_epi16(v0, w.scale);
    *s1 = _mm256_mulhrs_epi16(v1, w.scale);
}

// Texels kStride apart from p (1 or 2) and each one's right-hand neighbour.
template <int kStride>
inline void FetchPairs(const uint32_t* p, __m256i* left, __m256i* right)
{
    if (kStride == 1) {
        *left = Load(p);
        *right = Load(p + 1);
        return;
    }
    // Sixteen neighbouring texels: the even ones and the odd ones, in order.
    __m256 lo = _mm256_castsi256_ps(Load(p)), hi = _mm256_castsi256_ps(Load(p + 8));
    *left = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
                                     _MM_SHUFFLE(3, 1, 2, 0));
    *right = _mm256_permute4x64_epi64(_mm256_castps_si256(_mm256_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1))),
                                      _MM_SHUFFLE(3, 1, 2, 0));
}

// Filtering at a constant fraction, pixel i from texels kStride * i and the
// one after it, row by row.
template <Op op, bool kTinted, bool kBytePairs, int kStride>
void FixedLoop(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count, int32_t first)
{
    // A rounding high multiply by f << 8 is round(x * f / 128).
    FixedWeights w;
    w.wxb = _mm256_set1_epi16(static_cast<short>((fx << 8) | (kBilinearOne - fx)));
    w.scale = _mm256_set1_epi16(1 << 8);
    const __m256i c = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(color)), _mm256_setzero_si256());
    auto step = [&](uint32_t* dp, const uint32_t* r0p, const uint32_t* r1p) __attribute__((always_inline)) {
        __m256i a, b, e, d;
        FetchPairs<kStride>(r0p, &a, &b);
        FetchPairs<kStride>(r1p, &e, &d);
        // Four transparent neighbours give a transparent texel: nothing to draw.
        if (op != Op::Copy && AllTransparent(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(e, d))))
            return;
        __m256i s0, s1;
        FilterFixed<kBytePairs>(w, a, b, e, d, &s0, &s1);
        if (kTinted)
            Tint(c, &s0, &s1);
        Finish<op>(dp, s0, s1);
    };
    ForEachRow(rows, rowCount, count, [&](const FilteredRow& r) __attribute__((always_inline)) {
        // Locals: the vector stores may alias the row record.
        uint32_t* dst = r.dst;
        const uint32_t *row0 = r.row0 + first, *row1 = r.row1 + first;
        w.wy = _mm256_set1_epi16(static_cast<short>(r.fy << 8));
        int i = 0;
        for (; i + 8 <= count; i += 8, dst += 8, row0 += 8 * kStride, row1 += 8 * kStride)
            step(dst, row0, row1);
        // The last pixels run through the same vector step on padded copies.
        if (int rest = count - i; rest > 0) {
            uint32_t d[8] = {}, t0[8 * kStride + 1] = {}, t1[8 * kStride + 1] = {};
            size_t texels = static_cast<size_t>((rest - 1) * kStride + 2);
            std::memcpy(d, dst, static_cast<size_t>(rest) * 4);
            std::memcpy(t0, row0, texels * 4);
            std::memcpy(t1, row1, texels * 4);
            step(d, t0, t1);
            std::memcpy(dst, d, static_cast<size_t>(rest) * 4);
        }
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

void BilinearFixed(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, uint32_t fx, uint32_t fy, int count)
{
    FilteredRow row{dst, row0, row1, fy};
    FixedBlend<Op::Copy>(&row, 1, fx, 0xFFFFFFFF, count);
}

void BilinearFixedOver(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    FixedBlend<Op::Over>(rows, rowCount, fx, color, count);
}

void BilinearFixedAdd(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    FixedBlend<Op::Add>(rows, rowCount, fx, color, count);
}

// Groups planned at a time: the plans of a span stay in the first cache.
constexpr int kPlannedGroups = 32;

// Filtering along stepped coordinates, row by row: the texel columns and
// fractions are planned once for all rows, a part of the span at a time.
template <Op op, bool kTinted>
void SteppedLoop(const FilteredRow* rows, int rowCount, int32_t t, int32_t dt, uint32_t color, int32_t width,
                 int count)
{
    const __m256i c = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(color)), _mm256_setzero_si256());
    const __m256i steps = StepsOf(dt);
    StepPlan plans[kPlannedGroups + 1];
    for (int begin = 0; begin < count; begin += 8 * kPlannedGroups) {
        int n = std::min(count - begin, 8 * kPlannedGroups), groups = n / 8, rest = n - 8 * groups;
        for (int g = 0; g < groups; ++g)
            plans[g] = PlanGroup(t + (begin + 8 * g) * dt, dt, steps, width);
        // The last, partial group gathers, its lanes past the end on the last pixel again.
        if (rest > 0) {
            __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
            __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), lane);
            int32_t at = t + (begin + 8 * groups) * dt;
            __m256i tk = _mm256_blendv_epi8(_mm256_set1_epi32(t + (begin + n - 1) * dt),
                                            _mm256_add_epi32(_mm256_set1_epi32(at), steps), inside);
            plans[groups] = PlanStep(tk, 0, kGathered);
        }
        auto row = [&]<bool kBytePairs>(const FilteredRow& r) __attribute__((always_inline)) {
            const __m256i wyb = _mm256_set1_epi16(static_cast<short>((r.fy << 8) | (kBilinearOne - r.fy)));
            uint32_t* dst = r.dst + begin;
            const uint32_t *row0 = r.row0, *row1 = r.row1;
            auto step = [&](uint32_t* dp, const StepPlan& plan) __attribute__((always_inline)) {
                SteppedTexels q = FetchPlanned(plan, row0, row1);
                if (op != Op::Copy &&
                    AllTransparent(_mm256_or_si256(_mm256_or_si256(q.a, q.b), _mm256_or_si256(q.e, q.d))))
                    return;
                __m256i s0, s1;
                FilterStepped<kBytePairs>(q, plan, wyb, &s0, &s1);
                if (kTinted)
                    Tint(c, &s0, &s1);
                Finish<op>(dp, s0, s1);
            };
            for (int g = 0; g < groups; ++g)
                step(dst + 8 * g, plans[g]);
            if (rest > 0) {
                uint32_t d[8] = {};
                std::memcpy(d, dst + 8 * groups, static_cast<size_t>(rest) * 4);
                step(d, plans[groups]);
                std::memcpy(dst + 8 * groups, d, static_cast<size_t>(rest) * 4);
            }
        };
        ForEachRow(rows, rowCount, n, [&](const FilteredRow& r) __attribute__((always_inline)) {
            if (r.fy != 0)
                row.template operator()<true>(r);
            else
                row.template operator()<false>(r);
        });
    }
}

template <Op op>
void SteppedBlend(const FilteredRow* rows, int rowCount, int32_t t, int32_t dt, uint32_t color, int32_t width,
                  int count)
{
    // Halving: two whole texels a step keep the fraction constant.
    if (dt == 0x20000) {
        FixedBlend<op, 2>(rows, rowCount, BilinearFraction(t), color, count, t >> 16);
        return;
    }
    (color != 0xFFFFFFFF ? SteppedLoop<op, true> : SteppedLoop<op, false>)(rows, rowCount, t, dt, color, width,
                                                                          count);
}

void BilinearStepped(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, int32_t t, int32_t dt, uint32_t fy,
                     int32_t width, int count)
{
    FilteredRow row{dst, row0, row1, fy};
    SteppedBlend<Op::Copy>(&row, 1, t, dt, 0xFFFFFFFF, width, count);
}

void BilinearSteppedOver(const FilteredRow* rows, int rowCount, int32_t t, int32_t dt, uint32_t color, int32_t width,
                         int count)
{
    SteppedBlend<Op::Over>(rows, rowCount, t, dt, color, width, count);
}

void BilinearSteppedAdd(const FilteredRow* rows, int rowCount, int32_t t, int32_t dt, uint32_t color, int32_t width,
                        int count)
{
    SteppedBlend<Op::Add>(rows, rowCount, t, dt, color, width, count);
}

} // namespace

const SpanKernels& Avx2KernelTable()
{
    static const SpanKernels kernels{"avx2",
                                     SrcOver,
                                     Add,
                                     ModulateSpan,
                                     BilinearFixed,
                                     BilinearStepped,
                                     BilinearFixedOver,
                                     BilinearSteppedOver,
                                     BilinearFixedAdd,
                                     BilinearSteppedAdd};
    return kernels;
}

} // namespace platform::raster

#endif
