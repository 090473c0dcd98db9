// The device around the rasterizer: adapter, loss and reset, resources,
// render targets, the fixed-function 3D path, present and the recorder.
#include "DeviceTestSupport.h"

#include "platform/device/RecordingDevice.h"
#include "tests/support/TempDir.h"

#include <cmath>
#include <fstream>

using namespace devtest;

TEST(SoftwareAdapter, PassesTheRenderManagersChecks)
{
    // The desktop mode given here is the one GetAdapterDisplayMode must report below.
    SoftwareDeviceFactory factory(SoftwareAdapterConfig{{1920, 1080, 60, PixelFormat::X8R8G8B8}});
    ASSERT_EQ(factory.GetAdapterCount(), 1u);
    AdapterIdentifier id;
    ASSERT_EQ(factory.GetAdapterIdentifier(0, &id), kDeviceOk);
    EXPECT_STRNE(id.description, "");
    DeviceCaps caps;
    ASSERT_EQ(factory.GetDeviceCaps(0, DeviceType::Hal, &caps), kDeviceOk);
    EXPECT_GE(caps.maxTextureWidth, 4096u);
    EXPECT_GE(caps.maxTextureHeight, 4096u);
    // Neither flag may be set: textures need not be square or have power-of-two sides, and the
    // 300x20 texture in a later test relies on that.
    EXPECT_EQ(caps.textureCaps & (kTextureCapsPow2 | kTextureCapsSquareOnly), 0u);
    EXPECT_EQ(caps.cursorCaps, kCursorCapsColor) << "the window system shows colour cursors";
    EXPECT_NE(factory.GetDeviceCaps(0, DeviceType::Reference, &caps), kDeviceOk);
    DisplayMode mode;
    ASSERT_EQ(factory.GetAdapterDisplayMode(0, &mode), kDeviceOk);
    EXPECT_EQ(mode.width, 1920u);
    EXPECT_EQ(mode.height, 1080u);
    EXPECT_EQ(factory.CheckDeviceFormat(0, DeviceType::Hal, PixelFormat::X8R8G8B8, 0, PixelFormat::A8R8G8B8), kDeviceOk);
    // A 16-bit adapter format is refused, while the 32-bit one above is accepted with an alpha
    // texture format.
    EXPECT_NE(factory.CheckDeviceFormat(0, DeviceType::Hal, PixelFormat::R5G6B5, 0, PixelFormat::R5G6B5), kDeviceOk);
    EXPECT_NE(factory.GetAdapterMonitor(0), 0u);
}

TEST(SoftwareAdapter, CreateDeviceRejectsBadParameters)
{
    SoftwareDeviceFactory factory;
    PresentParameters p;
    p.windowed = false; // full screen needs a size and a format
    // Starts as null so that the check after the refused call shows that no device was handed out.
    Device* device = nullptr;
    EXPECT_NE(factory.CreateDevice(0, DeviceType::Hal, nullptr, 0, &p, &device), kDeviceOk);
    EXPECT_EQ(device, nullptr);
    p.windowed = true; // windowed takes the desktop's size and format
    ASSERT_EQ(factory.CreateDevice(0, DeviceType::Hal, nullptr, 0, &p, &device), kDeviceOk);
    // CreateDevice writes the chosen values back into the caller's parameters. The factory was
    // built without a configuration, so 1024 is its default desktop width.
    EXPECT_EQ(p.backBufferWidth, 1024u);
    EXPECT_EQ(p.backBufferFormat, PixelFormat::X8R8G8B8);
    device->Release();
}

