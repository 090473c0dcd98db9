/*
 * Declares a reference-counted wrapper that can stand in wherever a Device is expected. A caller
 * creates it around an existing device, issues calls through it, and reads the collected lines
 * with Calls, using ClearCalls to drop those from an earlier phase. The log grows with each
 * recorded call until it is cleared.
 */
#pragma once
// A device that forwards every call to another and keeps one line per call,
// in order, so tests can check what a caller sends. Pointers are logged as
// null or set; values as numbers.
#include "platform/device/Device.h"

#include <string>
#include <vector>

namespace platform {

// Lives on the heap and is destroyed by its last Release. It keeps no device state of its own
// beyond the log, so the Get methods are answered by the inner device.
class RecordingDevice final : public Device {
public:
    // Holds a reference to the inner device.
    explicit RecordingDevice(Device* inner);

    // Returns the live log, not a snapshot: later calls add to it and may move its elements. Copy
    // it to compare two moments.
    const std::vector<std::string>& Calls() const { return m_calls; }
    // Empties the log only; states already set on the inner device stay as they are.
    void ClearCalls() { m_calls.clear(); }
    // Borrowed pointer, with no reference added. Calls made directly on it bypass the log.
    Device* Inner() const { return m_inner; }

    // Counts references to the recorder alone; the inner device's count is not touched.
    uint32_t AddRef() override;
    // Returns the references left; at 0 the object is already gone and must not be used again.
    uint32_t Release() override;
    DeviceResult TestCooperativeLevel() override;
    DeviceResult Reset(PresentParameters* parameters) override;
    DeviceResult Present() override;
    DeviceResult GetDeviceCaps(DeviceCaps* caps) override;
    DeviceResult GetDisplayMode(DisplayMode* mode) override;
    DeviceResult BeginScene() override;
    DeviceResult EndScene() override;
    DeviceResult Clear(uint32_t count, const DeviceRect* rects, uint32_t flags, uint32_t color, float z, uint32_t stencil) override;
    DeviceResult CreateTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, PixelFormat format, MemoryPool pool, Texture** texture) override;
    DeviceResult CreateVertexBuffer(uint32_t length, uint32_t usage, uint32_t fvf, MemoryPool pool, VertexBuffer** buffer) override;
    DeviceResult CreateIndexBuffer(uint32_t length, uint32_t usage, PixelFormat format, MemoryPool pool, IndexBuffer** buffer) override;
    DeviceResult CreateDepthStencilSurface(uint32_t width, uint32_t height, PixelFormat format, uint32_t multiSample, Surface** surface) override;
    DeviceResult CreateImageSurface(uint32_t width, uint32_t height, PixelFormat format, Surface** surface) override;
    DeviceResult CopyRects(Surface* source, const DeviceRect* rects, uint32_t count, Surface* dest, const DevicePoint* points) override;
    DeviceResult GetBackBuffer(uint32_t index, Surface** surface) override;
    DeviceResult SetRenderTarget(Surface* target, Surface* depth) override;
    DeviceResult GetRenderTarget(Surface** target) override;
    DeviceResult GetDepthStencilSurface(Surface** depth) override;
    DeviceResult SetRenderState(RenderState state, uint32_t value) override;
    DeviceResult GetRenderState(RenderState state, uint32_t* value) override;
    DeviceResult SetTextureStageState(uint32_t stage, TextureStageState type, uint32_t value) override;
    DeviceResult GetTextureStageState(uint32_t stage, TextureStageState type, uint32_t* value) override;
    DeviceResult SetTexture(uint32_t stage, Texture* texture) override;
    DeviceResult GetTexture(uint32_t stage, Texture** texture) override;
    DeviceResult SetVertexShader(uint32_t fvf) override;
    DeviceResult GetVertexShader(uint32_t* fvf) override;
    DeviceResult SetStreamSource(uint32_t stream, VertexBuffer* buffer, uint32_t stride) override;
    DeviceResult GetStreamSource(uint32_t stream, VertexBuffer** buffer, uint32_t* stride) override;
    DeviceResult SetIndices(IndexBuffer* buffer, uint32_t baseVertexIndex) override;
    DeviceResult GetIndices(IndexBuffer** buffer, uint32_t* baseVertexIndex) override;
    DeviceResult SetTransform(TransformType type, const Matrix4* matrix) override;
    DeviceResult GetTransform(TransformType type, Matrix4* matrix) override;
    DeviceResult SetLight(uint32_t index, const DeviceLight* light) override;
    DeviceResult LightEnable(uint32_t index, bool enable) override;
    DeviceResult SetMaterial(const DeviceMaterial* material) override;
    DeviceResult GetMaterial(DeviceMaterial* material) override;
    DeviceResult DrawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;
    DeviceResult DrawIndexedPrimitive(PrimitiveType type, uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex, uint32_t primitiveCount) override;

private:
    // Private, so a recorder on the stack or a delete from outside does not compile and Release
    // stays the way to destroy it.
    ~RecordingDevice() = default;
    // Takes the line by value and moves it in, so the temporary built by Line is not copied.
    void Record(std::string line) { m_calls.push_back(std::move(line)); }

    // Holds one counted reference, taken in the constructor and given back in the final Release.
    Device* m_inner;
    // Starts at 1: the creator owns the first reference and must release it without calling AddRef
    // first.
    uint32_t m_refs = 1;
    // One entry per recorded call, oldest first.
    std::vector<std::string> m_calls;
};

} // namespace platform
