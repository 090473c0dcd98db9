/*
 * Reads an image definition, works out where its picture lies in a texture, and builds instances
 * through a factory shared by all image definitions. Read fills the atlas fields, ComputePlacement
 * turns them into a quad with texture coordinates, and the factory must be set before
 * CreateInstance can return anything.
 */
#include "engine/scene/definitions/Definition_Image.h"

#include "engine/core/StringUtil.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/instances/Instance_Base.h"

#include <vector>

namespace TolvEngine {

namespace {

// A function-local static is constructed on first use, so the factory can be set even during
// static initialisation.
Definition_Image::InstanceFactory& Factory() {
    static Definition_Image::InstanceFactory factory;
    return factory;
}

constexpr int kAtlasParts = 8;

} // namespace

void Definition_Image::SetInstanceFactory(InstanceFactory factory) { Factory() = std::move(factory); }
const Definition_Image::InstanceFactory& Definition_Image::GetInstanceFactory() { return Factory(); }

bool Definition_Image::Read(const XmlNode& element) {
    const WString* src = element.FindAttribute(u"src");
    if (!src) return false;
    m_imageFile = *src;
    // Without this attribute the atlas fields stay 0, HasAtlasData is false and the whole picture
    // is used.
    if (const WString* bi = element.FindAttribute(u"bi")) {
        std::vector<WString> parts;
        // One part more than needed tells "too many" from "exactly eight".
        SplitString(*bi, parts, u' ', true, kAtlasParts + 1);
        if (parts.size() != size_t(kAtlasParts)) return false;
        uint32_t v[kAtlasParts];
        for (int i = 0; i < kAtlasParts; ++i) v[i] = ParseUInt(parts[i], 0);
        m_fullWidth = v[0];
        m_fullHeight = v[1];
        m_regionWidth = v[2];
        m_regionHeight = v[3];
        m_atlasX = v[4];
        m_atlasY = v[5];
        m_offsetX = v[6];
        m_offsetY = v[7];
    }
    return true;
}

ImagePlacement Definition_Image::ComputePlacement(uint32_t textureWidth, uint32_t textureHeight, uint32_t imageWidth,
                                                  uint32_t imageHeight) const {
    ImagePlacement p;
    // A texture size of 0 counts as 1 to avoid dividing by zero.
    const float tw = textureWidth ? float(textureWidth) : 1.0f;
    const float th = textureHeight ? float(textureHeight) : 1.0f;
    if (HasAtlasData()) {
        p.width = float(m_fullWidth);
        p.height = float(m_fullHeight);
        p.quadX = float(m_offsetX);
        p.quadY = float(m_offsetY);
        p.quadWidth = float(m_regionWidth);
        p.quadHeight = float(m_regionHeight);
        // A region of 100 x 50 at (200, 100) in a 400 x 400 texture gives left 0.5, top 0.25,
        // right 0.75 and bottom 0.375. The sums use 64 bits so that large values do not wrap.
        p.left = float(m_atlasX) / tw;
        p.top = float(m_atlasY) / th;
        p.right = float(uint64_t(m_atlasX) + m_regionWidth) / tw;
        p.bottom = float(uint64_t(m_atlasY) + m_regionHeight) / th;
    } else {
        p.width = p.quadWidth = float(imageWidth);
        p.height = p.quadHeight = float(imageHeight);
        p.right = float(imageWidth) / tw;
        p.bottom = float(imageHeight) / th;
    }
    return p;
}

Instance_Base* Definition_Image::CreateInstance(const WString& instanceName, RInstanceClass*) {
    const InstanceFactory& factory = Factory();
    Instance_Base* instance = factory ? factory(*this, instanceName) : nullptr;
    if (!instance) return nullptr;
    // Name and index together lead the instance back to this very definition, even after a newer
    // one takes the name.
    instance->SetDefinitionName(m_name);
    instance->SetDefinitionIndex(m_index);
    ApplyNuggetsToInstance(m_nuggets, instance);
    return instance;
}

} // namespace TolvEngine
