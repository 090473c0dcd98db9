// The asset tool: what each manifest element draws, clip-art inputs of every
// PNG form, outline and shadow placement, faults reported with their line,
// and repeatable output.
#include "AssetGenTestSupport.h"
#include "tools/assetgen/ClipArt.h"
#include "tools/assetgen/Manifest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace assetgentest;
using assetgen::Canvas;

namespace {

// Wraps the children in a manifest with a single picture. `extra` goes inside the opening tag
// straight after the height, so it has to bring its own leading space.
std::string Image(uint32_t w, uint32_t h, const std::string& children, const std::string& extra = "") {
    return "<assets><image out=\"t.png\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"" +
           extra + ">" + children + "</image></assets>";
}

// One pixel to look at and the colour it should have, as 0xAARRGGBB with the colour not multiplied
// by alpha: half-transparent green is 0x8000FF00.
struct Probe {
    int x, y;
    uint32_t argb;
};

// Each probed pixel within the tolerance per channel.
void ExpectProbes(const Canvas& picture, const std::vector<Probe>& probes, int tolerance, const std::string& label) {
    // The canvas works in premultiplied values, while the probes are plain ARGB, so the comparison
    // is made on the converted picture.
    const imagegen::Picture p = picture.ToPicture();
    for (const Probe& probe : probes) {
        const uint32_t got = p.At(uint32_t(probe.x), uint32_t(probe.y));
        // Compares blue, green, red and alpha one by one. As whole numbers, 0xFF808080 and
        // 0xFF808180 would differ by 256 although green is only one step off.
        for (int shift = 0; shift < 32; shift += 8)
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((probe.argb >> shift) & 0xFF), tolerance)
                << label << " at " << probe.x << "," << probe.y << std::hex << ": got " << got << " want " << probe.argb;
    }
}

TEST(AssetElements, EachDrawsWhatItSays) {
    struct Case {
        const char* name;
        uint32_t w, h;
        std::string children;
        std::vector<Probe> probes; // exact ARGB after rounding (within 1 per channel)
    };
    // Gradients reach their end colours on the first and last pixel: over five rows, row 2 is at
    // 2/4 and gives 0x80. White at alpha 0x80 over black gives 255 * 128/255 = 0x80 as well. Boxes
    // exclude their far edge, so a rect at x 2 with width 4 covers columns 2 to 5 and leaves 6
    // clear. An outline lies inside its shape: with width 2, pixel 1 is outline and pixel 2 is
    // fill.
    const Case cases[] = {
        {"fill", 4, 4, "<fill color=\"#FF0000\"/>", {{0, 0, 0xFFFF0000}, {3, 3, 0xFFFF0000}}},
        {"fill with alpha", 2, 2, "<fill color=\"#00FF0080\"/>", {{1, 1, 0x8000FF00}}},
        {"fill over fill", 2, 2, "<fill color=\"#000000\"/><fill color=\"#FFFFFF80\"/>", {{0, 0, 0xFF808080}}},
        {"vertical gradient", 1, 5, "<gradient from=\"#000000\" to=\"#FFFFFF\"/>",
         {{0, 0, 0xFF000000}, {0, 2, 0xFF808080}, {0, 4, 0xFFFFFFFF}}},
        {"horizontal gradient in a box", 6, 2,
         "<gradient from=\"#FF0000\" to=\"#0000FF\" direction=\"horizontal\" x=\"1\" y=\"0\" w=\"3\" h=\"1\"/>",
         {{0, 0, 0x00000000}, {1, 0, 0xFFFF0000}, {2, 0, 0xFF800080}, {3, 0, 0xFF0000FF}, {4, 0, 0}, {2, 1, 0}}},
        {"radial gradient", 9, 9, "<gradient from=\"#FFFFFF\" to=\"#000000\" direction=\"radial\"/>",
         {{4, 4, 0xFFFFFFFF}, {0, 0, 0xFF000000}, {8, 8, 0xFF000000}}},
        {"rect", 8, 8, "<rect x=\"2\" y=\"3\" w=\"4\" h=\"2\" color=\"#00FF00\"/>",
         {{2, 3, 0xFF00FF00}, {5, 4, 0xFF00FF00}, {1, 3, 0}, {6, 4, 0}, {3, 2, 0}, {3, 5, 0}}},
        {"rect with an outline", 8, 8,
         "<rect x=\"0\" y=\"0\" w=\"8\" h=\"8\" color=\"#FFFFFF\" outline=\"#0000FF\" outline_width=\"2\"/>",
         {{0, 0, 0xFF0000FF}, {1, 4, 0xFF0000FF}, {7, 7, 0xFF0000FF}, {2, 2, 0xFFFFFFFF}, {5, 5, 0xFFFFFFFF}}},
        {"rounded rect", 10, 10, "<rect x=\"0\" y=\"0\" w=\"10\" h=\"10\" radius=\"5\" color=\"#FFFFFF\"/>",
         {{0, 0, 0}, {9, 9, 0}, {5, 5, 0xFFFFFFFF}, {0, 5, 0xFFFFFFFF}, {5, 0, 0xFFFFFFFF}}},
        {"ellipse", 8, 4, "<ellipse x=\"0\" y=\"0\" w=\"8\" h=\"4\" color=\"#FF00FF\"/>",
         {{4, 2, 0xFFFF00FF}, {1, 2, 0xFFFF00FF}, {4, 0, 0xFFFF00FF}}},
        {"ellipse with an outline", 12, 12,
         "<ellipse x=\"0\" y=\"0\" w=\"12\" h=\"12\" color=\"#FFFFFF\" outline=\"#000000\" outline_width=\"2\"/>",
         {{6, 0, 0xFF000000}, {6, 6, 0xFFFFFFFF}, {0, 0, 0}}},
    };
    for (const Case& c : cases) {
        Fixture f;
        Canvas picture;
        std::string error;
        ASSERT_TRUE(f.Draw(Image(c.w, c.h, c.children), picture, error)) << c.name << ": " << error;
        // Checked before probing, since the probes' coordinates are only meant for a picture of
        // this size.
        ASSERT_EQ(picture.Width(), c.w);
        ExpectProbes(picture, c.probes, 1, c.name);
    }
}

