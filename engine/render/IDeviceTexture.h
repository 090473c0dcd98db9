#pragma once
// What the batcher and canvases need of a texture resource: its device
// texture. Texture resources (images, dynamic textures, render targets)
// implement it beside ResourceBase.
#include "platform/device/Device.h"

namespace TolvEngine {

class ResourceBase;

class IDeviceTexture {
public:
    // Null when the resource holds no device texture now.
    virtual platform::Texture* GetDeviceTexture() = 0;

protected:
    ~IDeviceTexture() = default;
};

// The device texture of a resource, or null when it is not a loaded texture.
platform::Texture* DeviceTextureOf(ResourceBase* resource);

} // namespace TolvEngine
