/*
 * Checks how planar YCbCr pictures, and a luma plane on its own, become 32-bit pixels stored as
 * blue, green, red, alpha. The tests build tiny planes in local arrays, convert them into a byte
 * vector and compare exact values, so a rounding change of one step in a tested byte fails them.
 */
#include "engine/render/video/YCbCrConvert.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

using namespace TolvEngine;

namespace {

struct ColourCase {
    uint8_t y, cb, cr;
    // Expected bytes in memory order, so red is the third.
    std::array<uint8_t, 4> bgra;
};

} // namespace

TEST(YCbCrConvertTest, OneSampleConvertsByTheFixedTables) {
    const ColourCase cases[] = {
        {128, 128, 128, {112, 112, 112, 255}}, // pure grey
        {100, 90, 200, {18, 47, 209, 255}},
        {255, 128, 255, {239, 150, 255, 255}}, // red clamps high
        {0, 0, 128, {0, 43, 0, 255}},          // luma below 16 is 0; blue clamps low
        {16, 255, 0, {220, 46, 0, 255}},
    };
    for (const ColourCase& c : cases) {
        // Four equal luma samples share one chroma pair, so the four output pixels must be alike.
        // Grey gives 128 - 16 = 112 in each colour byte.
        const uint8_t y[4] = {c.y, c.y, c.y, c.y};
        const YCbCrPicture picture{y, &c.cb, &c.cr, 2, 1, 1};
        std::vector<uint8_t> pixels(16);
        ConvertYCbCrToBgra(picture, 2, 2, pixels.data());
        for (int i = 0; i < 4; ++i)
            for (int b = 0; b < 4; ++b)
                EXPECT_EQ(pixels[size_t(i) * 4 + size_t(b)], c.bgra[size_t(b)])
                    << "Y " << int(c.y) << " Cb " << int(c.cb) << " Cr " << int(c.cr) << " byte " << b;
    }
}

TEST(YCbCrConvertTest, EachChromaSampleServesItsTwoByTwoBlock) {
    // 4 x 2 luma, two chroma samples: the left block grey, the right block red.
    const uint8_t y[8] = {128, 128, 128, 128, 128, 128, 128, 128};
    const uint8_t cb[2] = {128, 128};
    const uint8_t cr[2] = {128, 255};
    std::vector<uint8_t> pixels(4 * 2 * 4);
    ConvertYCbCrToBgra({y, cb, cr, 4, 2, 2}, 4, 2, pixels.data());
    for (uint32_t row = 0; row < 2; ++row)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t red = pixels[(row * 4 + x) * 4 + 2];
            EXPECT_EQ(red, x < 2 ? 112 : 255) << x << "," << row;
        }
}

TEST(YCbCrConvertTest, NegativeStridesReadBottomUpPlanes) {
    // Rows stored bottom-up: the first row of the picture is the last in memory.
    const uint8_t y[4] = {16, 16, 116, 116};
    const uint8_t cb = 128, cr = 128;
    std::vector<uint8_t> pixels(16);
    // The luma pointer starts at the picture's first row and the stride of -2 steps back to the
    // second: 116 - 16 = 100 on top, then 16 - 16 = 0 at pixels[8], where the second row begins.
    ConvertYCbCrToBgra({y + 2, &cb, &cr, -2, 0, 0}, 2, 2, pixels.data());
    EXPECT_EQ(pixels[0], 100);
    EXPECT_EQ(pixels[8], 0);
}

TEST(YCbCrConvertTest, LumaBecomesGreyOrOnlyTheAlpha) {
    const uint8_t y[2] = {10, 200};
    std::vector<uint8_t> grey(8, 7);
    ConvertLumaToBgra(y, 2, 2, 1, grey.data(), false);
    EXPECT_EQ(grey, (std::vector<uint8_t>{0, 0, 0, 255, 184, 184, 184, 255}));

    // With the flag set the colour bytes keep their old contents, hence distinct starting values;
    // only the fourth byte of each pixel takes the converted luma.
    std::vector<uint8_t> alpha = {1, 2, 3, 4, 5, 6, 7, 8};
    ConvertLumaToBgra(y, 2, 2, 1, alpha.data(), true);
    EXPECT_EQ(alpha, (std::vector<uint8_t>{1, 2, 3, 0, 5, 6, 7, 184}));
}
