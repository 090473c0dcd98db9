/*
 * Covers the byte-level building blocks: the checksum, the XXTEA cipher, the growing memory buffer
 * and the file on disk. The stream tests centre on the edges, such as positions at or past the
 * end, null data, closed streams and the clamping of writes. Cipher tests work in place on the
 * same buffer, first enciphering and then deciphering it to get the input back. The last test goes
 * through FileManager to reach disk files by absolute path.
 */
#include "engine/core/files/ByteBuffer.h"

#include "engine/core/PathUtil.h"
#include "engine/core/files/FileManager.h"
#include "engine/core/files/SystemFileSource.h"
#include "engine/core/files/Xxtea.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace TolvEngine;

TEST(Crc32, StandardCheckValue) {
    EXPECT_EQ(Crc32("123456789", 9), 0xCBF43926u);
    EXPECT_EQ(Crc32("", 0), 0u);
}

TEST(Xxtea, PublishedVectors) {
    const struct {
        uint8_t key[16];
        uint8_t cipher[8];
    } vectors[] = {
        {{0}, {0xab, 0x04, 0x37, 0x05, 0x80, 0x8c, 0x5d, 0x57}},
        {{0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0xff, 0xfe, 0xfc, 0xf8, 0xf0, 0xe0, 0xc0, 0x80},
         {0xd1, 0xe7, 0x8b, 0xe2, 0xc7, 0x46, 0x72, 0x8a}},
    };
    for (const auto& v : vectors) {
        uint8_t block[8] = {0};
        // The length is counted in 32-bit words, so 2 covers the 8 bytes of the block.
        XxteaEncipherBytes(block, 2, v.key);
        EXPECT_TRUE(std::equal(block, block + 8, v.cipher));
        XxteaDecipherBytes(block, 2, v.key);
        EXPECT_TRUE(std::all_of(block, block + 8, [](uint8_t b) { return b == 0; }));
    }
}

TEST(Xxtea, RoundTripsAndLeavesSingleWordsAlone) {
    // A fixed seed gives the same words on every run, so a failure can be repeated.
    std::mt19937 random(7);
    const uint32_t key[4] = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};
    // XXTEA runs 6 + 52 / n rounds, so these sizes cover 32, 23 and 6 rounds. Two words is the
    // smallest block it can mix.
    for (uint32_t n : {2u, 3u, 1000u}) {
        SCOPED_TRACE(n);
        std::vector<uint32_t> words(n);
        for (auto& w : words) w = random();
        std::vector<uint32_t> copy = words;
        XxteaEncipher(n, copy.data(), key);
        EXPECT_NE(copy, words);
        XxteaDecipher(n, copy.data(), key);
        EXPECT_EQ(copy, words);
    }
    uint32_t one = 42;
    XxteaEncipher(1, &one, key);
    EXPECT_EQ(one, 42u);
}

TEST(ByteBuffer, WritesPastTheEndAreClampedAndReadsAtTheEndGiveNothing) {
    ByteBuffer buffer;
    const char text[] = "0123456789";
    // The buffer is empty, so position 100 is pulled back to 0 and the size becomes 10, not 110.
    buffer.SetWritePosition(100);
    uint32_t n = 0;
    ASSERT_TRUE(buffer.Write(text, 10, &n));
    EXPECT_EQ(n, 10u);
    EXPECT_EQ(buffer.GetSize(), 10u);
    EXPECT_EQ(std::string(buffer.Bytes().begin(), buffer.Bytes().end()), "0123456789");

    char out[4];
    // Reading exactly at the end succeeds with 0 bytes, while one position further is an error.
    // The remaining count is then 0 instead of wrapping below zero.
    buffer.SetReadPosition(10);
    EXPECT_TRUE(buffer.Read(out, 4, &n));
    EXPECT_EQ(n, 0u);
    buffer.SetReadPosition(11);
    EXPECT_FALSE(buffer.Read(out, 4, &n));
    EXPECT_EQ(buffer.GetRemaining(), 0u);
    // Two of the 4 bytes asked for are left, so the read is short but succeeds, and the position
    // stops at 10.
    buffer.SetReadPosition(8);
    EXPECT_TRUE(buffer.Read(out, 4, &n));
    EXPECT_EQ(n, 2u);
    EXPECT_EQ(buffer.GetReadPosition(), 10u);
    EXPECT_FALSE(buffer.Write(nullptr, 3));
    EXPECT_FALSE(buffer.Read(nullptr, 3));
}

