/*
 * Checks how textured quads are gathered into batches and drawn. A test passes a scene to Frame,
 * which hooks it into the render manager and renders one frame; the batcher flushes when it is
 * full and at the end of the frame. Batches and vertices are therefore inspected inside the scene,
 * while draw calls and pixels are inspected after Frame returns. Neighbouring quads with the same
 * texture and material share a batch, and special material bits drive masking, skipping and
 * blending.
 */
#include "RenderTestSupport.h"

#include "engine/render/Materials.h"
#include "engine/render/QuadBatcher.h"

namespace rendertest {
namespace {

class BatcherTest : public RenderFixture {
protected:
    // The base set-up has to come first, and the batcher is fetched only after MakeReady. The
    // pointer is borrowed from the manager.
    void SetUp() override {
        RenderFixture::SetUp();
        MakeReady();
        manager->SetBackgroundColor(0xFF000000);
        batcher = manager->GetBatcher();
    }
    uint32_t AddTexture(uint32_t color, uint32_t size = 4) {
        return resources->Register(std::make_unique<TestTexture>(manager->GetDevice(), size, size, color));
    }
    // Draws one frame whose scene is `scene`.
    void Frame(std::function<void()> scene) {
        // The hook stays set after the frame, so a later RenderFrame draws the same scene again.
        // Anything the scene captured by reference must live that long.
        manager->Hooks().renderScene = [scene](RenderManager&) { scene(); };
        // Drops calls recorded earlier, so Draws reports this frame only.
        host->device->ClearCalls();
        manager->RenderFrame();
    }
    void Rect(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t texture, uint32_t color, uint32_t material) {
        batcher->DrawImage(TexRect{}, MakeRectTransform(w, float(x), float(y), h), texture, color, material, false,
                           false);
    }
    std::vector<std::string> Draws() const {
        std::vector<std::string> out;
        for (const auto& c : Calls())
            if (c.rfind("DrawIndexedPrimitive", 0) == 0) out.push_back(c);
        return out;
    }
    QuadBatcher* batcher = nullptr;
};

TEST_F(BatcherTest, TwoThousandAndOneQuadsFlushTwice) {
    const uint32_t texture = AddTexture(0xFFFFFFFF);
    Frame([&] {
        // A quad takes 4 vertices and 2 triangles. The first 2000 fill one flush with 8000
        // vertices and 4000 triangles, and the last quad goes out alone in a second one.
        for (int i = 0; i < 2001; ++i) Rect(0, 0, 2, 2, texture, 0xFFFFFFFF, eMaterialAlpha);
    });
    EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 8000, 0, 4000)",
                                                 "DrawIndexedPrimitive(4, 0, 4, 0, 2)"}));
    EXPECT_EQ(batcher->VertexCount(), 0u);
    EXPECT_EQ(batcher->BatchCount(), 0u);
}

TEST_F(BatcherTest, AlternatingTexturesMakeOneBatchPerQuadInOneFlush) {
    const uint32_t a = AddTexture(0xFFFF0000), b = AddTexture(0xFF0000FF);
    Frame([&] {
        // Neighbours never share a texture, so no quad can join the batch before it.
        for (int i = 0; i < 4; ++i) Rect(uint32_t(10 * i), 0, 10, 10, i % 2 ? b : a, 0xFFFFFFFF, eMaterialAlpha);
        EXPECT_EQ(batcher->BatchCount(), 4u);
    });
    // All batches sit in one buffer. The start index moves on by 6 per quad, and the vertex count
    // grows by 4 because the range is given from vertex 0: the third draw covers 12 vertices from
    // index 12.
    EXPECT_EQ(Draws(), (std::vector<std::string>{
                           "DrawIndexedPrimitive(4, 0, 4, 0, 2)", "DrawIndexedPrimitive(4, 0, 8, 6, 2)",
                           "DrawIndexedPrimitive(4, 0, 12, 12, 2)", "DrawIndexedPrimitive(4, 0, 16, 18, 2)"}));
    EXPECT_EQ(batcher->FlushCount(), 1u);
    EXPECT_EQ(Pixel(5, 5), 0xFF0000u);
    EXPECT_EQ(Pixel(15, 5), 0x0000FFu);
}

