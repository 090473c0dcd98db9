// SSE2 span kernels: four pixels at a time, the rest by the plain rules, so
// the bytes match the plain set exactly.
#include "platform/device/SpanKernels.h"

#include "platform/device/PixelMath.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <emmintrin.h>

namespace platform::raster {

namespace {

// The unaligned forms are used because spans start at any pixel, not only on 16-byte boundaries.
// Each call touches exactly four pixels, so the caller must have four left.
inline __m128i Load(const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint32_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// round(x / 255) on 16-bit lanes holding at most 65025: with y = x + 128,
// (y + (y >> 8)) >> 8 equals (y * 257) >> 16, one high multiply.
inline __m128i Div255(__m128i x)
{
    // The largest input still fits: 65025 + 128 = 65153, and 65153 * 257 >> 16 = 255. Around the
    // rounding point, 127 gives 255 * 257 >> 16 = 0 and 128 gives 256 * 257 >> 16 = 1.
    return _mm_mulhi_epu16(_mm_add_epi16(x, _mm_set1_epi16(128)), _mm_set1_epi16(257));
}

// The alpha word of each pixel copied into its four channel lanes.
inline __m128i SpreadAlpha(__m128i px16)
{
    // A register holds two widened pixels with alpha in words 3 and 7, so the low and the high
    // half each need their own shuffle.
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(px16, _MM_SHUFFLE(3, 3, 3, 3)), _MM_SHUFFLE(3, 3, 3, 3));
}

// Compares each pixel's alpha, its top byte, with value and gives four mask bits per pixel. A
// result of 0xFFFF therefore means that all four pixels match.
inline int AlphaMask(__m128i s, int value)
{
    __m128i a = _mm_srli_epi32(s, 24);
    return _mm_movemask_epi8(_mm_cmpeq_epi32(a, _mm_set1_epi32(value)));
}

// Blends with straight alpha: each channel, alpha included, becomes round((s * a + d * (255 - a))
// / 255). With s = 200, a = 128 and d = 100 that is 38300 / 255, stored as 150.
void SrcOver(uint32_t* dst, const uint32_t* src, int count)
{
    const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(255);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        // With alpha 0 the formula gives d * 255 / 255, which is d itself, so leaving the pixels
        // alone is exact.
        if (AlphaMask(s, 0) == 0xFFFF)
            continue;
        // With alpha 255 the destination's weight is 0 and the source comes through unchanged, so
        // the destination need not be read.
        if (AlphaMask(s, 255) == 0xFFFF) {
            Store(dst + i, s);
            continue;
        }
        __m128i d = Load(dst + i);
        __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        __m128i dl = _mm_unpacklo_epi8(d, zero), dh = _mm_unpackhi_epi8(d, zero);
        __m128i al = SpreadAlpha(sl), ah = SpreadAlpha(sh);
        // The two weights add up to 255, so the sum stays within 255 * 255 = 65025: it fits an
        // unsigned 16-bit lane and the range Div255 needs.
        __m128i ol = Div255(_mm_add_epi16(_mm_mullo_epi16(sl, al), _mm_mullo_epi16(dl, _mm_sub_epi16(ff, al))));
        __m128i oh = Div255(_mm_add_epi16(_mm_mullo_epi16(sh, ah), _mm_mullo_epi16(dh, _mm_sub_epi16(ff, ah))));
        Store(dst + i, _mm_packus_epi16(ol, oh));
    }
    for (; i < count; ++i)
        dst[i] = BlendSrcOver(dst[i], src[i]);
}

// Scales every source channel, alpha included, by the source alpha and adds it to the destination.
// Opaque pixels get no shortcut here, because the destination still takes part in the sum.
void Add(uint32_t* dst, const uint32_t* src, int count)
{
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        if (AlphaMask(s, 0) == 0xFFFF)
            continue;
        __m128i sl = _mm_unpacklo_epi8(s, zero), sh = _mm_unpackhi_epi8(s, zero);
        __m128i ml = Div255(_mm_mullo_epi16(sl, SpreadAlpha(sl)));
        __m128i mh = Div255(_mm_mullo_epi16(sh, SpreadAlpha(sh)));
        // The byte addition saturates, so 200 + 100 stays at 255 instead of wrapping to 44.
        Store(dst + i, _mm_adds_epu8(Load(dst + i), _mm_packus_epi16(ml, mh)));
    }
    for (; i < count; ++i)
        dst[i] = BlendAdd(dst[i], src[i]);
}

