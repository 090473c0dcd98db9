#pragma once
// Base of every object that owns device objects which die with a device
// reset (render targets): the render manager tells it before the reset and
// after the restore.

namespace TolvEngine {

class RenderManager;

class RenderEventSubscriber {
public:
    // Joins the subscriber list of the render manager that exists now (none: joins nothing).
    RenderEventSubscriber();
    virtual ~RenderEventSubscriber();
    RenderEventSubscriber(const RenderEventSubscriber&) = delete;
    RenderEventSubscriber& operator=(const RenderEventSubscriber&) = delete;

    // Release the device objects.
    virtual void OnDeviceLost() = 0;
    // Recreate them.
    virtual void OnDeviceRestore() = 0;

private:
    friend class RenderManager;
    RenderManager* m_manager = nullptr;
};

} // namespace TolvEngine
