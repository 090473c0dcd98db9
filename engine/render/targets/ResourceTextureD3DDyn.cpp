/*
 * Wraps a finished device texture as a resource and hands it to the resource manager under a
 * numbered key. The object takes over the caller's texture reference without adding one, and its
 * destructor releases it.
 */
#include "engine/render/targets/ResourceTextureD3DDyn.h"

#include "engine/core/WString.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/RenderManager.h"

#include <memory>

namespace TolvEngine {

namespace {
uint32_t g_nextDynamicTexture = 1;
}

uint32_t ResourceTextureD3DDyn::Create(platform::Texture* texture, uint32_t width, uint32_t height,
                                       ResourceManager& manager) {
    // Taken before registration, so a refused texture uses up a number too.
    const uint32_t number = g_nextDynamicTexture++;
    auto resource = std::make_unique<ResourceTextureD3DDyn>(texture, width, height);
    resource->SetKey(FormatW(u"dyn_%d_dxtex", int(number)));
    return manager.Register(std::move(resource));
}

ResourceTextureD3DDyn::ResourceTextureD3DDyn(platform::Texture* texture, uint32_t width, uint32_t height)
    : ResourceTexture(kDynamicTexture), m_texture(texture), m_width(width), m_height(height) {}

ResourceTextureD3DDyn::~ResourceTextureD3DDyn() {
    if (!m_texture) return;
    platform::SurfaceDesc desc;
    if (m_texture->GetLevelDesc(0, &desc) == platform::kDeviceOk) {
        // The bytes come from the texture's own level 0, not from m_width and m_height: 1024 by
        // 512 takes off 2097152. The product is formed in 64 bits before it is narrowed.
        if (RenderManager* manager = RenderManager::GetInstance())
            manager->DynamicTextureBytes -= int32_t(uint64_t(desc.width) * desc.height * 4);
    }
    m_texture->Release();
}

} // namespace TolvEngine