// Multiplies each texel by the tint, channel by channel. dst may be the same buffer as src, as the
// additive rows use it, since each group is loaded before it is stored.
void ModulateSpan(uint32_t* dst, const uint32_t* src, uint32_t color, int count)
{
    const __m128i zero = _mm_setzero_si128();
    // The tint is widened to two pixels of 16-bit words, in the same channel order as the unpacked
    // texels it multiplies.
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i s = Load(src + i);
        __m128i l = Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), c));
        __m128i h = Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), c));
        Store(dst + i, _mm_packus_epi16(l, h));
    }
    for (; i < count; ++i)
        dst[i] = Modulate(src[i], color);
}

// Vertical pass: per channel top * (128 - fy) + bottom * fy, in 16-bit lanes.
inline void Vertical(__m128i top, __m128i bottom, __m128i wt, __m128i wb, __m128i* lo, __m128i* hi)
{
    // The weights add up to 128, so a lane reaches at most 255 * 128 = 32640. That stays positive
    // as a signed 16-bit value, which the signed multiply in Horizontal relies on. Nothing is
    // rounded here; the only rounding comes after the horizontal pass.
    const __m128i zero = _mm_setzero_si128();
    *lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), wt),
                        _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), wb));
    *hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), wt),
                        _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), wb));
}

// Horizontal pass of one pair of pixels: (left * wl + right * wr + kBilinearRound) >> 14 per channel.
inline __m128i Horizontal(__m128i left, __m128i right, __m128i w0, __m128i w1)
{
    const __m128i round = _mm_set1_epi32(kBilinearRound);
    // Interleaving puts left in the low word and right in the high word of each pair, matching
    // weights packed as (fx << 16) | (128 - fx). The shift by 14 removes both 7-bit weights at
    // once: 255 * 128 * 128 = 4177920, and >> 14 gives 255 again.
    __m128i p0 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(left, right), w0), round), 14);
    __m128i p1 = _mm_srai_epi32(_mm_add_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(left, right), w1), round), 14);
    return _mm_packs_epi32(p0, p1);
}

// Filters a span whose source advances one texel per pixel, so one fx serves all of it. Each row
// must have count + 1 readable texels, even when fx is 0, because the right neighbour is always
// loaded.
void BilinearFixed(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, uint32_t fx, uint32_t fy, int count)
{
    const __m128i wt = _mm_set1_epi16(static_cast<short>(kBilinearOne - fy));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i wx = _mm_set1_epi32(static_cast<int>((fx << 16) | (kBilinearOne - fx)));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        // The loads one texel apart overlap and supply the left and right neighbours. The furthest
        // texel read is i + 4, which never passes index count.
        __m128i a = Load(row0 + i), b = Load(row0 + i + 1), c = Load(row1 + i), d = Load(row1 + i + 1);
        __m128i l0, l1, r0, r1;
        Vertical(a, c, wt, wb, &l0, &l1);
        Vertical(b, d, wt, wb, &r0, &r1);
        Store(dst + i, _mm_packus_epi16(Horizontal(l0, r0, wx, wx), Horizontal(l1, r1, wx, wx)));
    }
    for (; i < count; ++i)
        dst[i] = Bilinear(row0[i], row0[i + 1], row1[i], row1[i + 1], fx, fy);
}

