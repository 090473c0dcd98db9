/*
 * Draws content into an off-screen texture and then copies that texture onto a rectangle of the
 * logical screen. RenderToTexture gets the texture and depth surface from Create, points the
 * device at them, runs DrawContent, puts the earlier target back and hands the texture to
 * CopyToImage. The two device pointers are the shared state: OnDeviceLost releases them, and
 * OnDeviceRestore builds them again from the requested size that Create records.
 */
#include "engine/render/targets/RenderTarget.h"

#include "engine/render/Materials.h"
#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RenderManagerContext.h"
#include "engine/render/mesh/Math3D.h"
#include "engine/render/targets/DeviceStateBackup.h"

#include <cstring>

namespace TolvEngine {

using namespace platform;

namespace {

// Cleared colour: grey with alpha 0, so that untouched texels do not show.
constexpr uint32_t kTargetClearColor = 0x00888888;

struct CopyVertex {
    float x, y, z, u, v;
};
// The stride given to SetStreamSource is this size, and the vertex format describes three position
// floats and one u, v pair, so padding would shift every vertex after the first.
static_assert(sizeof(CopyVertex) == 20);
constexpr uint32_t kCopyVertexFvf = kFvfXyz | kFvfTex1;
constexpr uint32_t kCopyVertexCount = 6;

void FlushBatcher(RenderManager& manager) {
    if (manager.GetBatcher()) manager.GetBatcher()->SetBatch(nullptr);
}

void BindBatcherBuffers(RenderManager& manager) {
    if (manager.GetBatcher()) manager.GetBatcher()->BindBuffers();
}

} // namespace

// The counter has 64 bits so that the loop ends for values above 0x80000000, where a 32-bit one
// would wrap to 0. 600 gives 1024, 0x80000001 gives 0, and 0 gives 1, which is why Create tests
// the unrounded sides as well.
uint32_t RoundUpToPowerOfTwo(uint32_t value) {
    uint64_t p = 1;
    while (p < value) p <<= 1;
    return p > 0xFFFFFFFFu ? 0 : uint32_t(p);
}

RenderTarget::~RenderTarget() { OnDeviceLost(); }

bool RenderTarget::Create(uint32_t width, uint32_t height) {
    // Recorded before anything can fail, so that OnDeviceRestore can retry a request made while
    // there was no device.
    m_requestedWidth = width;
    m_requestedHeight = height;
    RenderManager* manager = RenderManager::GetInstance();
    Device* device = manager ? manager->GetDevice() : nullptr;
    const uint32_t w = RoundUpToPowerOfTwo(width), h = RoundUpToPowerOfTwo(height);
    // OnDeviceLost leaves m_width and m_height as they were, so equal sizes alone do not prove
    // that the objects exist.
    if (w == m_width && h == m_height && m_texture && m_depth) return true;
    OnDeviceLost();
    if (!device || width == 0 || height == 0 || w == 0 || h == 0) return false;
    if (device->CreateDepthStencilSurface(w, h, PixelFormat::D16, 0, &m_depth) != kDeviceOk) {
        m_depth = nullptr;
        return false;
    }
    if (device->CreateTexture(w, h, 1, kUsageRenderTarget, PixelFormat::A8R8G8B8, MemoryPool::Default, &m_texture) !=
        kDeviceOk) {
        m_texture = nullptr;
        // The depth surface was already made; it goes too, so that a failed call leaves neither
        // object behind.
        OnDeviceLost();
        return false;
    }
    m_width = w;
    m_height = h;
    return true;
}

void RenderTarget::OnDeviceLost() {
    if (m_texture) m_texture->Release();
    if (m_depth) m_depth->Release();
    m_texture = nullptr;
    m_depth = nullptr;
}

void RenderTarget::OnDeviceRestore() {
    if (m_requestedWidth && m_requestedHeight) Create(m_requestedWidth, m_requestedHeight);
}

bool RenderTarget::RenderToTexture(const RenderTargetRect& dest, uint32_t width, uint32_t height) {
    RenderManager* manager = RenderManager::GetInstance();
    if (!manager || !manager->GetContext()) return false;
    CRenderManagerContext& context = *manager->GetContext();
    FlushBatcher(*manager);
    bool result = false;
    {
        DeviceStateBackup saved, target;
        Surface* surface = nullptr;
        // GetSurfaceLevel hands out a reference, which is given back after the target has been
        // restored.
        if (Create(width, height) && m_texture->GetSurfaceLevel(0, &surface) == kDeviceOk) {
            DeviceStateBackup::Save(saved, kBackupRenderTarget | kBackupDepthSurface | kBackupTexture);
            target.renderTarget = surface;
            // Each surface placed in target gets a reference of its own, apart from the one held
            // by the local pointer or by m_depth.
            surface->AddRef();
            target.depthSurface = m_depth;
            m_depth->AddRef();
            // The texture flag is left out because target names no texture; it is only saved, for
            // the restore after drawing.
            DeviceStateBackup::Restore(target, kBackupRenderTarget | kBackupDepthSurface);
            ApplyMaterial(context, eMaterialAlpha, true, true);
            context.Clear(0, nullptr, kClearTarget | kClearZBuffer, kTargetClearColor, 1.0f, 0);
            DrawContent();
            // The earlier target must be back before the copy: a texture cannot be sampled while
            // it is also the surface being drawn to.
            DeviceStateBackup::Restore(saved, kBackupRenderTarget | kBackupDepthSurface | kBackupTexture);
            surface->Release();
            CopyToImage(dest, m_texture);
            result = true;
        }
    }
    // Runs on failure as well, since the batch was already dropped, and after the block, when both
    // backups are gone.
    BindBatcherBuffers(*manager);
    return result;
}

void RenderTarget::CopyToImage(const RenderTargetRect& dest, Texture* texture) {
    RenderManager* manager = RenderManager::GetInstance();
    if (!manager || !manager->GetDevice() || !manager->GetContext()) return;
    Device& device = *manager->GetDevice();
    CRenderManagerContext& context = *manager->GetContext();
    FlushBatcher(*manager);
    VertexBuffer* buffer = nullptr;
    if (device.CreateVertexBuffer(kCopyVertexCount * sizeof(CopyVertex), 0, kCopyVertexFvf, MemoryPool::Managed,
                                  &buffer) != kDeviceOk ||
        !buffer)
        return;
    uint8_t* data = nullptr;
    if (buffer->Lock(0, 0, &data, 0) != kDeviceOk) {
        buffer->Release();
        return;
    }
    // Two triangles that share the diagonal from top left to bottom right. v is 0 at dest.top, so
    // the first texture row lands on the upper edge.
    const CopyVertex corners[kCopyVertexCount] = {
        {dest.left, dest.top, 0, 0, 0},     {dest.left, dest.bottom, 0, 0, 1}, {dest.right, dest.bottom, 0, 1, 1},
        {dest.left, dest.top, 0, 0, 0},     {dest.right, dest.bottom, 0, 1, 1}, {dest.right, dest.top, 0, 1, 0},
    };
    std::memcpy(data, corners, sizeof(corners));
    buffer->Unlock();

    // Logical pixels onto the back buffer, y downwards.
    const Matrix4 identity;
    // Moves the logical screen's centre to the origin, where the projection expects it. x = 0 ends
    // at -1 and x = kLogicalWidth at 1; the negative height flips y, so y = 0 ends at 1, the top.
    const Matrix4 view = Matrix4Translation(-float(kLogicalWidth) / 2, -float(kLogicalHeight) / 2, 0);
    const Matrix4 projection = Matrix4Ortho(float(kLogicalWidth), -float(kLogicalHeight), 0, 1);
    device.SetTransform(TransformType::World, &identity);
    device.SetTransform(TransformType::View, &view);
    device.SetTransform(TransformType::Projection, &projection);

    const uint32_t flags = kBackupStreamSource | kBackupVertexShader | kBackupFilters | kBackupTexture;
    DeviceStateBackup saved;
    DeviceStateBackup::Save(saved, flags);
    context.SetStreamSource(0, buffer, 0, sizeof(CopyVertex));
    context.SetVertexShader(kCopyVertexFvf);
    // The content may have ended untextured or opaque; the copy is always a
    // blended, textured draw, so that untouched texels (alpha 0) stay unseen.
    ApplyMaterial(context, eMaterialAlpha, true, true);
    SetTextureFilter(context, kFilterLinear);
    context.SetTexture(0, texture);
    context.DrawPrimitive(PrimitiveType::TriangleList, 0, 2);
    context.SetTexture(0, nullptr);
    DeviceStateBackup::Restore(saved, flags);
    DeviceStateBackup::Release(saved);
    // Released only once the earlier stream source is back in place of this buffer.
    buffer->Release();
    FlushBatcher(*manager);
}

} // namespace TolvEngine
