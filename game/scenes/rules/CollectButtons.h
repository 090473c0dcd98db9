#pragma once
// Every button among a container's widgets, in their order (the letter
// screens list their story buttons so).
#include <vector>

namespace TolvEngine {
class Button;
class Container;
} // namespace TolvEngine

void CollectButtons(std::vector<TolvEngine::Button*>& out, const TolvEngine::Container& container);
