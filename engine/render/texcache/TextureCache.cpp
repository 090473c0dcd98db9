/*
 * Stores decoded pictures as 32-bit TGA files and loads them back into textures. The public calls
 * without a name build a relative path from the version and the image name, then pass it to the
 * overloads that do the file work under the local-data folder. Reading checks size, header and
 * pixel length before a texture is made; writing checks free space and the texture's size before
 * it touches the disk. Failures return false, and the resource is changed only by a read that
 * succeeds.
 */
#include "engine/render/texcache/TextureCache.h"

#include "engine/core/CommandLine.h"
#include "engine/core/EngineManager.h"
#include "engine/core/Log.h"
#include "engine/core/PathUtil.h"
#include "engine/core/files/StorageRoot.h"
#include "engine/core/files/SystemFileSource.h"
#include "engine/core/files/UserFolders.h"
#include "engine/render/textures/TextureDecoders.h"

#include <sys/statvfs.h>

#include <cstring>
#include <utility>
#include <vector>

namespace TolvEngine {

namespace {

// A function-local static is built on first use, so the probe can be set whatever the order in
// which globals are initialised.
FreeSpaceProbe& ProbeOverride() {
    static FreeSpaceProbe probe;
    return probe;
}

bool DiskFreeBytes(const WString& folder, uint64_t& freeBytes) {
    struct statvfs info;
    if (statvfs(ToSystemPath(folder).c_str(), &info) != 0) return false;
    // f_bavail counts the blocks open to unprivileged callers, in units of f_frsize; the cast
    // keeps the product in 64 bits.
    freeBytes = uint64_t(info.f_bavail) * info.f_frsize;
    return true;
}

uint32_t LoadLE16(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8; }

} // namespace

bool TextureCacheHasRoom(const WString& folder) {
    if (folder.empty()) return true;
    uint64_t freeBytes = 0;
    const bool known = ProbeOverride() ? ProbeOverride()(folder, freeBytes) : DiskFreeBytes(folder, freeBytes);
    // An unknown amount counts as room, so a failed query does not switch the cache off. The limit
    // itself is not enough: 524287999 free bytes refuse, 524288000 pass.
    return !known || freeBytes > kCacheMinFreeBytes;
}

void SetFreeSpaceProbe(FreeSpaceProbe probe) { ProbeOverride() = std::move(probe); }

TextureCache::TextureCache(StorageRoot* storage) : m_storage(storage), m_versionKnown(false) {}

TextureCache::TextureCache(StorageRoot* storage, WString version)
    : m_storage(storage), m_version(std::move(version)), m_versionKnown(true) {}

WString TextureCache::MakeCachePath(const WString& version, const WString& imageName) {
    // A name that climbs out (or is absolute) would put the file anywhere.
    if (imageName.empty() || !IsPlainRelativePath(imageName)) return {};
    WString path = u"cache\\";
    if (!version.empty()) path += version + u"\\";
    return path + RemoveExtension(imageName) + u".tga";
}

WString TextureCache::GetCachePath(const WString& imageName) {
    // A flag of its own is needed because an empty version is valid and means no version folder.
    if (!m_versionKnown) {
        static const WString programVersion = GetVersionString(); // once per run
        m_version = programVersion;
        m_versionKnown = true;
    }
    return MakeCachePath(m_version, imageName);
}

// Looked up on each call rather than in the constructor, so a cache may be built before the engine
// exists.
StorageRoot* TextureCache::Storage() const {
    if (m_storage) return m_storage;
    EngineManager* engine = EngineManager::GetInstance();
    return engine ? engine->GetStorageRoot() : nullptr;
}

WString TextureCache::LocalDataFolder() const {
    StorageRoot* storage = Storage();
    if (!storage || !storage->EnsureLocalDataFolder(true)) return {};
    return storage->GetLocalDataFolder();
}

bool TextureCache::ReadCache(ResourceTextureD3D& resource) {
    const WString name = GetCachePath(resource.GetFileName());
    return !name.empty() && ReadCache(resource, name);
}

bool TextureCache::WriteCache(ResourceTextureD3D& resource) {
    const WString name = GetCachePath(resource.GetFileName());
    return !name.empty() && WriteCache(resource, resource.GetTexture(), name);
}

bool TextureCache::ReadCache(ResourceTextureD3D& resource, const WString& cacheName) {
    const WString folder = LocalDataFolder();
    if (folder.empty()) return false;
    const WString path = folder + cacheName;
    if (!IsExistingFile(path)) return false; // not cached yet
    CountedRef<SystemFileSource> file(new SystemFileSource(path, false));
    if (!file->IsOpen()) return false;
    const uint32_t size = file->GetSize();
    // Checked before the buffer is allocated, so the file's length cannot ask for more memory than
    // the largest picture needs.
    if (size > kMaxCacheFileBytes) {
        Log(kLogRendering, "%ls: %u bytes is more than a cache file may hold", path.c_str(), unsigned(size));
        return false;
    }
    std::vector<uint8_t> bytes(size);
    uint32_t got = 0;
    // An empty file skips the read and is turned away by the header check below.
    if (size && (!file->Read(0, bytes.data(), size, &got) || got != size)) {
        Log(kLogRendering, "%ls: cache file cannot be read", path.c_str());
        return false;
    }
    if (size < kCacheHeaderBytes) {
        Log(kLogRendering, "%ls: cache file too short for its header", path.c_str());
        return false;
    }
    const uint32_t width = LoadLE16(&bytes[12]), height = LoadLE16(&bytes[14]);
    if (width > kMaxImageSide || height > kMaxImageSide || bytes[16] != 32) {
        Log(kLogRendering, "%ls: cache file of %u by %u at %u bits refused", path.c_str(), unsigned(width),
            unsigned(height), unsigned(bytes[16]));
        return false;
    }
    // Byte 0 is the length of the id field, which lies between the header and the pixels.
    const size_t start = kCacheHeaderBytes + bytes[0];
    const size_t rowBytes = size_t(width) * 4;
    // Dividing avoids a product that could overflow, and the 1 stands in for an empty row. A 64 by
    // 32 picture has rows of 256 bytes: with 8192 pixel bytes it passes, with 8191 only 31 whole
    // rows fit and it is refused. Extra bytes at the end are accepted.
    if (bytes.size() < start || (bytes.size() - start) / (rowBytes ? rowBytes : 1) < height) {
        Log(kLogRendering, "%ls: cache file ends inside its pixels", path.c_str());
        return false;
    }
    platform::Texture* texture = CreateImageTexture(width, height);
    if (!texture) return false;
    {
        // The inner block ends the lock before the texture is handed to the resource.
        TextureLock lock(texture);
        if (!lock.IsLocked()) {
            ReleaseImageTexture(texture);
            return false;
        }
        // The file is bottom-up.
        for (uint32_t row = 0; row < height; ++row)
            std::memcpy(lock.Row(height - 1 - row), &bytes[start + row * rowBytes], rowBytes);
    }
    resource.AdoptTexture(texture, {width, height});
    return true;
}

bool TextureCache::WriteCache(ResourceTextureD3D& resource, platform::Texture* texture, const WString& cacheName) {
    if (!texture) return false;
    const WString folder = LocalDataFolder();
    // An empty folder passes the room check, so it needs its own test.
    if (!TextureCacheHasRoom(folder) || folder.empty()) return false;
    const TextureSize size = resource.GetImageSize();
    std::vector<uint8_t> bytes(kCacheHeaderBytes, 0);
    bytes[2] = 2; // uncompressed true colour
    // Sides are stored low byte first: 300 becomes 0x2C, 0x01.
    bytes[12] = uint8_t(size.width);
    bytes[13] = uint8_t(size.width >> 8);
    bytes[14] = uint8_t(size.height);
    bytes[15] = uint8_t(size.height >> 8);
    bytes[16] = 32;
    bytes[17] = 8; // 8 alpha bits, origin bottom-left
    {
        TextureLock lock(texture);
        // The texture may be larger than the picture, so only the picture's part of each row is
        // written; a smaller one would be read past its end.
        if (!lock.IsLocked() || size.width > lock.Width() || size.height > lock.Height()) return false;
        const size_t rowBytes = size_t(size.width) * 4;
        bytes.reserve(bytes.size() + rowBytes * size.height);
        // Counts from the last row down to 0, giving the bottom-up order that ReadCache turns
        // round again.
        for (uint32_t row = size.height; row-- > 0;)
            bytes.insert(bytes.end(), lock.Row(row), lock.Row(row) + rowBytes);
    }
    const WString path = folder + cacheName;
    // The cache's folders are made here: nothing else makes them.
    if (!CreateDirectoryRecursive(GetFolderPart(path))) {
        Log(kLogRendering, "%ls: cache folder cannot be made", path.c_str());
        return false;
    }
    return WriteFileReplacing(path, bytes.data(), uint32_t(bytes.size()));
}

} // namespace TolvEngine
