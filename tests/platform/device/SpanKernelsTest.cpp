/*
 * Checks the integer pixel arithmetic and holds the SIMD span kernels to the results of the plain
 * ones. The comparison tests gather the available sets through SimdSets, give the plain and the
 * SIMD kernel identical copies of seeded random data and demand equal output, so the plain set
 * defines what is correct. The last test compares the name of the set picked by BestKernels with
 * the processor flags listed in /proc/cpuinfo. Tests that lack a SIMD set or a flag list skip
 * themselves instead of failing.
 */
#include "platform/device/PixelMath.h"
#include "platform/device/SpanKernels.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace platform::raster;

TEST(PixelMath, Div255RoundsToNearestOverTheWholeRange)
{
    // Adding 127 before the division rounds to nearest: 127 gives 254 / 255 = 0 and 128 gives 255
    // / 255 = 1. The range goes past 255 * 255 = 65025, the largest product of two channels, up to
    // the 16-bit limit.
    for (uint32_t x = 0; x <= 65535; ++x)
        ASSERT_EQ(Div255(x), (x + 127) / 255) << x;
}

TEST(PixelMath, BilinearAtWholeTexelsReturnsTheTexel)
{
    // With both weights 0 the first texel has all the weight, and nothing of the neighbours 1, 2
    // and 3 may leak in.
    EXPECT_EQ(Bilinear(0x80FF4010, 1, 2, 3, 0, 0), 0x80FF4010u);
    // The two halves cancel, leaving 0x10000, exactly one texel in 16.16 fixed point, whose
    // fraction is 0.
    EXPECT_EQ(BilinearFraction(0x00010000 - 0x8000 + 0x8000), 0u);
}

namespace {

// Texels with many fully transparent and fully opaque pixels, as sprites have.
uint32_t RandomPixel(std::mt19937& rng)
{
    uint32_t v = rng();
    // The case comes from a second draw, so it does not depend on the colour: a quarter of the
    // pixels become transparent, a quarter opaque, and half keep their random alpha.
    switch (rng() % 4) {
    case 0: return v & 0x00FFFFFF;
    case 1: return v | 0xFF000000;
    default: return v;
    }
}

// A getter that returns null adds no entry, so the list may be empty; callers check for that and
// skip.
std::vector<const SpanKernels*> SimdSets()
{
    std::vector<const SpanKernels*> sets;
    if (const SpanKernels* k = Sse2Kernels())
        sets.push_back(k);
    if (const SpanKernels* k = Avx2Kernels())
        sets.push_back(k);
    if (const SpanKernels* k = Avx512Kernels())
        sets.push_back(k);
    return sets;
}

} // namespace

