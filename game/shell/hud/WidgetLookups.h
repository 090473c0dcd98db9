#pragma once
// Finding the widgets and parts of a loaded movie by name: components among
// those that joined a container, children by dotted path, and movies that
// are bitmap numbers.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

namespace TolvEngine {
class BitmapNumber;
class Component;
class Instance_Movie;
} // namespace TolvEngine

// Below a container: its own joined components in joining order, then the
// same search below each of them in turn; the first of that exact instance
// name, else the empty handle.
TolvEngine::InstanceHandle FindComponentByName(const TolvEngine::Component& component,
                                               const TolvEngine::WString& name);
// The descendant of a movie at a '.'-separated path of exact names, or empty.
TolvEngine::InstanceHandle FindChildHandle(const TolvEngine::InstanceHandle& handle, const char16_t* path);
// The movie when it is a bitmap number (or derived from one), else null.
TolvEngine::BitmapNumber* AsBitmapNumber(TolvEngine::Instance_Movie* movie);
