#pragma once
// The software 2D device as the frame benchmarks set it up: a device of the
// given size and threads, textures filled from 32-bit pixels, and the
// blend and filter settings of one batch.
#include "platform/device/SoftwareDevice.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace benchdevice {

using namespace platform;

struct QuadVertex {
    float x, y, z, rhw;
    uint32_t diffuse;
    float u, v;
};

inline Device* CreateFrameDevice(SoftwareDeviceFactory& factory, int width, int height, int threads)
{
    factory.SetThreads(static_cast<uint32_t>(threads));
    PresentParameters p;
    p.backBufferWidth = width;
    p.backBufferHeight = height;
    p.backBufferFormat = PixelFormat::X8R8G8B8;
    p.enableAutoDepthStencil = true;
    p.autoDepthStencilFormat = PixelFormat::D16;
    Device* device = nullptr;
    factory.CreateDevice(0, DeviceType::Hal, nullptr, kSoftwareVertexProcessing, &p, &device);
    return device;
}

// The states every batch shares: no culling, lighting or depth; texture times diffuse.
inline void SetFrameStates(Device* device)
{
    device->SetRenderState(RenderState::CullMode, kCullNone);
    device->SetRenderState(RenderState::Lighting, 0);
    device->SetRenderState(RenderState::ZEnable, 0);
    device->SetRenderState(RenderState::AlphaRef, 1);
    device->SetRenderState(RenderState::AlphaFunc, kCmpGreaterEqual);
    const std::pair<TextureStageState, uint32_t> stage[] = {
        {TextureStageState::ColorOp, kTopModulate},  {TextureStageState::ColorArg1, kTaTexture},
        {TextureStageState::ColorArg2, kTaDiffuse},  {TextureStageState::AlphaOp, kTopModulate},
        {TextureStageState::AlphaArg1, kTaTexture},  {TextureStageState::AlphaArg2, kTaDiffuse},
        {TextureStageState::AddressU, kAddressClamp}, {TextureStageState::AddressV, kAddressClamp}};
    for (auto [state, value] : stage)
        device->SetTextureStageState(0, state, value);
}

inline void SetMaterial(Device* device, bool blend, uint32_t dest, bool linear)
{
    device->SetRenderState(RenderState::AlphaTestEnable, blend ? 1 : 0);
    device->SetRenderState(RenderState::AlphaBlendEnable, blend ? 1 : 0);
    device->SetRenderState(RenderState::SrcBlend, kBlendSrcAlpha);
    device->SetRenderState(RenderState::DestBlend, dest);
    uint32_t f = linear ? kFilterLinear : kFilterPoint;
    device->SetTextureStageState(0, TextureStageState::MagFilter, f);
    device->SetTextureStageState(0, TextureStageState::MinFilter, f);
}

inline Texture* MakeTexture(Device* device, uint32_t w, uint32_t h, const std::vector<uint32_t>& texels)
{
    Texture* t = nullptr;
    device->CreateTexture(w, h, 1, 0, PixelFormat::A8R8G8B8, MemoryPool::Managed, &t);
    LockedRect lr;
    t->LockRect(0, &lr, nullptr, 0);
    for (uint32_t y = 0; y < h; ++y)
        std::memcpy(static_cast<uint8_t*>(lr.bits) + y * lr.pitch, texels.data() + y * w, w * 4);
    t->UnlockRect(0);
    return t;
}

// One index buffer of two triangles per quad, for `quads` quads.
inline IndexBuffer* MakeQuadIndices(Device* device, uint32_t quads)
{
    IndexBuffer* ib = nullptr;
    device->CreateIndexBuffer(quads * 12, kUsageDynamic | kUsageWriteOnly, PixelFormat::Index16, MemoryPool::Default,
                              &ib);
    uint8_t* data = nullptr;
    ib->Lock(0, 0, &data, 0);
    for (uint32_t q = 0; q < quads; ++q) {
        uint16_t idx[6] = {uint16_t(4 * q), uint16_t(4 * q + 1), uint16_t(4 * q + 2),
                           uint16_t(4 * q), uint16_t(4 * q + 2), uint16_t(4 * q + 3)};
        std::memcpy(data + q * 12, idx, 12);
    }
    ib->Unlock();
    return ib;
}

// Uploads the frame's quads and begins the scene with them as the stream,
// the target and depth cleared.
inline void BeginQuadFrame(Device* device, VertexBuffer* vb, IndexBuffer* ib, const std::vector<QuadVertex>& vertices)
{
    uint8_t* data = nullptr;
    vb->Lock(0, static_cast<uint32_t>(vertices.size() * 28), &data, kLockDiscard);
    std::memcpy(data, vertices.data(), vertices.size() * 28);
    vb->Unlock();
    device->BeginScene();
    device->Clear(0, nullptr, kClearTarget | kClearZBuffer, 0xFFFFFFFF, 1.0f, 0);
    device->SetVertexShader(0x144);
    device->SetStreamSource(0, vb, 28);
    device->SetIndices(ib, 0);
}

} // namespace benchdevice