// Walks the whole recovery: a failed Present, lost, not reset, a successful Reset, then normal
// drawing again. Each stage is entered only through the call that leads to it.
TEST(DeviceLoss, PresentLosesThenTestReportsLostThenNotReset)
{
    DeviceHarness h;
    h.factory.Faults().losePresent = true;
    // The number of TestCooperativeLevel calls that still report the device as lost before it
    // becomes ready for a reset.
    h.factory.Faults().lostTests = 1;
    EXPECT_EQ(h.device->Present(), kErrDeviceLost);
    // Presenting again does not advance the recovery: the single lost test set above is still
    // pending afterwards.
    EXPECT_EQ(h.device->Present(), kErrDeviceLost);
    EXPECT_EQ(h.device->TestCooperativeLevel(), kErrDeviceLost);
    EXPECT_EQ(h.device->TestCooperativeLevel(), kErrDeviceNotReset);
    // Drawing while lost succeeds and does nothing.
    std::vector<QuadVertex> v;
    AppendRect(v, 0, 0, 10, 10, 0xFFFFFFFF);
    // This first draw also creates the harness's vertex and index buffers, which are what the next
    // Reset runs into.
    EXPECT_EQ(h.DrawQuads(v), kDeviceOk);

    // The quad buffers live in the default pool: reset is refused until they go.
    EXPECT_EQ(h.device->Reset(&h.params), kErrInvalidCall);
    // The refused reset leaves the device waiting, so the caller can free its objects and try
    // again.
    EXPECT_EQ(h.device->TestCooperativeLevel(), kErrDeviceNotReset);
    h.ReleaseBuffers();
    EXPECT_EQ(h.device->Reset(&h.params), kDeviceOk);
    EXPECT_EQ(h.device->TestCooperativeLevel(), kDeviceOk);
    EXPECT_EQ(h.device->Present(), kDeviceOk);
}

TEST(DeviceLoss, ResetWhileStillLostAndInjectedResetFailures)
{
    DeviceHarness h;
    h.factory.Faults().losePresent = true;
    // With two lost tests pending, a Reset comes too early and reports the device as lost. The two
    // unchecked test calls below use them up.
    h.factory.Faults().lostTests = 2;
    h.device->Present();
    EXPECT_EQ(h.device->Reset(&h.params), kErrDeviceLost);
    const DeviceResult codes[] = {kErrOutOfVideoMemory, kErrDriverInternalError, kErrDeviceLost, kErrNotAvailable,
                                  kErrInvalidCall};
    h.device->TestCooperativeLevel();
    h.device->TestCooperativeLevel();
    for (DeviceResult code : codes) {
        // An injected result serves one Reset only: the last code set in this loop no longer
        // affects the successful Reset after it.
        h.factory.Faults().resetResult = code;
        EXPECT_EQ(h.device->Reset(&h.params), code);
        EXPECT_EQ(h.device->TestCooperativeLevel(), kErrDeviceNotReset);
    }
    EXPECT_EQ(h.device->Reset(&h.params), kDeviceOk);
}

// A reset keeps the contents of managed resources but drops device state, so callers must set
// their render states and bind their textures again afterwards.
TEST(DeviceLoss, ManagedTextureKeepsItsBytesAndStatesReturnToDefaults)
{
    DeviceHarness h;
    Texture* t = h.MakeTexture(2, 2, {1, 2, 3, 4});
    h.device->SetRenderState(RenderState::TextureFactor, 0x12345678);
    h.device->SetTexture(0, t);
    h.factory.Faults().losePresent = true;
    // With no lost tests pending, the first query after the failed Present already asks for a
    // reset.
    h.factory.Faults().lostTests = 0;
    h.device->Present();
    EXPECT_EQ(h.device->TestCooperativeLevel(), kErrDeviceNotReset);
    // The test still holds the texture here. Being managed it does not block the reset, unlike
    // objects in the default pool.
    ASSERT_EQ(h.device->Reset(&h.params), kDeviceOk);
    LockedRect lr;
    ASSERT_EQ(t->LockRect(0, &lr, nullptr, kLockReadOnly), kDeviceOk);
    const uint32_t* p = static_cast<const uint32_t*>(lr.bits);
    EXPECT_EQ(p[0], 1u);
    EXPECT_EQ(p[1], 2u);
    // The second row starts lr.pitch bytes in, which need not equal the eight bytes of two texels.
    // Index 1 of that row is the fourth texel.
    EXPECT_EQ(reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(lr.bits) + lr.pitch)[1], 4u);
    t->UnlockRect(0);
    uint32_t factor = 0;
    h.device->GetRenderState(RenderState::TextureFactor, &factor);
    // The value set before the loss is gone, and the default has all bits set.
    EXPECT_EQ(factor, 0xFFFFFFFFu);
    // Starts as a non-null dummy, so the check proves that GetTexture stored null rather than
    // leaving the variable alone.
    Texture* bound = reinterpret_cast<Texture*>(1);
    h.device->GetTexture(0, &bound);
    EXPECT_EQ(bound, nullptr);
    t->Release();
}

