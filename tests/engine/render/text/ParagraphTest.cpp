/*
 * Lays out short texts with a real face and checks lines, pen positions, alignment offsets and
 * bounds. SetUp gets DejaVu Sans from the font manager through a set of test game files and scales
 * it to 20 pixels. Expected values come from the face's metrics or from an earlier layout, not
 * from fixed pixel numbers. The tests share one Paragraph per fixture, so each Layout call
 * replaces the lines read before, and a width or position needed later must be saved first.
 */
#include "engine/render/text/Paragraph.h"

#include "engine/render/text/FontDescriptor.h"
#include "engine/render/text/FontManager.h"
#include "engine/render/text/LineBreaks.h"
#include "engine/render/text/OtfFont.h"
#include "tests/engine/render/text/OtfBuilder.h"
#include "tests/engine/render/text/TextTestSupport.h"

#include <gtest/gtest.h>

using namespace TolvEngine;
using namespace texttest;

namespace {

class ParagraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        TEXT_REQUIRE_DEJAVU();
        // The file is registered before the manager is made; the monospace test below keeps the
        // same order.
        m_game.files[u"fonts\\DejaVuSans.ttf"] = DejaVu();
        m_manager = std::make_unique<FontManager>();
        FontDescriptor request;
        request.face = u"DejaVu Sans";
        request.size = 20;
        FontRenderOptions ignored;
        m_face = m_manager->FindFace(request, true, ignored);
        ASSERT_NE(m_face, nullptr);
        // Sizes are in 1/64 point, and at 72 dpi a point is a pixel, so the em is 20 pixels. A
        // width of 0 means the same as the height.
        FT_Set_Char_Size(m_face, 0, 20 * 64, 72, 72);
    }
    // Plain options (no offsets, single spacing) unless given.
    Paragraph& Layout(const std::u16string& text, uint32_t flags, int32_t width, int32_t height,
                      FontRenderOptions options = {}) {
        // The reference returned is the shared paragraph, valid for reading until the next layout.
        m_paragraph.Layout(options, m_face, text.data(), text.size(), flags, width, height);
        return m_paragraph;
    }
    // at() throws for a missing line, so a wrong line count fails the test instead of reading past
    // the end.
    std::u16string LineText(size_t line) const {
        std::u16string text;
        for (const ParagraphGlyph& g : m_paragraph.GetLines().at(line).glyphs) text.push_back(g.character);
        return text;
    }
    // FreeType gives the height in 1/64 pixel; the shift rounds it down to whole pixels.
    int32_t LineHeight() const { return int32_t(m_face->size->metrics.height >> 6); }
    // Overwrites the current layout. It can still be used inside the arguments of Layout, which
    // are evaluated before the new layout starts. Without DT_WORDBREAK the zero box does not wrap
    // the text.
    int32_t Width(const std::u16string& text) {
        Layout(text, 0, 0, 0);
        return m_paragraph.GetLines().at(0).GetWidth();
    }

    GameFiles m_game;
    std::unique_ptr<FontManager> m_manager;
    FT_Face m_face = nullptr;
    // Declared last and so destroyed first, while the manager and the files still exist.
    Paragraph m_paragraph;
};

} // namespace

TEST_F(ParagraphTest, LineBreaks) {
    struct Case {
        std::u16string text;
        uint32_t flags;
        std::vector<std::u16string> lines;
    };
    // A carriage return anywhere takes over: in "a\nb\rc" the line feed no longer breaks and
    // simply vanishes. With line feeds alone each one breaks, and in single-line mode neither
    // character does.
    const std::vector<Case> cases = {
        {u"a\r\nb", 0, {u"a", u"b"}},
        {u"a\nb", 0, {u"a", u"b"}},
        {u"a\rb", 0, {u"a", u"b"}},
        {u"a\nb\rc", 0, {u"ab", u"c"}},
        {u"a\r\nb\nc", DT_SINGLELINE, {u"abc"}},
    };
    for (const Case& c : cases) {
        Layout(c.text, c.flags, 500, 100);
        ASSERT_EQ(m_paragraph.GetLines().size(), c.lines.size());
        for (size_t i = 0; i < c.lines.size(); ++i) EXPECT_EQ(LineText(i), c.lines[i]);
    }
}

