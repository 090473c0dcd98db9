/*
 * Tests text drawing at two levels: a font's cache of rendered text images, and the renderer's
 * table of shared fonts. The cache tests pair an in-memory texture host with a font that draws
 * nothing, so the test controls texture sizes, ids, the clock and failures. The renderer tests use
 * real DejaVu faces from in-memory files and reach fonts by table index, from AcquireFont to
 * ReleaseFont. The texture host is global state that FakeHost sets and clears, so a test has one
 * at a time and keeps it alive while textures are released.
 */
#include "engine/render/text/TextRenderer.h"
#include "engine/render/text/FreeTypeFont.h"

#include "engine/render/text/FontManager.h"
#include "tests/engine/render/text/TextTestSupport.h"

#include <gtest/gtest.h>

using namespace TolvEngine;
using namespace texttest;

namespace {

// Textures as plain memory; resource ids count from 1.
class FakeHost : public ITextTextureHost {
public:
    // Ties the global host to one test's scope. Tests declare the host before the font, so the
    // font is destroyed first, while the host is still registered.
    FakeHost() { SetTextTextureHost(this); }
    ~FakeHost() { SetTextTextureHost(nullptr); }

    bool IsDeviceReady() override { return ready; }
    bool SquareTexturesOnly() override { return square; }
    void* CreateLockedTexture(uint32_t width, uint32_t height, TextBitmap& bitmap) override {
        if (failCreate) return nullptr;
        // The vector starts as zeros, four bytes a pixel, so a non-zero byte found later was
        // drawn. Rows have no padding: a texture 128 wide has a pitch of 512.
        auto* texture = new std::vector<uint8_t>(size_t(width) * height * 4);
        bitmap.pixels = texture->data();
        bitmap.pitch = int32_t(width * 4);
        bitmap.width = int32_t(width);
        bitmap.height = int32_t(height);
        created.push_back({width, height});
        ++live;
        return texture;
    }
    void UnlockTexture(void*) override {}
    void ReleaseTexture(void* texture) override {
        delete static_cast<std::vector<uint8_t>*>(texture);
        --live;
    }
    uint32_t RegisterTexture(void* texture, uint32_t, uint32_t) override {
        // Counting before use makes the first id 1 and leaves 0 to mean "no texture". Ids are not
        // reused after a release, so an equal id proves a cache hit.
        resources[++lastId] = texture;
        return lastId;
    }
    void ReleaseResource(uint32_t id) override {
        // at() throws for an id that is unknown or already released, so a double release cannot
        // pass unnoticed.
        ReleaseTexture(resources.at(id));
        resources.erase(id);
    }
    uint32_t GetTickCount() override { return now; }

    bool ready = true;
    bool square = false;
    bool failCreate = false;
    // Moves only when a test changes it, which makes the ageing test exact to the millisecond.
    uint32_t now = 1000;
    int live = 0;
    uint32_t lastId = 0;
    std::map<uint32_t, void*> resources;
    std::vector<std::pair<uint32_t, uint32_t>> created;
};

// Records what it is asked to render.
class RecordingFont : public Font {
public:
    bool IsValid() const override { return true; }
    TextSize MeasureText(const WString&) override { return {}; }
    TextSize MeasureTextWrapped(const WString&, int32_t) override { return {}; }
    // Draws nothing; it checks that the box fits the locked texture. Returning false stands for a
    // draw that fails after its texture has been created.
    bool RenderText(const WString&, int32_t width, int32_t height, uint32_t, TextBitmap& bitmap) override {
        renderedWidths.push_back(width);
        EXPECT_LE(width, bitmap.width);
        EXPECT_LE(height, bitmap.height);
        return !failRender;
    }
    std::vector<int32_t> renderedWidths;
    bool failRender = false;
};

FontDescriptor Request(const char16_t* face, int32_t size = 20) {
    FontDescriptor d;
    d.face = face;
    d.size = size;
    return d;
}

} // namespace

