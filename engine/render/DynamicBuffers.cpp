/*
 * Wraps a device vertex buffer and a device index buffer that are refilled as a whole.
 * CreateDeviceBuffer must succeed with a capacity above 0 before Fill or Lock can work; Fill then
 * copies the data under a discard lock and records the count, and Bind hands the buffer to the
 * render context. ReleaseDeviceBuffer drops the device object but keeps the capacity and format,
 * so the same wrapper can create its buffer again.
 */
#include "engine/render/DynamicBuffers.h"

#include "engine/render/Matrix3.h"
#include "engine/render/RenderManagerContext.h"

#include <cstring>

namespace TolvEngine {

using platform::DeviceResult;

// --- vertices ---

CDynamicVertexBuffer::~CDynamicVertexBuffer() { ReleaseDeviceBuffer(); }

// Can be called repeatedly, as the pointer is cleared. The count goes to 0 because a buffer
// created later starts without contents.
void CDynamicVertexBuffer::ReleaseDeviceBuffer() {
    if (m_buffer) m_buffer->Release();
    m_buffer = nullptr;
    m_count = 0;
}

bool CDynamicVertexBuffer::CreateDeviceBuffer(platform::Device* device) {
    ReleaseDeviceBuffer();
    if (m_capacity == 0) return true;
    if (!device) return false;
    // Multiplied in 64 bits so the limit sees the true size: 2^28 vertices of 16 bytes make 2^32,
    // which would wrap to 0 in 32 bits.
    const uint64_t bytes = uint64_t(m_capacity) * m_stride;
    if (bytes > platform::kMaxBufferBytes) return false;
    platform::VertexBuffer* buffer = nullptr;
    if (device->CreateVertexBuffer(uint32_t(bytes), kDynamicBufferUsage, m_fvf, platform::MemoryPool::Default,
                                   &buffer) != platform::kDeviceOk) {
        return false;
    }
    // Set only on success. After a failure the pointer stays null, so Fill returns kErrInvalidCall
    // and Lock returns false.
    m_buffer = buffer;
    return true;
}

DeviceResult CDynamicVertexBuffer::Fill(uint32_t count, const void* vertices, const Matrix3* matrix) {
    if (!m_buffer) return platform::kErrInvalidCall;
    uint8_t* data = nullptr;
    const uint32_t bytes = count * m_stride;
    const DeviceResult locked = m_buffer->Lock(0, bytes, &data, platform::kLockDiscard);
    // A failed lock leaves m_count as it was.
    if (locked != platform::kDeviceOk) return locked;
    if (bytes) std::memcpy(data, vertices, bytes);
    if (matrix && !matrix->IsIdentity() && m_stride >= 2 * sizeof(float)) {
        // Positions are read from the caller's data, not from the locked memory, because the
        // buffer is created write-only. With a stride of 20, vertex 3 starts at byte 60: bytes 60
        // to 67 are rewritten and the other 12 stay as copied.
        const auto* source = static_cast<const uint8_t*>(vertices);
        for (uint32_t i = 0; i < count; ++i) {
            float xy[2];
            std::memcpy(xy, source + size_t(i) * m_stride, sizeof xy);
            TransformPoint2D(*matrix, xy[0], xy[1], xy[0], xy[1]);
            std::memcpy(data + size_t(i) * m_stride, xy, sizeof xy);
        }
    }
    const DeviceResult result = m_buffer->Unlock();
    m_count = count;
    return result;
}

void CDynamicVertexBuffer::Bind(IRenderManagerContext& context, uint32_t stream) {
    context.SetVertexShader(m_fvf);
    context.SetStreamSource(stream, m_buffer, 0, m_stride);
}

// Takes no discard flag and leaves m_count alone, unlike Fill. *data is written only on success,
// and each success needs a matching Unlock.
bool CDynamicVertexBuffer::Lock(void** data, bool readOnly) {
    if (!m_buffer || !data) return false;
    uint8_t* bytes = nullptr;
    if (m_buffer->Lock(0, 0, &bytes, readOnly ? uint32_t(platform::kLockReadOnly) : 0u) != platform::kDeviceOk) return false;
    *data = bytes;
    return true;
}

void CDynamicVertexBuffer::Unlock() {
    if (m_buffer) m_buffer->Unlock();
}

// --- indices ---

CDynamicIndexBuffer::~CDynamicIndexBuffer() { ReleaseDeviceBuffer(); }

void CDynamicIndexBuffer::ReleaseDeviceBuffer() {
    if (m_buffer) m_buffer->Release();
    m_buffer = nullptr;
    m_count = 0;
}

bool CDynamicIndexBuffer::CreateDeviceBuffer(platform::Device* device) {
    ReleaseDeviceBuffer();
    if (m_capacity == 0) return true;
    if (!device) return false;
    // Indices are 16 bits wide, so a capacity of 30000 asks for 60000 bytes.
    const uint64_t bytes = uint64_t(m_capacity) * sizeof(uint16_t);
    if (bytes > platform::kMaxBufferBytes) return false;
    platform::IndexBuffer* buffer = nullptr;
    if (device->CreateIndexBuffer(uint32_t(bytes), kDynamicBufferUsage, platform::PixelFormat::Index16,
                                  platform::MemoryPool::Default, &buffer) != platform::kDeviceOk) {
        return false;
    }
    m_buffer = buffer;
    return true;
}

// Indices are copied unchanged; a count of 6 locks and writes 12 bytes.
DeviceResult CDynamicIndexBuffer::Fill(uint32_t count, const uint16_t* indices) {
    if (!m_buffer) return platform::kErrInvalidCall;
    uint8_t* data = nullptr;
    const uint32_t bytes = count * uint32_t(sizeof(uint16_t));
    const DeviceResult locked = m_buffer->Lock(0, bytes, &data, platform::kLockDiscard);
    if (locked != platform::kDeviceOk) return locked;
    if (bytes) std::memcpy(data, indices, bytes);
    const DeviceResult result = m_buffer->Unlock();
    m_count = count;
    return result;
}

void CDynamicIndexBuffer::Bind(IRenderManagerContext& context) { context.SetIndices(m_buffer); }

bool CDynamicIndexBuffer::Lock(void** data, bool readOnly) {
    if (!m_buffer || !data) return false;
    uint8_t* bytes = nullptr;
    if (m_buffer->Lock(0, 0, &bytes, readOnly ? uint32_t(platform::kLockReadOnly) : 0u) != platform::kDeviceOk) return false;
    *data = bytes;
    return true;
}

void CDynamicIndexBuffer::Unlock() {
    if (m_buffer) m_buffer->Unlock();
}

} // namespace TolvEngine
