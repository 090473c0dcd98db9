/*
 * Tests the TGA, PNG, JPEG and JPEG 2000 decoders, the BMP alpha mask and the generated startup
 * pictures. Most tests encode a known picture in memory, decode it into an ImageBuffer and compare
 * pixels as 32-bit values with alpha in the top byte. The picture sits in the corner of a texture
 * with power-of-two sides, so the padding is checked too. Refusal tests damage a good file in one
 * way per case and expect false, usually with no picture left in the target and a reason in the
 * string. The mask is different: it changes a picture that has already been decoded.
 */
#include "engine/render/textures/ImageDecoders.h"

#include "engine/render/textures/ImageLimits.h"
#include "tests/support/TempDir.h"
#include "tools/imagegen/ImageGen.h"

#include <gtest/gtest.h>

using namespace TolvEngine;
using imagegen::Picture;

namespace {

// Passes on the string's own pointer and length. A temporary string lives until the end of the
// full expression, which covers the decode call it is written in.
ImageBytes Bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Every pixel of the picture's corner equals the source, and the padding stays untouched.
void ExpectPicture(const ImageBuffer& target, const Picture& picture, uint32_t padding = 0) {
    // These are ASSERTs because the loops below read pixels by the picture's size; with a wrong
    // size the helper returns before reading any.
    ASSERT_TRUE(target.HasPicture());
    ASSERT_EQ(target.Width(), picture.width);
    ASSERT_EQ(target.Height(), picture.height);
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x) {
            ASSERT_EQ(target.Pixel(x, y), picture.At(x, y)) << "at " << x << "," << y;
        }
    // A picture as wide as its texture has no column to the right, so there is nothing to sample.
    // For a width of 5 in a texture of 8, the pixel read is (5, 0).
    if (target.TextureWidth() > picture.width) {
        EXPECT_EQ(target.Pixel(picture.width, 0), padding);
    }
}

// Lossy coders: each channel within the tolerance (written beside its use).
void ExpectClose(const ImageBuffer& target, const Picture& picture, int tolerance) {
    ASSERT_EQ(target.Width(), picture.width);
    ASSERT_EQ(target.Height(), picture.height);
    int worst = 0;
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x)
            for (int shift = 0; shift < 32; shift += 8) {
                // The shift binds tighter than the mask, so this takes one channel, and the casts
                // to int let the difference go negative. For 0xFFC86432, shift 8 gives 0x64.
                const int a = int(target.Pixel(x, y) >> shift & 0xFF), b = int(picture.At(x, y) >> shift & 0xFF);
                // Keeping the largest difference gives one failure with the worst value instead of
                // one for each pixel.
                worst = std::max(worst, std::abs(a - b));
            }
    EXPECT_LE(worst, tolerance);
}

// Writes the low byte first, as TGA stores its sizes: 300 (0x012C) becomes 0x2C, 0x01. The value
// must fit in 16 bits.
void Set16(std::string& s, size_t at, uint32_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}

} // namespace

TEST(TgaDecoder, ReadsRowsInFileOrderAfterTheIdField) {
    const Picture picture = imagegen::PatternPicture(5, 3, true);
    std::string file = imagegen::EncodeTga(picture);
    file[0] = 4; // an id field of four bytes before the pixels
    // The TGA header is 18 bytes long, so the id text goes right behind it and moves the pixels to
    // offset 22. A decoder that ignored the length byte would read "abcd" as the first pixel.
    file.insert(18, "abcd");
    ImageBuffer target;
    std::string why;
    ASSERT_TRUE(DecodeTga(Bytes(file), target, why)) << why;
    EXPECT_EQ(target.TextureWidth(), 8u);
    EXPECT_EQ(target.TextureHeight(), 4u);
    ExpectPicture(target, picture);
}

