// Canvas text: the console font rendered by the text renderer into a
// texture the canvas holds while it may draw it.
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/engine/render/text/TextTestSupport.h"

#include "engine/render/Materials.h"
#include "engine/render/canvas/RenderCanvasManager.h"
#include "engine/render/text/TextRenderer.h"

namespace rendertest {
namespace {

// Builds a canvas and a text renderer over an in-memory font and follows one string from
// formatting and measuring to a texture, a recorded quad and pixels. The render manager empties
// the renderer's glyph cache at the end of a frame, while the canvas keeps its own reference to
// the texture it drew. The manager holds a plain pointer to the renderer, so the renderer has to
// outlive it. Tests are skipped, or fail in CI, when the font is not installed.
class CanvasTextFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (texttest::DejaVu().empty()) TOLV_SKIP_OR_FAIL_IN_CI("DejaVu Sans (fonts-dejavu-core) is not installed");
        game = std::make_unique<texttest::GameFiles>();
        game->files[u"fonts\\DejaVuSans.ttf"] = texttest::DejaVu();
        // The console face is not on this system: it stands for DejaVu Sans.
        game->SetConfig(R"(<Fonts><alias><from name="Lucida Console"/><to name="DejaVu Sans"/></alias></Fonts>)");
        text = std::make_unique<TextRenderer>();
        Make();
        // Has to come before Init, as in the canvas tests; Of then finds the installed manager.
        CRenderCanvasManager::Install(*manager);
        ASSERT_TRUE(manager->Init(0, false));
        // From here on the end of a frame empties this renderer's glyph cache.
        manager->SetGlyphCacheOwner(text.get());
        canvasManager = CRenderCanvasManager::Of(*manager);
        canvas = static_cast<CRenderCanvas*>(canvasManager->CreateCanvas());
    }
    void TearDown() override {
        // The order matters: the canvas goes while its manager still exists, and the manager
        // before the renderer it points to. The null checks cover a SetUp that ended early because
        // the font is missing.
        if (canvas) canvas->Release();
        if (manager) manager->Hooks().renderScene = nullptr;
        manager.reset();
        text.reset();
        game.reset();
        RenderFixture::TearDown();
    }

    std::unique_ptr<texttest::GameFiles> game;
    std::unique_ptr<TextRenderer> text;
    CRenderCanvasManager* canvasManager = nullptr;
    CRenderCanvas* canvas = nullptr;
};

TEST_F(CanvasTextFixture, ConsoleFontIsAcquiredOncePerSize) {
    const int32_t font = canvasManager->GetConsoleFont(*text, 16);
    ASSERT_GE(font, 0);
    EXPECT_EQ(canvasManager->GetConsoleFont(*text, 16), font);
    EXPECT_NE(canvasManager->GetConsoleFont(*text, 20), font);
    // The size picks the slot, so a size outside the slots, too large or negative, gives -1
    // instead of a font.
    EXPECT_EQ(canvasManager->GetConsoleFont(*text, 128), -1); // no slot
    EXPECT_EQ(canvasManager->GetConsoleFont(*text, -1), -1);
}

TEST_F(CanvasTextFixture, TextIsMeasuredAndDrawnAsOneTexturedQuad) {
    int32_t w = 0, h = 0;
    canvas->MeasureText(&w, &h, 16, u"Hi %d", 42);
    // The expected size is that of the formatted text, "Hi 42", not of the format string.
    const TextSize expected = text->MeasureText(canvasManager->GetConsoleFont(*text, 16), u"Hi 42");
    ASSERT_GT(w, 0);
    EXPECT_EQ(w, expected.width);
    EXPECT_EQ(h, expected.height);

    canvas->DrawText({10, 20}, 16, 0xFFFFFFFF, u"Hi %d", 42);
    ASSERT_EQ(canvas->Records(1).size(), 1u);
    const CanvasDrawRecord& record = canvas->Records(1)[0];
    ASSERT_NE(record.textureId, 0u);
    // The canvas takes a reference of its own, which is what keeps the texture alive after the
    // frame.
    EXPECT_EQ(canvas->HeldTextures(), std::vector<uint32_t>{record.textureId});
    // No half-pixel shift for text: the quad sits on the position and the measured size.
    EXPECT_FLOAT_EQ(canvas->Vertices()[0].x, 10.0f);
    EXPECT_FLOAT_EQ(canvas->Vertices()[2].x, 10.0f + float(w));
    EXPECT_FLOAT_EQ(canvas->Vertices()[2].y, 20.0f + float(h));

    manager->SetBackgroundColor(0xFF000000);
    manager->Hooks().renderScene = [this](RenderManager&) { canvas->Render(Matrix3::Identity(), 1); };
    manager->RenderFrame();
    uint32_t lit = 0;
    // Counts the lit pixels inside the quad, so the test needs visible glyphs but not their exact
    // shapes.
    for (int32_t y = 20; y < 20 + h; ++y)
        for (int32_t x = 10; x < 10 + w; ++x) lit += Pixel(uint32_t(x), uint32_t(y)) != 0;
    EXPECT_GT(lit, 20u);
    // The quad covers x from 10 to w + 9; this pixel, at w + 13, lies clear of its right edge.
    EXPECT_EQ(Pixel(9 + uint32_t(w) + 4, 20), 0u);

    // The frame's end empties the console font's cache; the canvas keeps its texture.
    EXPECT_EQ(text->GetFont(canvasManager->GetConsoleFont(*text, 16))->GetCacheSize(), 0u);
    EXPECT_NE(resources->GetResource(record.textureId, true), nullptr);
    canvas->Clear();
    EXPECT_EQ(resources->GetResource(record.textureId, true), nullptr);
}

TEST_F(CanvasTextFixture, LongTextIsCutAtTheBuffer) {
    const WString longText(3000, u'x');
    int32_t cut = 0, h = 0, full = 0;
    canvas->MeasureText(&cut, &h, 8, u"%s", longText.c_str());
    // The formatted text keeps 1023 characters, which with the terminator fill 1024, so 3000
    // characters measure the same as 1023.
    full = text->MeasureText(canvasManager->GetConsoleFont(*text, 8), WString(1023, u'x')).width;
    EXPECT_EQ(cut, full);
}

} // namespace
} // namespace rendertest
