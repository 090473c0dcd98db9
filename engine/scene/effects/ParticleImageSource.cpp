/*
 * Learns which texture an image definition shows by building a throwaway instance and asking it,
 * then fills the particle image from the answers. Each failure returns before out is written, so
 * the caller's former contents survive a false result.
 */
#include "engine/scene/effects/ParticleImageSource.h"

#include "engine/core/resources/ResourceManager.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/scene/particles/ParticleFamily.h"

#include <algorithm>
#include <memory>

namespace TolvEngine {

bool ParticleImageFromDefinition(DefinitionLibrary& library, const WString& name, ParticleImage& out) {
    Definition_Base* definition = library.Find(name, -1);
    if (!definition || definition->GetKind() != kDefinitionImage) return false;
    Instance_Base* built = definition->CreateInstance(name, nullptr);
    auto* image = dynamic_cast<Instance_Image*>(built);
    TexRect rect;
    Matrix3 matrix;
    const uint32_t textureId = image ? image->GetImageInfo(&rect, nullptr, &matrix) : 0;
    // Deleted through built, not image, so that an instance of another class is freed too. The
    // rectangle and matrix are local copies and outlive it.
    RObject::Delete(built);
    ResourceManager* resources = ResourceManager::GetInstance();
    // The image's own reference keeps the texture registered until the
    // resource manager shuts down, after the effect templates.
    ResourceBase* texture = textureId && resources ? resources->GetResource(textureId, true) : nullptr;
    if (!texture) return false;
    out.texture = texture;
    out.left = rect.uMin;
    out.top = rect.vMin;
    out.right = rect.uMax;
    out.bottom = rect.vMax;
    std::copy(matrix.m, matrix.m + 9, out.matrix);
    return true;
}

} // namespace TolvEngine
