#pragma once
// Small operations on the named pieces of the scene's panels, each doing
// nothing when the piece is missing or has gone.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>

namespace TolvEngine {
class Instance_Movie;
class Instance_Text;
} // namespace TolvEngine

namespace panelpieces {

void Show(const TolvEngine::InstanceHandle& piece, bool shown);
void ShowWithInput(const TolvEngine::InstanceHandle& piece, bool shown);
void ShowFrame(const TolvEngine::InstanceHandle& piece, int32_t frame);
// The text piece shows the text; false without one.
bool SetText(const TolvEngine::InstanceHandle& piece, const TolvEngine::WString& text);
TolvEngine::WString Decimal(int64_t value);
// The first descendant of that exact name, depth first in child order.
TolvEngine::InstanceHandle FindDescendant(const TolvEngine::InstanceHandle& movie, const TolvEngine::WString& name);
// The child of the movie at that path, when it is a text.
TolvEngine::InstanceHandle TextChild(const TolvEngine::InstanceHandle& movie, const TolvEngine::WString& path);
// The width the text piece gives text once it shows it.
int32_t RenderedWidth(const TolvEngine::InstanceHandle& text, const TolvEngine::WString& shown);

} // namespace panelpieces
