/*
 * Implements the counted objects that a device hands out and the locks that give callers direct
 * pointers into their memory. An object reports its pool to its owner when it is made and again
 * after it is deleted, so the owner can keep count. Pixels sit in PixelStore blocks held by shared
 * pointers; a texture level and the surfaces made from it use the same block, so writes through
 * one show in the other. Locking checks the range and copies nothing.
 */
#include "platform/device/DeviceObjects.h"

namespace platform {

// The new object already holds one reference, which belongs to its creator and is given back with
// Release.
DeviceObject::DeviceObject(DeviceObjectOwner* owner, MemoryPool pool) : m_owner(owner), m_pool(pool)
{
    if (m_owner)
        m_owner->ObjectCreated(pool);
}

DeviceObject::~DeviceObject() = default;

uint32_t DeviceObject::Release()
{
    uint32_t left = --m_refs;
    if (left == 0) {
        // Both members are copied out first, since the object's memory is gone by the time the
        // owner is told.
        DeviceObjectOwner* owner = m_owner;
        MemoryPool pool = m_pool;
        delete this;
        if (owner)
            owner->ObjectDestroyed(pool);
    }
    return left;
}

uint32_t BytesPerPixel(PixelFormat format)
{
    switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8:
        return 4;
    case PixelFormat::R5G6B5:
    case PixelFormat::D16:
        return 2;
    // Formats without a pixel size here, such as Unknown and Index16, give 0, which Allocate
    // treats as a refusal.
    default:
        return 0;
    }
}

bool PixelStore::Allocate(uint32_t w, uint32_t h, PixelFormat f)
{
    uint32_t bpp = BytesPerPixel(f);
    // Tested before any field changes, so a refused call leaves the store as it was. The side
    // limit also keeps the sizes small: 4096 pixels of 4 bytes make a pitch of 16384, well within
    // int32_t.
    if (bpp == 0 || w == 0 || h == 0 || w > kMaxTextureSize || h > kMaxTextureSize)
        return false;
    width = w;
    height = h;
    format = f;
    // Rows are packed without padding: 3 x 2 pixels of R5G6B5 give a pitch of 6 and 12 bytes in
    // all.
    pitch = static_cast<int32_t>(w * bpp);
    bytes.assign(static_cast<size_t>(pitch) * h, 0);
    return true;
}

static DeviceResult LockStore(PixelStore& store, LockedRect* locked, const DeviceRect* rect)
{
    if (!locked)
        return kErrInvalidCall;
    DeviceRect r{0, 0, static_cast<int32_t>(store.width), static_cast<int32_t>(store.height)};
    if (rect) {
        // Right and bottom are exclusive, so right may equal the width. Empty and inverted
        // rectangles are refused.
        if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
            rect->right > r.right || rect->bottom > r.bottom)
            return kErrInvalidCall;
        r = *rect;
    }
    locked->pitch = store.pitch;
    // For a 100 pixel wide A8R8G8B8 store the pitch is 400, so a rectangle at left 10, top 2
    // starts at byte 2 * 400 + 10 * 4 = 840.
    locked->bits = store.Row(static_cast<uint32_t>(r.top)) + static_cast<size_t>(r.left) * BytesPerPixel(store.format);
    return kDeviceOk;
}

static void FillDesc(const PixelStore& store, MemoryPool pool, uint32_t usage, SurfaceDesc* desc)
{
    desc->format = store.format;
    desc->usage = usage;
    desc->pool = pool;
    desc->size = static_cast<uint32_t>(store.bytes.size());
    desc->width = store.width;
    desc->height = store.height;
}

Surface::Surface(DeviceObjectOwner* owner, MemoryPool pool, uint32_t usage, std::shared_ptr<PixelStore> store)
    : DeviceObject(owner, pool), m_store(std::move(store)), m_usage(usage)
{
}

// The surface shares the level's pixels and takes over the texture's pool and usage, but it is
// reported to the owner as an object of its own.
Surface::Surface(DeviceObjectOwner* owner, Texture* container, uint32_t level)
    : DeviceObject(owner, container->GetPool()), m_store(container->Level(level)), m_container(container),
      m_usage(container->Usage())
{
    m_container->AddRef();
}

Surface::~Surface()
{
    // If this was the texture's last reference, the owner hears of the texture's end first and of
    // this surface's end afterwards, from Release.
    if (m_container)
        m_container->Release();
}