TEST_F(BatcherTest, EqualKeysShareABatch) {
    const uint32_t a = AddTexture(0xFFFFFFFF);
    Frame([&] {
        Rect(0, 0, 4, 4, a, 0xFFFFFFFF, eMaterialAlpha);
        Rect(4, 0, 4, 4, a, 0xFF00FF00, eMaterialAlpha); // colour is not part of the key
        Rect(8, 0, 4, 4, a, 0xFFFFFFFF, eMaterialAdditive);
        EXPECT_EQ(batcher->BatchCount(), 2u);
        // Two quads of two triangles each; the additive one opened the second batch.
        EXPECT_EQ(batcher->Batches()[0].triangles, 4u);
    });
}

TEST_F(BatcherTest, MissingTextureDrawsOpaqueMagentaUntextured) {
    Frame([&] {
        // No texture is registered under this id. The nearly transparent colour shows that the
        // vertex colour is replaced as well, not just the texture.
        Rect(0, 0, 8, 8, 12345, 0x10FFFFFF, eMaterialAlpha);
        ASSERT_EQ(batcher->BatchCount(), 1u);
        EXPECT_EQ(batcher->Batches()[0].material, uint32_t(eMaterialNoTexture));
        EXPECT_EQ(batcher->Batches()[0].texture, nullptr);
        EXPECT_EQ(batcher->Vertices()[0].diffuse, kMissingTextureColor);
    });
    EXPECT_EQ(Pixel(3, 3), 0xFF00FFu);
}

TEST_F(BatcherTest, NoTextureMaterialUsesTheVertexColour) {
    // Texture id 0 is not treated as missing with this material, so the green survives and no
    // magenta appears.
    Frame([&] { Rect(0, 0, 8, 8, 0, 0xFF00FF00, eMaterialNoTexture); });
    EXPECT_EQ(Pixel(3, 3), 0x00FF00u);
    EXPECT_EQ(Pixel(9, 3), 0x000000u);
}

TEST_F(BatcherTest, CanvasBatchIsSkippedAndTheNextStillDrawsItsOwnQuads) {
    const uint32_t a = AddTexture(0xFFFF0000), b = AddTexture(0xFF00FF00);
    Frame([&] {
        Rect(0, 0, 8, 8, a, 0xFFFFFFFF, eMaterialAlpha | eMaterialCanvas);
        Rect(20, 0, 8, 8, b, 0xFFFFFFFF, eMaterialAlpha);
    });
    // The skipped batch still occupies 4 vertices and 6 indices. The next draw must start at index
    // 6, or it would draw the quad of the skipped batch.
    EXPECT_EQ(Draws(), (std::vector<std::string>{"DrawIndexedPrimitive(4, 0, 8, 6, 2)"}));
    EXPECT_EQ(Pixel(3, 3), 0x000000u);
    EXPECT_EQ(Pixel(23, 3), 0x00FF00u);
}

TEST_F(BatcherTest, VerticesCarryDepthRhwAndTheHalfPixel) {
    const uint32_t a = AddTexture(0xFFFFFFFF);
    Frame([&] {
        batcher->DrawImage(TexRect{0.25f, 0.5f, 0.75f, 1.0f}, MakeRectTransform(10, 0, 0, 10), a, 0xFFFFFFFF,
                           eMaterialAlpha, false, true);
        batcher->DrawImage(TexRect{}, MakeRectTransform(10, 0, 0, 10), a, 0xFFFFFFFF, eMaterialMaskLayer, false,
                           false);
        // Read before the scene ends, because the flush empties the batcher. Vertices 0 to 3
        // belong to the first quad and 4 to 7 to the second.
        const QuadVertex* v = batcher->Vertices();
        // Corner (-0.5, 0.5) maps to (0, 10), then half a pixel up and left.
        EXPECT_FLOAT_EQ(v[0].x, -0.5f);
        EXPECT_FLOAT_EQ(v[0].y, 9.5f);
        EXPECT_FLOAT_EQ(v[0].z, 0.51f);
        EXPECT_FLOAT_EQ(v[0].rhw, 0.5f);
        EXPECT_FLOAT_EQ(v[0].u, 0.25f);
        EXPECT_FLOAT_EQ(v[0].v, 1.0f);
        // Vertex 2 is the corner opposite vertex 0, so it takes the right and top texture edges
        // where vertex 0 took left and bottom.
        EXPECT_FLOAT_EQ(v[2].u, 0.75f);
        EXPECT_FLOAT_EQ(v[2].v, 0.5f);
        // The mask layer gets its own depth, 0.4 where the ordinary quad has 0.51. Its last
        // argument was false, so x below stays at 0 without the half-pixel shift.
        EXPECT_FLOAT_EQ(v[4].z, 0.4f);
        EXPECT_FLOAT_EQ(v[4].x, 0.0f);
    });
}

