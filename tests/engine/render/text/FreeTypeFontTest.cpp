/*
 * Checks how text is measured and drawn into plain memory bitmaps, for the game font with its
 * colour markup and for the GDI font, which takes text literally. The fixture puts DejaVu Sans
 * into the game files and builds a FontManager, which has to exist before any font is made because
 * fonts look up their face through it. A test then renders into a Bitmap and examines colours,
 * alpha and the bytes around the text box. Sizes and alpha curves are mostly compared between two
 * fonts or two texts, so few exact pixel values are fixed.
 */
#include "engine/render/text/FreeTypeFont.h"

#include "engine/render/text/FontManager.h"
#include "tests/engine/render/text/TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace TolvEngine;
using namespace texttest;

namespace {

// A drawing target whose bytes start as 0xAB, so a texel that was cleared, drawn or left alone can
// be told apart. The view points into this object's own vector; pass it by reference, as a copy's
// view would still point at the first one's pixels.
struct Bitmap {
    // The guard bytes lie behind the last row and are not part of the view. With 64 by 64 and a
    // guard of 16, the view covers 16384 of 16400 bytes, and a changed last byte reveals writing
    // past the end.
    Bitmap(int32_t w, int32_t h, int32_t guard = 0)
        : pixels(size_t(w) * 4 * size_t(h) + size_t(guard), 0xAB) {
        view.pixels = pixels.data();
        view.pitch = w * 4;
        view.width = w;
        view.height = h;
    }
    uint32_t Texel(int32_t x, int32_t row) const {
        const uint8_t* t = &pixels[size_t(row) * size_t(view.pitch) + size_t(x) * 4];
        return uint32_t(t[3]) << 24 | uint32_t(t[2]) << 16 | uint32_t(t[1]) << 8 | t[0];
    }
    // Colours (without alpha) of the texels at least half covered, per column range.
    bool HasColour(uint32_t rgb, int32_t fromX, int32_t toX) const {
        for (int32_t row = 0; row < view.height; ++row) {
            for (int32_t x = fromX; x < toX; ++x) {
                const uint32_t t = Texel(x, row);
                // Faint edge texels are skipped, so a glyph's soft border reaching into the next
                // column range doesn't count as its colour being there.
                if ((t >> 24) >= 128 && (t & 0xFFFFFF) == rgb) return true;
            }
        }
        return false;
    }
    std::vector<uint8_t> pixels;
    TextBitmap view;
};

class FreeTypeFontTest : public ::testing::Test {
protected:
    void SetUp() override {
        TEXT_REQUIRE_DEJAVU();
        m_game.files[u"fonts\\DejaVuSans.ttf"] = DejaVu();
        m_manager = std::make_unique<FontManager>();
    }
    // Gives a font object even when no face is found; IsValid tells the difference.
    std::unique_ptr<FreeTypeFont> Make(int32_t size, bool plain = false, const char16_t* face = u"DejaVu Sans") {
        FontDescriptor d;
        d.face = face;
        d.size = size;
        return std::make_unique<FreeTypeFont>(d, plain);
    }

    GameFiles m_game;
    std::unique_ptr<FontManager> m_manager;
};

} // namespace