TEST(DeviceLoss, TextureCreationFailsWhileInjected)
{
    DeviceHarness h;
    h.factory.Faults().textureResult = kErrOutOfVideoMemory;
    Texture* t = nullptr;
    EXPECT_EQ(h.device->CreateTexture(8, 8, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &t), kErrOutOfVideoMemory);
    // A failed creation must not leave a pointer that the caller might release.
    EXPECT_EQ(t, nullptr);
    h.factory.Faults().textureResult = kDeviceOk;
    EXPECT_EQ(h.device->CreateTexture(8, 8, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &t), kDeviceOk);
    t->Release();
}

TEST(DeviceResources, BufferLocksStayInsideTheBuffer)
{
    DeviceHarness h;
    VertexBuffer* vb = nullptr;
    // 280 bytes hold ten vertices of 28 bytes, numbered 0 to 9; the draws below are measured
    // against that.
    ASSERT_EQ(h.device->CreateVertexBuffer(280, kUsageDynamic | kUsageWriteOnly, kQuadFvf, MemoryPool::Default, &vb),
              kDeviceOk);
    uint8_t* data = nullptr;
    EXPECT_EQ(vb->Lock(0, 280, &data, kLockDiscard), kDeviceOk);
    vb->Unlock();
    // Offset and size count together: 28 + 280 = 308 exceeds 280, although each value alone would
    // fit.
    EXPECT_EQ(vb->Lock(28, 280, &data, kLockDiscard), kErrInvalidCall);
    // An offset past the end is refused even when no bytes are asked for.
    EXPECT_EQ(vb->Lock(281, 0, &data, 0), kErrInvalidCall);
    // The two refused locks left nothing locked, so there is nothing to unlock.
    EXPECT_EQ(vb->Unlock(), kErrInvalidCall);
    IndexBuffer* ib = nullptr;
    // Only an index format is accepted here; a colour format is not.
    EXPECT_NE(h.device->CreateIndexBuffer(64, 0, PixelFormat::A8R8G8B8, MemoryPool::Default, &ib), kDeviceOk);
    ASSERT_EQ(h.device->CreateIndexBuffer(64, kUsageDynamic, PixelFormat::Index16, MemoryPool::Default, &ib), kDeviceOk);
    EXPECT_EQ(ib->Lock(0, 66, &data, kLockDiscard), kErrInvalidCall);
    // A draw that reads past the vertices fails instead of reading beyond them.
    h.device->SetVertexShader(kQuadFvf);
    h.device->SetStreamSource(0, vb, 28);
    h.device->SetIndices(ib, 0);
    // Offset 0 with size 0 locks the whole buffer.
    ASSERT_EQ(ib->Lock(0, 0, &data, 0), kDeviceOk);
    // Index 10 names an eleventh vertex, one past the last.
    uint16_t far[3] = {0, 1, 10};
    std::memcpy(data, far, 6);
    ib->Unlock();
    h.device->BeginScene();
    EXPECT_EQ(h.device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, 11, 0, 1), kErrInvalidCall);
    // One triangle from vertex 8 needs vertices 8, 9 and 10, and the last does not exist.
    EXPECT_EQ(h.device->DrawPrimitive(PrimitiveType::TriangleList, 8, 1), kErrInvalidCall);
    h.device->EndScene();
    // Vertices 0 to 2 exist, so the missing scene alone makes this call fail.
    EXPECT_EQ(h.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kErrInvalidCall); // outside a scene
    vb->Release();
    ib->Release();
}