// The 2D mask: a mask layer over the left half, then a red quad over both halves.
struct MaskCase {
    uint32_t material;
    // Expected colours at x = 10, under the mask, and at x = 50, beside it.
    uint32_t left, right;
};

class MaskTest : public BatcherTest, public ::testing::WithParamInterface<MaskCase> {};

TEST_P(MaskTest, ShowsOnlyWhereTheMaskSays) {
    const uint32_t mask = AddTexture(0xFFFFFFFF);
    const uint32_t red = AddTexture(0xFFFF0000);
    Frame([&] {
        // The mask must be drawn before the quads that test against it. It covers x from 0 to 31,
        // the red quad x from 0 to 63.
        Rect(0, 0, 32, 32, mask, 0xFFFFFFFF, eMaterialMaskLayer);
        Rect(0, 0, 64, 32, red, 0xFFFFFFFF, GetParam().material);
    });
    EXPECT_EQ(Pixel(10, 10), GetParam().left);
    EXPECT_EQ(Pixel(50, 10), GetParam().right);
}

INSTANTIATE_TEST_SUITE_P(Materials, MaskTest,
                         ::testing::Values(MaskCase{eMaterialAlpha, 0xFF0000, 0xFF0000},
                                           MaskCase{eMaterialAlpha | eMaterialMaskedIn, 0xFF0000, 0x000000},
                                           MaskCase{eMaterialAlpha | eMaterialMaskedOut, 0x000000, 0xFF0000}));

TEST_F(BatcherTest, MaskClearResetsTheMaskAfterItsBatch) {
    const uint32_t mask = AddTexture(0xFFFFFFFF);
    const uint32_t red = AddTexture(0xFFFF0000);
    Frame([&] {
        Rect(0, 0, 32, 32, mask, 0xFFFFFFFF, eMaterialMaskLayer | eMaterialMaskClear);
        // The clear bit wiped the mask once its own batch was drawn, so this quad finds no mask
        // and shows nowhere, not even on the left half.
        Rect(0, 0, 64, 32, red, 0xFFFFFFFF, eMaterialAlpha | eMaterialMaskedIn);
    });
    EXPECT_EQ(Pixel(10, 10), 0x000000u);
    EXPECT_EQ(Pixel(50, 10), 0x000000u);
}

TEST_F(BatcherTest, AdditiveAndDebugMaterials) {
    const uint32_t grey = AddTexture(0xFF404040);
    Frame([&] {
        // Laid down without blending as a known base, so that the additive quad gives 0x40 + 0x40
        // = 0x80 in each channel.
        Rect(0, 0, 8, 8, grey, 0xFFFFFFFF, eMaterialNoBlend);
        Rect(0, 0, 8, 8, grey, 0xFFFFFFFF, eMaterialAdditive);
        Rect(20, 0, 8, 8, grey, 0xFFFFFFFF, eMaterialDebug);
    });
    EXPECT_EQ(Pixel(3, 3), 0x808080u);
    // Translucent white (alpha 0x20) over black.
    const uint32_t debug = Pixel(23, 3);
    // Equal channels show a neutral tint, and the value near 0x20 shows that the grey of the
    // texture plays no part. The margin of 2 allows for rounding.
    EXPECT_EQ(debug & 0xFF, (debug >> 8) & 0xFF);
    EXPECT_NEAR(int(debug & 0xFF), 0x20, 2);
}

TEST_F(BatcherTest, DrawsAgainAfterADeviceReset) {
    const uint32_t a = AddTexture(0xFF00FF00);
    Frame([&] { Rect(0, 0, 8, 8, a, 0xFFFFFFFF, eMaterialAlpha); });
    // The loss shows up when the next frame is presented. The frames after it drive the recovery,
    // each running the scene hooked in above.
    host->software.Faults().losePresent = true;
    manager->RenderFrame(); // lost at present
    manager->RenderFrame(); // still lost
    manager->RenderFrame(); // reset and restored
    ASSERT_EQ(manager->GetDeviceState(), kDeviceStateReady);
    // Uses the same texture id and batcher pointer as before the loss: both must still work after
    // the reset.
    Frame([&] { Rect(0, 0, 8, 8, a, 0xFFFFFFFF, eMaterialAlpha); });
    EXPECT_EQ(Pixel(3, 3), 0x00FF00u);
}

} // namespace
} // namespace rendertest