TEST_F(ParagraphTest, PenPositionsAdvanceAndFirstGlyphStartsAtZero) {
    Layout(u"AV", 0, 500, 100);
    const auto& glyphs = m_paragraph.GetLines().at(0).glyphs;
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].pen, 0.0);
    EXPECT_GT(glyphs[1].pen, 5.0);
    // The pen keeps its fraction; x is the pen cut to a whole pixel.
    EXPECT_EQ(glyphs[1].x, int32_t(glyphs[1].pen));
}

TEST_F(ParagraphTest, BaselinesAndHeightMultiplier) {
    FontRenderOptions options;
    // A multiplier of 0 gives the plain line height, as the step checked below shows.
    options.heightMultiplier = 0;
    Layout(u"a\nb\nc", 0, 500, 200, options);
    const auto& lines = m_paragraph.GetLines();
    ASSERT_EQ(lines.size(), 3u);
    // The descender is negative, so this is the distance from the top of the line to its baseline.
    // Baselines count upwards from the bottom of the box, so the first one is 200 - b and later
    // ones are smaller.
    const int32_t b = int32_t((m_face->size->metrics.height + m_face->size->metrics.descender) >> 6);
    EXPECT_EQ(lines[0].baseline, 200 - b);
    EXPECT_EQ(lines[0].baseline - lines[1].baseline, int32_t(m_face->size->metrics.height / 64.0));
    options.heightMultiplier = 2.0;
    Layout(u"a\nb", 0, 500, 200, options);
    // The multiplier is applied before the cut to whole pixels: a height of 23.5 would step 47,
    // not 2 * 23. The reference taken above shows the new layout.
    EXPECT_EQ(lines[0].baseline - lines[1].baseline, int32_t(m_face->size->metrics.height / 64.0 * 2.0));
}

TEST_F(ParagraphTest, BlankLinesKeepTheirPlace) {
    // The text makes four lines: "a", a blank one, "b" and an empty one after the last break. Only
    // two are kept, but "b" stays two steps below "a".
    Layout(u"a\n\nb\n", DT_BOTTOM, 500, 200);
    const auto& lines = m_paragraph.GetLines();
    ASSERT_EQ(lines.size(), 2u) << "blank and trailing lines are removed";
    const int32_t step = int32_t(m_face->size->metrics.height / 64.0);
    EXPECT_EQ(lines[0].baseline - lines[1].baseline, 2 * step);
    EXPECT_EQ(m_paragraph.GetOffsetY(), 4 * LineHeight() - 200) << "four lines count for the alignment";
}

TEST_F(ParagraphTest, HorizontalAlignment) {
    // Measured first, because the layouts below replace this one.
    const int32_t w = Width(u"abc");
    Layout(u"abc", DT_CENTER, 101, 50);
    EXPECT_EQ(m_paragraph.GetLines()[0].xOffset, (101 - w) / 2);
    Layout(u"abc", DT_RIGHT, 101, 50);
    EXPECT_EQ(m_paragraph.GetLines()[0].xOffset, 101 - w);
    // Right alignment in a box one pixel too narrow gives -1; single-line mode raises that to 0.
    Layout(u"abc", DT_RIGHT | DT_SINGLELINE, w - 1, 50);
    EXPECT_EQ(m_paragraph.GetLines()[0].xOffset, 0) << "a too wide single line starts at the left";
    Layout(u"abc", DT_RIGHT, w - 1, 50);
    EXPECT_EQ(m_paragraph.GetLines()[0].xOffset, -1) << "without single-line mode it is aligned";
}

TEST_F(ParagraphTest, WrapBreaksBeforeTheSecondWordAndDropsTheSpace) {
    // The "w" starts one pixel inside the box and the rest of the word runs out of it, so the
    // break falls before "world".
    Layout(u"Hello world", DT_WORDBREAK, Width(u"Hello ") + 1, 100);
    ASSERT_EQ(m_paragraph.GetLines().size(), 2u);
    EXPECT_EQ(LineText(0), u"Hello");
    EXPECT_EQ(LineText(1), u"world");
    EXPECT_EQ(m_paragraph.GetLines()[1].glyphs[0].x, 0);
    // The break glyph must start inside the box.
    Layout(u"one two three", DT_WORDBREAK, Width(u"one two") + 1, 200);
    // The box ends before "three" starts, so the break goes back to the one before "two". Wide
    // enough for the space as well, as in the next layout, the box lets "three" start inside and
    // "one two" stays together.
    ASSERT_EQ(m_paragraph.GetLines().size(), 3u);
    EXPECT_EQ(LineText(0), u"one");
    Layout(u"one two three", DT_WORDBREAK, Width(u"one two ") + 1, 200);
    ASSERT_EQ(m_paragraph.GetLines().size(), 2u);
    EXPECT_EQ(LineText(0), u"one two");
    EXPECT_EQ(LineText(1), u"three");
}