TEST(AssetElements, ShapeEdgesAreAntialiased) {
    Fixture f;
    Canvas picture;
    std::string error;
    ASSERT_TRUE(f.Draw(Image(10, 10, "<ellipse x=\"0\" y=\"0\" w=\"10\" h=\"10\" color=\"#000000\"/>"), picture, error));
    // The pixel's centre (1.5, 1.5) is 3.5 * sqrt(2) = 4.95 from the circle's centre (5, 5), just
    // within the radius of 5, while its outer corner is 5.66 away. It is therefore partly covered,
    // and its alpha (shift 24) must be neither 0 nor 255.
    const int edge = Channel(picture, 1, 1, 24); // the circle crosses this pixel
    EXPECT_GT(edge, 0);
    EXPECT_LT(edge, 255);
}

TEST(AssetElements, NoiseIsRepeatableGrainThatKeepsAlpha) {
    // Draws the same half-transparent grey with noise on a new fixture and canvas each time, so
    // equal results can come only from the manifest, not from state left by an earlier draw.
    auto draw = [](const std::string& seed) {
        Fixture f;
        Canvas picture;
        std::string error;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda has to
        // return the pixels.
        EXPECT_TRUE(f.Draw(Image(16, 16, "<fill color=\"#80808080\"/><noise amount=\"0.2\"" + seed + "/>"), picture,
                           error))
            << error;
        return picture.ToPicture().argb;
    };
    // The last one leaves the seed out: it must still draw, and its grain must differ from that of
    // seed 7.
    const auto a = draw(" seed=\"7\""), b = draw(" seed=\"7\""), c = draw(" seed=\"8\""), d = draw("");
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, d);
    long sum = 0;
    int distinct = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Noise may change the colour only; the fill's alpha of 0x80 has to survive in each pixel.
        EXPECT_EQ(a[i] >> 24, 0x80u);
        sum += (a[i] >> 16) & 0xFF;
        // Counts the pixels whose red moved away from the fill's 0x80, not the number of different
        // values.
        distinct += ((a[i] >> 16) & 0xFF) != 0x80;
    }
    // Of the 16 * 16 = 256 pixels more than 200 must have moved, so the grain covers the picture
    // rather than a few spots.
    EXPECT_GT(distinct, 200);
    // The mean has to stay near the fill's 128: noise that only brightened or only darkened would
    // leave single pixels plausible but shift the average.
    EXPECT_NEAR(double(sum) / double(a.size()), 128.0, 8.0);
}