// Every SIMD kernel gives the plain kernel's bytes, for every length and
// offset (so both the vector body and the tail run).
TEST(SpanKernels, SimdSetsMatchThePlainSetBitForBit)
{
    const SpanKernels& plain = PlainKernels();
    std::mt19937 rng(1234);
    auto sets = SimdSets();
    if (sets.empty())
        GTEST_SKIP() << "no SIMD set on this processor";
    constexpr int kMax = 70;
    for (const SpanKernels* simd : sets) {
        SCOPED_TRACE(simd->name);
        for (int round = 0; round < 600; ++round) {
            // Counts run from 0 to 69, so empty spans and spans shorter than one vector are tested
            // too. At 16 pixels per vector, 69 is four full vectors and a tail of 5.
            int count = static_cast<int>(rng() % kMax);
            // The texel rows must be long enough for the stepped kernels: 69 pixels at just under
            // three texels each, plus the right-hand neighbour, stay below 206 of the 282 entries.
            std::vector<uint32_t> src(kMax + 2), row0(kMax * 4 + 2), row1(kMax * 4 + 2), dst(kMax);
            for (auto& p : src)
                p = RandomPixel(rng);
            for (auto& p : row0)
                p = RandomPixel(rng);
            for (auto& p : row1)
                p = RandomPixel(rng);
            for (auto& p : dst)
                p = rng();
            uint32_t color = rng();
            // Whole-texel weights (0) take their own branches: give them rounds of their own.
            uint32_t fx = round % 8 == 0 ? 0 : rng() % kBilinearOne, fy = round % 8 == 1 ? 0 : rng() % kBilinearOne;

            // The blends read their destination, so both copies must start equal. Whole buffers
            // are compared, including the pixels after `count`, which catches a kernel that writes
            // beyond its span.
            auto a = dst, b = dst;
            plain.blendSrcOver(a.data(), src.data(), count);
            simd->blendSrcOver(b.data(), src.data(), count);
            ASSERT_EQ(a, b) << "source over, count " << count;

            a = dst, b = dst;
            plain.blendAdd(a.data(), src.data(), count);
            simd->blendAdd(b.data(), src.data(), count);
            ASSERT_EQ(a, b) << "additive, count " << count;

            a = dst, b = dst;
            plain.modulate(a.data(), src.data(), color, count);
            simd->modulate(b.data(), src.data(), color, count);
            ASSERT_EQ(a, b) << "modulate, count " << count;

            a = dst, b = dst;
            plain.bilinearFixed(a.data(), row0.data(), row1.data(), fx, fy, count);
            simd->bilinearFixed(b.data(), row0.data(), row1.data(), fx, fy, count);
            ASSERT_EQ(a, b) << "bilinear fixed, count " << count;

            // The fused kernels over several rows, each with its own texel
            // rows and vertical weight (whole-texel among them).
            constexpr int kRows = 3;
            const uint32_t weights[kRows] = {fy, (fy * 7 + 3) % kBilinearOne, 0};
            using RowsKernel = void (*)(const FilteredRow*, int, uint32_t, uint32_t, int);
            // The rows point into `out` and into the texel rows, so `out` must not be resized
            // before the kernel has run. Starting the texel rows r and 2 * r entries in gives each
            // row a different alignment.
            auto rowsOf = [&](std::vector<uint32_t>& out) {
                std::vector<FilteredRow> rows;
                for (int r = 0; r < kRows; ++r)
                    rows.push_back({out.data() + r * kMax, row0.data() + r, row1.data() + 2 * r, weights[r]});
                return rows;
            };
            auto compareRows = [&](RowsKernel plainKernel, RowsKernel simdKernel, uint32_t tint) {
                std::vector<uint32_t> ra(kRows * kMax), rb;
                for (auto& p : ra)
                    p = rng();
                rb = ra;
                plainKernel(rowsOf(ra).data(), kRows, fx, tint, count);
                simdKernel(rowsOf(rb).data(), kRows, fx, tint, count);
                return ra == rb;
            };
            // The tints are one with random alpha, the same colour made opaque, and white, which
            // leaves the texels as they are.
            for (uint32_t tint : {color, color | 0xFF000000u, 0xFFFFFFFFu}) {
                ASSERT_TRUE(compareRows(plain.bilinearFixedAdd, simd->bilinearFixedAdd, tint))
                    << "bilinear fixed add, count " << count << ", tint " << std::hex << tint;
                ASSERT_TRUE(compareRows(plain.bilinearFixedOver, simd->bilinearFixedOver, tint))
                    << "bilinear fixed over, count " << count << ", tint " << std::hex << tint;
            }

            // Steps from a quarter texel to three texels per pixel (exactly one
            // and two among them), all inside the rows. Rows read from their
            // second texel on may start one texel before it, as padded rows do.
            const int32_t exact[] = {0x10000, 0x20000};
            // Two rounds in five use a step of exactly one or two texels; the others lie between
            // 0x4000, a quarter texel, and 0x2FFFF, just under three.
            int32_t dt = round % 5 < 2 ? exact[round % 5] : 0x4000 + static_cast<int32_t>(rng() % 0x2C000);
            bool before = round % 3 == 0;
            // With `before` set, t lies between -0x10000 and -1, so the first sample reads index
            // -1. Moving s0 and s1 on by one entry makes that the first element of the vector, and
            // `width` shrinks by one to keep the same end.
            int32_t t = static_cast<int32_t>(rng() % 0x10000) - (before ? 0x10000 : 0);
            const uint32_t* s0 = row0.data() + (before ? 1 : 0);
            const uint32_t* s1 = row1.data() + (before ? 1 : 0);
            int32_t width = static_cast<int32_t>(row0.size()) - (before ? 1 : 0);
            a = dst, b = dst;
            plain.bilinearStepped(a.data(), s0, s1, t, dt, fy, width, count);
            simd->bilinearStepped(b.data(), s0, s1, t, dt, fy, width, count);
            ASSERT_EQ(a, b) << "bilinear stepped, count " << count;
            // The fused stepped kernels over several rows, each with its own
            // texel rows and vertical weight.
            using SteppedRows = void (*)(const FilteredRow*, int, int32_t, int32_t, uint32_t, int32_t, int);
            auto compareStepped = [&](SteppedRows plainKernel, SteppedRows simdKernel, uint32_t tint) {
                std::vector<uint32_t> ra(kRows * kMax), rb;
                for (auto& p : ra)
                    p = rng();
                rb = ra;
                auto rows = [&](std::vector<uint32_t>& out) {
                    std::vector<FilteredRow> list;
                    // Odd rows swap the two texel rows, so a kernel that reuses the first row's
                    // sources for the others gives different pixels.
                    for (int r = 0; r < kRows; ++r)
                        list.push_back({out.data() + r * kMax, r % 2 ? s1 : s0, r % 2 ? s0 : s1, weights[r]});
                    return list;
                };
                plainKernel(rows(ra).data(), kRows, t, dt, tint, width, count);
                simdKernel(rows(rb).data(), kRows, t, dt, tint, width, count);
                return ra == rb;
            };
            for (uint32_t tint : {color, color | 0xFF000000u, 0xFFFFFFFFu}) {
                ASSERT_TRUE(compareStepped(plain.bilinearSteppedOver, simd->bilinearSteppedOver, tint))
                    << "bilinear stepped over, count " << count << ", step " << std::hex << dt;
                ASSERT_TRUE(compareStepped(plain.bilinearSteppedAdd, simd->bilinearSteppedAdd, tint))
                    << "bilinear stepped add, count " << count << ", step " << std::hex << dt;
            }
        }
    }
}