// Filters a span with a 16.16 source position: pixel k samples at t + k * dt. Nothing is clamped
// to width here, so the caller must keep texels x and x + 1 readable in both rows for every pixel.
void BilinearStepped(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, int32_t t, int32_t dt, uint32_t fy,
                     [[maybe_unused]] int32_t width, int count)
{
    const __m128i wt = _mm_set1_epi16(static_cast<short>(kBilinearOne - fy));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(fy));
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        alignas(16) uint32_t a[4], b[4], c[4], d[4], w[4];
        for (int k = 0; k < 4; ++k) {
            // The position is worked out afresh from t for each pixel, in 32-bit arithmetic that
            // must not overflow. With t = 0x8000 and dt = 0x18000, pixel 1 lands on 0x20000, texel
            // 2 with no fraction, and pixel 2 on 0x38000, halfway between texels 3 and 4.
            int32_t tk = t + (i + k) * dt;
            int32_t x = tk >> 16;
            uint32_t fx = BilinearFraction(tk);
            a[k] = row0[x];
            b[k] = row0[x + 1];
            c[k] = row1[x];
            d[k] = row1[x + 1];
            w[k] = (fx << 16) | (kBilinearOne - fx);
        }
        __m128i l0, l1, r0, r1;
        Vertical(Load(a), Load(c), wt, wb, &l0, &l1);
        Vertical(Load(b), Load(d), wt, wb, &r0, &r1);
        __m128i wv = Load(w);
        // Each pixel has its own fraction, so its weight pair is repeated across its four
        // channels. w0 and w1 go with the low halves, which hold pixels 0 and 1, and w2 and w3
        // with the high halves.
        __m128i w0 = _mm_shuffle_epi32(wv, _MM_SHUFFLE(0, 0, 0, 0)), w1 = _mm_shuffle_epi32(wv, _MM_SHUFFLE(1, 1, 1, 1));
        __m128i w2 = _mm_shuffle_epi32(wv, _MM_SHUFFLE(2, 2, 2, 2)), w3 = _mm_shuffle_epi32(wv, _MM_SHUFFLE(3, 3, 3, 3));
        Store(dst + i, _mm_packus_epi16(Horizontal(l0, r0, w0, w1), Horizontal(l1, r1, w2, w3)));
    }
    for (; i < count; ++i) {
        int32_t tk = t + i * dt;
        int32_t x = tk >> 16;
        dst[i] = Bilinear(row0[x], row0[x + 1], row1[x], row1[x + 1], BilinearFraction(tk), fy);
    }
}


// Filters, tints and blends in one step without an intermediate buffer. Each stage rounds to whole
// bytes before the next, so their order must stay as it is to keep the bytes equal to the plain
// rules.
void FixedOverRow(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, uint32_t fx, uint32_t fy,
                  uint32_t color, int count)
{
    const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(255);
    const __m128i wt = _mm_set1_epi16(static_cast<short>(kBilinearOne - fy));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i wx = _mm_set1_epi32(static_cast<int>((fx << 16) | (kBilinearOne - fx)));
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    // A white tint would return every texel unchanged, since s * 255 / 255 is s, so the multiply
    // can be left out.
    const bool tinted = color != 0xFFFFFFFF;
    const bool opaqueTint = (color >> 24) == 255;
    auto step = [&](uint32_t* dp, const uint32_t* r0p, const uint32_t* r1p) {
        __m128i a = Load(r0p), b = Load(r0p + 1), e = Load(r1p), d = Load(r1p + 1);
        // Four transparent neighbours give a transparent texel: nothing to draw.
        __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(e, d));
        // The OR of the alphas is zero only if all of them are zero. Colour left in transparent
        // texels does not matter, and a tint cannot raise a zero alpha.
        if (AlphaMask(any, 0) == 0xFFFF)
            return;
        __m128i l0, l1, r0, r1;
        Vertical(a, e, wt, wb, &l0, &l1);
        Vertical(b, d, wt, wb, &r0, &r1);
        __m128i s0 = Horizontal(l0, r0, wx, wx), s1 = Horizontal(l1, r1, wx, wx);
        if (tinted) {
            s0 = Div255(_mm_mullo_epi16(s0, c));
            s1 = Div255(_mm_mullo_epi16(s1, c));
        }
        // Four opaque neighbours and an opaque tint: the texel is opaque.
        __m128i all = _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(e, d));
        // The AND of the alphas is 255 only if all of them are 255. The general path below would
        // give the same bytes; this one saves reading the destination.
        if (opaqueTint && AlphaMask(all, 255) == 0xFFFF) {
            Store(dp, _mm_packus_epi16(s0, s1));
            return;
        }
        __m128i dv = Load(dp);
        __m128i dl = _mm_unpacklo_epi8(dv, zero), dh = _mm_unpackhi_epi8(dv, zero);
        __m128i a0 = SpreadAlpha(s0), a1 = SpreadAlpha(s1);
        __m128i o0 = Div255(_mm_add_epi16(_mm_mullo_epi16(s0, a0), _mm_mullo_epi16(dl, _mm_sub_epi16(ff, a0))));
        __m128i o1 = Div255(_mm_add_epi16(_mm_mullo_epi16(s1, a1), _mm_mullo_epi16(dh, _mm_sub_epi16(ff, a1))));
        Store(dp, _mm_packus_epi16(o0, o1));
    };
    int i = 0;
    for (; i + 4 <= count; i += 4)
        step(dst + i, row0 + i, row1 + i);
    // The last pixels run through the same vector step on padded copies.
    if (int rest = count - i; rest > 0) {
        // The step loads at p and p + 1, so a row copy needs five texels while the destination
        // needs four. The zero padding keeps those loads inside the arrays.
        uint32_t d[4] = {}, t0[5] = {}, t1[5] = {};
        std::memcpy(d, dst + i, static_cast<size_t>(rest) * 4);
        // One texel more than the pixels left is copied, as the last pixel needs its right
        // neighbour. For rest = 2 that is three texels.
        std::memcpy(t0, row0 + i, static_cast<size_t>(rest + 1) * 4);
        std::memcpy(t1, row1 + i, static_cast<size_t>(rest + 1) * 4);
        step(d, t0, t1);
        // Only the real pixels go back, so whatever the padded lanes computed is dropped. If the
        // step returned early, d still holds the original pixels and this changes nothing.
        std::memcpy(dst + i, d, static_cast<size_t>(rest) * 4);
    }
}

