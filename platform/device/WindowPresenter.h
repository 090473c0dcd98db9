#pragma once
// Connects the software device's presented frames to a window of the window
// system: what Present shows on screen.
#include "platform/Messages.h"
#include "platform/device/Device.h"

namespace platform {

class IWindowSystem;

// A presenter that shows every frame in the window (the window system and
// the window must outlive the device's use of it).
Presenter MakeWindowPresenter(IWindowSystem& windows, WindowHandle window);

} // namespace platform