// Each change holds how many characters other than white space come before it, and the new colour.
// In "A ^00FF00B" the count is 1 although B is the third character, and in "a\r\n b^000001" it is
// 2. Doubled carets are taken first, so "^^^123456a" is a caret followed by a code. Digits that
// are not hexadecimal still use up the code and give 0 here, and a code cut off by the end of the
// text disappears.
TEST(ColourMarkup, CaretsAndCodes) {
    struct Case {
        std::u16string text;
        std::u16string plain;
        std::vector<std::pair<int32_t, uint32_t>> changes;
    };
    const std::vector<Case> cases = {
        {u"a^^b", u"a^b", {}},
        {u"A^FF0000BC", u"ABC", {{1, 0xFF0000}}},
        {u"A ^00FF00B", u"A B", {{1, 0x00FF00}}},
        {u"^00ff00x^zz0000y", u"xy", {{0, 0x00FF00}, {1, 0x000000}}},
        {u"^^^123456a", u"^a", {{1, 0x123456}}},
        {u"ab^12", u"ab", {}},
        {u"a\r\n b^000001", u"a\r\n b", {{2, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<ColourChange> changes;
        EXPECT_EQ(ReadColourMarkup(c.text, changes), c.plain);
        // Stops the test on a wrong count, because the loop below indexes both lists.
        ASSERT_EQ(changes.size(), c.changes.size());
        for (size_t i = 0; i < changes.size(); ++i) {
            EXPECT_EQ(changes[i].count, c.changes[i].first);
            EXPECT_EQ(changes[i].colour, c.changes[i].second);
        }
    }
}

// Up to size 25 the fraction goes to the nearest quarter: 0.3 * 4 = 1.2 becomes 1, so 0.25, and
// 0.7 * 4 = 2.8 becomes 3, so 0.75. From size 26 it is kept as it is, and compared with a
// tolerance since 10.3 has no exact binary form.
TEST(SubPixel, QuarterPixelsUpToSize25) {
    EXPECT_DOUBLE_EQ(SubPixelOffset(10.3, 20), 0.25);
    EXPECT_DOUBLE_EQ(SubPixelOffset(10.7, 25), 0.75);
    EXPECT_DOUBLE_EQ(SubPixelOffset(10.5, 20), 0.5);
    EXPECT_DOUBLE_EQ(SubPixelOffset(10.0, 20), 0.0);
    EXPECT_NEAR(SubPixelOffset(10.3, 30), 0.3, 1e-9);
    EXPECT_NEAR(SubPixelOffset(10.3, 26), 0.3, 1e-9);
}

TEST_F(FreeTypeFontTest, ValidityFollowsTheFace) {
    EXPECT_TRUE(Make(20)->IsValid());
    EXPECT_FALSE(Make(20, false, u"Nothing Like It")->IsValid());
    // Measuring without a face is allowed and gives width 0.
    EXPECT_EQ(Make(20, false, u"Nothing")->MeasureText(u"abc").width, 0);
}

TEST_F(FreeTypeFontTest, MeasureGrowsWithTextAndWrapping) {
    auto font = Make(20);
    const TextSize one = font->MeasureText(u"Hello");
    const TextSize two = font->MeasureText(u"Hello Hello");
    EXPECT_GT(one.width, 20);
    EXPECT_GT(two.width, one.width);
    EXPECT_EQ(one.height, two.height);
    auto plain = Make(20, true);
    // The built-in left offset of 2 and -3 enters the measured size as 2 more columns and 3 more
    // rows; plain metrics have no offset.
    EXPECT_EQ(one.width, plain->MeasureText(u"Hello").width + 2);
    EXPECT_EQ(one.height, plain->MeasureText(u"Hello").height + 3);
    // The wrap width is exactly one word, so the second "Hello" has to move to a second line.
    const TextSize wrapped = font->MeasureTextWrapped(u"Hello Hello", one.width);
    EXPECT_LT(wrapped.width, two.width);
    EXPECT_GT(wrapped.height, one.height);
    EXPECT_EQ(font->MeasureText(u"").width, 0);
}

TEST_F(FreeTypeFontTest, RendersColourMarkupWithCoverage) {
    auto font = Make(20);
    Bitmap bitmap(128, 32);
    ASSERT_TRUE(font->RenderText(u"A^FF0000BC", 128, 32, 0, bitmap.view));
    // Takes off the 2 columns of alignment offset, which leaves the advance of "A", where the red
    // "BC" begins.
    const int32_t aWidth = font->MeasureText(u"A").width - 2;
    EXPECT_TRUE(bitmap.HasColour(0xFFFFFF, 0, aWidth));
    // The two negative checks keep 2 and 3 columns away from the border between the letters,
    // because neighbouring glyphs may touch or overlap there.
    EXPECT_FALSE(bitmap.HasColour(0xFF0000, 0, aWidth - 2));
    EXPECT_TRUE(bitmap.HasColour(0xFF0000, aWidth, 128));
    EXPECT_FALSE(bitmap.HasColour(0xFFFFFF, aWidth + 3, 128));
    Bitmap spaced(128, 32);
    ASSERT_TRUE(font->RenderText(u"A ^00FF00B", 128, 32, 0, spaced.view));
    EXPECT_TRUE(spaced.HasColour(0x00FF00, 0, 128)) << "the space does not count";
}

TEST_F(FreeTypeFontTest, ClearsTheTextureAndDrawsOnlyInsideTheBox) {
    auto font = Make(40);
    // A bitmap larger than the box: texels outside the box stay clear.
    Bitmap bitmap(64, 64, 16);
    ASSERT_TRUE(font->RenderText(u"WWWW", 30, 20, 0, bitmap.view));
    bool inside = false;
    for (int32_t row = 0; row < 64; ++row) {
        for (int32_t x = 0; x < 64; ++x) {
            const uint32_t t = bitmap.Texel(x, row);
            // Outside the box the value must be 0 and not the 0xAB fill, so the whole bitmap is
            // cleared and not just the box.
            if (x >= 30 || row >= 20) EXPECT_EQ(t, 0u) << x << "," << row;
            else inside |= t != 0;
        }
    }
    EXPECT_TRUE(inside);
    EXPECT_EQ(bitmap.pixels.back(), 0xAB) << "nothing past the bitmap";
    // Right-aligned text wider than the box starts left of column 0.
    Bitmap cut(32, 32, 16);
    ASSERT_TRUE(font->RenderText(u"WWWWWW", 32, 32, DT_RIGHT, cut.view));
    EXPECT_EQ(cut.pixels.back(), 0xAB);
    bool drawn = false;
    for (int32_t row = 0; row < 32; ++row) {
        // Ink in the first four columns shows that text starting left of the bitmap is clipped
        // glyph by glyph or texel by texel, not dropped.
        for (int32_t x = 0; x < 4; ++x) drawn |= cut.Texel(x, row) != 0;
    }
    EXPECT_TRUE(drawn) << "cut at column 0";
    // A box larger than the bitmap is cut at the bitmap.
    Bitmap small(8, 8, 16);
    // The box reaches far beyond the 8 by 8 bitmap, so the drawing has to stop at the smaller of
    // the two.
    EXPECT_TRUE(font->RenderText(u"Big text", 200, 100, 0, small.view));
    EXPECT_EQ(small.pixels.back(), 0xAB);
}

TEST_F(FreeTypeFontTest, GammaShapesCoverage) {
    m_game.SetConfig(R"(<Fonts><render name="DejaVu Sans" size="21" gamma="3.0"/></Fonts>)");
    // The new configuration needs a new manager. Resetting first means two never live at once;
    // plain assignment would build the new one before destroying the old.
    m_manager.reset();
    m_manager = std::make_unique<FontManager>();
    // Size 20 matches no entry and keeps the built-in gamma, while size 21 gets 3.0. The sizes are
    // one apart so the letters stay nearly alike.
    auto normal = Make(20);
    auto bright = Make(21);
    Bitmap a(64, 32), b(64, 32);
    ASSERT_TRUE(normal->RenderText(u"o", 64, 32, 0, a.view));
    ASSERT_TRUE(bright->RenderText(u"o", 64, 32, 0, b.view));
    uint64_t sumA = 0, sumB = 0;
    // Alpha is the fourth byte of each texel, hence the start at 3 and the step of 4.
    for (size_t i = 3; i < a.pixels.size(); i += 4) sumA += a.pixels[i];
    for (size_t i = 3; i < b.pixels.size(); i += 4) sumB += b.pixels[i];
    EXPECT_GT(sumB, sumA) << "a higher gamma lifts partial coverage";
}

TEST_F(FreeTypeFontTest, OutlandishConfiguredValuesStaySafe) {
    m_game.SetConfig(R"(<Fonts>
        <render name="DejaVu Sans" size="20" gamma="-2" heightMultiplier="1e300"/>
        <render name="DejaVu Sans" size="21" gamma="nan" heightMultiplier="nan"/>
        <render name="DejaVu Sans" size="22" gamma="1e-300" heightMultiplier="-1e300" offsetLeftAlign="2147483647,-2147483648"/>
    </Fonts>)");
    m_manager.reset();
    m_manager = std::make_unique<FontManager>();
    // Each size picks one entry: a negative gamma, values that are not numbers, and extreme ones.
    // The text has two lines so the height multiplier takes part in placing them. Rendering has to
    // succeed and measuring has to return; the pixels are not judged.
    for (int32_t size : {20, 21, 22}) {
        auto font = Make(size);
        Bitmap bitmap(64, 64);
        EXPECT_TRUE(font->RenderText(u"ab\ncd", 64, 64, DT_VCENTER, bitmap.view));
        font->MeasureText(u"ab\ncd");
    }
}

// The font asked for as a GDI font draws carets as carets, in white, and maps
// coverage c to c * c * c / 65025 where the game font applies its gamma.
TEST_F(FreeTypeFontTest, GdiFontsDrawTextLiterallyWithTheirAlphaCurve) {
    // Gamma 1 leaves the game font's coverage almost unchanged, so its alpha can serve as the
    // input of the GDI curve.
    m_game.SetConfig(R"(<Fonts><render name="DejaVu Sans" size="20" gamma="1.0"/></Fonts>)");
    m_manager.reset();
    m_manager = std::make_unique<FontManager>();
    FontDescriptor d;
    d.face = u"DejaVu Sans";
    d.size = 20;
    GdiFont gdi(d, false);
    FreeTypeFont game(d, false);
    ASSERT_TRUE(gdi.IsValid());

    struct Case {
        const char16_t* text;
        const char16_t* shownByTheGameFont; // what the game font draws of it
    } cases[] = {{u"^FF0000ab", u"ab"}, {u"a^^b", u"a^b"}, {u"x^12", u"x"}};
    // The game font draws just what remains after markup, such as "ab", while the GDI font draws
    // all nine characters of "^FF0000ab". Its last inked column therefore has to lie further
    // right.
    for (const Case& c : cases) {
        Bitmap literal(200, 32), markup(200, 32);
        ASSERT_TRUE(gdi.RenderText(c.text, 200, 32, 0, literal.view));
        ASSERT_TRUE(game.RenderText(c.shownByTheGameFont, 200, 32, 0, markup.view));
        int32_t literalRight = 0, markupRight = 0;
        for (int32_t row = 0; row < 32; ++row) {
            for (int32_t x = 0; x < 200; ++x) {
                const uint32_t t = literal.Texel(x, row);
                // Colour is checked only where there is some coverage, as cleared texels are 0
                // throughout.
                if (t >> 24) {
                    literalRight = std::max(literalRight, x);
                    EXPECT_EQ(t & 0xFFFFFF, 0xFFFFFFu) << "white only";
                }
                if (markup.Texel(x, row) >> 24) markupRight = std::max(markupRight, x);
            }
        }
        EXPECT_GT(literalRight, markupRight) << "every character is drawn: " << WideToUtf8(c.text);
    }

    Bitmap curve(64, 32), linear(64, 32);
    ASSERT_TRUE(gdi.RenderText(u"o", 64, 32, 0, curve.view));
    ASSERT_TRUE(game.RenderText(u"o", 64, 32, 0, linear.view));
    int partial = 0;
    for (size_t i = 3; i < curve.pixels.size(); i += 4) {
        const int c = linear.pixels[i];
        // The game font's table at gamma 1 may round a coverage one down.
        const int low = c * c * c / GdiFont::kGdiAlphaDivisor, high = (c + 1) * (c + 1) * (c + 1) / GdiFont::kGdiAlphaDivisor;
        // For c = 128 the curve gives 2097152 / 65025 = 32, and 33 for 129, so both are accepted.
        // At 255 it gives exactly 255, and the next value up would no longer fit a byte, which is
        // why the upper choice is left out there.
        EXPECT_TRUE(curve.pixels[i] == low || (c < 255 && curve.pixels[i] == high)) << i << ": " << c;
        partial += c > 0 && c < 255;
    }
    // If every texel were empty or full, the curve would hardly be tested, since 0 and 255 map to
    // themselves.
    EXPECT_GT(partial, 0) << "the letter has soft edges to map";
}

// The GDI font measures a text as GDI's text extent does: the whole string on
// one line, the sum of its characters' whole-pixel advances (no pair
// kerning), and the height of the font's ascent and descent whatever the text.
TEST_F(FreeTypeFontTest, GdiFontsMeasureTheTextExtent) {
    FontDescriptor d;
    d.face = u"DejaVu Sans";
    d.size = 20;
    GdiFont gdi(d, false);
    ASSERT_TRUE(gdi.IsValid());
    // The height of one short text is the reference for all the others, including the empty one.
    const int32_t height = gdi.MeasureText(u"x").height;
    EXPECT_GT(height, 20) << "ascent and descent exceed the em";
    for (const char16_t* text : {u"AV", u"To", u"Hello", u"a b", u"ff", u"W.", u"a\nb", u"a\r\nb"}) {
        const WString s = text;
        int32_t sum = 0;
        // Measures each character alone and adds the widths. Equality for "AV" and "To" rules out
        // kerning, for "ff" a joined glyph, and for the texts with "\n" a line break, whose
        // characters count like the rest.
        for (char16_t c : s) sum += gdi.MeasureText(WString(1, c)).width;
        const TextSize extent = gdi.MeasureText(s);
        EXPECT_EQ(extent.width, sum) << WideToUtf8(s) << ": one advance per character";
        EXPECT_EQ(extent.height, height) << WideToUtf8(s) << ": one line";
    }
    EXPECT_EQ(gdi.MeasureText(u"").width, 0);
    EXPECT_EQ(gdi.MeasureText(u"").height, height);
    d.face = u"Nothing Like It";
    EXPECT_EQ(GdiFont(d, false).MeasureText(u"abc").width, 0);
}

// An underlined GDI font draws a solid line under each line of text, spaces
// included, as wide as the line; without the attribute no line is drawn.
TEST_F(FreeTypeFontTest, UnderlinedGdiFontsDrawALineUnderEachLine) {
    FontDescriptor d;
    d.face = u"DejaVu Sans";
    d.size = 20;
    // Built before the underline flag is set, so the two fonts differ in nothing else.
    GdiFont plain(d, false);
    d.underline = 1;
    GdiFont underlined(d, false);
    ASSERT_TRUE(underlined.IsValid());

    // The rows holding an opaque run across the columns [from, to).
    const auto solidRows = [](const Bitmap& b, int32_t from, int32_t to) {
        std::vector<int32_t> rows;
        for (int32_t row = 0; row < b.view.height; ++row) {
            bool solid = true;
            // A row counts only if all its columns are fully opaque white. An empty range would
            // make every row count, so callers must pass from smaller than to.
            for (int32_t x = from; x < to && solid; ++x) solid = b.Texel(x, row) == 0xFFFFFFFFu;
            if (solid) rows.push_back(row);
        }
        return rows;
    };
    // The run of spaces leaves a gap without ink, where nothing but an underline can make a solid
    // row.
    const WString text = u"a    b";
    const int32_t width = underlined.MeasureText(text).width;
    const int32_t aRight = underlined.MeasureText(u"a").width;
    Bitmap with(128, 64), without(128, 64);
    ASSERT_TRUE(underlined.RenderText(text, 128, 64, 0, with.view));
    ASSERT_TRUE(plain.RenderText(text, 128, 64, 0, without.view));
    // The line starts where the first letter's ink does, give or take its side bearing.
    int32_t lowestInk = 64, firstInk = 128;
    for (int32_t row = 0; row < 64; ++row) {
        for (int32_t x = 0; x < 128; ++x) {
            if (!(without.Texel(x, row) >> 24)) continue;
            // Rows count upwards from the bottom of the bitmap, so the smallest inked row is the
            // foot of the letters. Both minima start one past the last index, and the first inked
            // texel replaces them.
            lowestInk = std::min(lowestInk, row);
            firstInk = std::min(firstInk, x);
        }
    }
    // The control: between the two letters the font without the attribute has no solid row.
    EXPECT_TRUE(solidRows(without, firstInk + aRight, firstInk + width - aRight).empty());
    // Stops 3 columns early because firstInk may lie a little to the right of where the line
    // starts, which shifts the line's end left by the same amount.
    const std::vector<int32_t> rows = solidRows(with, firstInk, firstInk + width - 3);
    ASSERT_FALSE(rows.empty()) << "a line under the letters and the spaces between them";
    EXPECT_LT(rows.back(), lowestInk + 1) << "the line lies at or below the foot of the letters";
    // The 2 extra columns allow for the same uncertainty on the right.
    EXPECT_TRUE(solidRows(with, firstInk + width + 2, 128).empty()) << "no wider than the line";
    // Two lines of text: two lines drawn, each under its own text.
    Bitmap twoLines(128, 64);
    ASSERT_TRUE(underlined.RenderText(u"ab\ncd", 128, 64, 0, twoLines.view));
    const std::vector<int32_t> both = solidRows(twoLines, firstInk, firstInk + underlined.MeasureText(u"ab").width - 3);
    ASSERT_GE(both.size(), 2u);
    // A single thin line could also fill two neighbouring rows, so the distance of at least 10 is
    // what proves two separate lines at size 20.
    EXPECT_GE(both.back() - both.front(), 10) << "one line under each row of text";
    // Cut at the box like the letters.
    Bitmap cut(64, 64, 16);
    // The text is far wider than the 40-column box and the bitmap is wider than the box, so an
    // underline running on would show in columns 40 to 63.
    ASSERT_TRUE(underlined.RenderText(u"a long underlined text", 40, 64, 0, cut.view));
    for (int32_t row = 0; row < 64; ++row) {
        for (int32_t x = 40; x < 64; ++x) EXPECT_EQ(cut.Texel(x, row), 0u) << x << "," << row;
    }
    EXPECT_EQ(cut.pixels.back(), 0xAB);
}
