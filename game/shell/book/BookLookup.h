#pragma once
// Lookups the book and its signs share: widgets by name among the components
// that joined a container, and named parts of the book's movies.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>

namespace TolvEngine {
class Instance_Base;
class Instance_Movie;
} // namespace TolvEngine

// The components that joined the container below (first the direct ones in
// joining order, then each one's own, recursively); empty when none matches
// or below is no container.
TolvEngine::InstanceHandle FindComponentByName(TolvEngine::Instance_Base* below, const TolvEngine::WString& name);

// A component of that name, else any descendant of that name (texts and plain
// movies join no container), depth first in child order; empty when none.
TolvEngine::InstanceHandle FindNamed(TolvEngine::Instance_Base* below, const TolvEngine::WString& name);

// The movie's first child, or null.
TolvEngine::Instance_Base* FirstChild(TolvEngine::Instance_Base* movie);

// Parts found by handle; a part that is missing (or of another kind) is skipped.
TolvEngine::Instance_Movie* PartMovie(const TolvEngine::InstanceHandle& part);
void ShowPart(const TolvEngine::InstanceHandle& part, bool visible);
void SetPartFrame(const TolvEngine::InstanceHandle& part, int32_t frame);
// Components only.
void EnablePart(const TolvEngine::InstanceHandle& part, bool enabled);
// The component's bounds instance gets every key.
void AddPartAsGlobalHandler(const TolvEngine::InstanceHandle& part);
// What a text part shows: the text itself, or the first text inside a field
// movie (depth first); empty without one.
TolvEngine::WString TypedText(const TolvEngine::InstanceHandle& part);


// Sound by name, not looped, when there is a sound service.
void PlayBookSound(const TolvEngine::WString& name);
