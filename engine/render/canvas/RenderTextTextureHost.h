#pragma once
// The render manager's side of the fonts' text textures: managed A8R8G8B8
// textures on its device, handed to the resource manager as dynamic-texture
// resources that own them from then on.
#include "engine/render/text/TextTextureHost.h"

namespace TolvEngine {

class RenderManager;

class RenderTextTextureHost final : public ITextTextureHost {
public:
    explicit RenderTextTextureHost(RenderManager& manager) : m_manager(manager) {}

    bool IsDeviceReady() override;
    bool SquareTexturesOnly() override;
    void* CreateLockedTexture(uint32_t width, uint32_t height, TextBitmap& bitmap) override;
    void UnlockTexture(void* texture) override;
    void ReleaseTexture(void* texture) override;
    uint32_t RegisterTexture(void* texture, uint32_t width, uint32_t height) override;
    void ReleaseResource(uint32_t id) override;
    uint32_t GetTickCount() override;

private:
    RenderManager& m_manager;
};

} // namespace TolvEngine