TEST(ByteBuffer, EncipherPadsToWordsAndDecipherKeepsThePadding) {
    const uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ByteBuffer buffer;
    buffer.Write("abcdef", 6);
    // The cipher needs whole words, so 6 bytes are padded to 8. The original length is not kept,
    // which is why deciphering leaves two zero bytes at the end.
    ByteBuffer::Encipher(buffer, key);
    ASSERT_EQ(buffer.GetSize(), 8u);
    EXPECT_NE(std::string(buffer.Bytes().begin(), buffer.Bytes().begin() + 6), "abcdef");
    ByteBuffer::Decipher(buffer, key);
    // The length of 8 must be given, since a string built from the literal alone would stop at the
    // first zero byte.
    EXPECT_EQ(std::string(buffer.Bytes().begin(), buffer.Bytes().end()), std::string("abcdef\0\0", 8));
}

TEST(Stream, ClosedStreamsFailAndCopyMovesTheRest) {
    Stream closed;
    char c;
    EXPECT_FALSE(closed.Read(&c, 1));
    EXPECT_FALSE(closed.Write("x", 1));
    EXPECT_EQ(closed.GetSize(), 0u);
    EXPECT_EQ(closed.GetDataAtReadPosition(), nullptr);

    ByteBuffer from, to;
    EXPECT_FALSE(to.CopyFrom(from)) << "nothing to copy";
    from.Write("hello world", 11);
    // Position 6 skips "hello ". CopyFrom then appends the 5 bytes of "world" after the ">" and
    // moves the source position to 6 + 5 = 11.
    from.SetReadPosition(6);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(from.GetDataAtReadPosition()), 5), "world");
    to.Write(">", 1);
    ASSERT_TRUE(to.CopyFrom(from));
    EXPECT_EQ(from.GetReadPosition(), 11u);
    EXPECT_EQ(std::string(to.Bytes().begin(), to.Bytes().end()), ">world");
    EXPECT_FALSE(to.CopyFrom(closed));
}

TEST(SystemFileSource, MissingFilesAreNotCreatedByReads) {
    tolvtest::TempDir dir;
    const WString path = FromSystemPath(dir / "missing.bin");
    SystemFileSource reader(path, false);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.bin"));
    EXPECT_FALSE(SystemFileSource(FromSystemPath(dir.Path().string()), false).IsOpen()) << "a folder";
    EXPECT_FALSE(SystemFileSource(u"", true).IsOpen());

    {
        // The inner block ends the writer's life before the file is opened again for reading.
        SystemFileSource writer(path, true);
        ASSERT_TRUE(writer.IsOpen());
        uint32_t n = 0;
        EXPECT_TRUE(writer.Write(50, "abc", 3, &n)); // clamped to the size: no gap
        EXPECT_TRUE(writer.Write(3, "def", 3, &n));
        EXPECT_EQ(writer.GetSize(), 6u);
    }
    SystemFileSource again(path, false);
    ASSERT_TRUE(again.IsOpen());
    char out[8] = {0};
    uint32_t n = 0;
    // The file has 6 bytes, so a read of 8 from offset 4 returns the last 2.
    EXPECT_TRUE(again.Read(4, out, 8, &n));
    EXPECT_EQ(std::string(out, n), "ef");
    // An offset past the end gives success with 0 bytes here, unlike ByteBuffer, where reading
    // past the end fails.
    EXPECT_TRUE(again.Read(9, out, 8, &n));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(again.Write(0, "x", 1)) << "opened for reading";
    // A disk file has no block of memory to hand out, so callers must use Read instead.
    EXPECT_EQ(again.GetData(), nullptr);

    // Opening for writing empties an existing file; its 6 bytes are gone at once.
    SystemFileSource truncating(path, true);
    EXPECT_EQ(truncating.GetSize(), 0u);
}

TEST(SystemFileSource, FileManagerHandsOutDiskFilesForAbsolutePaths) {
    tolvtest::TempDir dir;
    tolvtest::WriteFileBytes(dir.Path() / "disk.txt", "on disk");
    FileManager files;
    // A second argument of 0 opens for reading and fails on a missing file, while 1 opens for
    // writing and creates it.
    StreamRef source = files.OpenSource(FromSystemPath(dir / "disk.txt"), 0);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetSize(), 7u);
    StreamRef writer = files.OpenSource(FromSystemPath(dir / "new.txt"), 1);
    ASSERT_TRUE(writer);
    EXPECT_TRUE(writer->Write(0, "n", 1));
    EXPECT_FALSE(files.OpenSource(FromSystemPath(dir / "none.txt"), 0));
}