// Spans longer than the vector kernels plan at once, magnified and shrunk.
TEST(SpanKernels, LongSteppedSpansMatchThePlainSet)
{
    auto sets = SimdSets();
    if (sets.empty())
        GTEST_SKIP() << "no SIMD set on this processor";
    std::mt19937 rng(77);
    constexpr int kCount = 601;
    // The largest step below is 1.875 texels: pixel 600 samples near texel 1125, which with its
    // neighbour stays inside the 1204 entries.
    std::vector<uint32_t> row0(2 * kCount + 2), row1(row0.size());
    for (size_t i = 0; i < row0.size(); ++i) {
        row0[i] = RandomPixel(rng);
        row1[i] = RandomPixel(rng);
    }
    int32_t width = static_cast<int32_t>(row0.size());
    for (const SpanKernels* simd : sets) {
        SCOPED_TRACE(simd->name);
        // The steps are 0.5, about 1.414 and 1.875 texels per pixel: one enlarges and two shrink,
        // and the middle one does not fall into a short repeating pattern.
        for (int32_t dt : {0x8000, 0x16A09, 0x1E000}) {
            std::vector<uint32_t> a(kCount), b;
            for (auto& p : a)
                p = rng();
            b = a;
            FilteredRow ra{a.data(), row0.data(), row1.data(), 45}, rb{b.data(), row0.data(), row1.data(), 45};
            PlainKernels().bilinearSteppedOver(&ra, 1, 0x3000, dt, 0xC0FFC080, width, kCount);
            simd->bilinearSteppedOver(&rb, 1, 0x3000, dt, 0xC0FFC080, width, kCount);
            EXPECT_EQ(a, b) << std::hex << dt;
        }
    }
}

namespace {

// The processor's features as the system reports them (the kernel drops the
// ones it does not enable), read apart from the compiler's own checks.
std::set<std::string> SystemCpuFlags()
{
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    // If the file cannot be opened the loop never runs and the result is an empty set, which the
    // caller takes as no information.
    while (std::getline(in, line)) {
        // Searching backwards from position 0 can only match at the start of the line, so this is
        // a prefix test.
        if (line.rfind("flags", 0) != 0)
            continue;
        std::istringstream words(line.substr(line.find(':') + 1));
        std::set<std::string> flags;
        for (std::string w; words >> w;)
            flags.insert(w);
        // The first such line is enough; the entries of further processors are not read.
        return flags;
    }
    return {};
}

} // namespace

TEST(SpanKernels, BestSetIsTheWidestThisSystemRuns)
{
    const std::set<std::string> flags = SystemCpuFlags();
    if (flags.empty())
        GTEST_SKIP() << "this system reports no processor flags";
    const bool avx2 = flags.count("avx2") != 0;
    // The avx512 set needs avx512f and avx512bw on top of avx2. A processor with avx2 and avx512f
    // but no avx512bw is therefore expected to get "avx2".
    const char* expected = avx2 && flags.count("avx512f") && flags.count("avx512bw") ? "avx512"
                           : avx2                                                  ? "avx2"
                           : flags.count("sse2")                                   ? "sse2"
                                                                                   : "plain";
    EXPECT_STREQ(BestKernels().name, expected);
}
