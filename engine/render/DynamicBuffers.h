#pragma once
// Vertex and index buffers for geometry that changes every frame. The render
// manager keeps every one in a list, drops their device buffers before a
// reset and recreates them, empty, after it; owners refill them each frame.
#include "engine/render/TListItem.h"
#include "platform/device/Device.h"

#include <cstdint>

namespace TolvEngine {

class IRenderManagerContext;
struct Matrix3;

class IDynamicVertexBuffer {
public:
    virtual ~IDynamicVertexBuffer() = default;
    virtual uint32_t GetCount() const = 0;
    virtual uint32_t GetCapacity() const = 0;
    virtual uint32_t GetStride() const = 0;
    virtual uint32_t GetFVF() const = 0;
    // Copies count vertices with a DISCARD lock; a matrix that is not the
    // identity moves the first two floats (x, y) of each.
    virtual platform::DeviceResult Fill(uint32_t count, const void* vertices, const Matrix3* matrix) = 0;
    virtual void Bind(IRenderManagerContext& context, uint32_t stream) = 0;
    virtual bool Lock(void** data, bool readOnly) = 0;
    virtual void Unlock() = 0;
};

class IDynamicIndexBuffer {
public:
    virtual ~IDynamicIndexBuffer() = default;
    virtual uint32_t GetCount() const = 0;
    virtual uint32_t GetCapacity() const = 0;
    virtual platform::DeviceResult Fill(uint32_t count, const uint16_t* indices) = 0;
    virtual void Bind(IRenderManagerContext& context) = 0;
    virtual bool Lock(void** data, bool readOnly) = 0;
    virtual void Unlock() = 0;
};

// Usage of both kinds: dynamic and write-only.
constexpr uint32_t kDynamicBufferUsage = platform::kUsageDynamic | platform::kUsageWriteOnly;

class CDynamicVertexBuffer final : public IDynamicVertexBuffer, public TListItem<CDynamicVertexBuffer> {
public:
    CDynamicVertexBuffer(uint32_t capacity, uint32_t stride, uint32_t fvf)
        : m_capacity(capacity), m_stride(stride), m_fvf(fvf) {}
    ~CDynamicVertexBuffer() override;

    // Drops the buffer held and makes an empty one; capacity 0 succeeds without one.
    bool CreateDeviceBuffer(platform::Device* device);
    void ReleaseDeviceBuffer();
    platform::VertexBuffer* GetDeviceBuffer() const { return m_buffer; }

    uint32_t GetCount() const override { return m_count; }
    uint32_t GetCapacity() const override { return m_capacity; }
    uint32_t GetStride() const override { return m_stride; }
    uint32_t GetFVF() const override { return m_fvf; }
    platform::DeviceResult Fill(uint32_t count, const void* vertices, const Matrix3* matrix) override;
    void Bind(IRenderManagerContext& context, uint32_t stream) override;
    bool Lock(void** data, bool readOnly) override;
    void Unlock() override;

private:
    platform::VertexBuffer* m_buffer = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity, m_stride, m_fvf;
};

class CDynamicIndexBuffer final : public IDynamicIndexBuffer, public TListItem<CDynamicIndexBuffer> {
public:
    explicit CDynamicIndexBuffer(uint32_t capacity) : m_capacity(capacity) {}
    ~CDynamicIndexBuffer() override;

    bool CreateDeviceBuffer(platform::Device* device);
    void ReleaseDeviceBuffer();
    platform::IndexBuffer* GetDeviceBuffer() const { return m_buffer; }

    uint32_t GetCount() const override { return m_count; }
    uint32_t GetCapacity() const override { return m_capacity; }
    platform::DeviceResult Fill(uint32_t count, const uint16_t* indices) override;
    void Bind(IRenderManagerContext& context) override;
    bool Lock(void** data, bool readOnly) override;
    void Unlock() override;

private:
    platform::IndexBuffer* m_buffer = nullptr;
    uint32_t m_count = 0;
    uint32_t m_capacity;
};

} // namespace TolvEngine
