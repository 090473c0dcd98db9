/*
 * Gives the device tests a shared vertex layout, a rectangle builder and a ready-made device. A
 * test collects rectangles with AppendRect, passes them to DrawQuads and gets the result from
 * Frame, while the public members let it call the device directly or inject faults through the
 * factory. The constructor creates the device and sets plain states, and the destructor releases
 * the buffers before the device.
 */
#pragma once
// A small harness over the software device: a device with a back buffer and
// depth buffer, quads drawn as the 2D batcher draws them (pre-transformed
// vertices, indexed triangle lists) and the presented pixels read back.
#include "platform/device/SoftwareDevice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace devtest {

using namespace platform;

// The field order must follow kQuadFvf: transformed position, colour, then one pair of texture
// coordinates.
struct QuadVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};
// The buffer sizes and strides below use a literal 28, so a change of layout has to stop the build
// here.
static_assert(sizeof(QuadVertex) == 28);
constexpr uint32_t kQuadFvf = kFvfXyzRhw | kFvfDiffuse | kFvfTex1;

// Corners clockwise from the top left, texture coordinates over the whole texture.
inline void AppendRect(std::vector<QuadVertex>& v, float x0, float y0, float x1, float y1, uint32_t color, float z = 0.51f,
                       float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1)
{
    // DrawQuads relies on four vertices per rectangle in exactly this order.
    v.push_back({x0, y0, z, 0.5f, color, u0, v0});
    v.push_back({x1, y0, z, 0.5f, color, u1, v0});
    v.push_back({x1, y1, z, 0.5f, color, u1, v1});
    v.push_back({x0, y1, z, 0.5f, color, u0, v1});
}

enum class Blend { None, Alpha, Additive, ZeroOne };

// Owns the device and the two quad buffers. Copying is disabled because a second owner would
// release them twice.
class DeviceHarness {
public:
    explicit DeviceHarness(uint32_t width = 64, uint32_t height = 64, bool fastPaths = true,
                           PixelFormat format = PixelFormat::X8R8G8B8)
    {
        factory.SetFastPaths(fastPaths);
        params.backBufferWidth = width;
        params.backBufferHeight = height;
        params.backBufferFormat = format;
        params.windowed = true;
        // The depth buffer is needed even by tests that only draw in 2D, because Clear always
        // includes it.
        params.enableAutoDepthStencil = true;
        params.autoDepthStencilFormat = PixelFormat::D16;
        EXPECT_EQ(factory.CreateDevice(0, DeviceType::Hal, nullptr, kSoftwareVertexProcessing, &params, &device),
                  kDeviceOk);
        SetStates(Blend::None, false);
    }
    ~DeviceHarness()
    {
        ReleaseBuffers();
        if (device)
            device->Release();
    }
    DeviceHarness(const DeviceHarness&) = delete;
    DeviceHarness& operator=(const DeviceHarness&) = delete;

    // Tests call this before a Reset, which fails while default-pool buffers are held. Nulling the
    // pointers makes a second call harmless and lets DrawQuads create the buffers anew.
    void ReleaseBuffers()
    {
        if (vb)
            vb->Release();
        if (ib)
            ib->Release();
        vb = nullptr;
        ib = nullptr;
    }

    // The states of the 2D materials: stage ops, blend, alpha test reference 1.
    void SetStates(Blend blend, bool textured, bool linear = false)
    {
        device->SetRenderState(RenderState::CullMode, kCullNone);
        device->SetRenderState(RenderState::Lighting, 0);
        device->SetRenderState(RenderState::ZEnable, 0);
        device->SetRenderState(RenderState::ZWriteEnable, 0);
        device->SetRenderState(RenderState::AlphaRef, 1);
        device->SetRenderState(RenderState::AlphaFunc, kCmpGreaterEqual);
        // Without blending the alpha test is off too, so even pixels of zero alpha are written.
        device->SetRenderState(RenderState::AlphaTestEnable, blend == Blend::None ? 0 : 1);
        device->SetRenderState(RenderState::AlphaBlendEnable, blend == Blend::None ? 0 : 1);
        // Alpha uses source alpha and its inverse, Additive uses source alpha and one, and ZeroOne
        // uses zero and one, which leaves the target's colour as it was. For None the factors are
        // set but have no effect.
        uint32_t src = blend == Blend::ZeroOne ? kBlendZero : kBlendSrcAlpha;
        uint32_t dst = blend == Blend::Additive || blend == Blend::ZeroOne ? kBlendOne : kBlendInvSrcAlpha;
        device->SetRenderState(RenderState::SrcBlend, src);
        device->SetRenderState(RenderState::DestBlend, dst);
        // Untextured drawing selects the second argument, the vertex colour, so a bound texture
        // has no influence.
        uint32_t op = textured ? kTopModulate : kTopSelectArg2;
        device->SetTextureStageState(0, TextureStageState::ColorOp, op);
        device->SetTextureStageState(0, TextureStageState::ColorArg1, kTaTexture);
        device->SetTextureStageState(0, TextureStageState::ColorArg2, kTaDiffuse);
        device->SetTextureStageState(0, TextureStageState::AlphaOp, op);
        device->SetTextureStageState(0, TextureStageState::AlphaArg1, kTaTexture);
        device->SetTextureStageState(0, TextureStageState::AlphaArg2, kTaDiffuse);
        uint32_t filter = linear ? kFilterLinear : kFilterPoint;
        device->SetTextureStageState(0, TextureStageState::MagFilter, filter);
        device->SetTextureStageState(0, TextureStageState::MinFilter, filter);
        device->SetTextureStageState(0, TextureStageState::MipFilter, filter);
        // Clamping keeps linear filtering at an edge from mixing in texels of the opposite edge.
        device->SetTextureStageState(0, TextureStageState::AddressU, kAddressClamp);
        device->SetTextureStageState(0, TextureStageState::AddressV, kAddressClamp);
    }