TEST_F(ParagraphTest, LongWordBreaksAtItsLastGlyphInsideTheBox) {
    Layout(u"abcdefghij", 0, 0, 0);
    std::vector<int32_t> xs;
    for (const ParagraphGlyph& g : m_paragraph.GetLines()[0].glyphs) xs.push_back(g.x);
    // The box ends exactly where the sixth glyph starts, and the first line keeps the five before
    // it.
    const int32_t box = xs[5];
    Layout(u"abcdefghij", DT_WORDBREAK, box, 300);
    ASSERT_GE(m_paragraph.GetLines().size(), 2u);
    EXPECT_EQ(LineText(0), u"abcde");
    // The rest may wrap again, so only its first character is certain.
    EXPECT_EQ(LineText(1).substr(0, 1), u"f");
}

TEST_F(ParagraphTest, NarrowBoxesEndWithOneGlyphPerLine) {
    Layout(u"W", DT_WORDBREAK, 1, 300);
    EXPECT_EQ(m_paragraph.GetLines().size(), 1u) << "one glyph is never wrapped";
    // Even with no width a line keeps one glyph, which is what makes the wrapping end.
    Layout(u"WWW", DT_WORDBREAK, 0, 300);
    ASSERT_EQ(m_paragraph.GetLines().size(), 3u);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(LineText(i), u"W");
}

TEST_F(ParagraphTest, AlignmentOffsets) {
    const FontRenderOptions defaults = FontRenderOptions::BuiltIn();
    struct Case {
        uint32_t flags;
        int32_t x;
        int32_t y;
    };
    const int32_t total = LineHeight();
    // The built-in offsets depend on the alignment: x is 2 at the left, 0 when centred and -3 at
    // the right; y is 3 down from the top, 3 up from the bottom and none when centred. With a line
    // of 23 pixels, DT_BOTTOM would give 23 - 100 + 3 = -74.
    const std::vector<Case> cases = {
        {0, 2, -3},
        {DT_BOTTOM, 2, total - 100 + 3},
        {DT_VCENTER, 2, -((100 - total) / 2)},
        {DT_CENTER, 0, -3},
        {DT_RIGHT, -3, -3},
    };
    for (const Case& c : cases) {
        Layout(u"a", c.flags, 200, 100, defaults);
        EXPECT_EQ(m_paragraph.GetOffsetX(), c.x) << c.flags;
        EXPECT_EQ(m_paragraph.GetOffsetY(), c.y) << c.flags;
    }
}

TEST_F(ParagraphTest, MeasuredTextIsTwoWiderAndThreeTallerWithTheDefaults) {
    Layout(u"Text", 0, 0, 0);
    const TextBounds plain = m_paragraph.GetBounds();
    Layout(u"Text", 0, 0, 0, FontRenderOptions::BuiltIn());
    const TextBounds offset = m_paragraph.GetBounds();
    // The same 2 and 3 pixels that shift left- and top-aligned text are added to the measured
    // size.
    EXPECT_EQ(offset.right - offset.left, plain.right - plain.left + 2);
    EXPECT_EQ(offset.top - offset.bottom, plain.top - plain.bottom + 3);
    EXPECT_EQ(plain.top - plain.bottom, LineHeight());
    Layout(u"", 0, 0, 0);
    const TextBounds empty = m_paragraph.GetBounds();
    EXPECT_EQ(empty.right - empty.left, 0);
}

TEST(LineBreaks, SoftBreaksFallBeforeWords) {
    const std::u16string text = u"ab cd-ef";
    const std::vector<uint8_t> marks = FindLineBreaks(text.data(), text.size());
    ASSERT_EQ(marks.size(), text.size());
    // A mark belongs to the character that may start the next line: index 3 is "c", index 6 is
    // "e". The space at index 2 is flagged only as white space.
    EXPECT_TRUE(marks[3] & kSoftBreak);
    EXPECT_TRUE(marks[6] & kSoftBreak) << "after a hyphen";
    EXPECT_FALSE(marks[1] & kSoftBreak);
    EXPECT_FALSE(marks[2] & kSoftBreak) << "not before the space";
    EXPECT_TRUE(marks[2] & kWhiteSpace);
    EXPECT_FALSE(marks[0] & kSoftBreak);
}

