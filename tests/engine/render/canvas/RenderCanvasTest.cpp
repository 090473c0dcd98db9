// Canvases: what each drawing operation records, hit regions, and what a
// canvas draws on the software device.
#include "tests/engine/render/RenderTestSupport.h"

#include "engine/render/Materials.h"
#include "engine/render/Matrix3.h"

#include <functional>
#include "engine/render/canvas/RenderCanvasManager.h"

namespace rendertest {
namespace {

using platform::PrimitiveType;

// Draws into a canvas, then reads back the records, vertices and indices it kept, or renders a
// frame and reads pixels. A drawing call only records, into the current render pass and with the
// current material; Render later draws one pass through a matrix. Records stay from frame to frame
// until Clear, a clear on render or a device reset, and the canvas holds a reference to each
// texture it uses for as long. The canvas manager is installed in the render manager before Init
// and owns the shared buffers the canvases draw through.
class CanvasFixture : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        Make();
        CRenderCanvasManager::Install(*manager);
        ASSERT_TRUE(manager->Init(0, false));
        canvasManager = CRenderCanvasManager::Of(*manager);
        ASSERT_NE(canvasManager, nullptr);
        // CreateCanvas returns the interface; the records, vertices and indices are read through
        // the concrete class.
        canvas = static_cast<CRenderCanvas*>(canvasManager->CreateCanvas());
    }
    void TearDown() override {
        if (canvas) canvas->Release();
        // The hook captures the fixture, so it must not stay behind in the manager.
        manager->Hooks().renderScene = nullptr;
        RenderFixture::TearDown();
    }
    // One frame that draws the canvas's pass through the matrix.
    void DrawFrame(const Matrix3& matrix = Matrix3::Identity(), uint32_t pass = 1) {
        manager->SetBackgroundColor(0xFF000000);
        // The matrix and the pass are captured by value because the hook stays installed after
        // this call returns.
        manager->Hooks().renderScene = [this, matrix, pass](RenderManager&) { canvas->Render(matrix, pass); };
        manager->RenderFrame();
    }

    CRenderCanvasManager* canvasManager = nullptr;
    CRenderCanvas* canvas = nullptr;
};

TEST_F(CanvasFixture, EqualPrimitivesShareOneRecordOthersStartNewOnes) {
    canvas->DrawLine({0, 0}, {10, 0}, 0xFFFF0000);
    canvas->DrawLine({0, 5}, {10, 5}, 0xFF00FF00);
    ASSERT_EQ(canvas->Records(1).size(), 1u);
    const CanvasDrawRecord& lines = canvas->Records(1)[0];
    EXPECT_EQ(lines.primitiveCount, 2u);
    EXPECT_EQ(lines.vertexCount, 4u);
    EXPECT_EQ(lines.indexCount, 4u);
    // Indices count from the record's first vertex.
    EXPECT_EQ(canvas->Indices(), (std::vector<uint16_t>{0, 1, 2, 3}));

    canvas->DrawTriangle({0, 0}, {5, 0}, {0, 5}, 0xFFFFFFFF, true);
    canvas->DrawLine({1, 1}, {2, 2}, 0xFFFFFFFF);
    // Only the last record can take more primitives. The third call draws a line again but cannot
    // join the first record, as the triangle lies between them and the drawing order has to hold.
    ASSERT_EQ(canvas->Records(1).size(), 3u);
    EXPECT_EQ(canvas->Records(1)[1].type, PrimitiveType::TriangleList);
    EXPECT_EQ(canvas->Records(1)[1].firstVertex, 4u);
    // Four indices of the two lines and three of the triangle come before it.
    EXPECT_EQ(canvas->Records(1)[2].firstIndex, 7u);
    EXPECT_EQ(canvas->Indices().back(), 1u); // relative to the third record's first vertex

    // A new material starts a new record too.
    canvas->SetMaterial(eMaterialNoBlend);
    canvas->DrawLine({1, 1}, {2, 2}, 0xFFFFFFFF);
    EXPECT_EQ(canvas->Records(1).size(), 4u);
}