    // Uploads the vertices with a discard lock and draws every four as a quad.
    DeviceResult DrawQuads(const std::vector<QuadVertex>& vertices)
    {
        // Integer division ignores an incomplete last group: seven vertices draw one quad.
        uint32_t quads = static_cast<uint32_t>(vertices.size() / 4);
        // The index buffer is created and released together with the vertex buffer, so one test
        // covers both.
        if (!vb) {
            EXPECT_EQ(device->CreateVertexBuffer(kMaxQuads * 4 * 28, kUsageDynamic | kUsageWriteOnly, kQuadFvf,
                                                 MemoryPool::Default, &vb),
                      kDeviceOk);
            // Six 16-bit indices take 12 bytes a quad. The highest index is 4 * 255 + 3 = 1023,
            // well inside 16 bits.
            EXPECT_EQ(device->CreateIndexBuffer(kMaxQuads * 12, kUsageDynamic | kUsageWriteOnly, PixelFormat::Index16,
                                                MemoryPool::Default, &ib),
                      kDeviceOk);
            uint8_t* data = nullptr;
            EXPECT_EQ(ib->Lock(0, 0, &data, 0), kDeviceOk);
            for (uint32_t q = 0; q < kMaxQuads; ++q) {
                // Splits each quad along the diagonal from its first to its third corner; quad 1
                // gives 4, 5, 6 and 4, 6, 7. The pattern never changes, so it is written only
                // once.
                uint16_t idx[6] = {uint16_t(4 * q), uint16_t(4 * q + 1), uint16_t(4 * q + 2),
                                   uint16_t(4 * q), uint16_t(4 * q + 2), uint16_t(4 * q + 3)};
                std::memcpy(data + q * 12, idx, 12);
            }
            ib->Unlock();
        }
        uint8_t* data = nullptr;
        // Callers must stay within kMaxQuads, as the buffer holds 256 * 4 = 1024 vertices.
        EXPECT_EQ(vb->Lock(0, static_cast<uint32_t>(vertices.size() * 28), &data, kLockDiscard), kDeviceOk);
        std::memcpy(data, vertices.data(), vertices.size() * 28);
        vb->Unlock();
        device->SetVertexShader(kQuadFvf);
        device->SetStreamSource(0, vb, 28);
        device->SetIndices(ib, 0);
        // If the caller already has a scene open, this call fails and that scene is left open for
        // the caller to end.
        bool began = device->BeginScene() == kDeviceOk;
        DeviceResult r = device->DrawIndexedPrimitive(PrimitiveType::TriangleList, 0, quads * 4, 0, quads * 2);
        if (began)
            device->EndScene();
        return r;
    }

    void Clear(uint32_t color, float z = 1.0f) { device->Clear(0, nullptr, kClearTarget | kClearZBuffer, color, z, 0); }

    // Presents and returns the frame's pixels.
    const std::vector<uint32_t>& Frame()
    {
        EXPECT_EQ(device->Present(), kDeviceOk);
        return factory.Frames().Pixels();
    }

    // The caller must release the texture. The vector has to hold w * h texels, packed row by row
    // from the top.
    Texture* MakeTexture(uint32_t w, uint32_t h, const std::vector<uint32_t>& texels)
    {
        Texture* t = nullptr;
        EXPECT_EQ(device->CreateTexture(w, h, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &t), kDeviceOk);
        LockedRect lr;
        EXPECT_EQ(t->LockRect(0, &lr, nullptr, 0), kDeviceOk);
        // Copies row by row because the pitch may be larger than w * 4 bytes.
        for (uint32_t y = 0; y < h; ++y)
            std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, texels.data() + y * w, w * 4);
        t->UnlockRect(0);
        return t;
    }

    static constexpr uint32_t kMaxQuads = 256;
    // Outlives the device, which the destructor body releases before the members are destroyed.
    SoftwareDeviceFactory factory;
    PresentParameters params;
    Device* device = nullptr;
    VertexBuffer* vb = nullptr;
    IndexBuffer* ib = nullptr;
};

} // namespace devtest