TEST_F(ParagraphTest, FreeTypeKerningMovesThePen) {
    ASSERT_TRUE(FT_HAS_KERNING(m_face)) << "DejaVu Sans carries a 'kern' table";
    const FT_UInt a = FT_Get_Char_Index(m_face, u'A');
    const FT_UInt v = FT_Get_Char_Index(m_face, u'V');
    FT_Vector kerning{};
    ASSERT_EQ(FT_Get_Kerning(m_face, a, v, FT_KERNING_DEFAULT, &kerning), 0);
    // With a kerning of zero the comparison below would prove nothing.
    ASSERT_NE(kerning.x, 0);
    FontRenderOptions options;
    options.loadFlags = FT_LOAD_NO_HINTING; // no hinting deltas
    Layout(u"AV", 0, 500, 100, options);
    const auto& glyphs = m_paragraph.GetLines().at(0).glyphs;
    // FreeType's kerning is in 1/64 pixel and is added to the advance of the glyph before.
    EXPECT_DOUBLE_EQ(glyphs[1].pen, glyphs[0].Advance() + kerning.x / 64.0);
}

TEST_F(ParagraphTest, OpenTypeKerningAppliesWhereFreeTypeHasNone) {
    m_game.files[u"fonts\\DejaVuSansMono.ttf"] = DejaVu("DejaVuSansMono.ttf");
    // Resetting first destroys the old manager before the new one is built. m_face came from the
    // old one and is not used again until it is replaced below.
    m_manager.reset();
    m_manager = std::make_unique<FontManager>();
    FontDescriptor request;
    request.face = u"DejaVu Sans Mono";
    FontRenderOptions ignored;
    FT_Face mono = m_manager->FindFace(request, true, ignored);
    ASSERT_NE(mono, nullptr);
    // The attached table is for faces without FreeType kerning, so a face that has it cannot show
    // this path.
    if (FT_HAS_KERNING(mono)) GTEST_SKIP() << "this DejaVu Sans Mono has FreeType kerning";
    FT_Set_Char_Size(mono, 0, 20 * 64, 72, 72);
    // The table must name the glyph ids of the loaded face, not made-up ones.
    const uint16_t a = uint16_t(FT_Get_Char_Index(mono, u'A'));
    const uint16_t v = uint16_t(FT_Get_Char_Index(mono, u'V'));
    // A kerning table of our own, attached where the manager attaches it.
    const otftest::Bytes bytes = otftest::Font(
        otftest::kOtto, otftest::Gpos({{otftest::Tag("latn"), true, {0}}}, {{otftest::Tag("kern"), {0}}},
                                      {{2, {otftest::PairPos1(0x4, 0, {{a, {{v, {0, 0, -300, 0}, {}}}}})}}}));
    std::unique_ptr<IOtfFont> kerning(CreateOtfFont(bytes.data(), bytes.size()));
    // The face only borrows the pointer; the local unique_ptr stays the owner.
    mono->generic.data = kerning.get();
    FontRenderOptions options;
    options.loadFlags = FT_LOAD_NO_HINTING;
    m_face = mono;
    Layout(u"AV", 0, 500, 100, options);
    const auto& glyphs = m_paragraph.GetLines().at(0).glyphs;
    // x_scale is a 16.16 factor from font units to 1/64 pixel. In an em of 2048 units at 20
    // pixels, -300 units are about -2.9 pixels, which is why the last check can ask for more than
    // 2.
    const double expected = glyphs[0].Advance() + double(mono->size->metrics.x_scale) * -300 / 65536.0 / 64.0;
    EXPECT_DOUBLE_EQ(glyphs[1].pen, expected);
    EXPECT_LT(glyphs[1].pen, glyphs[0].Advance() - 2);
    // The face and the paragraph outlive this test body but the kerning object does not, so the
    // glyphs are freed and the pointer is cleared here.
    m_paragraph.FreeGlyphs();
    mono->generic.data = nullptr;
}