DeviceResult Surface::GetDesc(SurfaceDesc* desc) const
{
    if (!desc)
        return kErrInvalidCall;
    FillDesc(*m_store, GetPool(), m_usage, desc);
    return kDeviceOk;
}

DeviceResult Surface::LockRect(LockedRect* locked, const DeviceRect* rect, uint32_t)
{
    // Render targets and depth surfaces live "on the card": read them back
    // with CopyRects into an image surface.
    if (m_usage & (kUsageRenderTarget | kUsageDepthStencil))
        return kErrInvalidCall;
    DeviceResult r = LockStore(*m_store, locked, rect);
    // Counted on success alone, so a failed lock needs no UnlockRect.
    if (r == kDeviceOk)
        ++m_locks;
    return r;
}

DeviceResult Surface::UnlockRect()
{
    if (m_locks == 0)
        return kErrInvalidCall;
    --m_locks;
    return kDeviceOk;
}

Texture::Texture(DeviceObjectOwner* owner, MemoryPool pool, uint32_t usage, std::vector<std::shared_ptr<PixelStore>> levels)
    : DeviceObject(owner, pool), m_owner(owner), m_usage(usage), m_levels(std::move(levels))
{
}

DeviceResult Texture::GetLevelDesc(uint32_t level, SurfaceDesc* desc) const
{
    if (level >= m_levels.size() || !desc)
        return kErrInvalidCall;
    FillDesc(*m_levels[level], GetPool(), m_usage, desc);
    return kDeviceOk;
}

// Each successful call makes a new surface with its own reference, which the caller must release;
// until then the texture stays alive.
DeviceResult Texture::GetSurfaceLevel(uint32_t level, Surface** surface)
{
    if (level >= m_levels.size() || !surface)
        return kErrInvalidCall;
    *surface = new Surface(m_owner, this, level);
    return kDeviceOk;
}

DeviceResult Texture::LockRect(uint32_t level, LockedRect* locked, const DeviceRect* rect, uint32_t)
{
    if (level >= m_levels.size())
        return kErrInvalidCall;
    // Default-pool textures can be locked only when made dynamic.
    if (GetPool() == MemoryPool::Default && !(m_usage & kUsageDynamic))
        return kErrInvalidCall;
    return LockStore(*m_levels[level], locked, rect);
}

DeviceResult Texture::UnlockRect(uint32_t level)
{
    return level < m_levels.size() ? kDeviceOk : kErrInvalidCall;
}

static DeviceResult LockBytes(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t size, uint8_t** data, int& locks)
{
    if (!data)
        return kErrInvalidCall;
    uint64_t length = bytes.size();
    // Added in 64 bits because a 32-bit sum could wrap: offset 0xFFFFFFF0 plus size 0x20 would
    // become 0x10 and pass the test.
    uint64_t end = size == 0 ? length : static_cast<uint64_t>(offset) + size;
    // The offset needs its own test, as a size of 0 sets end to length whatever the offset is. An
    // offset equal to length with size 0 succeeds and covers no bytes.
    if (offset > length || end > length)
        return kErrInvalidCall;
    *data = bytes.data() + offset;
    ++locks;
    return kDeviceOk;
}

VertexBuffer::VertexBuffer(DeviceObjectOwner* owner, MemoryPool pool, uint32_t length, uint32_t usage, uint32_t fvf)
    : DeviceObject(owner, pool), m_bytes(length, 0), m_usage(usage), m_fvf(fvf)
{
}

DeviceResult VertexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t)
{
    return LockBytes(m_bytes, offset, size, data, m_locks);
}

DeviceResult VertexBuffer::Unlock()
{
    if (m_locks == 0)
        return kErrInvalidCall;
    --m_locks;
    return kDeviceOk;
}

IndexBuffer::IndexBuffer(DeviceObjectOwner* owner, MemoryPool pool, uint32_t length, uint32_t usage)
    : DeviceObject(owner, pool), m_bytes(length, 0), m_usage(usage)
{
}

DeviceResult IndexBuffer::Lock(uint32_t offset, uint32_t size, uint8_t** data, uint32_t)
{
    return LockBytes(m_bytes, offset, size, data, m_locks);
}

DeviceResult IndexBuffer::Unlock()
{
    if (m_locks == 0)
        return kErrInvalidCall;
    --m_locks;
    return kDeviceOk;
}

} // namespace platform