// The pool and usage decide what a texture can do: whether it can be drawn, locked or rendered
// into.
TEST(DeviceResources, TexturesByPool)
{
    DeviceHarness h;
    Texture* t = nullptr;
    SurfaceDesc desc;
    ASSERT_EQ(h.device->CreateTexture(300, 20, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::SystemMem, &t), kDeviceOk);
    ASSERT_EQ(t->GetLevelDesc(0, &desc), kDeviceOk);
    EXPECT_EQ(desc.width, 300u);
    EXPECT_EQ(desc.pool, MemoryPool::SystemMem);
    EXPECT_EQ(h.device->SetTexture(0, t), kErrInvalidCall); // not drawable
    t->Release();
    ASSERT_EQ(h.device->CreateTexture(64, 64, 1, kUsageRenderTarget, PixelFormat::A8R8G8B8, MemoryPool::Default, &t),
              kDeviceOk);
    LockedRect lr;
    // A render target cannot be locked directly; its pixels have to be copied to an image surface
    // first, as the copy-back test does.
    EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), kErrInvalidCall);
    t->Release();
    // Render targets are confined to the default pool, so the managed pool is refused.
    EXPECT_NE(h.device->CreateTexture(64, 64, 1, kUsageRenderTarget, PixelFormat::A8R8G8B8, MemoryPool::Managed, &t),
              kDeviceOk);
    // 8192 is wider than the device allows.
    EXPECT_NE(h.device->CreateTexture(8192, 64, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &t), kDeviceOk);
    // Zero levels asks for the full mip chain. Each side halves down to 1: 64x16, 32x8, 16x4, 8x2,
    // 4x1, 2x1 and 1x1, which makes seven.
    ASSERT_EQ(h.device->CreateTexture(64, 16, 0, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &t), kDeviceOk);
    EXPECT_EQ(t->GetLevelCount(), 7u);
    t->Release();
}

// The same draw into a 64x64 render-target texture (read back through a
// system-memory surface) and into a 64x64 back buffer gives the same pixels.
TEST(RenderTarget, CopyBackMatchesTheBackBuffer)
{
    // The back buffer has an alpha channel here because the pixels are compared whole with an
    // A8R8G8B8 texture; the default format has no stored alpha to compare.
    DeviceHarness h(64, 64, true, PixelFormat::A8R8G8B8);
    std::vector<uint32_t> texels(16 * 16);
    // Gives varied but repeatable texels. The OR keeps alpha at 0x40 or more, so no texel is
    // dropped by the alpha test, whose reference is 1.
    for (uint32_t i = 0; i < texels.size(); ++i)
        texels[i] = (i * 0x9E3779B9u) | 0x40000000u;
    Texture* sprite = h.MakeTexture(16, 16, texels);
    // A failed assertion in here leaves only the lambda, not the test.
    auto draw = [&] {
        h.Clear(0xFFFFFFFF);
        h.SetStates(Blend::Alpha, true, true);
        h.device->SetTexture(0, sprite);
        std::vector<QuadVertex> v;
        // Fractional corners make both draws depend on the same edge coverage and linear
        // filtering, and the second rectangle overlaps the first so that blending counts too.
        AppendRect(v, 3.25f, 5.5f, 40.75f, 33.1f, 0xFFFFFFFF);
        AppendRect(v, 20.1f, 22.9f, 61.0f, 60.2f, 0xC080FF40);
        ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
        h.device->SetTexture(0, nullptr);
    };
    draw();
    // Takes a copy, since Frame returns a reference to pixels that the factory keeps and a later
    // Present may replace.
    std::vector<uint32_t> back = h.Frame();

    Texture* rt = nullptr;
    ASSERT_EQ(h.device->CreateTexture(64, 64, 1, kUsageRenderTarget, PixelFormat::A8R8G8B8, MemoryPool::Default, &rt),
              kDeviceOk);
    Surface* rtSurface = nullptr;
    ASSERT_EQ(rt->GetSurfaceLevel(0, &rtSurface), kDeviceOk);
    Surface *oldTarget = nullptr, *oldDepth = nullptr;
    // The getters hand out references, so both surfaces are released once they are bound again.
    ASSERT_EQ(h.device->GetRenderTarget(&oldTarget), kDeviceOk);
    ASSERT_EQ(h.device->GetDepthStencilSurface(&oldDepth), kDeviceOk);
    ASSERT_EQ(h.device->SetRenderTarget(rtSurface, nullptr), kDeviceOk);
    // Clears the colour only. The harness's Clear also asks for the depth buffer, and this target
    // is bound without one.
    h.device->Clear(0, nullptr, kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    EXPECT_EQ(h.device->Clear(0, nullptr, kClearZBuffer, 0, 1.0f, 0), kErrInvalidCall); // no depth bound
    h.SetStates(Blend::Alpha, true, true);
    h.device->SetTexture(0, sprite);
    std::vector<QuadVertex> v;
    AppendRect(v, 3.25f, 5.5f, 40.75f, 33.1f, 0xFFFFFFFF);
    AppendRect(v, 20.1f, 22.9f, 61.0f, 60.2f, 0xC080FF40);
    ASSERT_EQ(h.DrawQuads(v), kDeviceOk);
    h.device->SetTexture(0, nullptr);
    // The back buffer and its depth surface go back before the copy, so the texture is no longer
    // the target when it is read.
    ASSERT_EQ(h.device->SetRenderTarget(oldTarget, oldDepth), kDeviceOk);
    oldTarget->Release();
    oldDepth->Release();

    Surface* image = nullptr;
    ASSERT_EQ(h.device->CreateImageSurface(64, 64, PixelFormat::A8R8G8B8, &image), kDeviceOk);
    // Null rectangles and points copy the whole surface to the same position.
    ASSERT_EQ(h.device->CopyRects(rtSurface, nullptr, 0, image, nullptr), kDeviceOk);
    LockedRect lr;
    EXPECT_EQ(rtSurface->LockRect(&lr, nullptr, kLockReadOnly), kErrInvalidCall);
    // Rows are addressed through the pitch, while the saved frame is packed at 64 pixels a row.
    ASSERT_EQ(image->LockRect(&lr, nullptr, kLockReadOnly), kDeviceOk);
    for (uint32_t y = 0; y < 64; ++y)
        for (uint32_t x = 0; x < 64; ++x)
            ASSERT_EQ(reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(lr.bits) + y * lr.pitch)[x],
                      back[y * 64 + x])
                << x << "," << y;
    image->UnlockRect();
    image->Release();
    rtSurface->Release();
    rt->Release();
    sprite->Release();
}