// Clip art of every PNG form reads as the same 8-bit RGBA.
TEST(ClipArtInput, PaletteGreyAnd16BitPngsExpandToRgba) {
    struct Case {
        const char* name;
        PngLayout layout;
        std::vector<uint32_t> want; // ARGB, two pixels
    };
    // Describes a picture two pixels wide and one high; `rows` holds the packed sample bytes just
    // as the PNG form stores them, so their number depends on type and depth.
    auto layout = [](int type, int depth, std::vector<uint8_t> rows, bool interlaced = false) {
        PngLayout s;
        s.width = 2;
        s.height = 1;
        s.colourType = type;
        s.bitDepth = depth;
        s.rows = std::move(rows);
        s.interlaced = interlaced;
        return s;
    };
    // The indices run 1, 0, so the first pixel takes the second palette entry: {200, 100, 50} is
    // C8 64 32.
    PngLayout palette = layout(PNG_COLOR_TYPE_PALETTE, 8, {1, 0});
    palette.palette = {{10, 20, 30}, {200, 100, 50}};
    // Alpha goes by palette index, not by pixel: entry 0 is transparent and entry 1 opaque, which
    // makes the second pixel the transparent one.
    palette.trns = {0, 255};
    // One byte holds both 4-bit indices, high half first: 0x10 is index 1, then index 0. Without a
    // transparency list both entries are opaque.
    PngLayout palette4 = layout(PNG_COLOR_TYPE_PALETTE, 4, {0x10});
    palette4.palette = {{1, 2, 3}, {4, 5, 6}};
    // Each 16-bit sample is two bytes, high byte first, in the order red, green, blue, alpha. The
    // second pixel's green 0x1234 must come down to 0x12.
    PngLayout rgb16 = layout(PNG_COLOR_TYPE_RGB_ALPHA, 16, {0xFF, 0xFF, 0x80, 0x80, 0, 0, 0xFF, 0xFF,  //
                                                         0, 0, 0x12, 0x34, 0xFF, 0xFF, 0x80, 0x80});
    // The expected colours are what each form expands to. In the 1-bit case 0x40 is 01000000 in
    // binary, so the first pixel is 0 (black) and the second is 1, which must widen to 0xFF and
    // not stay 1.
    const Case cases[] = {
        {"palette with transparency", palette, {0xFFC86432, 0x000A141E}},
        {"4-bit palette", palette4, {0xFF040506, 0xFF010203}},
        {"grey", layout(PNG_COLOR_TYPE_GRAY, 8, {0x00, 0x9A}), {0xFF000000, 0xFF9A9A9A}},
        {"1-bit grey", layout(PNG_COLOR_TYPE_GRAY, 1, {0x40}), {0xFF000000, 0xFFFFFFFF}},
        {"grey with alpha", layout(PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x80, 0xFF, 0xFF}), {0x80404040, 0xFFFFFFFF}},
        {"16-bit grey", layout(PNG_COLOR_TYPE_GRAY, 16, {0x80, 0x80, 0xFF, 0xFF}), {0xFF808080, 0xFFFFFFFF}},
        {"16-bit RGBA", rgb16, {0xFFFF8000, 0x800012FF}},
        {"RGB", layout(PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 4, 5, 6}), {0xFF010203, 0xFF040506}},
        {"interlaced RGBA", layout(PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8}, true), {0x04010203, 0x08050607}},
    };
    for (const Case& c : cases) {
        tolvtest::TempDir dir;
        const std::string path = dir / "in.png";
        ASSERT_TRUE(WritePng(path, c.layout)) << c.name;
        Canvas picture;
        std::string error;
        ASSERT_TRUE(assetgen::ReadPng(path, picture, error)) << c.name << ": " << error;
        ASSERT_EQ(picture.Width(), 2u);
        const imagegen::Picture p = picture.ToPicture();
        for (uint32_t x = 0; x < 2; ++x) {
            // The second pixel of the palette case is listed as 0x000A141E to show its palette
            // colour, but multiplying by alpha 0 wipes that colour out, so 0 is what can be read
            // back.
            const uint32_t want = (c.want[x] >> 24) == 0 ? 0 : c.want[x]; // a transparent pixel has no colour
            // Exact, with no tolerance: even 0x04010203, a faint colour at alpha 4, must come
            // through the premultiplied canvas unchanged.
            EXPECT_EQ(p.At(x, 0), want) << c.name << " pixel " << x << std::hex << " got " << p.At(x, 0);
        }
    }
}

