#pragma once
// What the profile store asks of the running engine: the display state, the
// switch between window and full screen, and the sound classes' volumes.
#include "engine/core/WString.h"

namespace TolvEngine {

class IProfileHost {
public:
    virtual ~IProfileHost() = default;
    virtual bool IsFullScreen() const = 0;
    virtual bool IsWidescreen() const = 0;
    virtual void SetFullScreen(bool fullScreen) = 0;
    virtual void SetClassVolume(const WString& soundClass, float volume) = 0;
};

// The engine's: its display flags and mode switch, and the sound service's
// class volumes.
IProfileHost& GetEngineProfileHost();

} // namespace TolvEngine
