#pragma once
// The 2D device: the drawing interface the render manager talks to, in the
// shape of a fixed-function device of the late nineties, and the factory that
// lists its adapters. The one implementation is the software rasterizer
// (SoftwareDevice.h); RecordingDevice.h wraps any device and logs its calls.
#include "platform/device/DeviceObjects.h"
#include "platform/device/DeviceTypes.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace platform {

// A presented picture: rows of 32-bit A8R8G8B8 pixels (bytes blue, green,
// red, alpha), pitch in bytes.
struct PresentFrame {
    uint32_t width = 0, height = 0;
    int32_t pitch = 0;
    const uint32_t* pixels = nullptr;
};

// Where presented frames go in a windowed run (the window backend connects it).
using Presenter = std::function<void(const PresentFrame&)>;

class Device {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

    virtual DeviceResult TestCooperativeLevel() = 0;
    virtual DeviceResult Reset(PresentParameters* parameters) = 0;
    virtual DeviceResult Present() = 0;
    virtual DeviceResult GetDeviceCaps(DeviceCaps* caps) = 0;
    virtual DeviceResult GetDisplayMode(DisplayMode* mode) = 0;

    virtual DeviceResult BeginScene() = 0;
    virtual DeviceResult EndScene() = 0;
    virtual DeviceResult Clear(uint32_t count, const DeviceRect* rects, uint32_t flags, uint32_t color, float z,
                               uint32_t stencil) = 0;

    virtual DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                                       PixelFormat format, MemoryPool pool, Texture** texture) = 0;
    virtual DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool,
                                            VertexBuffer** buffer) = 0;
    virtual DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, PixelFormat format, MemoryPool pool,
                                           IndexBuffer** buffer) = 0;
    virtual DeviceResult CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format,
                                                   uint32_t multiSample, Surface** surface) = 0;
    // A system-memory surface that can be locked (the read-back target).
    virtual DeviceResult CreateImageSurface(uint32_t width, uint32_t height, PixelFormat format, Surface** surface) = 0;
    // Copies rectangles between surfaces of one format; no rectangles copies the whole source to (0, 0).
    virtual DeviceResult CopyRects(Surface* source, const DeviceRect* rects, uint32_t count, Surface* dest,
                                   const DevicePoint* points) = 0;
    virtual DeviceResult GetBackBuffer(uint32_t index, Surface** surface) = 0;

    // A null depth surface draws without a depth buffer.
    virtual DeviceResult SetRenderTarget(Surface* target, Surface* depth) = 0;
    virtual DeviceResult GetRenderTarget(Surface** target) = 0;
    virtual DeviceResult GetDepthStencilSurface(Surface** depth) = 0;

    virtual DeviceResult SetRenderState(RenderState state, uint32_t value) = 0;
    virtual DeviceResult GetRenderState(RenderState state, uint32_t* value) = 0;
    virtual DeviceResult SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) = 0;
    virtual DeviceResult GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) = 0;
    virtual DeviceResult SetTexture(uint32_t stage, Texture* texture) = 0;
    virtual DeviceResult GetTexture(uint32_t stage, Texture** texture) = 0;

    virtual DeviceResult SetVertexShader(uint32_t fvf) = 0;
    virtual DeviceResult GetVertexShader(uint32_t* fvf) = 0;
    virtual DeviceResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) = 0;
    virtual DeviceResult GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* stride) = 0;
    virtual DeviceResult SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) = 0;
    virtual DeviceResult GetIndices(IndexBuffer** buffer, uint32_t* baseVertexIndex) = 0;

    virtual DeviceResult SetTransform(TransformType type, const Matrix4* matrix) = 0;
    virtual DeviceResult GetTransform(TransformType type, Matrix4* matrix) = 0;
    virtual DeviceResult SetLight(uint32_t index, const DeviceLight* light) = 0;
    virtual DeviceResult LightEnable(uint32_t index, bool enable) = 0;
    virtual DeviceResult SetMaterial(const DeviceMaterial* material) = 0;
    virtual DeviceResult GetMaterial(DeviceMaterial* material) = 0;

    virtual DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) = 0;
    virtual DeviceResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount,
                                              uint32_t startIndex, uint32_t primitiveCount) = 0;

protected:
    ~Device() = default;
};

// The adapter list and device creation.
class DeviceFactory {
public:
    virtual ~DeviceFactory() = default;
    virtual uint32_t GetAdapterCount() = 0;
    virtual DeviceResult GetAdapterIdentifier(uint32_t adapter, AdapterIdentifier* identifier) = 0;
    virtual DeviceResult GetAdapterDisplayMode(uint32_t adapter, DisplayMode* mode) = 0;
    // The monitor the adapter drives; 0 is the only one.
    virtual uintptr_t GetAdapterMonitor(uint32_t adapter) = 0;
    virtual DeviceResult GetDeviceCaps(uint32_t adapter, DeviceType type, DeviceCaps* caps) = 0;
    virtual DeviceResult CheckDeviceFormat(uint32_t adapter, DeviceType type, PixelFormat adapterFormat,
                                           uint32_t usage, PixelFormat checkFormat) = 0;
    virtual DeviceResult CreateDevice(uint32_t adapter, DeviceType type, void* window, uint32_t behaviour,
                                      PresentParameters* parameters, Device** device) = 0;
};

} // namespace platform
