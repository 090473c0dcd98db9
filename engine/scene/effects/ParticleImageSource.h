#pragma once
// Particle images from image definitions: an image instance is built from
// the definition of that name, its texture, texture rectangle and quad
// matrix are copied, and the instance is deleted again.
#include "engine/core/WString.h"

namespace TolvEngine {

class DefinitionLibrary;
struct ParticleImage;

// False when the name is no image definition or its picture has no texture.
bool ParticleImageFromDefinition(DefinitionLibrary& library, const WString& name, ParticleImage& out);

} // namespace TolvEngine
