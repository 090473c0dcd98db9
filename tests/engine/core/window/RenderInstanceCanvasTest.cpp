// Instance canvases made on the render manager's canvases: drawn where the
// instance stands, and harmless once the render manager has gone.
#include "tests/engine/render/RenderTestSupport.h"

#include "engine/core/window/RenderInstanceCanvas.h"
#include "engine/render/Matrix3.h"
#include "engine/render/canvas/RenderCanvasManager.h"

namespace {

using namespace TolvEngine;

// Each test keeps its one canvas in the fixture, because the scene callback set by Frame()
// outlives the call and reaches the canvas through this.
class RenderInstanceCanvasTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Make();
        // Opaque black makes an undrawn pixel read 0, as Pixel() results are compared without
        // alpha: 0xFFFF0000 is expected back as 0xFF0000.
        manager->SetBackgroundColor(0xFF000000);
        CRenderCanvasManager::Install(*manager);
        ASSERT_TRUE(manager->Init(0, false));
    }
    void TearDown() override {
        canvas.reset();
        // The callback still captures the fixture, so it is dropped before the base teardown. One
        // test has already reset the manager, hence the check.
        if (manager) manager->Hooks().renderScene = nullptr;
        RenderFixture::TearDown();
    }
    void Frame(const Matrix3& world) {
        manager->Hooks().renderScene = [this, world](RenderManager&) {
            if (canvas->HasContentInPass(1)) canvas->Render(1, world);
        };
        manager->RenderFrame();
    }

    std::unique_ptr<IInstanceCanvas> canvas;
};

TEST_F(RenderInstanceCanvasTest, RectanglesAreDrawnBetweenTheirCornersThroughTheInstanceMatrix) {
    canvas = RenderInstanceCanvas::Make();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(CRenderCanvasManager::Of(*manager)->CanvasCount(), 1u);
    EXPECT_TRUE(canvas->IsClear());
    canvas->DrawRect(10, 10, 20, 30, 0xFFFF0000, true);
    EXPECT_FALSE(canvas->HasContentInPass(0)) << "new canvases draw after the children";
    ASSERT_TRUE(canvas->HasContentInPass(1));
    Frame(Matrix3::Identity());
    EXPECT_EQ(Pixel(10, 10), 0xFF0000u);
    EXPECT_EQ(Pixel(19, 29), 0xFF0000u);
    // 21 and 31 lie one past the corners at 20 and 30, so the test leaves the edge pixels
    // themselves open.
    EXPECT_EQ(Pixel(21, 15), 0u);
    EXPECT_EQ(Pixel(15, 31), 0u);

    // Shifting by 100 moves the x span from 10..20 to 110..120, so 115 is now red and 15 is
    // background again.
    Frame(MakeTranslationMatrix2D(100, 0));
    EXPECT_EQ(Pixel(15, 15), 0u);
    EXPECT_EQ(Pixel(115, 15), 0xFF0000u);

    // The first two values come back as ids and the last two as data, so ids[0] is 7 and data[1]
    // is 10.
    const int32_t values[4] = {7, 8, 9, 10};
    canvas->AddRectRegion(0, 0, 5, 5, values);
    int32_t ids[2] = {}, data[2] = {};
    ASSERT_TRUE(canvas->QueryRegions(2, 2, ids, data));
    EXPECT_EQ(ids[0], 7);
    EXPECT_EQ(data[1], 10);
    EXPECT_FALSE(canvas->QueryRegions(6, 6, ids, data));

    canvas->Clear();
    EXPECT_TRUE(canvas->IsClear());
    canvas.reset();
    EXPECT_EQ(CRenderCanvasManager::Of(*manager)->CanvasCount(), 0u) << "the canvas goes with its instance";
}

TEST_F(RenderInstanceCanvasTest, NoCanvasWithoutCanvasManagerAndNothingTouchedAfterItHasGone) {
    canvas = RenderInstanceCanvas::Make();
    ASSERT_NE(canvas, nullptr);
    manager.reset(); // deletes its canvases
    canvas->DrawRect(0, 0, 4, 4, 0xFFFFFFFF, true);
    EXPECT_TRUE(canvas->IsClear());
    EXPECT_FALSE(canvas->HasContentInPass(1));
    // Destroying the canvas after its manager must work too, so it is done here and not left to
    // TearDown().
    canvas.reset();
    EXPECT_EQ(RenderInstanceCanvas::Make(), nullptr);
}

} // namespace
