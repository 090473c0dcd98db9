#pragma once
// What the fonts' caches of rendered texts need of the render manager and
// the texture resources; the render manager installs its implementation.
// Without one, no text image can be made (as when the device is not ready).
#include <cstdint>

namespace TolvEngine {

// A locked 32-bit A8R8G8B8 texture level; row 0 is the bottom line of the box.
struct TextBitmap {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0; // bytes per row
    int32_t width = 0;
    int32_t height = 0;
};

class ITextTextureHost {
public:
    virtual bool IsDeviceReady() = 0;
    virtual bool SquareTexturesOnly() = 0;
    // A new managed texture of one level, locked; null on failure.
    virtual void* CreateLockedTexture(uint32_t width, uint32_t height, TextBitmap& bitmap) = 0;
    virtual void UnlockTexture(void* texture) = 0;
    virtual void ReleaseTexture(void* texture) = 0;
    // A dynamic-texture resource that from now on owns the texture; its id.
    virtual uint32_t RegisterTexture(void* texture, uint32_t width, uint32_t height) = 0;
    virtual void ReleaseResource(uint32_t id) = 0;
    virtual uint32_t GetTickCount() = 0;

protected:
    ~ITextTextureHost() = default;
};

void SetTextTextureHost(ITextTextureHost* host);
ITextTextureHost* GetTextTextureHost();

} // namespace TolvEngine
