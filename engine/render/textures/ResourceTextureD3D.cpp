/*
 * Makes device textures out of image files and ties them to the resource manager. Acquire
 * registers an unloaded resource under a key, and Get asks the manager for it, which brings on
 * Load. Load tries the cache first, otherwise decodes through a TextureTarget straight into a
 * locked texture and adopts the result. CreateImageTexture and ReleaseImageTexture keep the host's
 * count of texture memory in step, so a texture from the first must end in the second.
 */
#include "engine/render/textures/ResourceTextureD3D.h"

#include "engine/core/files/FileManager.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/render/textures/TextureDecoders.h"
#include "engine/render/textures/TextureHost.h"

#include <cstring>
#include <memory>
#include <utility>

namespace TolvEngine {

namespace {

ITextureCache* g_cache = nullptr;

uint64_t LevelBytes(platform::Texture* texture) {
    platform::SurfaceDesc desc;
    if (texture->GetLevelDesc(0, &desc) != platform::kDeviceOk) return 0;
    return uint64_t(desc.width) * desc.height * 4;
}

// Decoders write straight into the locked texture.
class TextureTarget final : public ImageTarget {
public:
    // Frees the texture of a decode that did not finish; after Finish there is nothing left to
    // free.
    ~TextureTarget() override { Discard(); }

