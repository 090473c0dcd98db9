// Render targets on the software device: sizes, the objects' lives across a
// device loss, drawing into the target and back onto the screen, and the
// device state left behind.
#include "tests/engine/render/RenderTestSupport.h"

#include "engine/render/Materials.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderManagerContext.h"
#include "engine/render/targets/DeviceStateBackup.h"
#include "engine/render/targets/RenderTarget.h"

#include <functional>

namespace rendertest {
namespace {

// Opaque, in alpha, red, green, blue order. Pixel leaves the alpha out, so this reads back as
// 0xFF0000.
constexpr uint32_t kRed = 0xFFFF0000;

// Counts calls even when no draw function is set, so a test can tell content that was not asked
// for from content that left nothing visible.
class TestTarget final : public R2Texture {
public:
    std::function<void()> draw;
    int draws = 0;

protected:
    void DrawContent() override {
        ++draws;
        if (draw) draw();
    }
};

class RenderTargetTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        MakeReady();
        manager->SetBackgroundColor(0xFF000000);
    }
    void TearDown() override {
        if (manager) manager->Hooks().renderScene = nullptr;
        RenderFixture::TearDown();
    }
    uint32_t AddTexture(uint32_t color) {
        return resources->Register(std::make_unique<TestTexture>(manager->GetDevice(), 4, 4, color));
    }
    // One frame whose scene is draw.
    void Frame(std::function<void()> draw) {
        // The hook holds its own copy of the function, but what that function captures by
        // reference belongs to the test, so the hook is cleared once the frame is done.
        manager->Hooks().renderScene = [draw](RenderManager&) { draw(); };
        manager->RenderFrame();
        manager->Hooks().renderScene = nullptr;
    }
    void Quad(uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t textureId, uint32_t color, uint32_t material) {
        // The transform takes width, x, y, height, in that order. The quad lands on the screen or
        // in the target, depending on whether it is drawn from the scene or from a target's draw
        // function.
        manager->GetBatcher()->DrawImage(TexRect{}, MakeRectTransform(w, float(x), float(y), h), textureId, color,
                                         material, false, false);
    }
};

TEST_F(RenderTargetTest, CreateRoundsUpToPowersOfTwoAndKeepsItsObjects) {
    TestTarget target;
    ASSERT_TRUE(target.Create(300, 200));
    // 300 rounds up to 512 and 200 to 256, while the size asked for is kept beside the rounded
    // one.
    EXPECT_EQ(target.GetTextureWidth(), 512u);
    EXPECT_EQ(target.GetTextureHeight(), 256u);
    EXPECT_EQ(target.GetRequestedWidth(), 300u);
    platform::SurfaceDesc desc;
    ASSERT_EQ(target.GetTexture()->GetLevelDesc(0, &desc), platform::kDeviceOk);
    EXPECT_EQ(target.GetTexture()->GetLevelCount(), 1u);
    EXPECT_EQ(desc.format, platform::PixelFormat::A8R8G8B8);
    EXPECT_EQ(desc.pool, platform::MemoryPool::Default);
    EXPECT_TRUE(desc.usage & platform::kUsageRenderTarget);
    ASSERT_EQ(target.GetDepthSurface()->GetDesc(&desc), platform::kDeviceOk);
    EXPECT_EQ(desc.format, platform::PixelFormat::D16);
    EXPECT_EQ(desc.width, 512u);

    platform::Texture* first = target.GetTexture();
    ASSERT_TRUE(target.Create(300, 200));
    // The same pointer shows that a matching size keeps the texture. The rounded size decides: 512
    // by 129 also comes to 512 by 256.
    EXPECT_EQ(target.GetTexture(), first);
    ASSERT_TRUE(target.Create(512, 129)); // same rounded size
    EXPECT_EQ(target.GetTexture(), first);
    // A size that is already a power of two is not raised, and a smaller request does make smaller
    // objects.
    ASSERT_TRUE(target.Create(256, 256));
    EXPECT_EQ(target.GetTextureWidth(), 256u);
    EXPECT_EQ(target.GetTextureHeight(), 256u);
}

