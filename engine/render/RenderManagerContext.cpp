/*
 * Filters state changes on their way to the device: a setter compares the new value with the one
 * last recorded for that slot and returns success without a device call when nothing would change.
 * Otherwise it records the value and forwards it. The records match the device only while state
 * changes go through this object. Draws and clears pass straight on, and 2D transforms are stored
 * here without reaching the device.
 */
#include "engine/render/RenderManagerContext.h"

namespace TolvEngine {

using platform::DeviceResult;
using platform::kDeviceOk;

// The pointer is used without a null check in later calls, so the device must be valid for as long
// as they are made.
CRenderManagerContext::CRenderManagerContext(platform::Device* device) : m_device(device) {}

DeviceResult CRenderManagerContext::SetBypassCache(bool on) {
    m_bypass = on;
    // Only switching the bypass on resets the texture slots; switching it off leaves the records
    // as they stand.
    if (on) {
        // Textures may die while bypassed (a reset): the cache must not hold them.
        for (auto& t : m_textures) t = {nullptr, true};
    }
    return kDeviceOk;
}

DeviceResult CRenderManagerContext::SetVertexShader(uint32_t fvf) {
    if (Skip(m_vertexShader, fvf)) return kDeviceOk;
    m_vertexShader = {fvf, true};
    return m_device->SetVertexShader(fvf);
}

DeviceResult CRenderManagerContext::SetIndices(platform::IndexBuffer* buffer) {
    if (Skip(m_indices, buffer)) return kDeviceOk;
    m_indices = {buffer, true};
    return m_device->SetIndices(buffer, 0);
}

DeviceResult CRenderManagerContext::SetStreamSource(uint32_t stream, platform::VertexBuffer* buffer, uint32_t offset,
                                                    uint32_t stride) {
    // A stream beyond the table has no slot to compare with, so it goes to the device uncached on
    // every call.
    if (stream >= kStreams) return m_device->SetStreamSource(stream, buffer, stride);
    Stream& s = m_streams[stream];
    // Buffer, offset and stride must all match: the same buffer set with stride 20 and then 24
    // reaches the device twice. Bypass disables only this test; the slot is still written below,
    // so the record stays current.
    if (!m_bypass && s.set && s.buffer == buffer && s.offset == offset && s.stride == stride) return kDeviceOk;
    s = {buffer, offset, stride, true};
    return m_device->SetStreamSource(stream, buffer, stride);
}

DeviceResult CRenderManagerContext::SetRenderState(platform::RenderState state, uint32_t value) {
    const uint32_t index = static_cast<uint32_t>(state);
    if (index >= kRenderStates) return m_device->SetRenderState(state, value);
    if (Skip(m_renderStates[index], value)) return kDeviceOk;
    m_renderStates[index] = {value, true};
    return m_device->SetRenderState(state, value);
}

DeviceResult CRenderManagerContext::SetTexture(uint32_t stage, platform::Texture* texture) {
    if (stage >= kTextureSlots) return m_device->SetTexture(stage, texture);
    if (Skip(m_textures[stage], texture)) return kDeviceOk;
    m_textures[stage] = {texture, true};
    return m_device->SetTexture(stage, texture);
}

DeviceResult CRenderManagerContext::SetTextureStageState(uint32_t stage, platform::TextureStageState type,
                                                         uint32_t value) {
    const uint32_t t = static_cast<uint32_t>(type);
    // Either index out of range would read outside the two-dimensional table, so such calls go to
    // the device uncached.
    if (stage >= kStageStateStages || t >= kStageStateTypes) return m_device->SetTextureStageState(stage, type, value);
    Slot<uint32_t>& slot = m_stageStates[stage][t];
    if (Skip(slot, value)) return kDeviceOk;
    slot = {value, true};
    return m_device->SetTextureStageState(stage, type, value);
}

DeviceResult CRenderManagerContext::SetTransform2D(uint32_t index, const Matrix3* matrix) {
    if (index >= kTransforms) return platform::kErrInvalidCall;
    // Null resets the slot to identity. The matrix is copied, so the caller may change or free its
    // own afterwards.
    m_transforms[index] = matrix ? *matrix : Matrix3::Identity();
    return kDeviceOk;
}

DeviceResult CRenderManagerContext::GetTransform2D(uint32_t index, Matrix3* destination) {
    // On failure the destination is left untouched.
    if (!destination || index >= kTransforms) return platform::kErrInvalidCall;
    *destination = m_transforms[index];
    return kDeviceOk;
}

DeviceResult CRenderManagerContext::DrawPrimitive(platform::PrimitiveType type, uint32_t startVertex,
                                                  uint32_t primitiveCount) {
    // Draws are never filtered, since two identical draws are both wanted.
    return m_device->DrawPrimitive(type, startVertex, primitiveCount);
}

DeviceResult CRenderManagerContext::DrawIndexedPrimitive(platform::PrimitiveType type, uint32_t /*baseVertex*/,
                                                         uint32_t minIndex, uint32_t vertexCount,
                                                         uint32_t startIndex, uint32_t primitiveCount) {
    return m_device->DrawIndexedPrimitive(type, minIndex, vertexCount, startIndex, primitiveCount);
}

DeviceResult CRenderManagerContext::Clear(uint32_t count, const platform::DeviceRect* rects, uint32_t flags,
                                          uint32_t color, float z, uint32_t stencil) {
    return m_device->Clear(count, rects, flags, color, z, stencil);
}

} // namespace TolvEngine
