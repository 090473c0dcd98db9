#pragma once
// An off-screen texture with its own depth surface: something is drawn into
// it and it is then drawn onto a rectangle of the logical screen. Both
// objects live in the default pool, so the target drops them before a device
// reset and makes them again, empty, at the last requested size after it.
#include "engine/render/RenderEventSubscriber.h"
#include "platform/device/Device.h"

#include <cstdint>

namespace TolvEngine {

// Logical screen coordinates, y growing downwards (top < bottom).
struct RenderTargetRect {
    float left = 0, right = 0, bottom = 0, top = 0;
};

class RenderTarget : public RenderEventSubscriber {
public:
    RenderTarget() = default;
    ~RenderTarget() override;

    // Rounds each side up to a power of two; keeps the objects when that size
    // is the current one and both exist.
    bool Create(uint32_t width, uint32_t height);
    void OnDeviceLost() override;
    void OnDeviceRestore() override;

    // Draws DrawContent into the target at width x height and the result onto dest.
    bool RenderToTexture(const RenderTargetRect& dest, uint32_t width, uint32_t height);
    // Draws the texture over dest through the fixed-function pipeline.
    void CopyToImage(const RenderTargetRect& dest, platform::Texture* texture);

    uint32_t GetTextureWidth() const { return m_width; }
    uint32_t GetTextureHeight() const { return m_height; }
    uint32_t GetRequestedWidth() const { return m_requestedWidth; }
    uint32_t GetRequestedHeight() const { return m_requestedHeight; }
    platform::Texture* GetTexture() const { return m_texture; }
    platform::Surface* GetDepthSurface() const { return m_depth; }

protected:
    // What the target shows; drawn with the target set and cleared.
    virtual void DrawContent() {}

private:
    uint32_t m_width = 0, m_height = 0;
    uint32_t m_requestedWidth = 0, m_requestedHeight = 0;
    platform::Texture* m_texture = nullptr;
    platform::Surface* m_depth = nullptr;
};

// A render target whose owner supplies the drawing.
class R2Texture : public RenderTarget {
protected:
    void DrawContent() override = 0;
};

// Next power of two at or above value (a power of two stays); 0 when there is none in 32 bits.
uint32_t RoundUpToPowerOfTwo(uint32_t value);

} // namespace TolvEngine