// Does the work of FixedOverRow with a separate position and fraction for each pixel. Its last
// pixels take the scalar functions instead of padded copies.
void SteppedOverRow(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, int32_t t, int32_t dt, uint32_t fy,
                    uint32_t color, [[maybe_unused]] int32_t width, int count)
{
    const __m128i zero = _mm_setzero_si128(), ff = _mm_set1_epi16(255);
    const __m128i wt = _mm_set1_epi16(static_cast<short>(kBilinearOne - fy));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i c = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(color)), zero);
    const bool tinted = color != 0xFFFFFFFF;
    const bool opaqueTint = (color >> 24) == 255;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        alignas(16) uint32_t ga[4], gb[4], gc[4], gd[4], gw[4];
        for (int k = 0; k < 4; ++k) {
            int32_t tk = t + (i + k) * dt;
            int32_t x = tk >> 16;
            uint32_t fx = BilinearFraction(tk);
            // The neighbours are collected one by one because SSE2 has no gather instruction; the
            // arrays then load as whole vectors.
            ga[k] = row0[x];
            gb[k] = row0[x + 1];
            gc[k] = row1[x];
            gd[k] = row1[x + 1];
            gw[k] = (fx << 16) | (kBilinearOne - fx);
        }
        __m128i a = Load(ga), b = Load(gb), e = Load(gc), d = Load(gd), w = Load(gw);
        __m128i any = _mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(e, d));
        // All four pixels must be clear to skip the group; a mixed group goes through the full
        // blend, where an alpha of 0 leaves the destination as it was.
        if (AlphaMask(any, 0) == 0xFFFF)
            continue;
        __m128i l0, l1, r0, r1;
        Vertical(a, e, wt, wb, &l0, &l1);
        Vertical(b, d, wt, wb, &r0, &r1);
        __m128i w0 = _mm_shuffle_epi32(w, _MM_SHUFFLE(0, 0, 0, 0)), w1 = _mm_shuffle_epi32(w, _MM_SHUFFLE(1, 1, 1, 1));
        __m128i w2 = _mm_shuffle_epi32(w, _MM_SHUFFLE(2, 2, 2, 2)), w3 = _mm_shuffle_epi32(w, _MM_SHUFFLE(3, 3, 3, 3));
        __m128i s0 = Horizontal(l0, r0, w0, w1), s1 = Horizontal(l1, r1, w2, w3);
        if (tinted) {
            s0 = Div255(_mm_mullo_epi16(s0, c));
            s1 = Div255(_mm_mullo_epi16(s1, c));
        }
        __m128i all = _mm_and_si128(_mm_and_si128(a, b), _mm_and_si128(e, d));
        if (opaqueTint && AlphaMask(all, 255) == 0xFFFF) {
            Store(dst + i, _mm_packus_epi16(s0, s1));
            continue;
        }
        __m128i dv = Load(dst + i);
        __m128i dl = _mm_unpacklo_epi8(dv, zero), dh = _mm_unpackhi_epi8(dv, zero);
        __m128i a0 = SpreadAlpha(s0), a1 = SpreadAlpha(s1);
        __m128i o0 = Div255(_mm_add_epi16(_mm_mullo_epi16(s0, a0), _mm_mullo_epi16(dl, _mm_sub_epi16(ff, a0))));
        __m128i o1 = Div255(_mm_add_epi16(_mm_mullo_epi16(s1, a1), _mm_mullo_epi16(dh, _mm_sub_epi16(ff, a1))));
        Store(dst + i, _mm_packus_epi16(o0, o1));
    }
    for (; i < count; ++i) {
        int32_t tk = t + i * dt;
        int32_t x = tk >> 16;
        // Filter, tint and blend run in the same order as in the vector loop, with the position
        // again counted from the start of the span.
        uint32_t s = Bilinear(row0[x], row0[x + 1], row1[x], row1[x + 1], BilinearFraction(tk), fy);
        if (tinted)
            s = Modulate(s, color);
        dst[i] = BlendSrcOver(dst[i], s);
    }
}