TEST_F(RenderTargetTest, ASizeTheDeviceCannotMakeFailsAndDrawsNothing) {
    TestTarget target;
    EXPECT_FALSE(target.Create(0, 16));
    EXPECT_FALSE(target.Create(5000, 16));
    // A refused size leaves neither the texture nor the depth surface behind.
    EXPECT_EQ(target.GetTexture(), nullptr);
    EXPECT_EQ(target.GetDepthSurface(), nullptr);
    const uint32_t red = AddTexture(kRed);
    // Starts as true, so the false checked below must come from the call.
    bool rendered = true;
    Frame([&] {
        rendered = target.RenderToTexture({100, 200, 150, 100}, 5000, 16);
        Quad(300, 300, 8, 8, red, 0xFFFFFFFF, eMaterialNoBlend); // the batcher still draws
    });
    EXPECT_FALSE(rendered);
    // The content is not asked for when the target could not be made; drawing it then would put it
    // on the screen.
    EXPECT_EQ(target.draws, 0);
    EXPECT_EQ(Pixel(150, 125), 0u);
    EXPECT_EQ(Pixel(304, 304), 0xFF0000u);
}

TEST_F(RenderTargetTest, ALostDeviceIsResetAndTheTargetMadeAgainAtItsSize) {
    TestTarget target;
    ASSERT_TRUE(target.Create(300, 200));
    host->software.Faults().losePresent = true;
    manager->RenderFrame();
    ASSERT_EQ(manager->GetDeviceState(), kDeviceStateLost);
    for (int i = 0; i < 5 && !manager->IsReady(); ++i) manager->RenderFrame();
    ASSERT_TRUE(manager->IsReady()); // the reset was not blocked by the target's objects
    ASSERT_NE(target.GetTexture(), nullptr);
    // No Create call came after the loss: the size was remembered and the objects made again while
    // the device was restored.
    EXPECT_EQ(target.GetTextureWidth(), 512u);
    EXPECT_EQ(target.GetTextureHeight(), 256u);
    platform::SurfaceDesc desc;
    target.GetDepthSurface()->GetDesc(&desc);
    EXPECT_EQ(desc.width, 512u);
    EXPECT_EQ(desc.height, 256u);
}

TEST_F(RenderTargetTest, ATargetGoneBeforeALossIsNotTold) {
    { TestTarget target; target.Create(64, 64); }
    // These three steps tell listeners about the loss and the recovery. A target that had not
    // signed off in its destructor would be called here after its life had ended.
    manager->ReleaseResources();
    EXPECT_TRUE(manager->ResetDevice());
    EXPECT_TRUE(manager->RestoreResources());
}

// An image 100 by 50 at double resolution: a 256 by 128 texture over the rectangle.
TEST_F(RenderTargetTest, ContentIsDrawnIntoTheTargetAndOntoTheRectangle) {
    TestTarget target;
    // Covers the whole rounded texture, 256 by 128, not just the 200 by 100 asked for, because the
    // full texture is stretched over the rectangle.
    target.draw = [&] { Quad(0, 0, 256, 128, 0, kRed, eMaterialNoTexture); };
    bool rendered = false;
    Frame([&] { rendered = target.RenderToTexture({100, 200, 150, 100}, 200, 100); });
    ASSERT_TRUE(rendered);
    EXPECT_EQ(target.draws, 1);
    EXPECT_EQ(target.GetTextureWidth(), 256u);
    EXPECT_EQ(target.GetTextureHeight(), 128u);
    // The samples stay two or three pixels inside the edges, and those below two pixels outside,
    // so blending along the border does not matter.
    for (uint32_t y : {102u, 125u, 147u})
        for (uint32_t x : {102u, 150u, 197u}) EXPECT_EQ(Pixel(x, y), 0xFF0000u) << x << "," << y;
    EXPECT_EQ(Pixel(98, 125), 0u);
    EXPECT_EQ(Pixel(202, 125), 0u);
    EXPECT_EQ(Pixel(150, 98), 0u);
    EXPECT_EQ(Pixel(150, 152), 0u);
}

TEST_F(RenderTargetTest, TheTargetsTopLeftLandsOnTheRectanglesTopLeft) {
    TestTarget target;
    target.draw = [&] { Quad(0, 0, 128, 64, 0, kRed, eMaterialNoTexture); }; // top-left quarter only
    Frame([&] { target.RenderToTexture({100, 300, 300, 100}, 256, 128); });
    // The quarter covers half of each side, 100 to 200 on the screen. A picture flipped in either
    // direction would colour one of the two points below instead.
    EXPECT_EQ(Pixel(140, 140), 0xFF0000u);
    EXPECT_EQ(Pixel(260, 140), 0u);
    EXPECT_EQ(Pixel(140, 260), 0u);
}

TEST_F(RenderTargetTest, UntouchedTexelsDoNotShow) {
    TestTarget target;
    // With no draw function the target goes to the screen with nothing drawn into it, and the
    // black background has to remain.
    Frame([&] { EXPECT_TRUE(target.RenderToTexture({100, 200, 150, 100}, 64, 64)); });
    EXPECT_EQ(target.draws, 1);
    EXPECT_EQ(Pixel(150, 125), 0u);
}

