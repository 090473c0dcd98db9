#pragma once
// Base of the texture resources: image-file textures and dynamic ones.
#include "engine/core/resources/ResourceBase.h"

#include <cstdint>

namespace TolvEngine {

struct TextureSize {
    uint32_t width = 0, height = 0;
    bool operator==(const TextureSize&) const = default;
};

class ResourceTexture : public ResourceBase {
public:
    enum ResourceKind : uint32_t { kImageFileTexture = 1, kDynamicTexture = 2 };

    explicit ResourceTexture(ResourceKind kind) : m_kind(kind) {}
    ResourceKind GetResourceKind() const { return m_kind; }

    // The texture's real size, powers of two for image files.
    virtual TextureSize GetTextureSize() const = 0;
    // The picture's size inside it.
    virtual TextureSize GetImageSize() const { return GetTextureSize(); }

private:
    ResourceKind m_kind;
};

} // namespace TolvEngine
