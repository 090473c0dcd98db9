/*
 * Looks up a resource's device texture by dynamic cast, giving null for a missing, unloaded or
 * non-texture resource.
 */
#include "engine/render/IDeviceTexture.h"

#include "engine/core/resources/ResourceBase.h"

namespace TolvEngine {

platform::Texture* DeviceTextureOf(ResourceBase* resource) {
    if (!resource || !resource->IsLoaded()) return nullptr;
    auto* texture = dynamic_cast<IDeviceTexture*>(resource);
    return texture ? texture->GetDeviceTexture() : nullptr;
}

} // namespace TolvEngine
