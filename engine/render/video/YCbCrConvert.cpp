/*
 * Converts planar video pictures to tightly packed 32-bit pixels. Chroma contributions come from
 * tables built at compile time and are shared by a 2 x 2 block of pixels. Luma is lowered by 16
 * but not stretched, so Y = 235 with neutral chroma (128) gives grey 219.
 */
#include "engine/render/video/YCbCrConvert.h"

#include <array>

namespace TolvEngine {

namespace {

struct ChromaTables {
    std::array<int, 256> redCr, greenCr, greenCb, blueCb;
};

// T(c) = floor(((c - 128) x K + 32768) / 65536); the shift of a negative value floors.
constexpr std::array<int, 256> MakeTable(int k) {
    // With K = 113443, c = 255 gives 220, c = 128 gives 0 and c = 0 gives -222.
    std::array<int, 256> table{};
    for (int c = 0; c < 256; ++c) table[size_t(c)] = ((c - 128) * k + 32768) >> 16;
    return table;
}

constexpr ChromaTables kTables{MakeTable(113443), MakeTable(45744), MakeTable(22020), MakeTable(113508)};

inline uint8_t Clamp(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }
inline int Luma(uint8_t y) { return y < 16 ? 0 : y - 16; }

} // namespace

void ConvertYCbCrToBgra(const YCbCrPicture& picture, uint32_t width, uint32_t height, uint8_t* pixels) {
    // Odd sizes round up: height 5 runs cy from 0 to 2, and the inner bounds cut the last block to
    // one row.
    for (uint32_t cy = 0; cy * 2 < height; ++cy) {
        // The signed index lets a negative stride step backwards through the plane.
        const uint8_t* cbRow = picture.cb + ptrdiff_t(cy) * picture.cbStride;
        const uint8_t* crRow = picture.cr + ptrdiff_t(cy) * picture.crStride;
        for (uint32_t cx = 0; cx * 2 < width; ++cx) {
            const int blue = kTables.blueCb[cbRow[cx]];
            const int green = kTables.greenCr[crRow[cx]] + kTables.greenCb[cbRow[cx]];
            const int red = kTables.redCr[crRow[cx]];
            for (uint32_t y = cy * 2; y < cy * 2 + 2 && y < height; ++y) {
                const uint8_t* lumaRow = picture.y + ptrdiff_t(y) * picture.yStride;
                for (uint32_t x = cx * 2; x < cx * 2 + 2 && x < width; ++x) {
                    const int l = Luma(lumaRow[x]);
                    uint8_t* p = pixels + (size_t(y) * width + x) * 4;
                    p[0] = Clamp(l + blue);
                    // Both green tables use positive factors, so their sum is subtracted.
                    p[1] = Clamp(l - green);
                    p[2] = Clamp(l + red);
                    p[3] = 255;
                }
            }
        }
    }
}

void ConvertLumaToBgra(const uint8_t* y, ptrdiff_t yStride, uint32_t width, uint32_t height, uint8_t* pixels,
                       bool alphaOnly) {
    for (uint32_t row = 0; row < height; ++row) {
        const uint8_t* luma = y + ptrdiff_t(row) * yStride;
        uint8_t* p = pixels + size_t(row) * width * 4;
        for (uint32_t x = 0; x < width; ++x, p += 4) {
            // The result is at most 255 - 16 = 239, so no clamp is needed.
            const uint8_t n = uint8_t(Luma(luma[x]));
            if (alphaOnly) {
                p[3] = n;
            } else {
                p[0] = p[1] = p[2] = n;
                p[3] = 255;
            }
        }
    }
}

} // namespace TolvEngine