    bool Begin(uint32_t width, uint32_t height) override {
        Discard();
        m_texture = CreateImageTexture(width, height);
        if (!m_texture) return false;
        m_lock = std::make_unique<TextureLock>(m_texture);
        if (!m_lock->IsLocked()) {
            Discard();
            return false;
        }
        m_imageSize = {width, height};
        return true;
    }
    // Valid only between a successful Begin and the next Discard or Finish, as it uses the lock
    // unchecked.
    uint8_t* Row(uint32_t y) override { return m_lock->Row(y); }
    uint32_t TextureWidth() const override { return m_lock ? m_lock->Width() : 0; }
    uint32_t TextureHeight() const override { return m_lock ? m_lock->Height() : 0; }
    void Discard() override {
        // The lock goes first because its destructor still calls UnlockRect on the texture.
        m_lock.reset();
        if (m_texture) ReleaseImageTexture(std::exchange(m_texture, nullptr));
    }
    // Unlocks and hands the texture over.
    platform::Texture* Finish(TextureSize& imageSize) {
        m_lock.reset();
        imageSize = m_imageSize;
        return std::exchange(m_texture, nullptr);
    }

private:
    platform::Texture* m_texture = nullptr;
    std::unique_ptr<TextureLock> m_lock;
    TextureSize m_imageSize;
};

} // namespace

void SetTextureCache(ITextureCache* cache) { g_cache = cache; }

// Memory is counted only once the texture exists: a 300 x 200 picture gets 512 x 256 and counts
// 524288 bytes.
platform::Texture* CreateImageTexture(uint32_t width, uint32_t height) {
    ITextureHost* host = GetTextureHost();
    platform::Device* device = host ? host->GetTextureDevice() : nullptr;
    if (!device) return nullptr;
    const uint32_t w = NextPowerOfTwo(width), h = NextPowerOfTwo(height);
    platform::Texture* texture = nullptr;
    const platform::DeviceResult result = device->CreateTexture(
        w, h, 1, 0, platform::PixelFormat::A8R8G8B8, platform::MemoryPool::Managed, &texture);
    if (result != platform::kDeviceOk || !texture) {
        host->TextureCreationFailed(result);
        return nullptr;
    }
    host->AddTextureMemory(int64_t(w) * h * 4);
    return texture;
}

void ReleaseImageTexture(platform::Texture* texture) {
    if (!texture) return;
    ITextureHost* host = GetTextureHost();
    // The size is read from the texture, so this must come before Release. With no host or device
    // the count is left alone, but the texture is still released.
    if (host && host->GetTextureDevice()) host->AddTextureMemory(-int64_t(LevelBytes(texture)));
    texture->Release();
}

// When any step fails m_bits stays null; IsLocked then says no and the destructor does not unlock.
TextureLock::TextureLock(platform::Texture* texture) : m_texture(texture) {
    platform::LockedRect locked;
    if (!texture || texture->GetLevelDesc(0, &m_desc) != platform::kDeviceOk ||
        texture->LockRect(0, &locked, nullptr, 0) != platform::kDeviceOk)
        return;
    m_bits = static_cast<uint8_t*>(locked.bits);
    // Rows are stepped by the pitch, as the device may make them longer than width * 4 bytes.
    m_pitch = locked.pitch;
}

TextureLock::~TextureLock() {
    if (m_bits) m_texture->UnlockRect(0);
}

uint32_t ResourceTextureD3D::Acquire(const WString& fileName, ResourceManager& manager, bool probeCaching) {
    const WString key = fileName + u"_dximg";
    char16_t* scratch = ReserveScratchKey(key.size());
    // Copies the terminator as well, so the buffer must hold key.size() + 1 characters.
    std::memcpy(scratch, key.c_str(), (key.size() + 1) * sizeof(char16_t));
    return manager.Acquire([&]() -> std::unique_ptr<ResourceBase> {
        bool caching = false;
        if (probeCaching) {
            // Only JPEG 2000 pictures are slow enough to be worth a cache file.
            FileManager* files = FileManager::GetInstance();
            // For "Map.tga" this looks for "map.jp2".
            caching = files && files->FileExists(RemoveExtension(ToLowerCopy(fileName)) + u".jp2");
        }
        return std::make_unique<ResourceTextureD3D>(fileName, caching);
    });
}

ResourceTextureD3D* ResourceTextureD3D::Get(ResourceManager& manager, uint32_t id) {
    // Peeks first, so that an id of another kind of resource is turned away before the second call
    // can load it. The cast also gives null for an unknown id. The texture returned may still be
    // unloaded, so callers check IsLoaded.
    ResourceBase* peeked = manager.GetResource(id, true);
    auto* texture = dynamic_cast<ResourceTextureD3D*>(peeked);
    if (!texture) return nullptr;
    manager.GetResource(id, false);
    return texture;
}

ResourceTextureD3D::ResourceTextureD3D(WString fileName, bool caching)
    : ResourceTexture(kImageFileTexture), m_fileName(std::move(fileName)), m_caching(caching) {}

ResourceTextureD3D::~ResourceTextureD3D() { ReleaseDeviceObject(); }

// Taken from the last known size, which stays after an unload.
uint64_t ResourceTextureD3D::GetMemorySize() const { return uint64_t(m_textureSize.width) * m_textureSize.height * 4; }

bool ResourceTextureD3D::Load() {
    if (m_caching && g_cache && g_cache->ReadCache(*this)) return true;
    TextureTarget target;
    // On failure the target's destructor frees what was made, and this resource keeps its state.
    if (!DecodeTextureFile(m_fileName, target)) return false;
    TextureSize imageSize;
    // Finish unlocks the texture and gives up its ownership; the resource adopts it before
    // WriteCache, which is handed the resource and not the texture.
    platform::Texture* texture = target.Finish(imageSize);
    AdoptTexture(texture, imageSize);
    if (m_caching && g_cache) g_cache->WriteCache(*this);
    return true;
}

// Takes ownership and releases the texture held so far, so it must not be given that same one. The
// texture size comes from the device, not from the picture: imageSize may be 300 x 200 in a
// texture of 512 x 256.
void ResourceTextureD3D::AdoptTexture(platform::Texture* texture, TextureSize imageSize) {
    ReleaseDeviceObject();
    m_texture = texture;
    m_imageSize = imageSize;
    platform::SurfaceDesc desc;
    if (texture && texture->GetLevelDesc(0, &desc) == platform::kDeviceOk) m_textureSize = {desc.width, desc.height};
}

bool ResourceTextureD3D::ReleaseDeviceObject() {
    // The pointer is cleared as the texture is given up, so a second call, such as the
    // destructor's after Unload, releases nothing. Both sizes are kept.
    ReleaseImageTexture(std::exchange(m_texture, nullptr));
    return true;
}

} // namespace TolvEngine
