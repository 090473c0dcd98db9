#pragma once
// Reference-counted objects of the 2D device: surfaces, textures, vertex and
// index buffers. All live in processor memory; the pools only decide which
// operations are allowed and which objects block a device reset.
#include "platform/device/DeviceTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

// What an object tells the device that made it.
class DeviceObjectOwner {
public:
    virtual void ObjectCreated(MemoryPool pool) = 0;
    // Called after the object is gone: the owner may go with its last object.
    virtual void ObjectDestroyed(MemoryPool pool) = 0;

protected:
    ~DeviceObjectOwner() = default;
};

class DeviceObject {
public:
    DeviceObject(const DeviceObject&) = delete;
    DeviceObject& operator=(const DeviceObject&) = delete;

    uint32_t AddRef() { return ++m_refs; }
    // Deletes the object when the last reference goes; returns the count left.
    uint32_t Release();
    MemoryPool GetPool() const { return m_pool; }

protected:
    DeviceObject(DeviceObjectOwner* owner, MemoryPool pool);
    virtual ~DeviceObject();

private:
    DeviceObjectOwner* m_owner;
    MemoryPool m_pool;
    uint32_t m_refs = 1;
};

// One image in memory: 32-bit colour or 16-bit depth.
struct PixelStore {
    uint32_t width = 0, height = 0;
    int32_t pitch = 0;
    PixelFormat format = PixelFormat::Unknown;
    std::vector<uint8_t> bytes;

    bool Allocate(uint32_t w, uint32_t h, PixelFormat f);
    uint8_t* Row(uint32_t y) { return bytes.data() + static_cast<size_t>(y) * pitch; }
    const uint8_t* Row(uint32_t y) const { return bytes.data() + static_cast<size_t>(y) * pitch; }
    bool HasAlpha() const { return format == PixelFormat::A8R8G8B8; }
};

uint32_t BytesPerPixel(PixelFormat format);

class Texture;

class Surface final : public DeviceObject {
public:
    // A stand-alone surface (back buffer, depth surface, image surface).
    Surface(DeviceObjectOwner* owner, MemoryPool pool, uint32_t usage, std::shared_ptr<PixelStore> store);
    // A level of a texture; keeps the texture alive.
    Surface(DeviceObjectOwner* owner, Texture* container, uint32_t level);

    DeviceResult GetDesc(SurfaceDesc* desc) const;
    DeviceResult LockRect(LockedRect* locked, const DeviceRect* rect, uint32_t flags);
    DeviceResult UnlockRect();

    PixelStore& Store() { return *m_store; }
    Texture* Container() const { return m_container; }
    uint32_t Usage() const { return m_usage; }

private:
    ~Surface() override;

    std::shared_ptr<PixelStore> m_store;
    Texture* m_container = nullptr;
    uint32_t m_usage = 0;
    int m_locks = 0;
};

class Texture final : public DeviceObject {
public:
    Texture(DeviceObjectOwner* owner, MemoryPool pool, uint32_t usage, std::vector<std::shared_ptr<PixelStore>> levels);

    uint32_t GetLevelCount() const { return static_cast<uint32_t>(m_levels.size()); }
    DeviceResult GetLevelDesc(uint32_t level, SurfaceDesc* desc) const;
    DeviceResult GetSurfaceLevel(uint32_t level, Surface** surface);
    DeviceResult LockRect(uint32_t level, LockedRect* locked, const DeviceRect* rect, uint32_t flags);
    DeviceResult UnlockRect(uint32_t level);

    uint32_t Usage() const { return m_usage; }
    const std::shared_ptr<PixelStore>& Level(uint32_t level) const { return m_levels[level]; }

private:
    ~Texture() override = default;

    DeviceObjectOwner* m_owner;
    uint32_t m_usage;
    std::vector<std::shared_ptr<PixelStore>> m_levels;
};

class VertexBuffer final : public DeviceObject {
public:
    VertexBuffer(DeviceObjectOwner* owner, MemoryPool pool, uint32_t length, uint32_t usage, uint32_t fvf);

    // A size of 0 locks from the offset to the end; a range past the end fails.
    DeviceResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
    DeviceResult Unlock();
    uint32_t Length() const { return static_cast<uint32_t>(m_bytes.size()); }
    uint32_t Usage() const { return m_usage; }
    uint32_t Fvf() const { return m_fvf; }
    const uint8_t* Data() const { return m_bytes.data(); }

private:
    ~VertexBuffer() override = default;

    std::vector<uint8_t> m_bytes;
    uint32_t m_usage, m_fvf;
    int m_locks = 0;
};

class IndexBuffer final : public DeviceObject {
public:
    IndexBuffer(DeviceObjectOwner* owner, MemoryPool pool, uint32_t length, uint32_t usage);

    DeviceResult Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t flags);
    DeviceResult Unlock();
    uint32_t Length() const { return static_cast<uint32_t>(m_bytes.size()); }
    uint32_t Usage() const { return m_usage; }
    const uint8_t* Data() const { return m_bytes.data(); }

private:
    ~IndexBuffer() override = default;

    std::vector<uint8_t> m_bytes;
    uint32_t m_usage;
    int m_locks = 0;
};

// Largest texture or surface side the device makes.
constexpr uint32_t kMaxTextureSize = 4096;
// Largest vertex or index buffer in bytes.
constexpr uint32_t kMaxBufferBytes = 64u << 20;

} // namespace platform
