/*
 * Draws an instance into a temporary texture, copies that to a surface it can lock and packs the
 * rows into the caller's vector. The device's own target and depth surface are saved before the
 * switch and put back right after drawing, before the read-back starts. Scope objects release what
 * was acquired, and end a scene begun here, on every return path.
 */
#include "engine/scene/instances/RenderInstanceToPixels.h"

#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderManager.h"
#include "engine/scene/instances/Instance_Base.h"
#include "platform/device/DeviceObjects.h"

#include <cstring>

namespace TolvEngine {

namespace {

// Releases a device object at the end of the scope.
template <class T>
struct Held {
    // Stays null until a device call fills it through its address, so an early return releases
    // only what was really made.
    T* object = nullptr;
    ~Held() {
        if (object) object->Release();
    }
};

// One picture of at most this many pixels on a side: the target is a texture.
constexpr uint32_t kMaxPixelsSide = 4096;

} // namespace

bool RenderInstanceToPixels(uint32_t width, Instance_Base& instance, uint32_t height, float sourceWidth,
                            float sourceHeight, std::vector<uint8_t>& pixels) {
    RenderManager* manager = RenderManager::GetInstance();
    platform::Device* device = manager ? manager->GetDevice() : nullptr;
    if (!device || width == 0 || height == 0 || width > kMaxPixelsSide || height > kMaxPixelsSide ||
        sourceWidth == 0 || sourceHeight == 0)
        return false;

    const bool beganScene = !manager->IsInScene();
    if (beganScene) device->BeginScene();
    // Declared before the held surfaces, so it is destroyed after them: a scene begun here ends
    // last, and one the caller had open stays open.
    struct SceneEnd {
        platform::Device* device;
        bool active;
        ~SceneEnd() {
            if (active) device->EndScene();
        }
    } sceneEnd{device, beganScene};

    Held<platform::Texture> target;
    if (device->CreateTexture(width, height, 1, platform::kUsageRenderTarget, platform::PixelFormat::A8R8G8B8,
                              platform::MemoryPool::Default, &target.object) != platform::kDeviceOk)
        return false;
    Held<platform::Surface> targetSurface;
    if (target.object->GetSurfaceLevel(0, &targetSurface.object) != platform::kDeviceOk) return false;

    QuadBatcher* batcher = manager->GetBatcher();
    // Cleared before the target changes and again before it is put back, so no batch set for one
    // target carries over to the other.
    if (batcher) batcher->SetBatch(nullptr);
    Held<platform::Surface> previous, previousDepth;
    device->GetRenderTarget(&previous.object);
    device->GetDepthStencilSurface(&previousDepth.object);
    if (device->SetRenderTarget(targetSurface.object, nullptr) != platform::kDeviceOk) return false;
    // Only colour is cleared, to opaque white; no depth surface is bound, so the depth and stencil
    // values play no part.
    device->Clear(0, nullptr, platform::kClearTarget, 0xFFFFFFFF, 1.0f, 0);
    Matrix3 scale;
    // A source 512 wide drawn 256 pixels wide gives 0.5.
    scale.m[0] = float(width) / sourceWidth;
    scale.m[4] = float(height) / sourceHeight;
    instance.Render(scale, 1.0f);
    if (batcher) batcher->SetBatch(nullptr);
    device->SetRenderTarget(previous.object, previousDepth.object);

    Held<platform::Surface> readBack;
    if (device->CreateImageSurface(width, height, platform::PixelFormat::A8R8G8B8, &readBack.object) !=
        platform::kDeviceOk)
        return false;
    if (device->CopyRects(targetSurface.object, nullptr, 0, readBack.object, nullptr) != platform::kDeviceOk)
        return false;
    platform::LockedRect locked;
    if (readBack.object->LockRect(&locked, nullptr, platform::kLockReadOnly) != platform::kDeviceOk) return false;
    const size_t rowBytes = size_t(width) * 4;
    pixels.assign(rowBytes * height, 0);
    // Copied row by row because the pitch may be larger than a packed row: at width 3 and pitch
    // 16, row 2 is read at byte 32 and written at byte 24.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(pixels.data() + y * rowBytes, static_cast<const uint8_t*>(locked.bits) + size_t(y) * locked.pitch,
                    rowBytes);
    readBack.object->UnlockRect();
    return true;
}

} // namespace TolvEngine