// A 100 x 20 box gets a 128 x 32 texture. The rectangle is shifted by half a texel: u runs from
// 0.5/128 to 100.5/128, v from 19.5/32 at the top to -0.5/32 at the bottom.
TEST(FontCache, TexturesArePowersOfTwoWithHalfTexelRectangles) {
    FakeHost host;
    RecordingFont font;
    const TextImage image = font.GetTextImage(u"text", 100, 20, 0);
    ASSERT_EQ(host.created.size(), 1u);
    EXPECT_EQ(host.created[0], std::make_pair(128u, 32u));
    EXPECT_FLOAT_EQ(image.u0, 0.5f / 128);
    EXPECT_FLOAT_EQ(image.u1, 100.0f / 128 + 0.5f / 128);
    EXPECT_FLOAT_EQ(image.vTop, 20.0f / 32 - 0.5f / 32);
    EXPECT_FLOAT_EQ(image.vBottom, -0.5f / 32);
    EXPECT_NE(image.textureId, 0u);
    const TextImage odd = font.GetTextImage(u"text", 101, 20, 0);
    EXPECT_EQ(host.created[1], std::make_pair(128u, 32u));
    EXPECT_EQ(font.renderedWidths.back(), 102) << "odd boxes render one wider";
    // The extra column is only for rendering: the box is drawn 102 wide, but the rectangle still
    // uses the requested 101.
    EXPECT_FLOAT_EQ(odd.u1, 101.0f / 128 + 0.5f / 128);
    host.square = true;
    font.GetTextImage(u"square", 100, 20, 0);
    EXPECT_EQ(host.created.back(), std::make_pair(128u, 128u));
    // A side that is already a power of two is not doubled, and with square textures the zero
    // height takes the width's 64.
    font.GetTextImage(u"exact", 64, 0, 0);
    EXPECT_EQ(host.created.back(), std::make_pair(64u, 64u));
}

TEST(FontCache, KeyIsTextBoxAndFlags) {
    FakeHost host;
    RecordingFont font;
    const uint32_t first = font.GetTextImage(u"same", 50, 20, 0).textureId;
    const uint32_t centred = font.GetTextImage(u"same", 50, 20, DT_CENTER).textureId;
    EXPECT_NE(first, centred);
    EXPECT_EQ(font.GetTextImage(u"same", 50, 20, 0).textureId, first);
    EXPECT_EQ(font.GetTextImage(u"same", 50, 20, DT_CENTER).textureId, centred);
    // One unit of width is enough for a separate entry. With the two flag variants before it, this
    // is the third texture, hence id 3 below.
    font.GetTextImage(u"same", 51, 20, 0);
    font.GetTextImage(u"a", 50, 20, 0);
    font.GetTextImage(u"z", 50, 20, 0);
    EXPECT_EQ(font.GetCacheSize(), 5u);
    EXPECT_EQ(font.GetTextImage(u"same", 51, 20, 0).textureId, 3u);
    EXPECT_EQ(font.GetCacheSize(), 5u);
    font.ClearGlyphCache();
    EXPECT_EQ(font.GetCacheSize(), 0u);
    EXPECT_EQ(host.live, 0);
}

// Fails the three stages in turn: device not ready, texture not created, text not rendered. Only
// the last has a texture to give back.
TEST(FontCache, FailuresMakeNoEntry) {
    FakeHost host;
    RecordingFont font;
    host.ready = false;
    EXPECT_EQ(font.GetTextImage(u"t", 10, 10, 0).textureId, 0u);
    host.ready = true;
    host.failCreate = true;
    EXPECT_EQ(font.GetTextImage(u"t", 10, 10, 0).textureId, 0u);
    host.failCreate = false;
    font.failRender = true;
    EXPECT_EQ(font.GetTextImage(u"t", 10, 10, 0).u1, 0.0f);
    EXPECT_EQ(font.GetCacheSize(), 0u);
    EXPECT_EQ(host.live, 0) << "the failed texture is released";
    font.failRender = false;
    EXPECT_NE(font.GetTextImage(u"t", 10, 10, 0).textureId, 0u) << "the next call tries again";
}