TEST(TgaDecoder, ABottomUpFileReadsTheRightWayUp) {
    const Picture picture = imagegen::PatternPicture(5, 3, true);
    std::string file = imagegen::EncodeTga(picture);
    file[17] = 0x08; // origin bottom-left: the last row of the picture comes first
    const size_t rowBytes = 5 * 4;
    std::string flipped = file.substr(0, 18);
    // The test is made before the decrement, so row takes the values 2, 1, 0 and the unsigned
    // counter ends the loop without being used below zero.
    for (size_t row = 3; row-- > 0;) flipped += file.substr(18 + row * rowBytes, rowBytes);
    ImageBuffer target;
    std::string why;
    ASSERT_TRUE(DecodeTga(Bytes(flipped), target, why)) << why;
    ExpectPicture(target, picture);
}

TEST(TgaDecoder, RefusesBadHeaders) {
    // A 4 x 4 file holds 18 header bytes and 64 pixel bytes. With an id length of 255 the pixels
    // would start at 273, far past its 82 bytes. Byte 2 is the image type: 10 is run-length, 1
    // colour-mapped, 0 no image.
    const std::string good = imagegen::EncodeTga(imagegen::PatternPicture(4, 4, true));
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"short header", good.substr(0, 17)},
        {"24 bits", imagegen::EncodeTga(imagegen::PatternPicture(4, 4, false), 24)},
        {"short rows", good.substr(0, good.size() - 1)},
        {"wide", [&] { std::string s = good; Set16(s, 12, kMaxImageSide + 1); Set16(s, 14, 16); return s; }()},
        {"tall", [&] { std::string s = good; Set16(s, 14, kMaxImageSide + 1); return s; }()},
        {"id field past the end", [&] { std::string s = good.substr(0, 18 + 4 * 4 * 4); s[0] = char(255); return s; }()},
        {"run-length", [&] { std::string s = good; s[2] = 10; return s; }()},
        {"colour-mapped", [&] { std::string s = good; s[2] = 1; return s; }()},
        {"no image", [&] { std::string s = good; s[2] = 0; return s; }()},
    };
    for (const Case& c : cases) {
        // A fresh target for each case, so that HasPicture() cannot report a picture left by an
        // earlier one.
        ImageBuffer target;
        std::string why;
        EXPECT_FALSE(DecodeTga(Bytes(c.file), target, why)) << c.name;
        EXPECT_FALSE(target.HasPicture()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(PngDecoder, ColourPngGetsOpaqueAlphaAndPowerOfTwoStorage) {
    Picture picture = imagegen::PatternPicture(300, 200, false);
    ImageBuffer target;
    std::string why;
    ASSERT_TRUE(DecodePng(Bytes(imagegen::EncodePng(picture, false)), target, why)) << why;
    // Each side is rounded up by itself: 300 becomes 512 and 200 becomes 256.
    EXPECT_EQ(target.TextureWidth(), 512u);
    EXPECT_EQ(target.TextureHeight(), 256u);
    ExpectPicture(target, picture);
}

TEST(PngDecoder, AlphaAndInterlacedPngsKeepEveryPixel) {
    const Picture picture = imagegen::PatternPicture(37, 21, true);
    // An interlaced file delivers its pixels in several passes over the picture, and the result
    // must equal that of the plain file.
    for (bool interlaced : {false, true}) {
        ImageBuffer target;
        std::string why;
        ASSERT_TRUE(DecodePng(Bytes(imagegen::EncodePng(picture, true, interlaced)), target, why)) << why;
        ExpectPicture(target, picture);
    }
}

TEST(PngDecoder, RefusesOtherFormatsAndDamagedFiles) {
    // 33 bytes are the 8-byte signature and the 25-byte IHDR chunk, so the "header only" case ends
    // before any picture data.
    const std::string good = imagegen::EncodePng(imagegen::PatternPicture(64, 64, true), true);
    std::string badCrc = good;
    // A chunk's checksum covers its type and data, so one changed byte is enough to break it.
    badCrc[40] ^= 0x55; // inside the first data chunk
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"grey", imagegen::EncodeGreyPng(8, 8)},
        {"truncated", good.substr(0, good.size() / 2)},
        {"header only", good.substr(0, 33)},
        {"damaged", badCrc},
        {"not a png", "hello"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        ImageBuffer target;
        std::string why;
        EXPECT_FALSE(DecodePng(Bytes(c.file), target, why)) << c.name;
        EXPECT_FALSE(target.HasPicture()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
}

TEST(PngDecoder, RefusesAPictureLargerThanTheCapBeforeReadingIt) {
    // PNG stores numbers with the high byte first, so 5000 (0x1388) is written as 0, 0, 0x13,
    // 0x88.
    std::string file = imagegen::EncodePng(imagegen::PatternPicture(4, 4, false), false);
    // IHDR width (bytes 16-19) made 5000; libpng refuses it at the header.
    file[16] = 0, file[17] = 0, file[18] = char(0x13), file[19] = char(0x88);
    ImageBuffer target;
    std::string why;
    EXPECT_FALSE(DecodePng(Bytes(file), target, why));
    EXPECT_FALSE(target.HasPicture());
}

TEST(JpegDecoder, ColourJpegBecomesBlueGreenRedWithOpaqueAlpha) {
    // The value reads alpha, red, green, blue from the top: FF, C8, 64, 32. Three different colour
    // values make swapped channels show up as a large difference.
    const Picture picture = imagegen::SolidPicture(300, 200, 0xFFC86432u); // red 200, green 100, blue 50
    ImageBuffer target;
    std::string why;
    ASSERT_TRUE(DecodeJpeg(Bytes(imagegen::EncodeJpeg(picture, 100)), target, why)) << why;
    EXPECT_EQ(target.TextureWidth(), 512u);
    // A flat colour at quality 100 comes back within rounding of the colour conversion.
    ExpectClose(target, picture, 2);
}

TEST(JpegDecoder, RefusesGreyTruncatedAndForeignFiles) {
    // The 20-byte cut cannot hold even one quantisation table, which has 64 entries, so that case
    // fails before any pixel could be decoded.
    const std::string good = imagegen::EncodeJpeg(imagegen::GradientPicture(64, 48));
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"grey", imagegen::EncodeJpeg(imagegen::GradientPicture(16, 16), 90, true)},
        {"truncated", good.substr(0, good.size() / 2)},
        {"header cut", good.substr(0, 20)},
        {"png", imagegen::EncodePng(imagegen::PatternPicture(4, 4, false), false)},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        ImageBuffer target;
        std::string why;
        EXPECT_FALSE(DecodeJpeg(Bytes(c.file), target, why)) << c.name;
        EXPECT_FALSE(target.HasPicture()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    // An empty file as the file layer hands it over: no bytes, not even a
    // pointer (the library would read one byte after the data).
    ImageBuffer target;
    std::string why;
    // Differs from the "empty" case above, where the string still supplies a non-null pointer
    // along with the zero length.
    EXPECT_FALSE(DecodeJpeg(ImageBytes(), target, why));
    EXPECT_FALSE(why.empty());
}

TEST(BmpMask, MaskBytesBecomeAlphaWithRowsFlipped) {
    const Picture picture = imagegen::SolidPicture(6, 5, 0xFF102030u);
    ImageBuffer target;
    std::string why;
    ASSERT_TRUE(DecodeTga(Bytes(imagegen::EncodeTga(picture)), target, why));
    // A 5 x 3 mask (rows padded to 8 bytes in the file) over the corner.
    std::vector<uint8_t> mask(5 * 3);
    // Each mask byte has its own value, up to 14 * 10 = 140, so a flipped or shifted row cannot go
    // unnoticed.
    for (size_t i = 0; i < mask.size(); ++i) mask[i] = uint8_t(i * 10);
    ASSERT_TRUE(ApplyBmpMask(Bytes(imagegen::EncodeBmp8(5, 3, mask)), target, why)) << why;
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 6; ++x) {
            // The mask is indexed from the top row down. Pixel (2, 1) takes byte 1 * 5 + 2 = 7,
            // which is 70, and becomes 0x46102030. Outside the mask the alpha stays 0xFF, and the
            // colour is kept everywhere.
            const uint32_t alpha = (x < 5 && y < 3) ? mask[y * 5 + x] : 0xFF;
            EXPECT_EQ(target.Pixel(x, y), alpha << 24 | 0x102030u) << x << "," << y;
        }
}

TEST(BmpMask, RefusesMasksThatDoNotFit) {
    std::vector<uint8_t> big(9 * 2, 1);
    // The two BMP headers take 14 + 40 = 54 bytes, so the 53-byte case is one short of them.
    const std::string good = imagegen::EncodeBmp8(4, 4, std::vector<uint8_t>(16, 7));
    std::string negative = good;
    // The height is a signed number in bytes 22 to 25, low byte first, so 4 turns into 0xFF000004,
    // which is -16777212.
    negative[25] = char(0xFF); // height's top byte: negative
    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"24 bits", imagegen::EncodeBmp24(4, 4)},
        {"wider than the texture", imagegen::EncodeBmp8(9, 2, big)},
        {"short", good.substr(0, 53)},
        {"rows end early", good.substr(0, good.size() - 3)},
        {"not BM", "XY" + good.substr(2)},
        {"negative height", negative},
    };
    for (const Case& c : cases) {
        ImageBuffer target;
        std::string why;
        // The mask needs a picture to work on. This one gives a texture 8 wide, so the 9-wide mask
        // is one column too many.
        ASSERT_TRUE(DecodeTga(Bytes(imagegen::EncodeTga(imagegen::SolidPicture(8, 8, 0xFF000000u))), target, why));
        EXPECT_FALSE(ApplyBmpMask(Bytes(c.file), target, why)) << c.name;
    }
}

