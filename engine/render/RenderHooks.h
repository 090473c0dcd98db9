#pragma once
// What the render manager calls in services that are built apart from it:
// the scene tree's root render, the fonts' caches of rendered texts, the
// canvas manager and the after-present entry of the client library. Each
// service plugs itself in; an empty hook does nothing.
#include <functional>
#include <memory>

namespace TolvEngine {

class RenderManager;

// The fonts of the text renderer: their caches of rendered texts live in
// dynamic textures that a reset destroys.
class IGlyphCacheOwner {
public:
    virtual void ClearGlyphCaches() = 0;

protected:
    ~IGlyphCacheOwner() = default;
};

// The part of the canvas manager the render manager drives.
class ICanvasManagerLink {
public:
    virtual ~ICanvasManagerLink() = default;
    virtual bool Init() = 0;
    // Clears every canvas.
    virtual void OnDeviceLost() = 0;
    virtual bool OnDeviceRestore() = 0;
    // After each frame's drawing.
    virtual void EndFrame() = 0;
};

struct RenderHooks {
    // Draws the scene (the user interface's root through the batcher with the letterbox transform).
    std::function<void(RenderManager&)> renderScene;
    // The workstation-locked flag of the engine.
    std::function<bool()> workstationLocked;
    // Runs after every present while the engine has its game interface.
    std::function<void()> afterPresent;
    // Makes the canvas manager with the first device (none: the render manager runs without one).
    std::function<std::unique_ptr<ICanvasManagerLink>(RenderManager&)> makeCanvasManager;
    // Released device objects of loaded resources before the device is recreated.
    std::function<void()> releaseDeviceResources;
};

} // namespace TolvEngine