// A textured rectangle through world, view and an orthographic projection,
// as a render target is copied onto the screen: logical pixels land on
// back-buffer pixels.
TEST(FixedFunction, OrthographicCopyLandsOnLogicalPixels)
{
    DeviceHarness h(64, 48);
    h.Clear(0xFF000000);
    Texture* t = h.MakeTexture(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF});
    h.SetStates(Blend::None, true);
    struct V {
        float x, y, z, u, v;
    };
    const float l = 8, r = 24, top = 4, b = 20;
    // Two triangles share the diagonal from top left to bottom right, and the texture coordinates
    // run from 0 to 1 across the rectangle.
    V quad[6] = {{l, top, 0, 0, 0}, {l, b, 0, 0, 1}, {r, b, 0, 1, 1}, {l, top, 0, 0, 0}, {r, b, 0, 1, 1}, {r, top, 0, 1, 0}};
    VertexBuffer* vb = nullptr;
    // Five floats make 20 bytes a vertex, so six vertices fill 120 bytes. The stream stride below
    // must be the same 20.
    ASSERT_EQ(h.device->CreateVertexBuffer(120, 0, kFvfXyz | kFvfTex1, MemoryPool::Managed, &vb), kDeviceOk);
    uint8_t* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), kDeviceOk);
    std::memcpy(data, quad, sizeof quad);
    vb->Unlock();
    Matrix4 world, view, proj;
    // Matrices use row vectors, so the translation sits in the last row. It moves the screen
    // centre (32, 24) to the origin. For x = 8: 8 - 32 = -24, times 2/64 is -0.75, and the
    // viewport maps that back to pixel 8.
    view.m[3][0] = -32;
    view.m[3][1] = -24;
    proj.m[0][0] = 2.0f / 64;
    // Negative because logical y grows downwards and clip-space y upwards. For y = 4: 4 - 24 =
    // -20, times 2/-48 is about 0.83, which is row 4 from the top.
    proj.m[1][1] = 2.0f / -48;
    proj.m[2][2] = 1;
    h.device->SetTransform(TransformType::World, &world);
    h.device->SetTransform(TransformType::View, &view);
    h.device->SetTransform(TransformType::Projection, &proj);
    h.device->SetVertexShader(kFvfXyz | kFvfTex1);
    h.device->SetStreamSource(0, vb, 20);
    h.device->SetTexture(0, t);
    h.device->BeginScene();
    EXPECT_EQ(h.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 2), kDeviceOk);
    h.device->EndScene();
    h.device->SetTexture(0, nullptr);
    vb->Release();
    t->Release();
    const auto& f = h.Frame();
    // Sixteen pixels over two texels give each texel an 8x8 block, and point filtering keeps the
    // colours unmixed.
    EXPECT_EQ(f[4 * 64 + 8], 0xFFFF0000u);   // top left
    EXPECT_EQ(f[4 * 64 + 23], 0xFF00FF00u);  // top right
    EXPECT_EQ(f[19 * 64 + 8], 0xFF0000FFu);  // bottom left
    EXPECT_EQ(f[19 * 64 + 23], 0xFFFFFFFFu); // bottom right
    // The rectangle covers columns 8 to 23 and rows 4 to 19. The right and bottom edges are
    // exclusive, so the pixels just outside must keep the clear colour.
    EXPECT_EQ(f[3 * 64 + 8], 0xFF000000u);
    EXPECT_EQ(f[4 * 64 + 24], 0xFF000000u);
    EXPECT_EQ(f[20 * 64 + 8], 0xFF000000u);
}

