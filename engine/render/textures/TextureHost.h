#pragma once
// What image textures need from whoever owns the device (the render
// manager): the device to create them on, the count of their bytes, and a
// word when creation failed in a way that needs the device brought back.
// Textures never reach the render manager any other way.
#include "platform/device/Device.h"

#include <cstdint>

namespace TolvEngine {

class ITextureHost {
public:
    // Null while there is no device.
    virtual platform::Device* GetTextureDevice() = 0;
    // Bytes of textures made from image files (width x height x 4 each); negative when one goes.
    virtual void AddTextureMemory(int64_t bytes) = 0;
    // CreateTexture failed: exhausted video memory or a lost device stop the
    // frame and move the device state (257, 260); other results need nothing.
    virtual void TextureCreationFailed(platform::DeviceResult result) = 0;

protected:
    ~ITextureHost() = default;
};

// The one host (null: textures cannot be made). Not owned.
void SetTextureHost(ITextureHost* host);
ITextureHost* GetTextureHost();

} // namespace TolvEngine
