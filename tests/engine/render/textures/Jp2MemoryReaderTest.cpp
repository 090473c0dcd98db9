/*
 * Pins down three helpers of the texture code without any device: the memory reader's seeking and
 * whole-or-nothing reads, the process-wide start and stop of the JPEG 2000 decoder, and the
 * rounding of texture sides to powers of two.
 */
#include "engine/render/textures/Jpeg2000Decoder.h"

#include "engine/render/textures/ImageTarget.h"

#include <gtest/gtest.h>

using namespace TolvEngine;

TEST(Jp2MemoryReader, SeeksFromEachOriginAndReadsAllOrNothing) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6};
    Jp2MemoryReader reader;
    reader.Open(bytes);
    EXPECT_EQ(reader.Size(), 6u);
    uint8_t out[4] = {};
    ASSERT_TRUE(reader.Read(out, 2));
    EXPECT_EQ(out[1], 2);
    EXPECT_TRUE(reader.Seek(1, Jp2MemoryReader::kFromCurrent));
    EXPECT_EQ(reader.Tell(), 3u);
    EXPECT_FALSE(reader.Read(out, 4)); // three bytes remain
    EXPECT_EQ(reader.Tell(), 3u);
    // Two before the end is offset 4, where the bytes 5 and 6 stand.
    EXPECT_TRUE(reader.Seek(-2, Jp2MemoryReader::kFromEnd));
    ASSERT_TRUE(reader.Read(out, 2));
    EXPECT_EQ(out[0], 5);
    EXPECT_FALSE(reader.Seek(7, Jp2MemoryReader::kFromStart));
    EXPECT_FALSE(reader.Seek(-1, Jp2MemoryReader::kFromStart));
    EXPECT_FALSE(reader.Seek(0, 3)); // no such origin
    EXPECT_FALSE(reader.Write(out, 1));
    reader.Close();
    EXPECT_EQ(reader.Tell(), 0u);
    // Without the file (here without any file manager) opening fails with the kit's code.
    EXPECT_EQ(reader.Open(u"missing.jp2"), Jp2MemoryReader::kErrorFileNotFound);
}

TEST(Jpeg2000Decoder, StartsOnceUntilShutDown) {
    // The started state is shared by the whole process, so an earlier test may have left it on.
    Jpeg2000Shutdown();
    EXPECT_FALSE(Jpeg2000IsStarted());
    Jpeg2000Startup(1);
    Jpeg2000Startup(3); // already started: unchanged
    EXPECT_TRUE(Jpeg2000IsStarted());
    EXPECT_EQ(Jpeg2000Threads(), 1u);
    Jpeg2000Shutdown();
    EXPECT_FALSE(Jpeg2000IsStarted());
}

TEST(ImageTarget, TextureSidesAreTheNextPowersOfTwo) {
    const struct {
        uint32_t n, expected;
    } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 4}, {300, 512}, {512, 512}, {4097, 8192}, {0x80000001u, 0}};
    // 0x80000001 would need 2^32, which 32 bits cannot hold, so its result is 0.
    for (const auto& c : cases) EXPECT_EQ(NextPowerOfTwo(c.n), c.expected) << c.n;
}