// A lit mesh vertex format with a point light in front: the facing triangle
// is lit, with nothing lit the material's ambient alone shows.
TEST(FixedFunction, PointLightLightsAFacingTriangle)
{
    DeviceHarness h(32, 32);
    struct V {
        float x, y, z, nx, ny, nz, u, v;
    };
    // The triangle lies at z = 5 and its normals point towards -z, back to the viewer and the
    // light at the origin.
    V tri[3] = {{-1, -1, 5, 0, 0, -1, 0, 0}, {0, 1, 5, 0, 0, -1, 0, 0}, {1, -1, 5, 0, 0, -1, 0, 0}};
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(h.device->CreateVertexBuffer(sizeof tri, kUsageWriteOnly, 0x112, MemoryPool::Default, &vb), kDeviceOk);
    uint8_t* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), kDeviceOk);
    std::memcpy(data, tri, sizeof tri);
    vb->Unlock();
    Matrix4 proj; // perspective: w = z
    // Maps z = 1 to depth 0 and z = 1500 to depth 1: at z = 1 the scale and offset cancel, and at
    // z = 1500 the result is 1500, divided by w = 1500.
    proj.m[2][2] = 1500.0f / 1499.0f;
    proj.m[2][3] = 1;
    proj.m[3][2] = -1500.0f / 1499.0f;
    proj.m[3][3] = 0;
    h.device->SetTransform(TransformType::Projection, &proj);
    h.SetStates(Blend::None, false);
    h.device->SetTextureStageState(0, TextureStageState::ColorOp, kTopSelectArg2);
    // Has to come after SetStates, which turns lighting off.
    h.device->SetRenderState(RenderState::Lighting, 1);
    DeviceMaterial m;
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 1};
    h.device->SetMaterial(&m);
    DeviceLight light;
    light.type = LightType::Point;
    light.position = {0, 0, 0};
    light.diffuse = {1, 0.5f, 0, 1};
    light.range = 1000;
    // A constant attenuation of 1 with no linear term leaves the light undimmed at distance 5.
    light.attenuation0 = 1;
    light.attenuation1 = 0;
    h.device->SetLight(0, &light);
    h.device->LightEnable(0, true);
    h.device->SetVertexShader(0x112);
    // Eight floats make a stride of 32 bytes.
    h.device->SetStreamSource(0, vb, 32);
    h.Clear(0xFF000000);
    h.device->BeginScene();
    EXPECT_EQ(h.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kDeviceOk);
    h.device->EndScene();
    uint32_t lit = h.Frame()[16 * 32 + 16];
    // The cosine between normal and light is 5/√27, about 0.96, at the lower corners and 5/√26,
    // about 0.98, at the top. Red therefore comes near 247 and green, at half strength, near 124.
    // The bounds leave room for rounding.
    EXPECT_GT((lit >> 16) & 0xFF, 200u);
    EXPECT_GT((lit >> 8) & 0xFF, 90u);
    EXPECT_LT((lit >> 8) & 0xFF, 140u);
    EXPECT_EQ(lit & 0xFF, 0u);
    h.device->LightEnable(0, false);
    h.Clear(0xFF000000);
    h.device->BeginScene();
    h.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1);
    h.device->EndScene();
    EXPECT_EQ(h.Frame()[16 * 32 + 16], 0xFF000000u); // no global ambient
    vb->Release();
}

