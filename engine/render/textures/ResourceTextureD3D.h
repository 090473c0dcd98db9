#pragma once
// A texture made from an image file: registered with the resource manager
// unloaded, decoded when it is first drawn, dropped when it goes unused and
// decoded again on the next draw. Textures are A8R8G8B8 with one level in
// the managed pool, so they survive device resets; the picture takes the
// top-left corner of a texture of the next powers of two.
#include "engine/render/IDeviceTexture.h"
#include "engine/core/WString.h"
#include "engine/render/textures/ResourceTexture.h"
#include "platform/device/Device.h"

namespace TolvEngine {

class ResourceManager;
class ResourceTextureD3D;

// The texture cache in front of the decoders (set by the cache itself).
class ITextureCache {
public:
    // True when the cache gave the resource its texture (AdoptTexture).
    virtual bool ReadCache(ResourceTextureD3D& resource) = 0;
    // After a decode; the result does not matter to the load.
    virtual bool WriteCache(ResourceTextureD3D& resource) = 0;

protected:
    ~ITextureCache() = default;
};

// Null: caching asked for reads and writes nothing. Not owned.
void SetTextureCache(ITextureCache* cache);

// An A8R8G8B8 managed texture of the powers of two at least width x height
// on the host's device, counted in its texture memory; null on failure (the
// host hears of device errors).
platform::Texture* CreateImageTexture(uint32_t width, uint32_t height);
// Uncounts and releases a texture CreateImageTexture made.
void ReleaseImageTexture(platform::Texture* texture);

// Level 0 of a texture locked for writing while the object lives.
class TextureLock {
public:
    explicit TextureLock(platform::Texture* texture);
    ~TextureLock();
    TextureLock(const TextureLock&) = delete;
    TextureLock& operator=(const TextureLock&) = delete;

    bool IsLocked() const { return m_bits != nullptr; }
    uint8_t* Row(uint32_t y) const { return m_bits + static_cast<size_t>(y) * m_pitch; }
    uint32_t Width() const { return m_desc.width; }
    uint32_t Height() const { return m_desc.height; }

private:
    platform::Texture* m_texture;
    platform::SurfaceDesc m_desc;
    uint8_t* m_bits = nullptr;
    int32_t m_pitch = 0;
};

class ResourceTextureD3D final : public ResourceTexture, public IDeviceTexture {
public:
    static constexpr uint32_t kKeepTime = 35; // rendered frames

    // The id of the texture of the file (shared by name + "_dximg"), or 0.
    // Caching is granted only when a ".jp2" file of the name exists. Nothing is decoded here.
    static uint32_t Acquire(const WString& fileName, ResourceManager& manager, bool probeCaching);
    // The image texture of the id, decoded now when it is not (null when the
    // id is unknown or not an image texture). A failed decode leaves it unloaded.
    static ResourceTextureD3D* Get(ResourceManager& manager, uint32_t id);

    ResourceTextureD3D(WString fileName, bool caching);
    ~ResourceTextureD3D() override;

    uint64_t GetMemorySize() const override;
    bool IsLoaded() const override { return m_texture != nullptr; }
    uint32_t GetKeepTime() const override { return kKeepTime; }
    bool CanReload() const override { return true; }
    void Unload() override { ReleaseDeviceObject(); }
    bool Load() override;
    bool ReleaseDeviceObject() override;

    TextureSize GetTextureSize() const override { return m_textureSize; }
    TextureSize GetImageSize() const override { return m_imageSize; }

    platform::Texture* GetTexture() const { return m_texture; }
    platform::Texture* GetDeviceTexture() override { return m_texture; }
    const WString& GetFileName() const { return m_fileName; }
    bool IsCaching() const { return m_caching; }
    // Takes a texture from CreateImageTexture holding a picture of the size.
    void AdoptTexture(platform::Texture* texture, TextureSize imageSize);

private:
    platform::Texture* m_texture = nullptr;
    TextureSize m_imageSize;
    TextureSize m_textureSize;
    WString m_fileName;
    bool m_caching;
};

} // namespace TolvEngine