TEST(ClipArtInput, AFileThatIsNoPngIsRefused) {
    tolvtest::TempDir dir;
    // These bytes lack the PNG signature, which has a message of its own, apart from that for a
    // damaged PNG below.
    tolvtest::WriteFileBytes(dir.Path() / "x.png", "GIF89a not a png");
    Canvas picture;
    std::string error;
    EXPECT_FALSE(assetgen::ReadPng(dir / "x.png", picture, error));
    EXPECT_NE(error.find("not a PNG"), std::string::npos) << error;
    // The length is given because the literal contains zero bytes that would otherwise end the
    // string. Its 16 bytes are the 8-byte signature, a 4-byte chunk length of 13 and the name
    // IHDR, so the file starts as a PNG and stops before the header's data.
    tolvtest::WriteFileBytes(dir.Path() / "cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16));
    EXPECT_FALSE(assetgen::ReadPng(dir / "cut.png", picture, error));
    EXPECT_NE(error.find("broken"), std::string::npos) << error;
}

TEST(ClipArtScaling, ShrinkingAveragesAndFitsPlaceThePicture) {
    // A one-pixel checkerboard shrunk four times is an even grey, not aliased
    // stripes (the border pixels lean a little towards the edge's pixels).
    Canvas board(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) board.Ref(x, y) = assetgen::Premultiply({(x + y) % 2 ? 1.0f : 0.0f, 0, 0, 1});
    const Canvas small = assetgen::Resample(board, 4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const bool inner = x > 0 && x < 3 && y > 0 && y < 3;
            EXPECT_NEAR(Channel(small, x, y, 16), 128, inner ? 2 : 16) << x << "," << y;
        }

    Fixture f;
    ASSERT_TRUE(WriteRgbaPng(f.ClipPath("wide.png"), 4, 2, std::vector<uint32_t>(8, 0xFFFF0000)));
    struct Case {
        const char* fit;
        std::vector<Probe> probes;
    };
    // The 4x2 picture goes into an 8x8 box. "contain" scales by 2 to 8x4 and centres it, so rows 2
    // to 5 are red and rows 1 and 6 clear. "cover" scales by 4 to 16x8 and must cut off what
    // exceeds the box. The canvas is 10 wide so that column 8, just past the box, can show any
    // spill.
    const Case cases[] = {
        {"contain", {{4, 0, 0}, {4, 1, 0}, {4, 2, 0xFFFF0000}, {4, 5, 0xFFFF0000}, {4, 6, 0}, {0, 4, 0xFFFF0000}}},
        {"cover", {{0, 0, 0xFFFF0000}, {7, 7, 0xFFFF0000}, {8, 4, 0}}},
        {"stretch", {{0, 0, 0xFFFF0000}, {7, 7, 0xFFFF0000}, {8, 4, 0}}},
    };
    for (const Case& c : cases) {
        Canvas picture;
        std::string error;
        ASSERT_TRUE(f.Draw(Image(10, 8, std::string("<clip src=\"openclipart:wide.png\" x=\"0\" y=\"0\" w=\"8\" h=\"8\" fit=\"") +
                                            c.fit + "\"/>"),
                           picture, error))
            << error;
        ExpectProbes(picture, c.probes, 0, c.fit);
    }
}

TEST(ClipArtScaling, ATransparentBorderIsLeftOut) {
    // A 2x2 red square in the middle of a transparent 8x6 page fills a 4x4 box.
    Fixture f;
    std::vector<uint32_t> page(48, 0);
    // The square covers columns 3 and 4 of rows 2 and 3, leaving a margin on all four sides.
    for (int y = 2; y < 4; ++y)
        for (int x = 3; x < 5; ++x) page[size_t(y * 8 + x)] = 0xFFFF0000;
    ASSERT_TRUE(WriteRgbaPng(f.ClipPath("page.png"), 8, 6, page));
    Canvas picture;
    std::string error;
    ASSERT_TRUE(f.Draw(Image(4, 4, "<clip src=\"openclipart:page.png\" x=\"0\" y=\"0\" w=\"4\" h=\"4\"/>"), picture, error))
        << error;
    // Had the whole page been scaled into the box, its transparent margin would lie on these
    // corners.
    ExpectProbes(picture, {{0, 0, 0xFFFF0000}, {3, 3, 0xFFFF0000}, {0, 3, 0xFFFF0000}}, 0, "trimmed");
    // Nothing visible at all: drawn as it is, transparent.
    ASSERT_TRUE(WriteRgbaPng(f.ClipPath("empty.png"), 3, 3, std::vector<uint32_t>(9, 0)));
    ASSERT_TRUE(f.Draw(Image(4, 4, "<clip src=\"openclipart:empty.png\" x=\"0\" y=\"0\" w=\"4\" h=\"4\"/>"), picture, error))
        << error;
    // The canvas had red at this pixel after the draw above, so 0 also shows that the new draw
    // replaced the old picture.
    ExpectProbes(picture, {{1, 1, 0}}, 0, "empty");
}

TEST(ClipArtEffects, FlipRotateGreyTintAndOpacity) {
    Fixture f;
    // Left half red, right half blue.
    std::vector<uint32_t> halves(16);
    // i % 4 is the column: 0 and 1 are red, 2 and 3 blue.
    for (int i = 0; i < 16; ++i) halves[size_t(i)] = (i % 4) < 2 ? 0xFFFF0000 : 0xFF0000FF;
    ASSERT_TRUE(WriteRgbaPng(f.ClipPath("halves.png"), 4, 4, halves));
    struct Case {
        const char* attributes;
        std::vector<Probe> probes;
    };
    // Positive angles turn clockwise: at 90 the red left half ends up on top, at -90 at the
    // bottom. Grey weighs the channels, red giving 0.299 * 255 = 76 (0x4C) and blue 0.114 * 255 =
    // 29 (0x1D). A tint without an amount mixes half and half, so red with green gives 0x808000.
    // Opacity changes alpha alone. The vertical flip leaves this picture as it was, which shows
    // that it does not swap the sides.
    const Case cases[] = {
        {"", {{0, 0, 0xFFFF0000}, {3, 3, 0xFF0000FF}}},
        {"flip=\"h\"", {{0, 0, 0xFF0000FF}, {3, 3, 0xFFFF0000}}},
        {"flip=\"v\"", {{0, 0, 0xFFFF0000}, {3, 0, 0xFF0000FF}}},
        {"rotate=\"90\"", {{0, 0, 0xFFFF0000}, {3, 0, 0xFFFF0000}, {0, 3, 0xFF0000FF}, {3, 3, 0xFF0000FF}}},
        {"rotate=\"-90\"", {{0, 0, 0xFF0000FF}, {3, 3, 0xFFFF0000}}},
        {"grey=\"true\"", {{0, 0, 0xFF4C4C4C}, {3, 0, 0xFF1D1D1D}}},
        {"tint=\"#00FF00\" tint_amount=\"1\"", {{0, 0, 0xFF00FF00}, {3, 0, 0xFF00FF00}}},
        {"tint=\"#00FF00\"", {{0, 0, 0xFF808000}, {3, 0, 0xFF008080}}},
        {"opacity=\"0.5\"", {{0, 0, 0x80FF0000}, {3, 0, 0x800000FF}}},
    };
    for (const Case& c : cases) {
        Canvas picture;
        std::string error;
        ASSERT_TRUE(f.Draw(Image(4, 4, std::string("<clip src=\"openclipart:halves.png\" x=\"0\" y=\"0\" w=\"4\" h=\"4\" ") +
                                           c.attributes + "/>"),
                           picture, error))
            << error;
        // Two steps per channel leave room for rounding in the rotation and colour mixing.
        ExpectProbes(picture, c.probes, 2, c.attributes);
    }
}

TEST(ClipArtEffects, OutlineSurroundsTheShapeAndTheShadowFallsDownRight) {
    Fixture f;
    ASSERT_TRUE(WriteRgbaPng(f.ClipPath("dot.png"), 4, 4, std::vector<uint32_t>(16, 0xFFFF0000)));
    Canvas picture;
    std::string error;
    // Left open at the end, so that each draw below can add its own effect attributes and close
    // the tag. The dot covers pixels 10 to 13 both ways.
    const std::string clip = "<clip src=\"openclipart:dot.png\" x=\"10\" y=\"10\" w=\"4\" h=\"4\" ";
    ASSERT_TRUE(f.Draw(Image(24, 24, clip + "outline=\"#0000FF\" outline_width=\"2\"/>"), picture, error)) << error;
    imagegen::Picture p = picture.ToPicture();
    EXPECT_EQ(p.At(11, 11), 0xFFFF0000u) << "the picture stays on top";
    // An outline of width 2 reaches from 8 to 15 around the dot, and these probes touch it on all
    // four sides, including its outermost pixels.
    for (auto [x, y] : {std::pair{8, 11}, {9, 12}, {15, 11}, {11, 8}, {12, 15}})
        EXPECT_EQ(p.At(uint32_t(x), uint32_t(y)), 0xFF0000FFu) << x << "," << y;
    // Two pixels beyond the outline on each side, and the far corner, must stay fully clear.
    for (auto [x, y] : {std::pair{6, 11}, {17, 11}, {11, 6}, {11, 17}, {0, 0}})
        EXPECT_EQ(p.At(uint32_t(x), uint32_t(y)) >> 24, 0u) << x << "," << y;

    ASSERT_TRUE(f.Draw(Image(24, 24, clip + "shadow=\"4\" shadow_color=\"#000000\"/>"), picture, error)) << error;
    // `p` is a copy of the earlier picture and has to be taken again after the second draw.
    p = picture.ToPicture();
    EXPECT_EQ(p.At(11, 11), 0xFFFF0000u);
    // Both points lie down and right of the dot's last pixel (13, 13), so they show the shadow
    // alone: (15, 15) near its middle, (18, 18) out where it fades but has not yet ended.
    const uint32_t under = p.At(15, 15), far = p.At(18, 18);
    EXPECT_EQ(under & 0xFFFFFF, 0u) << "the shadow is black";
    EXPECT_GT(under >> 24, 60u) << std::hex << under;
    EXPECT_GT(under >> 24, far >> 24) << "its edge is soft";
    EXPECT_GT(far >> 24, 0u);
    // The dot begins at 10, so these points are four pixels to its left, above it, or both; the
    // blur must not spread back that far.
    for (auto [x, y] : {std::pair{6, 6}, {6, 12}, {12, 6}})
        EXPECT_EQ(p.At(uint32_t(x), uint32_t(y)) >> 24, 0u) << "nothing up or left: " << x << "," << y;
}

TEST(AssetManifest, FaultsStopWithTheirLine) {
    // `where` is the start of the expected message, `reason` a piece of text found somewhere in
    // it.
    struct Case {
        const char* text;
        const char* where;
        const char* reason;
    };
    const Case cases[] = {
        {"<assets>\n<image out=\"a.png\" width=\"4\" height=\"4\">\n<clip src=\"openclipart:none/missing.png\" x=\"0\" "
         "y=\"0\" w=\"4\" h=\"4\"/>\n</image></assets>",
         "test.xml:3:", "install the package openclipart-png"},
        {"<assets>\n\n<copy out=\"input/Audio/x.ogg\" src=\"sounds:stereo/none.oga\"/></assets>", "test.xml:3:",
         "install the package sound-theme-freedesktop"},
        {"<assets>\n<copy out=\"f.otf\" src=\"fonts:opentype/ebgaramond/None.otf\"/></assets>", "test.xml:2:",
         "fonts-ebgaramond"},
        {"<assets>\n<image out=\"a.png\" width=\"4\" height=\"4\">\n<rect x=\"0\" y=\"0\" w=\"4\" h=\"4\" colour=\"#FFFFFF\"/>"
         "</image></assets>",
         "test.xml:3:", "unknown attribute \"colour\""},
        {"<assets><image out=\"a.png\" width=\"4\" height=\"4\">\n<fill color=\"red\"/></image></assets>", "test.xml:2:",
         "#RRGGBB"},
        {"<assets>\n<image out=\"a.gif\" width=\"4\" height=\"4\"/></assets>", "test.xml:2:", ".png, .jpg"},
        {"<assets>\n<image out=\"../a.png\" width=\"4\" height=\"4\"/></assets>", "test.xml:2:", "relative path"},
        {"<assets>\n<image out=\"a.png\" width=\"0\" height=\"4\"/></assets>", "test.xml:2:", "\"width\""},
        {"<assets>\n<image out=\"a.png\" mask=\"a.bmp\" width=\"4\" height=\"4\"/></assets>", "test.xml:2:", "mask"},
        {"<assets>\n<image out=\"a.jpg\" mask=\"b.bmp\" width=\"4\" height=\"4\"/></assets>", "test.xml:2:",
         "the picture's name with .bmp"},
        {"<assets>\n<image out=\"a.png\" width=\"4\" height=\"4\"><circle/></image></assets>", "test.xml:2:",
         "unknown element <circle>"},
        {"<assets>\n<copy out=\"a.ogg\" src=\"/etc/passwd\"/></assets>", "test.xml:2:", "source prefix"},
        {"<assets>\n<copy out=\"a.ogg\" src=\"sounds:../../../etc/passwd\"/></assets>", "test.xml:2:", "plain names"},
        {"<assets>\n<image out=\"a.png\" width=\"4\" height=\"4\"><noise amount=\"2\"/></image></assets>",
         "test.xml:2:", "\"amount\""},
        {"<assets>\n<image out=\"a.png\" width=\"4\" height=\"4\"><clip src=\"sounds:x.png\" x=\"0\" y=\"0\" w=\"1\" "
         "h=\"1\"/></image></assets>",
         "test.xml:2:", "openclipart:"},
        {"<assets>\n<sound/></assets>", "test.xml:2:", "unknown element <sound>"},
        {"<things/>", "test.xml:1:", "<assets>"},
        {"<assets>\n<image", "test.xml:", "not well-formed"},
    };
    for (const Case& c : cases) {
        Fixture f;
        std::string error;
        EXPECT_FALSE(f.Build(c.text, error)) << c.text;
        // rfind from position 0 can match only at the very start, so the message must open with
        // the file and line, where the reason may come anywhere after.
        EXPECT_EQ(error.rfind(c.where, 0), 0u) << c.text << "\n" << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << "\n" << error;
    }
}

TEST(AssetManifest, TwoAssetsWritingOneFileAreRefused) {
    Fixture f;
    assetgen::Manifest a, b;
    std::string error;
    ASSERT_TRUE(assetgen::ParseManifest("a.xml", "<assets><image out=\"x.png\" width=\"1\" height=\"1\"/></assets>", a, error));
    // A mask cannot be used to bring about the clash: it must bear its picture's name with .bmp,
    // so this manifest already fails to parse.
    ASSERT_TRUE(assetgen::ParseManifest("b.xml", "<assets>\n<image out=\"y.jpg\" mask=\"x.png\" width=\"1\" height=\"1\"/></assets>",
                                        b, error) == false);
    ASSERT_TRUE(assetgen::ParseManifest("b.xml", "<assets>\n<image out=\"x.png\" width=\"1\" height=\"1\"/></assets>", b, error));
    // Each manifest is valid by itself, so the clash can be seen only when both are built
    // together.
    EXPECT_FALSE(f.Builder().BuildAll({a, b}, f.Out().string(), error));
    // The later manifest in the list is the one at fault, and the message points back to the
    // earlier one.
    EXPECT_NE(error.find("b.xml:2: \"x.png\" is also written at a.xml:1"), std::string::npos) << error;
    // Not even the first picture may be written: the clash has to be found before any output.
    EXPECT_FALSE(std::filesystem::exists(f.Out() / "x.png"));

    // The same file copied from the same source by two areas is fine; from another source it is not.
    std::filesystem::create_directories(f.ClipPath("sounds"));
    // The two sources differ in content, so the copied byte tells which one was used.
    tolvtest::WriteFileBytes(f.ClipPath("sounds/a.oga"), "a");
    tolvtest::WriteFileBytes(f.ClipPath("sounds/b.oga"), "b");
    auto copy = [&](const char* path, const char* src) {
        assetgen::Manifest m;
        EXPECT_TRUE(assetgen::ParseManifest(path, std::string("<assets><copy out=\"s.ogg\" src=\"") + src + "\"/></assets>",
                                            m, error));
        return m;
    };
    EXPECT_TRUE(f.Builder().BuildAll({copy("a.xml", "sounds:a.oga"), copy("b.xml", "sounds:a.oga")}, f.Out().string(),
                                     error))
        << error;
    EXPECT_EQ(tolvtest::ReadFileBytes(f.Out() / "s.ogg"), "a");
    EXPECT_FALSE(f.Builder().BuildAll({copy("a.xml", "sounds:a.oga"), copy("b.xml", "sounds:b.oga")}, f.Out().string(),
                                      error));
    EXPECT_NE(error.find("b.xml:1: \"s.ogg\" is also written at a.xml:1"), std::string::npos) << error;
}

// Everything the tool writes, every kind of element, twice: the same bytes.
TEST(AssetOutput, IsTheSameOnEveryRunAndTakesTheFormOfItsExtension) {
    // Uses each drawing element, with rounding, rotation, shadow, tint and seeded noise together,
    // so a result that varied in any of them would show up in the bytes.
    const std::string body =
        "<gradient from=\"#203040\" to=\"#A0B0C0\"/><rect x=\"2\" y=\"2\" w=\"20\" h=\"10\" radius=\"3\" "
        "color=\"#FFFFFFC0\" outline=\"#000000\"/><ellipse x=\"5\" y=\"12\" w=\"12\" h=\"9\" color=\"#FF8000\"/>"
        "<clip src=\"openclipart:c.png\" x=\"4\" y=\"4\" w=\"16\" h=\"16\" rotate=\"30\" outline=\"#FFFFFF\" "
        "shadow=\"3\" tint=\"#0000FF\"/><noise amount=\"0.1\" seed=\"3\"/>";
    // The opaque gradient lies under everything in `body`, so pictures made from it have no
    // transparent pixel. "clear.png" paints only a 5x5 corner, and the photo leaves its last four
    // rows unpainted for the mask to record.
    const std::string text = "<assets>"
                             "<image out=\"p/opaque.png\" width=\"24\" height=\"24\">" + body + "</image>"
                             "<image out=\"p/clear.png\" width=\"24\" height=\"24\"><rect x=\"0\" y=\"0\" w=\"5\" h=\"5\" color=\"#FF0000\"/></image>"
                             "<image out=\"p/photo.jpg\" mask=\"p/photo.bmp\" quality=\"80\" width=\"24\" height=\"24\">"
                             "<rect x=\"0\" y=\"0\" w=\"24\" h=\"20\" color=\"#808080\"/></image>"
                             "<image out=\"p/wave.jp2\" width=\"24\" height=\"24\">" + body + "</image>"
                             "<image out=\"p/t.tga\" width=\"24\" height=\"24\">" + body + "</image>"
                             "<copy out=\"s/ping.ogg\" src=\"sounds:ping.oga\"/>"
                             "</assets>";
    std::vector<uint32_t> clip(64);
    // Every third pixel is transparent and the others differ in blue, from 0x41 to 0x7F without a
    // carry into green, so that scaling and outline have uneven edges to work on.
    for (size_t i = 0; i < clip.size(); ++i) clip[i] = (i % 3) ? 0xFF10A040u + uint32_t(i) : 0x00000000u;
    std::map<std::string, std::string> first;
    for (int run = 0; run < 2; ++run) {
        Fixture f;
        ASSERT_TRUE(WriteRgbaPng(f.ClipPath("c.png"), 8, 8, clip));
        std::filesystem::create_directories(f.ClipPath("sounds"));
        tolvtest::WriteFileBytes(f.ClipPath("sounds/ping.oga"), "OggS sound bytes");
        std::string error;
        ASSERT_TRUE(f.Build(text, error)) << error;
        std::map<std::string, std::string> files;
        // The keys are paths relative to the output folder, so the folder's own name, which may
        // change from run to run, stays out of the comparison.
        for (const auto& e : std::filesystem::recursive_directory_iterator(f.Out()))
            if (e.is_regular_file())
                files[std::filesystem::relative(e.path(), f.Out()).string()] = tolvtest::ReadFileBytes(e.path());
        if (run == 0) {
            first = files;
            continue;
        }
        // Compares names as well as bytes, so a file missing from or added to the second run fails
        // too.
        EXPECT_EQ(files, first);
    }
    // Five pictures, one mask and one copied sound. The test must stop here on a wrong count:
    // operator[] would make an empty string for a missing name, and reading byte 25 of that would
    // run past its end.
    ASSERT_EQ(first.size(), 7u);
    // The name changes from .oga to .ogg, but the content is copied untouched.
    EXPECT_EQ(first["s/ping.ogg"], "OggS sound bytes");
    // PNG colour type (IHDR byte 25): RGB when every pixel is opaque, else RGBA.
    EXPECT_EQ(first["p/opaque.png"][25], char(2));
    EXPECT_EQ(first["p/clear.png"][25], char(6));
    EXPECT_EQ(first["p/photo.jpg"].substr(0, 2), "\xFF\xD8");
    EXPECT_EQ(first["p/photo.bmp"].substr(0, 2), "BM");
    // Byte 28 is the low byte of the BMP header's bits-per-pixel field.
    EXPECT_EQ(first["p/photo.bmp"][28], char(8)) << "8 bits per pixel";
    // The mask is stored bottom-up: its first row is the picture's transparent bottom row.
    const std::string& bmp = first["p/photo.bmp"];
    // Bytes 10 onwards give the start of the pixel data, low byte first. Two of the four are
    // enough here: with a 40-byte info header and 256 colours it is 14 + 40 + 1024 = 1078.
    const uint32_t offset = uint8_t(bmp[10]) | uint8_t(bmp[11]) << 8;
    EXPECT_EQ(uint8_t(bmp[offset]), 0u) << "bottom-left pixel, transparent";
    // A row is 24 bytes, already a multiple of 4 and so without padding; the picture's top row is
    // stored last, 23 * 24 = 552 bytes in.
    EXPECT_EQ(uint8_t(bmp[offset + 23 * 24]), 255u) << "top-left pixel, opaque";
    // Skips the 4-byte box length; the box type and the fixed bytes after it mark a JP2 file.
    EXPECT_EQ(first["p/wave.jp2"].substr(4, 8), "jP  \r\n\x87\n");
    // An 18-byte header and four bytes per pixel, 2322 in all: the exact size shows that the data
    // is uncompressed with nothing after it.
    EXPECT_EQ(first["p/t.tga"].size(), 18u + 24 * 24 * 4);
    // Byte 16 of a TGA header is the pixel depth.
    EXPECT_EQ(first["p/t.tga"][16], char(32));
}

} // namespace