TEST(Present, FrameStoreSavesPngAndPresenterGetsTheFrame)
{
    DeviceHarness h(8, 4);
    uint32_t seenWidth = 0, seenPixel = 0;
    // The presenter runs as part of Present, so both captured values are filled when Frame
    // returns.
    h.factory.SetPresenter([&](const PresentFrame& f) {
        seenWidth = f.width;
        seenPixel = f.pixels[1];
    });
    h.Clear(0x00123456);
    h.Frame();
    EXPECT_EQ(h.factory.Frames().Pixel(1, 1), 0xFF123456u); // the unused byte shows as opaque
    EXPECT_EQ(h.factory.Frames().FrameCount(), 1u);
    EXPECT_EQ(seenWidth, 8u);
    EXPECT_EQ(seenPixel, 0xFF123456u);
    h.device->BeginScene();
    // Present is refused until EndScene closes the scene.
    EXPECT_EQ(h.device->Present(), kErrInvalidCall); // inside a scene
    h.device->EndScene();

    tolvtest::TempDir dir;
    std::string path = dir / "frame.png";
    ASSERT_TRUE(h.factory.Frames().SavePng(path));
    std::ifstream in(path, std::ios::binary);
    char sig[8] = {};
    in.read(sig, 8);
    // A PNG file starts with one non-text byte followed by these three letters, hence the offset
    // of 1.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    // A missing parent folder is reported as a failure, not created.
    EXPECT_FALSE(h.factory.Frames().SavePng(dir / "missing/frame.png"));
}

TEST(Recording, LogsEveryCallInOrderAndForwards)
{
    DeviceHarness h(8, 8);
    // Calls go in through the recorder, while the pixels are read from the harness's own factory;
    // that is how forwarding is proved and not just logging.
    RecordingDevice* rec = new RecordingDevice(h.device);
    EXPECT_EQ(rec->SetRenderState(RenderState::ZEnable, 0), kDeviceOk);
    EXPECT_EQ(rec->BeginScene(), kDeviceOk);
    EXPECT_EQ(rec->Clear(0, nullptr, kClearTarget, 0xFF00FF00, 1.0f, 0), kDeviceOk);
    EXPECT_EQ(rec->SetTexture(0, nullptr), kDeviceOk);
    EXPECT_EQ(rec->EndScene(), kDeviceOk);
    EXPECT_EQ(rec->Present(), kDeviceOk);
    // Arguments are logged as plain values: enums and flags as numbers, colours in decimal
    // (4278255360 is 0xFF00FF00), floats with six decimals and null pointers as null. A change in
    // that formatting breaks this comparison.
    std::vector<std::string> expected = {"SetRenderState(7, 0)", "BeginScene()",
                                         "Clear(0, null, 1, 4278255360, 1.000000, 0)", "SetTexture(0, null)",
                                         "EndScene()", "Present()"};
    EXPECT_EQ(rec->Calls(), expected);
    EXPECT_EQ(h.factory.Frames().Pixel(0, 0), 0xFF00FF00u);
    rec->Release();
}