TEST(Jpeg2000Decoder, LosslessColourAndAlphaComeBackExactly) {
    for (bool alpha : {false, true}) {
        const Picture picture = imagegen::PatternPicture(45, 30, alpha);
        const std::string file = imagegen::EncodeJp2(picture, alpha);
        // An empty file would be refused by the decoder, so a failed encode is caught here and not
        // blamed on decoding.
        ASSERT_FALSE(file.empty());
        ImageBuffer target;
        std::string why;
        ASSERT_TRUE(DecodeJpeg2000(Bytes(file), target, why)) << why;
        // Success must also leave the reason empty, so a complaint about a good file fails the
        // test.
        EXPECT_TRUE(why.empty()) << why;
        EXPECT_EQ(target.TextureWidth(), 64u);
        // The texture is made opaque white before the picture is read into it.
        ExpectPicture(target, picture, 0xFFFFFFFFu);
    }
}

TEST(Jpeg2000Decoder, DamagedDataAndUnreadableHeadersFail) {
    const std::string good = imagegen::EncodeJp2(imagegen::PatternPicture(64, 64, false), false);
    // good.size() / 3: the header survives, the code blocks do not.
    for (const std::string& bad : {good.substr(0, good.size() / 3), good.substr(0, 40), std::string("not a picture"),
                                   std::string()}) {
        ImageBuffer target;
        std::string why;
        EXPECT_FALSE(DecodeJpeg2000(Bytes(bad), target, why));
        // When the code blocks are cut, the header has already been read, so the decoder must
        // still end up without a picture when it fails that late.
        EXPECT_FALSE(target.HasPicture());
        EXPECT_FALSE(why.empty());
    }
}

TEST(StartupPictures, GeneratorWroteThemIntoTheProgramFolder) {
    const struct {
        const char* name;
        uint32_t width, height, pixel;
    } pictures[] = {
        {"for_fading.png", 1024, 768, 0xFFFFFFFFu},
        {"for_video.png", 1024, 768, 0xFF000000u},
        {"for_widescreen.png", 99, 99, 0xFF000000u},
    };
    // These files are read from the run tree, so the generator must have written them before the
    // test runs.
    for (const auto& p : pictures) {
        const std::string file = tolvtest::ReadFileBytes(std::filesystem::path(TOLV_RUNTREE_DIR) / "game" / p.name);
        ImageBuffer target;
        std::string why;
        ASSERT_TRUE(DecodePng(Bytes(file), target, why)) << p.name << ": " << why;
        EXPECT_EQ(target.Width(), p.width) << p.name;
        EXPECT_EQ(target.Height(), p.height) << p.name;
        // One pixel stands for the whole picture: (512, 384) in the large ones, (49, 49) in the 99
        // x 99 one. The fading picture is opaque white, the other two opaque black.
        EXPECT_EQ(target.Pixel(p.width / 2, p.height / 2), p.pixel) << p.name;
    }
}
