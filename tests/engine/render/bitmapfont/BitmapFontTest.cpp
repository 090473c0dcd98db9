// Bitmap fonts: reading ".fnt" files, sharing them by face, laying text out
// and drawing the generated sample font on the software device.
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/render/text/TextTestSupport.h"

#include "engine/render/Materials.h"
#include "engine/render/Matrix3.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/bitmapfont/BitmapTextQuads.h"
#include "engine/render/text/FontDescriptor.h"
#include "tools/fontgen/FontGen.h"

namespace rendertest {
namespace {

// 'A' and 'B' of easy metrics; 'A' then 'B' kerns by -2.
const char* kSmallFont = R"(<font>
  <common lineHeight="20" base="16" scaleW="64" scaleH="32" pages="1"/>
  <pages><page id="0" file="small.png"/></pages>
  <chars>
    <char id="65" x="0" y="0" width="10" height="12" xoffset="0" yoffset="2" xadvance="11" page="0" chnl="15"/>
    <char id="66" x="16" y="8" width="8" height="12" xoffset="1" yoffset="2" xadvance="10" page="0" chnl="15"/>
    <char id="66" x="16" y="0" width="8" height="12" xoffset="1" yoffset="2" xadvance="10" page="0" chnl="15"/>
    <char id="32" x="0" y="0" width="0" height="0" xoffset="0" yoffset="0" xadvance="5" page="0" chnl="15"/>
    <char id="67" x="0" y="0" width="4" height="4" xoffset="0" yoffset="0" xadvance="4" page="3" chnl="15"/>
  </chars>
  <kernings><kerning first="65" second="66" amount="-2"/></kernings>
</font>)";

class BitmapFontFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        resources = std::make_unique<ResourceManager>();
        game.files[u"fonts\\small.fnt"] = texttest::Bytes(kSmallFont);
    }
    const BitmapGlyphQuad& Quad(const BitmapTextQuads& text, size_t i) { return text.Quads().at(i); }

    texttest::GameFiles game;
};