TEST(DeviceLifetime, ObjectsMayOutliveTheDevice)
{
    SoftwareDeviceFactory factory;
    PresentParameters p;
    Device* device = nullptr;
    ASSERT_EQ(factory.CreateDevice(0, DeviceType::Hal, nullptr, 0, &p, &device), kDeviceOk);
    Texture* t = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &t), kDeviceOk);
    // Leaves the texture bound when the device goes away, so teardown must drop the binding
    // without destroying what the caller still holds.
    device->SetTexture(0, t);
    Surface* back = nullptr;
    ASSERT_EQ(device->GetBackBuffer(0, &back), kDeviceOk);
    // The count reaches zero although a surface and a texture are still held: they do not keep the
    // device alive, and they stay usable until their own release.
    EXPECT_EQ(device->Release(), 0u);
    SurfaceDesc d;
    EXPECT_EQ(back->GetDesc(&d), kDeviceOk);
    back->Release();
    t->Release();
}

// A reset forgets the device's bindings: an object the caller has let go,
// still bound, does not block it; one the caller holds does.
TEST(DeviceLoss, ResetCountsOnlyObjectsTheCallerHolds)
{
    DeviceHarness h;
    Texture* t = nullptr;
    // Must be in the default pool, since a managed texture would not block a reset at all.
    ASSERT_EQ(h.device->CreateTexture(8, 8, 1, kUsageDynamic, PixelFormat::A8R8G8B8, MemoryPool::Default, &t),
              kDeviceOk);
    h.device->SetTexture(0, t);
    EXPECT_EQ(h.device->Reset(&h.params), kErrInvalidCall);
    // Binds again so that the texture is certainly bound, whatever the refused reset did to the
    // bindings.
    h.device->SetTexture(0, t);
    // From here only the device's binding refers to the texture, and the reset is free to drop it.
    t->Release();
    EXPECT_EQ(h.device->Reset(&h.params), kDeviceOk);
}

// A triangle through the near plane is clipped, not dropped or wrapped.
TEST(FixedFunction, TriangleCrossingTheNearPlaneIsClipped)
{
    DeviceHarness h(32, 32);
    struct V {
        float x, y, z;
        uint32_t diffuse;
    };
    // The first vertex is behind the viewer at z = -1 and the others are at z = 6. Both edges from
    // it cross the near plane at z = 1, 2/7 of the way along. Unclipped, its w of -1 would mirror
    // it in the perspective division.
    V tri[3] = {{-2, -2, -1, 0xFFFF0000}, {0, 2, 6, 0xFFFF0000}, {2, -2, 6, 0xFFFF0000}};
    VertexBuffer* vb = nullptr;
    ASSERT_EQ(h.device->CreateVertexBuffer(sizeof tri, 0, kFvfXyz | kFvfDiffuse, MemoryPool::Managed, &vb), kDeviceOk);
    uint8_t* data = nullptr;
    ASSERT_EQ(vb->Lock(0, 0, &data, 0), kDeviceOk);
    std::memcpy(data, tri, sizeof tri);
    vb->Unlock();
    Matrix4 proj;
    proj.m[2][2] = 1500.0f / 1499.0f;
    proj.m[2][3] = 1;
    proj.m[3][2] = -1500.0f / 1499.0f;
    proj.m[3][3] = 0;
    h.device->SetTransform(TransformType::Projection, &proj);
    h.SetStates(Blend::None, false);
    h.device->SetVertexShader(kFvfXyz | kFvfDiffuse);
    // Three floats and a 32-bit colour make 16 bytes.
    h.device->SetStreamSource(0, vb, 16);
    h.Clear(0xFF000000);
    h.device->BeginScene();
    EXPECT_EQ(h.device->DrawPrimitive(PrimitiveType::TriangleList, 0, 1), kDeviceOk);
    h.device->EndScene();
    vb->Release();
    const auto& f = h.Frame();
    size_t red = 0;
    for (uint32_t p : f)
        red += p == 0xFFFF0000u;
    // A dropped triangle would leave no red pixel, and one that covers the whole frame would leave
    // nothing else. The exact count is left open.
    EXPECT_GT(red, 0u);
    EXPECT_LT(red, f.size());
}
