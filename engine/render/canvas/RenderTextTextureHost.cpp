/*
 * Supplies text rendering with device textures and passes finished ones to the resource manager.
 * The path is CreateLockedTexture, writing the pixels, UnlockTexture, then RegisterTexture, which
 * yields a resource id. Before registration a texture is dropped with ReleaseTexture; afterwards
 * it is let go by id through ReleaseResource.
 */
#include "engine/render/canvas/RenderTextTextureHost.h"

#include "engine/core/resources/ResourceManager.h"
#include "engine/render/RenderManager.h"
#include "engine/render/targets/ResourceTextureD3DDyn.h"
#include "platform/Clock.h"

#include <memory>

namespace TolvEngine {

namespace {

// Largest side of a text texture: beyond it the device would refuse anyway.
constexpr uint32_t kMaxTextTextureSide = 4096;

} // namespace

bool RenderTextTextureHost::IsDeviceReady() { return m_manager.IsReady() && m_manager.GetDevice(); }

bool RenderTextTextureHost::SquareTexturesOnly() {
    return (m_manager.GetCaps().textureCaps & platform::kTextureCapsSquareOnly) != 0;
}

void* RenderTextTextureHost::CreateLockedTexture(uint32_t width, uint32_t height, TextBitmap& bitmap) {
    platform::Device* device = m_manager.GetDevice();
    // Zero sides are refused too; 4096 still passes and 4097 does not.
    if (!device || width == 0 || height == 0 || width > kMaxTextTextureSide || height > kMaxTextTextureSide)
        return nullptr;
    platform::Texture* texture = nullptr;
    const platform::DeviceResult made = device->CreateTexture(width, height, 1, 0, platform::PixelFormat::A8R8G8B8,
                                                              platform::MemoryPool::Managed, &texture);
    if (made != platform::kDeviceOk || !texture) {
        m_manager.TextureCreationFailed(made);
        return nullptr;
    }
    platform::LockedRect locked;
    if (texture->LockRect(0, &locked, nullptr, 0) != platform::kDeviceOk) {
        // The caller gets null and could not release the texture itself, so it has to go here.
        texture->Release();
        return nullptr;
    }
    bitmap.pixels = static_cast<uint8_t*>(locked.bits);
    // Rows must be stepped by the pitch, which may exceed width * 4 bytes.
    bitmap.pitch = locked.pitch;
    bitmap.width = int32_t(width);
    bitmap.height = int32_t(height);
    return texture;
}

void RenderTextTextureHost::UnlockTexture(void* texture) {
    if (texture) static_cast<platform::Texture*>(texture)->UnlockRect(0);
}

void RenderTextTextureHost::ReleaseTexture(void* texture) {
    if (texture) static_cast<platform::Texture*>(texture)->Release();
}

uint32_t RenderTextTextureHost::RegisterTexture(void* texture, uint32_t width, uint32_t height) {
    auto* t = static_cast<platform::Texture*>(texture);
    ResourceManager* resources = ResourceManager::GetInstance();
    if (!resources) {
        // Ownership passes in with the call, so the texture is released even when there is nobody
        // to register it with; the caller must not touch the pointer afterwards.
        ReleaseTexture(t);
        return 0;
    }
    // A rendered text's texture: made once, never reloaded; the managed pool
    // keeps it across device resets. Its bytes are given back when it goes.
    const uint32_t id = ResourceTextureD3DDyn::Create(t, width, height, *resources);
    // Four bytes per A8R8G8B8 pixel, so 256 by 64 adds 65536. Nothing is counted when the id is 0.
    if (id) m_manager.DynamicTextureBytes += int32_t(uint64_t(width) * height * 4);
    return id;
}

void RenderTextTextureHost::ReleaseResource(uint32_t id) {
    if (ResourceManager* resources = ResourceManager::GetInstance()) resources->Release(id);
}

uint32_t RenderTextTextureHost::GetTickCount() { return platform::Clock().TickCount(); }

} // namespace TolvEngine
