#pragma once
// Receives every raw input event before the instances do (the splash screens use it).
#include "engine/scene/InstanceEvents.h"

namespace TolvEngine {

class IEventListener {
public:
    virtual void OnEvent(Event_Base& event) = 0;
    virtual ~IEventListener() = default;
};

} // namespace TolvEngine