TEST_F(CanvasFixture, VerticesCarryDepthRhwAndHalfPixelOnlyWhenTextured) {
    canvas->DrawLine({3, 4}, {5, 6}, 0xFF123456);
    const QuadVertex& v = canvas->Vertices()[0];
    EXPECT_FLOAT_EQ(v.x, 3.0f);
    EXPECT_FLOAT_EQ(v.z, 0.51f);
    EXPECT_FLOAT_EQ(v.rhw, 0.5f);
    EXPECT_EQ(v.diffuse, 0xFF123456u);
    canvas->SetMaterial(eMaterialMaskLayer);
    const TexRect r{0.25f, 0.5f, 0.75f, 1.0f};
    // Recorded as textured although the id is 0, so it gets the half-pixel shift: 10 becomes 9.5
    // and 20 becomes 19.5.
    canvas->DrawTexturedQuad({10, 20}, {30, 40}, 0xFFFFFFFF, 0, &r);
    // The line took vertices 0 and 1. The corners run top left, top right, bottom right, bottom
    // left, so corner 1 has the right u with the top v, and corner 3 the left u with the bottom v.
    const QuadVertex* q = &canvas->Vertices()[2];
    EXPECT_FLOAT_EQ(q[0].x, 9.5f);
    EXPECT_FLOAT_EQ(q[0].y, 19.5f);
    EXPECT_FLOAT_EQ(q[0].z, 0.4f);
    EXPECT_FLOAT_EQ(q[1].u, 0.75f);
    EXPECT_FLOAT_EQ(q[1].v, 0.5f);
    EXPECT_FLOAT_EQ(q[3].u, 0.25f);
    EXPECT_FLOAT_EQ(q[3].v, 1.0f);
}

