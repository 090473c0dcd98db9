/*
 * Keeps the last value sent for each kind of device state and decides from it whether a new set is
 * needed. Callers hold the interface; the class behind it owns the tables and forwards to a device
 * it only points to. Skip is the test for values kept in a Slot, while streams and transforms are
 * stored without one and cannot go through it. The bypass flag overrules all remembered values,
 * whatever the tables hold.
 */
#pragma once
// The render-state cache: every state the engine sets goes through it, and a
// value equal to the last one sent costs no device call. While bypassed,
// every set reaches the device (after a new device or a reset).
#include "engine/render/Matrix3.h"
#include "platform/device/Device.h"

#include <array>
#include <cstdint>

namespace TolvEngine {

// The virtual destructor lets an owner delete the implementation through this type.
class IRenderManagerContext {
public:
    virtual ~IRenderManagerContext() = default;
    virtual platform::DeviceResult SetBypassCache(bool on) = 0;
    virtual platform::DeviceResult SetVertexShader(uint32_t fvf) = 0;
    virtual platform::DeviceResult SetIndices(platform::IndexBuffer* buffer) = 0;
    virtual platform::DeviceResult SetStreamSource(uint32_t stream, platform::VertexBuffer* buffer, uint32_t offset,
                                                   uint32_t stride) = 0;
    virtual platform::DeviceResult SetRenderState(platform::RenderState state, uint32_t value) = 0;
    virtual platform::DeviceResult SetTexture(uint32_t stage, platform::Texture* texture) = 0;
    virtual platform::DeviceResult SetTextureStageState(uint32_t stage, platform::TextureStageState type,
                                                        uint32_t value) = 0;
    virtual platform::DeviceResult SetTransform2D(uint32_t index, const Matrix3* matrix) = 0;
    virtual platform::DeviceResult GetTransform2D(uint32_t index, Matrix3* destination) = 0;
    virtual platform::DeviceResult DrawPrimitive(platform::PrimitiveType type, uint32_t startVertex,
                                                 uint32_t primitiveCount) = 0;
    virtual platform::DeviceResult DrawIndexedPrimitive(platform::PrimitiveType type, uint32_t baseVertex,
                                                        uint32_t minIndex, uint32_t vertexCount, uint32_t startIndex,
                                                        uint32_t primitiveCount) = 0;
    virtual platform::DeviceResult Clear(uint32_t count, const platform::DeviceRect* rects, uint32_t flags,
                                         uint32_t color, float z, uint32_t stencil) = 0;
};

// All tables are members, not heap blocks. Render states take 768 slots and stage states 8 x 64 =
// 512; at the usual 8 bytes per slot that is about 10 KB, which matters if an object is put on the
// stack.
class CRenderManagerContext final : public IRenderManagerContext {
public:
    // These constants size the arrays below, so a valid index runs from 0 to one less: 767 is the
    // last render state with a slot. The [] of std::array does not check, so an index has to be
    // tested before use.
    static constexpr uint32_t kRenderStates = 768;
    static constexpr uint32_t kTextureSlots = 16;
    // Smaller than kTextureSlots: stages 8 to 15 have a remembered texture but no remembered stage
    // states.
    static constexpr uint32_t kStageStateStages = 8;
    static constexpr uint32_t kStageStateTypes = 64;
    static constexpr uint32_t kStreams = 16;
    static constexpr uint32_t kTransforms = 3;

    // The device is not reference-counted here; bypass starts on.
    explicit CRenderManagerContext(platform::Device* device);

    platform::Device* GetDevice() const { return m_device; }
    bool IsBypassed() const { return m_bypass; }

    platform::DeviceResult SetBypassCache(bool on) override;
    platform::DeviceResult SetVertexShader(uint32_t fvf) override;
    platform::DeviceResult SetIndices(platform::IndexBuffer* buffer) override;
    platform::DeviceResult SetStreamSource(uint32_t stream, platform::VertexBuffer* buffer, uint32_t offset,
                                           uint32_t stride) override;
    platform::DeviceResult SetRenderState(platform::RenderState state, uint32_t value) override;
    platform::DeviceResult SetTexture(uint32_t stage, platform::Texture* texture) override;
    platform::DeviceResult SetTextureStageState(uint32_t stage, platform::TextureStageState type,
                                                uint32_t value) override;
    platform::DeviceResult SetTransform2D(uint32_t index, const Matrix3* matrix) override;
    platform::DeviceResult GetTransform2D(uint32_t index, Matrix3* destination) override;
    platform::DeviceResult DrawPrimitive(platform::PrimitiveType type, uint32_t startVertex,
                                         uint32_t primitiveCount) override;
    platform::DeviceResult DrawIndexedPrimitive(platform::PrimitiveType type, uint32_t baseVertex, uint32_t minIndex,
                                                uint32_t vertexCount, uint32_t startIndex,
                                                uint32_t primitiveCount) override;
    platform::DeviceResult Clear(uint32_t count, const platform::DeviceRect* rects, uint32_t flags, uint32_t color,
                                 float z, uint32_t stencil) override;

private:
    // A cached value and whether it holds one yet (empty: the next set goes through).
    template <class V>
    struct Slot {
        V value{};
        // Zero is a real state as well as the starting value. Without this flag a first set to 0
        // would look like a repeat and never reach the device.
        bool set = false;
    };
    // One binding is three values together, so a repeat needs all of them to match: the same
    // buffer with stride 32 instead of 24 is another binding.
    struct Stream {
        platform::VertexBuffer* buffer = nullptr;
        uint32_t offset = 0, stride = 0;
        bool set = false;
    };
    // True when the device call can be left out. With a slot holding 5, asking for 5 skips and
    // asking for 7 does not; while bypassed, or with an empty slot, neither does. This only tests:
    // storing the new value is up to the caller.
    template <class V>
    bool Skip(const Slot<V>& slot, const V& value) const {
        return !m_bypass && slot.set && slot.value == value;
    }

    // Not owned, so the device must outlive this object.
    platform::Device* m_device;
    bool m_bypass = true;
    Slot<uint32_t> m_vertexShader;
    Slot<platform::IndexBuffer*> m_indices;
    std::array<Stream, kStreams> m_streams{};
    std::array<Slot<uint32_t>, kRenderStates> m_renderStates{};
    // Addresses are kept and compared, not contents: a texture changed under the same pointer
    // still counts as a repeat.
    std::array<Slot<platform::Texture*>, kTextureSlots> m_textures{};
    // Indexed by stage first, then by state type.
    std::array<std::array<Slot<uint32_t>, kStageStateTypes>, kStageStateStages> m_stageStates{};
    std::array<Matrix3, kTransforms> m_transforms{};
};

} // namespace TolvEngine
