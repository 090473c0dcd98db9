#pragma once
// Decoded JPEG 2000 pictures kept as uncompressed 32-bit TGA files under the
// local-data folder, in a folder named after the program's version, so a new
// version starts with an empty cache. A cache file that is missing or does
// not read is no error: the picture is decoded and the file written again.
#include "engine/core/WString.h"
#include "engine/render/textures/ImageLimits.h"
#include "engine/render/textures/ResourceTextureD3D.h"

#include <cstdint>
#include <functional>

namespace TolvEngine {

class StorageRoot;

constexpr uint32_t kCacheHeaderBytes = 18;
// Largest cache file read: the largest picture and the longest id field.
constexpr uint64_t kMaxCacheFileBytes = kCacheHeaderBytes + 255 + uint64_t(kMaxImageSide) * kMaxImageSide * 4;
// No cache file is written unless more bytes than this are free.
constexpr uint64_t kCacheMinFreeBytes = 524287999;

// True when the folder name is empty, when its free space cannot be learnt,
// or when more than kCacheMinFreeBytes are free to the caller there.
bool TextureCacheHasRoom(const WString& folder);
// Tests stand in for the disk's answer (empty restores it): false = unknown.
using FreeSpaceProbe = std::function<bool(const WString& folder, uint64_t& freeBytes)>;
void SetFreeSpaceProbe(FreeSpaceProbe probe);

class TextureCache final : public ITextureCache {
public:
    // Null storage: the engine's. The version is the program's, learnt on first use.
    explicit TextureCache(StorageRoot* storage = nullptr);
    TextureCache(StorageRoot* storage, WString version);

    // "cache\" + version + "\" + the name without its extension + ".tga"
    // (no version folder when the version is empty); empty when the name
    // would leave the cache folder.
    static WString MakeCachePath(const WString& version, const WString& imageName);
    WString GetCachePath(const WString& imageName);

    bool ReadCache(ResourceTextureD3D& resource) override;
    bool WriteCache(ResourceTextureD3D& resource) override;

    // The cache file of the name into a new texture for the resource.
    bool ReadCache(ResourceTextureD3D& resource, const WString& cacheName);
    bool WriteCache(ResourceTextureD3D& resource, platform::Texture* texture, const WString& cacheName);

private:
    StorageRoot* Storage() const;
    // The local-data folder (ending with '/'), or empty.
    WString LocalDataFolder() const;

    StorageRoot* m_storage;
    WString m_version;
    bool m_versionKnown;
};

} // namespace TolvEngine
