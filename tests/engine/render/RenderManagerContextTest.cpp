/*
 * Checks which calls the context lets through to the device, and how the dynamic vertex and index
 * buffers act when filled, overfilled, released and restored. The fixture brings up a windowed
 * manager and empties the recording device's log, so the counts cover what a test itself sent. Log
 * lines are matched by prefix. The buffer tests reuse the fixture under a second name and look at
 * contents, counts and device objects instead.
 */
#include "RenderTestSupport.h"

#include "engine/render/DynamicBuffers.h"
#include "engine/render/RenderManagerContext.h"

namespace rendertest {
namespace {

using platform::RenderState;

class ContextTest : public RenderFixture {
protected:
    // MakeReady has to come first, as it creates the manager and, through Init, the recording
    // device. Clearing the log last keeps the calls of device set-up out of the counts.
    void SetUp() override {
        RenderFixture::SetUp();
        MakeReady();
        context = manager->GetContext();
        host->device->ClearCalls();
    }
    size_t Sent(const std::string& prefix) { return CountCalls(Calls(), prefix); }
    CRenderManagerContext* context = nullptr;
};

TEST_F(ContextTest, SameStateTwiceIsSentOnceUnlessBypassed) {
    context->SetRenderState(RenderState::SrcBlend, platform::kBlendOne);
    context->SetRenderState(RenderState::SrcBlend, platform::kBlendOne);
    EXPECT_EQ(Sent("SetRenderState(19, 2)"), 1u);
    context->SetTextureStageState(0, platform::TextureStageState::MagFilter, platform::kFilterLinear);
    context->SetTextureStageState(0, platform::TextureStageState::MagFilter, platform::kFilterLinear);
    EXPECT_EQ(Sent("SetTextureStageState(0, 16, 2)"), 1u);
    context->SetBypassCache(true);
    context->SetRenderState(RenderState::SrcBlend, platform::kBlendOne);
    context->SetRenderState(RenderState::SrcBlend, platform::kBlendOne);
    // The log is not cleared in between: 3 is the one call from the cached part plus the two made
    // under bypass.
    EXPECT_EQ(Sent("SetRenderState(19, 2)"), 3u);
    context->SetBypassCache(false);
}

TEST_F(ContextTest, BypassForgetsTheCachedTextures) {
    TestTexture texture(manager->GetDevice(), 4, 4, 0xFFFFFFFF);
    context->SetTexture(0, texture.GetDeviceTexture());
    context->SetTexture(0, texture.GetDeviceTexture());
    EXPECT_EQ(Sent("SetTexture(0, set)"), 1u);
    context->SetBypassCache(true);
    context->SetBypassCache(false);
    // None is what the cache now holds: skipped; the texture goes through again.
    context->SetTexture(0, nullptr);
    EXPECT_EQ(Sent("SetTexture(0, null)"), 0u);
    context->SetTexture(0, texture.GetDeviceTexture());
    // Counts from the start of the test: the set before the bypass and this one.
    EXPECT_EQ(Sent("SetTexture(0, set)"), 2u);
    context->SetTexture(0, nullptr);
    EXPECT_EQ(Sent("SetTexture(0, null)"), 1u);
}

TEST_F(ContextTest, StreamOffsetIsComparedButNotSent) {
    auto buffer = manager->CreateVertexBuffer(4, 28, 0x144);
    context->SetStreamSource(0, buffer->GetDeviceBuffer(), 0, 28);
    context->SetStreamSource(0, buffer->GetDeviceBuffer(), 0, 28);
    // Just the offset differs here, 16 against 0, and that is enough to pass the cache. The logged
    // line has no offset, so both calls that went through match the same text.
    context->SetStreamSource(0, buffer->GetDeviceBuffer(), 16, 28);
    EXPECT_EQ(Sent("SetStreamSource(0, set, 28)"), 2u);
}

TEST_F(ContextTest, Transforms) {
    Matrix3 m;
    m.m[6] = 5;
    EXPECT_EQ(context->SetTransform2D(1, &m), platform::kDeviceOk);
    Matrix3 out;
    // A wrong value placed in the output, so the identity check further down passes only if the
    // read overwrites it.
    out.m[0] = 7;
    EXPECT_EQ(context->GetTransform2D(1, &out), platform::kDeviceOk);
    EXPECT_EQ(out.m[6], 5.0f);
    // A null matrix is accepted by the setter and stores the identity, whereas the getter refuses
    // a null output.
    EXPECT_EQ(context->SetTransform2D(1, nullptr), platform::kDeviceOk);
    context->GetTransform2D(1, &out);
    EXPECT_TRUE(out.IsIdentity());
    EXPECT_EQ(context->GetTransform2D(1, nullptr), platform::kErrInvalidCall);
    // Setting and reading 2D transforms stays inside the context; the device sees none of it.
    EXPECT_TRUE(Calls().empty());
}

// --- dynamic buffers ---

using DynamicBufferTest = ContextTest;

struct V {
    // Seven fields of 4 bytes make 28, the stride the other tests pass as a plain number along
    // with 0x144.
    float x, y, z, rhw;
    uint32_t c;
    float u, v;
};

TEST_F(DynamicBufferTest, FillMovesPositionsOnlyForARealTransform) {
    auto buffer = manager->CreateVertexBuffer(2, sizeof(V), 0x144);
    const V source[2] = {{1, 2, 0.5f, 0.5f, 0xFF, 0.25f, 0.75f}, {3, 4, 0.5f, 0.5f, 0xFF, 1, 1}};
    struct Case {
        float tx;
        float expectX0;
    } cases[] = {{0.0005f, 1.0f}, {0.001f, 1.001f}, {10.0f, 11.0f}};
    // An offset of 0.0005 leaves x at 1, while 0.001 already moves it to 1.001, so the limit for
    // ignoring a transform lies between them. Each pass fills from the untouched source, so
    // offsets do not add up.
    for (const Case& c : cases) {
        Matrix3 m;
        m.m[6] = c.tx;
        ASSERT_EQ(buffer->Fill(2, source, &m), platform::kDeviceOk);
        const auto* data = reinterpret_cast<const V*>(buffer->GetDeviceBuffer()->Data());
        EXPECT_FLOAT_EQ(data[0].x, c.expectX0) << c.tx;
        EXPECT_FLOAT_EQ(data[0].y, 2.0f);
        EXPECT_FLOAT_EQ(data[0].u, 0.25f);
        EXPECT_EQ(buffer->GetCount(), 2u);
    }
}

TEST_F(DynamicBufferTest, ZeroCapacityHasNoBufferAndOverfillFails) {
    auto empty = manager->CreateVertexBuffer(0, 28, 0x144);
    EXPECT_EQ(empty->GetDeviceBuffer(), nullptr);
    // With a capacity of 0 there is nothing to create, and that counts as success.
    EXPECT_TRUE(empty->CreateDeviceBuffer(manager->GetDevice()));
    auto noIndices = manager->CreateIndexBuffer(0);
    EXPECT_EQ(noIndices->GetDeviceBuffer(), nullptr);

    auto indices = manager->CreateIndexBuffer(4);
    const uint16_t values[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(indices->Fill(3, values), platform::kDeviceOk);
    // Six values do not fit a capacity of 4. The refused fill leaves the count at 3 from the fill
    // before.
    EXPECT_NE(indices->Fill(6, values), platform::kDeviceOk);
    EXPECT_EQ(indices->GetCount(), 3u);
}

TEST_F(DynamicBufferTest, ReleasedBeforeAResetAndRecreatedEmpty) {
    auto vertices = manager->CreateVertexBuffer(8, 28, 0x144);
    auto indices = manager->CreateIndexBuffer(8);
    const uint16_t values[2] = {0, 1};
    indices->Fill(2, values);
    // The buffer objects live on while their device buffers go, and the index count drops from 2
    // to 0. This has to precede ResetDevice, which fails while buffers are still held.
    manager->ReleaseResources();
    EXPECT_EQ(vertices->GetDeviceBuffer(), nullptr);
    EXPECT_EQ(indices->GetDeviceBuffer(), nullptr);
    EXPECT_EQ(indices->GetCount(), 0u);
    ASSERT_TRUE(manager->ResetDevice());
    ASSERT_TRUE(manager->RestoreResources());
    EXPECT_NE(vertices->GetDeviceBuffer(), nullptr);
    EXPECT_EQ(vertices->GetDeviceBuffer()->Length(), 8u * 28);
    EXPECT_EQ(vertices->GetDeviceBuffer()->Usage(), 0x208u);
    EXPECT_NE(indices->GetDeviceBuffer(), nullptr);
    // A buffer deleted by its owner leaves the list.
    vertices.reset();
    // The second round runs with the vertex buffer deleted and the index buffer still listed.
    manager->ReleaseResources();
    EXPECT_TRUE(manager->ResetDevice());
    EXPECT_TRUE(manager->RestoreResources());
}

} // namespace
} // namespace rendertest
