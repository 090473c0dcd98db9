#pragma once
// Small operations on the named parts of the scene's panels, each doing
// nothing when the part is missing or has gone.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>

namespace TolvEngine {
class Instance_Movie;
class Instance_Text;
} // namespace TolvEngine

namespace panelparts {

void Show(const TolvEngine::InstanceHandle& part, bool shown);
void ShowWithInput(const TolvEngine::InstanceHandle& part, bool shown);
void ShowFrame(const TolvEngine::InstanceHandle& part, int32_t frame);
// The text part shows the text; false without one.
bool SetText(const TolvEngine::InstanceHandle& part, const TolvEngine::WString& text);
TolvEngine::WString Decimal(int64_t value);
// The first descendant of that exact name, depth first in child order.
TolvEngine::InstanceHandle FindDescendant(const TolvEngine::InstanceHandle& movie, const TolvEngine::WString& name);
// The child of the movie at that path, when it is a text.
TolvEngine::InstanceHandle TextChild(const TolvEngine::InstanceHandle& movie, const TolvEngine::WString& path);
// The width the text part gives text once it shows it.
int32_t RenderedWidth(const TolvEngine::InstanceHandle& text, const TolvEngine::WString& shown);

} // namespace panelparts