TEST_F(RenderTargetTest, TheScreenAndItsStatesComeBackAfterTheTarget) {
    const uint32_t green = AddTexture(0xFF00FF00), blue = AddTexture(0xFF0000FF);
    TestTarget target;
    target.draw = [&] { Quad(0, 0, 64, 64, blue, 0xFFFFFFFF, eMaterialNoBlend); };
    platform::Device* device = manager->GetDevice();
    uint32_t zEnable = 0;
    Frame([&] {
        platform::Surface* before = nullptr;
        device->GetRenderTarget(&before);
        // Drawn before the switch, so it must reach the screen. Were it still waiting when the
        // target is set, it would land in the target and pixel (14, 14) would stay black.
        Quad(10, 10, 8, 8, green, 0xFFFFFFFF, eMaterialNoBlend);
        target.RenderToTexture({400, 464, 464, 400}, 64, 64);
        // The last texture the target used draws again on the screen.
        Quad(300, 300, 8, 8, blue, 0xFFFFFFFF, eMaterialNoBlend);
        Quad(320, 300, 8, 8, green, 0xFFFFFFFF, eMaterialNoBlend);
        manager->GetBatcher()->SetBatch(nullptr);
        platform::Surface* after = nullptr;
        device->GetRenderTarget(&after);
        EXPECT_EQ(after, before);
        device->GetRenderState(platform::RenderState::ZEnable, &zEnable);
        // GetRenderTarget hands out a reference, so both are given back. Holding the first one
        // until now also keeps the pointer comparison meaningful.
        before->Release();
        after->Release();
    });
    EXPECT_EQ(Pixel(14, 14), 0x00FF00u);
    EXPECT_EQ(Pixel(304, 304), 0x0000FFu);
    EXPECT_EQ(Pixel(324, 304), 0x00FF00u);
    EXPECT_EQ(Pixel(432, 432), 0x0000FFu);
    EXPECT_EQ(zEnable, 0u);
}

TEST_F(RenderTargetTest, StateBackupRestoresWhatItSavedAndGivesReferencesBack) {
    platform::Device* device = manager->GetDevice();
    CRenderManagerContext& context = *manager->GetContext();
    SetDepthStates(context, true, true, platform::kCmpLess);
    SetTextureFilter(context, platform::kFilterLinear);
    const uint32_t green = AddTexture(0xFF00FF00);
    platform::Texture* texture = DeviceTextureOf(resources->GetResource(green));
    context.SetTexture(0, texture);
    {
        DeviceStateBackup saved;
        // The render target is saved too but left out of the Restore below. The record goes at the
        // end of the block, before references are counted, so what it took has to be given back by
        // then.
        DeviceStateBackup::Save(saved, kBackupDepthStates | kBackupFilters | kBackupTexture | kBackupRenderTarget);
        EXPECT_EQ(saved.zFunc, uint32_t(platform::kCmpLess));
        EXPECT_EQ(saved.texture, texture);
        // Moves the saved depth, filter and texture settings to other values, so a Restore that
        // skipped one would show up below.
        SetDepthStates(context, false, false, platform::kCmpGreater);
        SetTextureFilter(context, platform::kFilterPoint);
        context.SetTexture(0, nullptr);
        DeviceStateBackup::Restore(saved, kBackupDepthStates | kBackupFilters | kBackupTexture);
    }
    uint32_t value = 0;
    device->GetRenderState(platform::RenderState::ZFunc, &value);
    EXPECT_EQ(value, uint32_t(platform::kCmpLess));
    device->GetRenderState(platform::RenderState::ZWriteEnable, &value);
    EXPECT_EQ(value, 1u);
    device->GetTextureStageState(0, platform::TextureStageState::MinFilter, &value);
    EXPECT_EQ(value, uint32_t(platform::kFilterLinear));
    platform::Texture* bound = nullptr;
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, texture);
    // One reference for the device's binding, one for the resource, one just taken: no record holds any.
    EXPECT_EQ(bound->AddRef(), 4u);
    // Two releases: one for the AddRef just above, one for the reference GetTexture handed out.
    bound->Release();
    bound->Release();
    // The cache agrees with the device: setting none now reaches it.
    context.SetTexture(0, nullptr);
    // Were the cache still at the null set inside the block, the call above would be dropped as no
    // change and the device would still return the texture.
    device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
}

} // namespace
} // namespace rendertest