// Each call checks one entry for age, at a cursor that moves on, and an entry goes only when it is
// more than 5000 ms old.
TEST(FontCache, EntriesAgeOutAfterFiveSeconds) {
    FakeHost host;
    RecordingFont font;
    // The cache is sorted: "new" comes before "old".
    font.GetTextImage(u"old", 10, 10, 0); // ages "old" (just used): cursor 1
    host.now += 5000;
    font.GetTextImage(u"new", 10, 10, 0); // ages "old", used exactly 5000 ms ago: stays
    EXPECT_EQ(font.GetCacheSize(), 2u);
    host.now += 1;
    // This call spends its check on "new", so "old" outlives its limit until the cursor reaches it
    // in the next call.
    font.GetTextImage(u"new", 10, 10, 0); // cursor wraps to "new"
    font.GetTextImage(u"new", 10, 10, 0); // ages "old", 5001 ms: removed
    EXPECT_EQ(font.GetCacheSize(), 1u);
    EXPECT_EQ(host.live, 1);
}

TEST(FontCache, NoHostNoImage) {
    RecordingFont font;
    EXPECT_EQ(font.GetTextImage(u"t", 10, 10, 0).textureId, 0u);
}

// Bits 0-1, 2-3 and 4-5 form three pairs, and a pair with both bits set loses both. 0x16 has one
// bit from each pair (2, 4 and 0x10), so it stays whole.
TEST(LayoutFlags, ContradictoryPairsAreCleared) {
    EXPECT_EQ(NormaliseLayoutFlags(0x3), 0u);
    EXPECT_EQ(NormaliseLayoutFlags(0xC), 0u);
    EXPECT_EQ(NormaliseLayoutFlags(0x30), 0u);
    EXPECT_EQ(NormaliseLayoutFlags(0x11), 0x11u);
    EXPECT_EQ(NormaliseLayoutFlags(0x3F), 0u);
    EXPECT_EQ(NormaliseLayoutFlags(0x16), 0x16u);
}

class TextRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        TEXT_REQUIRE_DEJAVU();
        m_game.files[u"fonts\\DejaVuSans.ttf"] = DejaVu();
        m_game.files[u"fonts\\DejaVuSans-Bold.ttf"] = DejaVu("DejaVuSans-Bold.ttf");
        m_renderer = std::make_unique<TextRenderer>();
    }
    // Declared before the renderer and so destroyed after it: the files and the file manager
    // outlive the fonts.
    GameFiles m_game;
    std::unique_ptr<TextRenderer> m_renderer;
};

TEST_F(TextRendererTest, SizesAndFaces) {
    EXPECT_EQ(m_renderer->AcquireFont(Request(u"DejaVu Sans", 3), false, false), -1);
    EXPECT_EQ(m_renderer->AcquireFont(Request(u"", 20), false, false), -1);
    EXPECT_EQ(m_renderer->AcquireFont(Request(u"No Such Face", 20), false, false), -1);
    EXPECT_EQ(m_renderer->AcquireFont(Request(u"DejaVu Sans", 100000), false, false), -1);
    // 4 is the smallest size accepted here, 3 having been refused. Index 0 shows that the refused
    // requests took no slot.
    EXPECT_EQ(m_renderer->AcquireFont(Request(u"DejaVu Sans", 4), false, false), 0);
    EXPECT_EQ(m_renderer->GetTableSize(), 1u);
    EXPECT_EQ(FontManager::GetInstance()->GetFaceCount(), 2u);
}