// The additive kernels in passes over a small buffer: each pass gives the
// plain bytes, so the whole does.
void FixedAddRow(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, uint32_t fx, uint32_t fy,
                 uint32_t color, int count)
{
    // A multiple of four, so only the last part of a span can leave pixels to the scalar tails. A
    // count of 130 runs as 64, 64 and 2.
    constexpr int kPart = 64;
    uint32_t texels[kPart];
    for (int i = 0; i < count; i += kPart) {
        int n = count - i < kPart ? count - i : kPart;
        // Neighbouring parts share a texel: the right neighbour of one part's last pixel is the
        // first texel of the next.
        BilinearFixed(texels, row0 + i, row1 + i, fx, fy, n);
        if (color != 0xFFFFFFFF)
            ModulateSpan(texels, texels, color, n);
        Add(dst + i, texels, n);
    }
}

// fx, the tint and the count are shared by all rows, while each row record brings its own pointers
// and vertical fraction.
void BilinearFixedOver(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    ForEachRow(rows, rowCount, count,
               [&](const FilteredRow& r) { FixedOverRow(r.dst, r.row0, r.row1, fx, r.fy, color, count); });
}

void BilinearFixedAdd(const FilteredRow* rows, int rowCount, uint32_t fx, uint32_t color, int count)
{
    ForEachRow(rows, rowCount, count,
               [&](const FilteredRow& r) { FixedAddRow(r.dst, r.row0, r.row1, fx, r.fy, color, count); });
}

void SteppedAddRow(uint32_t* dst, const uint32_t* row0, const uint32_t* row1, int32_t t, int32_t dt, uint32_t fy,
                   uint32_t color, int32_t width, int count)
{
    constexpr int kPart = 64;
    uint32_t texels[kPart];
    for (int i = 0; i < count; i += kPart) {
        int n = count - i < kPart ? count - i : kPart;
        // The row pointers stay put and the position moves instead, since a step need not be whole
        // texels. With dt = 0x18000 the second part starts 64 * 1.5 = 96 texels after t.
        BilinearStepped(texels, row0, row1, t + i * dt, dt, fy, width, n);
        if (color != 0xFFFFFFFF)
            ModulateSpan(texels, texels, color, n);
        Add(dst + i, texels, n);
    }
}

// Every row starts from the same t and dt, so only the vertical fraction and the pointers differ
// between rows.
void BilinearSteppedOver(const FilteredRow* rows, int rowCount, int32_t t, int32_t dt, uint32_t color, int32_t width,
                         int count)
{
    ForEachRow(rows, rowCount, count, [&](const FilteredRow& r) {
        SteppedOverRow(r.dst, r.row0, r.row1, t, dt, r.fy, color, width, count);
    });
}

void BilinearSteppedAdd(const FilteredRow* rows, int rowCount, int32_t t, int32_t dt, uint32_t color, int32_t width,
                        int count)
{
    ForEachRow(rows, rowCount, count,
               [&](const FilteredRow& r) { SteppedAddRow(r.dst, r.row0, r.row1, t, dt, r.fy, color, width, count); });
}

} // namespace

const SpanKernels& Sse2KernelTable()
{
    // Built once, on the first call, and valid until the program ends. The entries are matched by
    // position, so they must follow the field order of SpanKernels; kernels with the same
    // signature, such as SrcOver and Add, could be swapped without a compile error.
    static const SpanKernels kernels{"sse2",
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