TEST_F(CanvasFixture, ShapesRecordTheirPrimitives) {
    struct Case {
        const char* what;
        std::function<void(CRenderCanvas&)> draw;
        PrimitiveType type;
        uint32_t primitives, vertices, indices;
    };
    const Point2 points[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    // Shapes share vertices where they can: four polyline points give three segments from four
    // vertices, and a filled circle of eight segments needs eight rim vertices and a centre. The
    // outline triangle does not share, so its three lines take six vertices.
    const Case cases[] = {
        {"polyline", [&](CRenderCanvas& c) { c.DrawPolyline(4, points, 1); }, PrimitiveType::LineList, 3, 4, 6},
        {"outline rect", [](CRenderCanvas& c) { c.DrawRect(0, 0, 5, 5, 1, false); }, PrimitiveType::LineList, 4, 4, 8},
        {"filled rect", [](CRenderCanvas& c) { c.DrawRect(0, 0, 5, 5, 1, true); }, PrimitiveType::TriangleList, 2, 4,
         6},
        {"outline triangle", [](CRenderCanvas& c) { c.DrawTriangle({0, 0}, {1, 0}, {0, 1}, 1, false); },
         PrimitiveType::LineList, 3, 6, 6},
        {"outline circle", [](CRenderCanvas& c) { c.DrawCircle({5, 5}, 3, 1, false, 8); }, PrimitiveType::LineList, 8,
         8, 16},
        {"filled circle", [](CRenderCanvas& c) { c.DrawCircle({5, 5}, 3, 1, true, 8); }, PrimitiveType::TriangleList,
         8, 9, 24},
    };
    for (const Case& c : cases) {
        canvas->Clear();
        c.draw(*canvas);
        ASSERT_EQ(canvas->Records(1).size(), 1u) << c.what;
        const CanvasDrawRecord& r = canvas->Records(1)[0];
        EXPECT_EQ(r.type, c.type) << c.what;
        EXPECT_EQ(r.primitiveCount, c.primitives) << c.what;
        EXPECT_EQ(r.vertexCount, c.vertices) << c.what;
        EXPECT_EQ(r.indexCount, c.indices) << c.what;
    }
    // The closing pieces: ring line (7, 0), fan triangle (rim 7, rim 0, centre).
    canvas->Clear();
    canvas->DrawCircle({5, 5}, 3, 1, false, 8);
    // Eight segments make sixteen indices, so the closing line is the pair at 14 and 15.
    EXPECT_EQ(canvas->Indices()[14], 7u);
    EXPECT_EQ(canvas->Indices()[15], 0u);
    // Eight segments are 45 degrees each, so rim 2 is at 90 degrees. As y grows downward, it lies
    // at 5 + 3 = 8.
    EXPECT_NEAR(canvas->Vertices()[2].x, 5.0f, 1e-5f); // rim 2 at a quarter turn: below the centre
    EXPECT_NEAR(canvas->Vertices()[2].y, 8.0f, 1e-5f);
    canvas->Clear();
    canvas->DrawCircle({5, 5}, 3, 1, true, 8);
    const std::vector<uint16_t> last(canvas->Indices().end() - 3, canvas->Indices().end());
    // The centre is vertex 0 here, so rim i is vertex i + 1: rim 7 is 8 and rim 0 is 1.
    EXPECT_EQ(last, (std::vector<uint16_t>{8, 1, 0}));
}

TEST_F(CanvasFixture, TooFewPointsRecordNothing) {
    const Point2 one[1] = {{0, 0}};
    canvas->DrawPolyline(1, one, 1);
    canvas->DrawPolyline(0, nullptr, 1);
    // A circle needs at least three segments, a polyline two points and a pie one slice.
    canvas->DrawCircle({0, 0}, 5, 1, true, 2);
    canvas->DrawPieChart({0, 0}, 5, {});
    canvas->DrawText({0, 0}, 12, 1, u"");
    EXPECT_TRUE(canvas->IsClear());
    // A value no measurement would give, so an untouched output can be told from a written zero.
    int32_t w = -7, h = -7;
    canvas->MeasureText(&w, &h, 12, u"%s", u"");
    EXPECT_EQ(w, -7); // nothing written for an empty text
    EXPECT_EQ(h, -7);
}

// The colours of the two rim vertices of each wedge and the centre vertex each uses.
struct Wedges {
    // One entry per wedge. A pie is a hundred wedges, one for each percent.
    std::vector<uint32_t> colors;
    std::vector<uint16_t> centres;
};
Wedges ReadWedges(const CRenderCanvas& canvas, uint32_t slices) {
    Wedges w;
    // The vertices begin with one centre per slice and an extra one for the remainder; the rim
    // pairs follow. For two slices that is 3 + 2 * 100 = 203 vertices.
    const uint32_t rim = slices + 1;
    for (uint32_t j = 0; j < 100; ++j) {
        EXPECT_EQ(canvas.Vertices()[rim + 2 * j].diffuse, canvas.Vertices()[rim + 2 * j + 1].diffuse);
        w.colors.push_back(canvas.Vertices()[rim + 2 * j].diffuse);
        // A wedge's indices are its two rim vertices and then its centre, so the centre is the
        // third of each three.
        w.centres.push_back(canvas.Indices()[3 * j + 2]);
    }
    return w;
}

TEST_F(CanvasFixture, PieChartGivesEachSliceItsPercentAndTheRestBlack) {
    canvas->DrawPieChart({50, 50}, 20, {{0xFFFF0000, 30}, {0xFF0000FF, 20}});
    ASSERT_EQ(canvas->Records(1).size(), 1u);
    EXPECT_EQ(canvas->Records(1)[0].primitiveCount, 100u);
    EXPECT_EQ(canvas->Records(1)[0].vertexCount, 203u);
    EXPECT_EQ(canvas->Vertices()[2].diffuse, 0xFF000000u); // the extra centre vertex
    const Wedges w = ReadWedges(*canvas, 2);
    for (uint32_t j = 0; j < 100; ++j) {
        // 30 and 20 percent take wedges 0 to 29 and 30 to 49; the remaining fifty belong to the
        // black slice.
        const uint32_t color = j < 30 ? 0xFFFF0000 : j < 50 ? 0xFF0000FF : 0xFF000000;
        const uint16_t centre = j < 30 ? 0 : j < 50 ? 1 : 2;
        ASSERT_EQ(w.colors[j], color) << j;
        ASSERT_EQ(w.centres[j], centre) << j;
    }

    canvas->Clear();
    // Together 130 percent. The second slice is cut at wedge 99, so it gets 30 wedges instead of
    // 60 and nothing is left for black.
    canvas->DrawPieChart({50, 50}, 20, {{0x80FF0000, 70}, {0x8000FF00, 60}});
    const Wedges over = ReadWedges(*canvas, 2);
    EXPECT_EQ(over.colors[69], 0x80FF0000u);
    EXPECT_EQ(over.colors[70], 0x8000FF00u);
    EXPECT_EQ(over.colors[99], 0x8000FF00u);
    EXPECT_EQ(over.centres[99], 1u);
}

TEST_F(CanvasFixture, RegionsAnswerTrianglesThenCirclesThenRectangles) {
    // Each region carries four numbers; a query puts the first two in one output and the last two
    // in the other.
    const int32_t tri[4] = {1, 2, 3, 4}, circle[4] = {5, 6, 7, 8}, rect[4] = {9, 10, 11, 12};
    // Added in the reverse of the order in which they answer, so the kind decides and not the
    // order of adding.
    canvas->AddRectRegion({0, 0}, {100, 100}, rect);
    canvas->AddCircleRegion({50, 50}, 10, circle);
    canvas->AddTriangleRegion({40, 40}, {60, 40}, {40, 60}, tri);
    int32_t first[2] = {0, 0}, second[2] = {0, 0};
    // This point is in all three: x + y is 90, short of the slanted side at 100, and it is about
    // 7.07 from the circle's centre.
    ASSERT_TRUE(canvas->QueryRegions({45, 45}, first, second));
    EXPECT_EQ(first[0], 1);
    EXPECT_EQ(second[1], 4);
    // On the triangle's edge: not in it, but in the circle.
    ASSERT_TRUE(canvas->QueryRegions({50, 40}, first, nullptr));
    EXPECT_EQ(first[0], 5);
    // Exactly on the circle's rim: in it.
    ASSERT_TRUE(canvas->QueryRegions({60, 50}, nullptr, second));
    EXPECT_EQ(second[0], 7);
    // The rectangle includes its far edges; half a unit further on is outside.
    ASSERT_TRUE(canvas->QueryRegions({100, 0}, first, second));
    EXPECT_EQ(first[1], 10);
    EXPECT_FALSE(canvas->QueryRegions({100.5f, 0}, first, second));
    canvas->Clear();
    EXPECT_FALSE(canvas->QueryRegions({45, 45}, first, second));
}

TEST_F(CanvasFixture, PassesAndFlagsAreKeptApart) {
    EXPECT_EQ(canvas->GetMaterial(), uint32_t(eMaterialAlpha));
    EXPECT_EQ(canvas->GetRenderPass(), 1u);
    EXPECT_TRUE(canvas->GetVisible());
    EXPECT_FALSE(canvas->GetClearOnRender());
    // The pass is taken when something is drawn, so this only affects the calls that follow.
    canvas->SetRenderPass(0);
    canvas->DrawRect(0, 0, 4, 4, 0xFFFFFFFF, true);
    EXPECT_FALSE(canvas->IsPassEmpty(0));
    EXPECT_TRUE(canvas->IsPassEmpty(1));
    EXPECT_FALSE(canvas->IsClear());
}

TEST_F(CanvasFixture, RendersAPassThroughTheMatrixAndClearsOnRender) {
    canvas->SetMaterial(eMaterialNoBlend);
    canvas->DrawRect(0, 0, 4, 3, 0xFF20C040, true);
    canvas->SetRenderPass(0);
    canvas->DrawRect(0, 0, 2, 2, 0xFFFF0000, true);
    Matrix3 move;
    // Elements 6 and 7 hold the translation, which moves the canvas origin to (10, 20).
    move.m[6] = 10;
    move.m[7] = 20;
    DrawFrame(move, 1);
    for (uint32_t y = 20; y < 23; ++y)
        for (uint32_t x = 10; x < 14; ++x) ASSERT_EQ(Pixel(x, y), 0x20C040u) << x << "," << y;
    // The rectangle covers x from 10 to 13 and y from 20 to 22; its right and bottom edges are not
    // filled.
    EXPECT_EQ(Pixel(14, 20), 0u);
    EXPECT_EQ(Pixel(10, 23), 0u);
    EXPECT_EQ(Pixel(9, 20), 0u);
    EXPECT_FALSE(canvas->IsClear()); // records survive frames

    canvas->SetClearOnRender(true);
    // Only pass 0 is drawn, yet the whole canvas is cleared after it, so drawing pass 1 in the
    // next frame shows nothing.
    DrawFrame(move, 0);
    EXPECT_EQ(Pixel(10, 20), 0xFF0000u);
    EXPECT_TRUE(canvas->IsClear());
    DrawFrame(move, 1);
    EXPECT_EQ(Pixel(12, 21), 0u);
}

TEST_F(CanvasFixture, AnInvisibleCanvasDrawsNothingButStillClears) {
    canvas->DrawRect(0, 0, 4, 4, 0xFFFFFFFF, true);
    canvas->SetVisible(false);
    canvas->SetClearOnRender(true);
    // Clearing does not depend on drawing, so a hidden canvas does not pile up records from frame
    // to frame.
    DrawFrame();
    EXPECT_EQ(Pixel(1, 1), 0u);
    EXPECT_TRUE(canvas->IsClear());
}

TEST_F(CanvasFixture, TexturedRectHoldsItsTextureUntilCleared) {
    const uint32_t id = resources->Register(std::make_unique<TestTexture>(manager->GetDevice(), 4, 4, 0xFF3366CC));
    ASSERT_NE(id, 0u);
    canvas->SetMaterial(eMaterialNoBlend);
    canvas->DrawTexturedRect(8, 8, 4, 4, 0xFFFFFFFF, id, nullptr);
    canvas->DrawTexturedRect(16, 8, 4, 4, 0xFFFFFFFF, id, nullptr);
    EXPECT_EQ(canvas->Records(1).size(), 1u);
    EXPECT_EQ(canvas->HeldTextures(), std::vector<uint32_t>{id}); // once, however often drawn
    // One reference from registering and one from the canvas, although two rectangles use the
    // texture.
    EXPECT_EQ(resources->GetResource(id, true)->GetRefCount(), 2);

    resources->Release(id); // the owner lets go: the canvas still draws it
    ASSERT_NE(resources->GetResource(id, true), nullptr);
    DrawFrame();
    EXPECT_EQ(Pixel(9, 9), 0x3366CCu);
    EXPECT_EQ(Pixel(17, 11), 0x3366CCu);

    canvas->Clear();
    // The canvas held the last reference, so clearing it frees the texture.
    EXPECT_EQ(resources->GetResource(id, true), nullptr);
    EXPECT_FALSE(canvasManager->IsTextureHeld(id));
}

TEST_F(CanvasFixture, AnUnknownTextureRecordsThePrimitiveAndDrawsItUntextured) {
    canvas->SetMaterial(eMaterialNoBlend);
    canvas->DrawTexturedRect(4, 4, 4, 4, 0xFF00FF00, 999, nullptr);
    // The id is not in the resource manager, so there is nothing to hold, but the shape keeps its
    // place in the records.
    ASSERT_EQ(canvas->Records(1).size(), 1u);
    EXPECT_TRUE(canvas->HeldTextures().empty());
    DrawFrame();
    EXPECT_EQ(Pixel(5, 5), 0x00FF00u);
}

TEST_F(CanvasFixture, ManagerListsCanvasesAndClearsThemBeforeAReset) {
    IRenderCanvas* other = canvasManager->CreateCanvas();
    EXPECT_EQ(canvasManager->CanvasCount(), 2u);
    canvas->DrawLine({0, 0}, {1, 1}, 1);
    other->DrawLine({0, 0}, {1, 1}, 1);
    // Clearing reaches every listed canvas, not just the fixture's, so what they recorded does not
    // carry over a reset.
    manager->ReleaseResources();
    EXPECT_TRUE(canvas->IsClear());
    EXPECT_TRUE(other->IsClear());
    EXPECT_TRUE(manager->RestoreResources());
    // TearDown releases only the fixture's canvas, so this one has to be released here.
    other->Release();
    EXPECT_EQ(canvasManager->CanvasCount(), 1u);
    // The shared buffers come back after the reset: the canvas draws again.
    canvas->SetMaterial(eMaterialNoBlend);
    canvas->DrawRect(2, 2, 2, 2, 0xFFFFFFFF, true);
    DrawFrame();
    EXPECT_EQ(Pixel(3, 3), 0xFFFFFFu);
}

TEST_F(CanvasFixture, ARecordLargerThanTheSharedBuffersIsSkippedAndTheRestDrawn) {
    // A polyline is a single record, and this one has ten vertices more than the shared buffer
    // holds. It is skipped whole rather than split.
    std::vector<Point2> points(CRenderCanvasManager::kBufferVertices + 10);
    // The points run along y = 40 from x = 0 to 49, so the pixel read at (10, 40) would be lit if
    // the line were drawn.
    for (size_t i = 0; i < points.size(); ++i) points[i] = {float(i % 50), 40.0f};
    canvas->DrawPolyline(uint32_t(points.size()), points.data(), 0xFFFFFFFF);
    // The new material and shape give the rectangle its own record, which is drawn although the
    // one before it was skipped.
    canvas->SetMaterial(eMaterialNoBlend);
    canvas->DrawRect(2, 2, 2, 2, 0xFF0000FF, true);
    DrawFrame();
    EXPECT_EQ(Pixel(10, 40), 0u);
    EXPECT_EQ(Pixel(3, 3), 0x0000FFu);
}

TEST_F(CanvasFixture, TheManagerAndItsCanvasesOutliveARecreatedDevice) {
    canvas->DrawLine({0, 0}, {1, 1}, 1);
    // Only marks the device; the next RenderFrame does the recreating.
    manager->SetDeviceState(kDeviceStateRecreate);
    manager->RenderFrame();
    ASSERT_TRUE(manager->IsReady());
    // The same object stays installed, so pointers to the manager and its canvases remain usable.
    // Only the recorded drawing is lost and has to be made again.
    EXPECT_EQ(CRenderCanvasManager::Of(*manager), canvasManager);
    EXPECT_TRUE(canvas->IsClear());
    canvas->SetMaterial(eMaterialNoBlend);
    canvas->DrawRect(5, 5, 3, 3, 0xFF00FF00, true);
    DrawFrame();
    EXPECT_EQ(Pixel(6, 6), 0x00FF00u);
}

} // namespace
} // namespace rendertest