TEST_F(TextRendererTest, EqualRequestsShareOneCountedEntry) {
    const int32_t a = m_renderer->AcquireFont(Request(u"DejaVu Sans"), false, false);
    // Face names match without regard to case, so this is a second reference to the same entry and
    // needs its own release.
    EXPECT_EQ(m_renderer->AcquireFont(Request(u"dejavu SANS"), false, false), a);
    FontDescriptor underlined = Request(u"DejaVu Sans");
    underlined.underline = 1;
    const int32_t u = m_renderer->AcquireFont(underlined, false, false);
    const int32_t sized = m_renderer->AcquireFont(Request(u"DejaVu Sans", 21), false, false);
    EXPECT_NE(u, a);
    EXPECT_NE(sized, a);
    EXPECT_NE(sized, u);
    // A GDI request is its own font, drawn the GDI way.
    const int32_t gdi = m_renderer->AcquireFont(Request(u"DejaVu Sans"), false, true);
    EXPECT_NE(gdi, a);
    EXPECT_NE(dynamic_cast<GdiFont*>(m_renderer->GetFont(gdi)), nullptr);
    EXPECT_EQ(dynamic_cast<GdiFont*>(m_renderer->GetFont(a)), nullptr);
    EXPECT_EQ(m_renderer->AcquireFont(Request(u"DejaVu Sans"), false, true), gdi);
    // Two acquires, two releases. The GDI entry has its own count, so the two references to the
    // plain font are untouched.
    m_renderer->ReleaseFont(gdi);
    m_renderer->ReleaseFont(gdi);
    m_renderer->ReleaseFont(a);
    EXPECT_NE(m_renderer->GetFont(a), nullptr);
    m_renderer->ReleaseFont(a);
    EXPECT_EQ(m_renderer->GetFont(a), nullptr);
}

TEST_F(TextRendererTest, FreeSlotsAreReusedAndOnlyTheLastIsCut) {
    const int32_t a = m_renderer->AcquireFont(Request(u"DejaVu Sans", 10), false, false);
    const int32_t b = m_renderer->AcquireFont(Request(u"DejaVu Sans", 11), false, false);
    const int32_t c = m_renderer->AcquireFont(Request(u"DejaVu Sans", 12), false, false);
    ASSERT_EQ(std::vector<int32_t>({a, b, c}), std::vector<int32_t>({0, 1, 2}));
    m_renderer->ReleaseFont(1);
    EXPECT_EQ(m_renderer->AcquireFont(Request(u"DejaVu Sans", 13), false, false), 1);
    // Slot 1 is freed while slot 2 is in use, so the table keeps its length and the index of slot
    // 2 stays valid. Freeing slot 2 then shortens the table from 3 to 2.
    m_renderer->ReleaseFont(1);
    m_renderer->ReleaseFont(2);
    EXPECT_EQ(m_renderer->GetTableSize(), 2u) << "the free slot before the last stays";
    // Below the table, a slot already free, one past the end and far outside: each release must
    // change nothing, even for slot 1, which is now the last.
    for (int32_t bad : {-1, 1, 2, 99}) m_renderer->ReleaseFont(bad);
    EXPECT_EQ(m_renderer->GetTableSize(), 2u);
}

TEST_F(TextRendererTest, NoFontGivesZeros) {
    FakeHost host;
    for (int32_t index : {-1, 0, 7}) {
        EXPECT_EQ(m_renderer->MeasureText(index, u"abc").width, 0);
        EXPECT_EQ(m_renderer->LayoutText(0, index, u"abc", 64, 16).textureId, 0u);
    }
    EXPECT_TRUE(host.created.empty());
}

TEST_F(TextRendererTest, LayoutRendersThroughTheHost) {
    FakeHost host;
    FontDescriptor bold = Request(u"DejaVu Sans");
    bold.bold = 1;
    const int32_t index = m_renderer->AcquireFont(bold, false, false);
    ASSERT_GE(index, 0);
    EXPECT_GT(m_renderer->MeasureText(index, u"Bold").width, 0);
    // The two alignment flags contradict each other (1 | 2 = 0x3, a pair that NormaliseLayoutFlags
    // clears), yet the text must still be drawn.
    const TextImage image = m_renderer->LayoutText(DT_CENTER | DT_RIGHT, index, u"Bold", 100, 20);
    EXPECT_NE(image.textureId, 0u);
    auto* pixels = static_cast<std::vector<uint8_t>*>(host.resources.at(image.textureId));
    bool drawn = false;
    // Looks at the fourth byte of each pixel, the alpha. The host hands out zeroed memory, so one
    // non-zero value proves that a glyph arrived.
    for (size_t i = 3; i < pixels->size(); i += 4) drawn |= (*pixels)[i] != 0;
    EXPECT_TRUE(drawn);
    m_renderer->ClearGlyphCaches();
    EXPECT_EQ(host.live, 0);
    // The fixture's renderer would otherwise outlive the local host, so it is destroyed here while
    // the host is still registered.
    m_renderer.reset();
}
