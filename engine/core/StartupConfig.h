#pragma once
// The start-up record that the entry function fills for EngineManager::Init.
#include "engine/core/WString.h"
#include "platform/Messages.h"

#include <cstdint>

namespace TolvEngine {

class RClass;

struct StartupConfig {
    WString applicationName;          // resolved once at start-up
    WString windowTitle;              // resolved when the window is created
    uint32_t iconResourceId = 0;      // 0: no icon
    void* instanceHandle = nullptr;   // the module the icon comes from
    platform::WindowHandle existingWindow = 0; // taken over instead of creating one
    int32_t clientWidth = 0;
    int32_t clientHeight = 0;
    uint32_t backgroundColour = 0;    // 0x00BBGGRR
    bool fullScreenAllowed = true;
    const RClass* rootInstanceClass = nullptr; // none: Instance_Movie
    WString workingFolder;            // empty: the program's folder
};

} // namespace TolvEngine