TEST_F(BitmapFontFixture, ReadsMetricsCharactersAndKernings) {
    BitmapFontData* font = BitmapFontData::Acquire(u"small.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetLineHeight(), 20);
    EXPECT_EQ(font->GetBase(), 16);
    EXPECT_EQ(font->GetExtraAdvance(), 0);
    ASSERT_EQ(font->GetPages().size(), 1u);
    EXPECT_NE(font->GetPages()[0], 0u);
    EXPECT_EQ(font->CharCount(), 4u);
    const BitmapCharInfo* b = font->FindChar(u'B');
    ASSERT_NE(b, nullptr);
    // The repeated code replaced the first one.
    EXPECT_FLOAT_EQ(b->uL, 0.25f);
    EXPECT_FLOAT_EQ(b->vT, 0.0f);
    EXPECT_FLOAT_EQ(b->uR, 0.375f);
    EXPECT_FLOAT_EQ(b->vB, 0.375f);
    EXPECT_EQ(b->textureId, font->GetPages()[0]);
    EXPECT_EQ(font->FindChar(u'C')->textureId, 0u); // its page is past "pages"
    int32_t amount = 0;
    EXPECT_TRUE(font->FindKerning(u'A', u'B', amount));
    EXPECT_EQ(amount, -2);
    EXPECT_FALSE(font->FindKerning(u'B', u'A', amount));
    font->Release();
}

TEST_F(BitmapFontFixture, TextsOfOneFaceShareTheDataWhileHeld) {
    auto first = std::make_unique<BitmapTextQuads>();
    auto second = std::make_unique<BitmapTextQuads>();
    ASSERT_TRUE(first->SetFont(u"small.fnt"));
    ASSERT_TRUE(second->SetFont(u"small.fnt"));
    EXPECT_EQ(first->GetFont(), second->GetFont());
    EXPECT_EQ(BitmapFontData::RegisteredCount(), 1u);
    BitmapTextQuads copy;
    copy.ShareFont(*first);
    EXPECT_EQ(copy.GetFont(), first->GetFont());
    copy.ShareFont(BitmapTextQuads{});
    EXPECT_EQ(copy.GetFont(), nullptr);
    first.reset();
    EXPECT_NE(BitmapFontData::Find(u"small.fnt"), nullptr);
    second.reset();
    EXPECT_EQ(BitmapFontData::Find(u"small.fnt"), nullptr);
    EXPECT_EQ(resources->ResourceCount(), 0u); // the page texture went with the font

    BitmapTextQuads again;
    ASSERT_TRUE(again.SetFont(u"small.fnt"));
    EXPECT_EQ(BitmapFontData::RegisteredCount(), 1u);
}

TEST_F(BitmapFontFixture, BadFilesGiveNoFontAndKeepTheFontHeld) {
    const struct {
        const char* what;
        const char* xml;
    } cases[] = {
        {"no common", "<font><chars/></font>"},
        {"no chars", R"(<font><common lineHeight="1" scaleW="8" scaleH="8" pages="0"/></font>)"},
        {"no pages count", R"(<font><common lineHeight="1" scaleW="8" scaleH="8"/><chars/></font>)"},
        {"too many pages", R"(<font><common lineHeight="1" scaleW="8" scaleH="8" pages="100000000"/><chars/></font>)"},
        {"negative pages", R"(<font><common lineHeight="1" scaleW="8" scaleH="8" pages="-1"/><chars/></font>)"},
        {"no page size", R"(<font><common lineHeight="1" scaleW="0" scaleH="8" pages="1"/><chars/></font>)"},
        {"not XML", "<font><common"},
    };
    BitmapTextQuads text;
    ASSERT_TRUE(text.SetFont(u"small.fnt"));
    for (const auto& c : cases) {
        game.files[u"fonts\\bad.fnt"] = texttest::Bytes(c.xml);
        XmlDocumentCache::GetInstance()->Remove(u"fonts\\bad.fnt");
        EXPECT_EQ(BitmapFontData::Acquire(u"bad.fnt"), nullptr) << c.what;
        EXPECT_FALSE(text.SetFont(u"bad.fnt")) << c.what;
        EXPECT_EQ(text.GetFont(), BitmapFontData::Find(u"small.fnt")) << c.what;
        EXPECT_EQ(BitmapFontData::Find(u"bad.fnt"), nullptr) << c.what;
    }
    EXPECT_FALSE(text.SetFont(u"missing.fnt"));
    EXPECT_NE(text.GetFont(), nullptr);
}

TEST_F(BitmapFontFixture, LayoutPlacesKernsAndSkips) {
    BitmapTextQuads text;
    ASSERT_TRUE(text.SetFont(u"small.fnt"));
    text.Layout(u"A", 100, 100, 0);
    // The top extent starts at 1, so it stays 1 although the glyph starts at 2.
    EXPECT_EQ(text.GetRenderSize().width, 10);
    EXPECT_EQ(text.GetRenderSize().height, 13);

    text.Layout(u"AB", 100, 100, 0);
    ASSERT_EQ(text.Quads().size(), 2u);
    EXPECT_FLOAT_EQ(Quad(text, 1).x0, 11 - 2 + 1); // pen 11, kerning -2, xoffset 1
    // A character missing from the font is skipped and breaks the pair.
    text.Layout(u"AxB", 100, 100, 0);
    ASSERT_EQ(text.Quads().size(), 2u);
    EXPECT_FLOAT_EQ(Quad(text, 1).x0, 12);

    text.Layout(u"", 100, 100, 0);
    EXPECT_TRUE(text.Quads().empty());
    EXPECT_EQ(text.GetRenderSize().width, 0);
    EXPECT_EQ(text.GetRenderSize().height, 0);

    // CR LF ends two lines: an empty one between.
    text.Layout(u"A\r\nA", 100, 100, 0);
    ASSERT_EQ(text.Quads().size(), 2u);
    EXPECT_FLOAT_EQ(Quad(text, 1).x0, 0);
    EXPECT_FLOAT_EQ(Quad(text, 1).y0, 2 + 40);
}

TEST_F(BitmapFontFixture, WordsWrapAndLinesAlign) {
    BitmapTextQuads text;
    ASSERT_TRUE(text.SetFont(u"small.fnt"));
    // "AA" is 21 wide, the space takes it to 27: a box of 30 holds the first word only.
    text.Layout(u"AA AA", 30, 100, DT_WORDBREAK);
    ASSERT_EQ(text.Quads().size(), 5u);
    EXPECT_FLOAT_EQ(Quad(text, 3).x0, 0); // the second word starts at its first character's xoffset
    EXPECT_FLOAT_EQ(Quad(text, 3).y0, 22);
    EXPECT_FLOAT_EQ(Quad(text, 4).x0, 11);
    EXPECT_FLOAT_EQ(Quad(text, 1).y0, 2);
    text.Layout(u"AA AA", 30, 100, 0);
    EXPECT_FLOAT_EQ(Quad(text, 3).y0, 2);

    // Centre: the line width is the last character's x0 less its xoffset (11).
    text.Layout(u"AA", 40, 100, DT_CENTER);
    EXPECT_FLOAT_EQ(Quad(text, 0).x0, 14); // (40 - 11) / 2, toward zero
    text.Layout(u"AA", 40, 100, DT_RIGHT);
    EXPECT_FLOAT_EQ(Quad(text, 0).x0, 29);
    // A text that begins with a line feed is not aligned at all.
    text.Layout(u"\nAA", 40, 100, DT_CENTER);
    EXPECT_FLOAT_EQ(Quad(text, 0).x0, 0);

    // Bottom: the text height is the last quad's y1 less its yoffset (12).
    text.Layout(u"A", 40, 50, DT_BOTTOM);
    EXPECT_FLOAT_EQ(Quad(text, 0).y0, 2 + 38);
    text.Layout(u"A", 40, 50, DT_VCENTER);
    EXPECT_FLOAT_EQ(Quad(text, 0).y0, 2 + 19);
    // Measuring leaves the laid-out quads alone.
    const BitmapTextSize measured = text.Measure(u"AB", 40, 50, 0);
    EXPECT_EQ(measured.width, 18); // B from 11 - 2 + 1 to 18
    EXPECT_EQ(measured.height, 13);
    EXPECT_EQ(text.Quads().size(), 1u);
}

TEST_F(BitmapFontFixture, GeneratedFontDrawsItsGlyphsPixelForPixel) {
    const fontgen::GeneratedFont generated = fontgen::MakeFont("gen");
    game.files[u"fonts\\gen.fnt"] = texttest::Bytes(generated.fnt);
    const std::string png = imagegen::EncodePng(generated.page, true);
    game.files[u"fonts\\" + Utf8ToWide(generated.pageFile)] = texttest::Bytes(png);
    MakeReady();
    BitmapTextQuads text;
    ASSERT_TRUE(text.SetFont(u"gen.fnt"));
    EXPECT_GT(text.GetFont()->CharCount(), 60u);
    text.Layout(u"LT 7a", 200, 50, 0);
    ASSERT_EQ(text.Quads().size(), 5u);
    EXPECT_FLOAT_EQ(Quad(text, 1).x0, fontgen::kAdvance + fontgen::kKerningLT);

    Matrix3 world;
    world.m[6] = 10.7f; // cut to whole pixels without filtering
    world.m[7] = 20.2f;
    manager->SetBackgroundColor(0xFF000000);
    manager->Hooks().renderScene = [&](RenderManager& m) {
        text.Render(*m.GetBatcher(), world, 0xFFFFFFFF, eMaterialAlpha, false);
    };
    manager->RenderFrame();
    manager->Hooks().renderScene = nullptr;
    const char* chars = "LT 7a";
    for (size_t i = 0, q = 0; chars[i]; ++i) {
        if (chars[i] == ' ') {
            ++q;
            continue;
        }
        const BitmapGlyphQuad& quad = Quad(text, q++);
        for (int y = 0; y < fontgen::kGlyphHeight; ++y)
            for (int x = 0; x < fontgen::kGlyphWidth; ++x) {
                const uint32_t expected = fontgen::GlyphPixel(chars[i], x, y) ? 0xFFFFFFu : 0u;
                ASSERT_EQ(Pixel(10 + uint32_t(quad.x0) + uint32_t(x), 20 + uint32_t(quad.y0) + uint32_t(y)), expected)
                    << chars[i] << " " << x << "," << y;
            }
    }
}

} // namespace
} // namespace rendertest
