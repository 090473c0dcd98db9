#pragma once
// A texture made at run time (the fonts' rendered texts) registered with the
// resource manager, which owns it from then on. It is always loaded, never
// reloaded and never purged; deleting it gives the texture back and uncounts
// its bytes from the render manager's dynamic-texture total.
#include "engine/render/IDeviceTexture.h"
#include "engine/render/textures/ResourceTexture.h"
#include "platform/device/Device.h"

#include <cstdint>

namespace TolvEngine {

class ResourceManager;

class ResourceTextureD3DDyn final : public ResourceTexture, public IDeviceTexture {
public:
    // The new resource's id ("dyn_<n>_dxtex", n counting from 1 in the run),
    // or 0 when the manager does not take it (it is then deleted with the texture).
    static uint32_t Create(platform::Texture* texture, uint32_t width, uint32_t height, ResourceManager& manager);

    ResourceTextureD3DDyn(platform::Texture* texture, uint32_t width, uint32_t height);
    ~ResourceTextureD3DDyn() override;

    uint64_t GetMemorySize() const override { return uint64_t(m_width) * m_height * 4; }
    bool IsLoaded() const override { return true; }
    bool CanReload() const override { return false; }
    void Unload() override {}
    bool Load() override { return true; }
    bool ReleaseDeviceObject() override { return false; }
    TextureSize GetTextureSize() const override { return {m_width, m_height}; }
    TextureSize GetImageSize() const override { return {m_width, m_height}; }

    platform::Texture* GetTexture() const { return m_texture; }
    platform::Texture* GetDeviceTexture() override { return m_texture; }

private:
    platform::Texture* m_texture;
    uint32_t m_width, m_height;
};

} // namespace TolvEngine
