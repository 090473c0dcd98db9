/*
 * Copies chosen pieces of device state into a record and later writes them back, so that drawing
 * in between can change them freely. Save reads from the device itself, not the render-state
 * cache, and keeps the references it gets; Restore only borrows them, and Release gives them back.
 * Restore goes by its own flags argument and not by the flags stored in the record, so it must be
 * given only pieces that were saved: others would be set to null, zero or a stale value.
 */
#include "engine/render/targets/DeviceStateBackup.h"

#include "engine/render/QuadBatcher.h"
#include "engine/render/RenderManager.h"
#include "engine/render/RenderManagerContext.h"

namespace TolvEngine {

using platform::RenderState;
using platform::TextureStageState;

namespace {

// Waiting quads must be drawn under the state they were queued for, so this runs before state is
// read or replaced.
void FlushBatcher(RenderManager* manager) {
    if (manager && manager->GetBatcher()) manager->GetBatcher()->SetBatch(nullptr);
}

// Clearing the pointer makes a second call harmless, which matters as Release runs again in the
// destructor.
template <class T>
void Drop(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

} // namespace

void DeviceStateBackup::Save(DeviceStateBackup& r, uint32_t flags) {
    RenderManager* manager = RenderManager::GetInstance();
    FlushBatcher(manager);
    // Must come before the reads, which overwrite the pointers and would lose references from an
    // earlier Save. It happens even when there is no device, leaving the object pointers null.
    Release(r);
    r.flags = flags;
    platform::Device* device = manager ? manager->GetDevice() : nullptr;
    if (!device) return;
    if (flags & kBackupStreamSource) device->GetStreamSource(0, &r.streamBuffer, &r.streamStride);
    if (flags & kBackupRenderTarget) device->GetRenderTarget(&r.renderTarget);
    if (flags & kBackupDepthSurface) device->GetDepthStencilSurface(&r.depthSurface);
    if (flags & kBackupVertexShader) device->GetVertexShader(&r.vertexShader);
    if (flags & kBackupFilters) {
        device->GetTextureStageState(0, TextureStageState::MagFilter, &r.magFilter);
        device->GetTextureStageState(0, TextureStageState::MinFilter, &r.minFilter);
        device->GetTextureStageState(0, TextureStageState::MipFilter, &r.mipFilter);
    }
    if (flags & kBackupDepthStates) {
        device->GetRenderState(RenderState::ZEnable, &r.zEnable);
        device->GetRenderState(RenderState::ZWriteEnable, &r.zWriteEnable);
        device->GetRenderState(RenderState::ZFunc, &r.zFunc);
    }
    if (flags & kBackupIndices) device->GetIndices(&r.indices, &r.baseVertexIndex);
    if (flags & kBackupTexture) device->GetTexture(0, &r.texture);
}

// Cached pieces go to the device itself and through the render-state cache as
// well, so that the cache never believes in a value the device no longer holds
// (it would then skip the next set of that value).
void DeviceStateBackup::Restore(const DeviceStateBackup& r, uint32_t flags) {
    RenderManager* manager = RenderManager::GetInstance();
    FlushBatcher(manager);
    platform::Device* device = manager ? manager->GetDevice() : nullptr;
    CRenderManagerContext* context = manager ? manager->GetContext() : nullptr;
    // Both are needed, because cached pieces are written to each of them.
    if (!device || !context) return;
    if (flags & kBackupStreamSource) {
        context->SetStreamSource(0, r.streamBuffer, 0, r.streamStride);
        device->SetStreamSource(0, r.streamBuffer, r.streamStride);
    }
    if (flags & kBackupRenderTarget) {
        // The device takes target and depth surface in one call, so the flags decide which of the
        // two comes from the record.
        if (flags & kBackupDepthSurface) {
            device->SetRenderTarget(r.renderTarget, r.depthSurface);
        } else {
            platform::Surface* depth = nullptr;
            // Only the target was asked for, so the current depth surface is read and passed back
            // in. The read adds a reference, which Drop gives up after the call.
            device->GetDepthStencilSurface(&depth);
            device->SetRenderTarget(r.renderTarget, depth);
            Drop(depth);
        }
    } else if (flags & kBackupDepthSurface) {
        // Only the depth surface was asked for, so null stands in the target's place.
        device->SetRenderTarget(nullptr, r.depthSurface);
    }
    if (flags & kBackupVertexShader) {
        context->SetVertexShader(r.vertexShader);
        device->SetVertexShader(r.vertexShader);
    }
    if (flags & kBackupFilters) {
        const std::pair<TextureStageState, uint32_t> filters[] = {{TextureStageState::MagFilter, r.magFilter},
                                                                  {TextureStageState::MinFilter, r.minFilter},
                                                                  {TextureStageState::MipFilter, r.mipFilter}};
        for (const auto& [type, value] : filters) {
            context->SetTextureStageState(0, type, value);
            device->SetTextureStageState(0, type, value);
        }
    }
    if (flags & kBackupDepthStates) {
        const std::pair<RenderState, uint32_t> states[] = {{RenderState::ZEnable, r.zEnable},
                                                           {RenderState::ZWriteEnable, r.zWriteEnable},
                                                           {RenderState::ZFunc, r.zFunc}};
        for (const auto& [state, value] : states) {
            context->SetRenderState(state, value);
            device->SetRenderState(state, value);
        }
    }
    if (flags & kBackupIndices) {
        context->SetIndices(r.indices);
        // The base vertex goes to the device alone, as the context's call takes just the buffer.
        device->SetIndices(r.indices, r.baseVertexIndex);
    }
    if (flags & kBackupTexture) {
        context->SetTexture(0, r.texture);
        device->SetTexture(0, r.texture);
    }
}

// Frees only the counted objects. The vertex shader is a plain number, and like the strides,
// filters and depth states it keeps its last value.
void DeviceStateBackup::Release(DeviceStateBackup& r) {
    Drop(r.streamBuffer);
    Drop(r.indices);
    Drop(r.renderTarget);
    Drop(r.depthSurface);
    Drop(r.texture);
}

} // namespace TolvEngine
