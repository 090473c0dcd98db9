#pragma once
// The program's particle effect templates, one per effect file
// ("effects\" + name + ".xml"), by lower-cased name. Running effects are
// copies made by CreateEffect.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/scene/particles/ParticleFamily.h"

#include <functional>
#include <map>
#include <memory>

namespace TolvEngine {

class ParticleEffect;

class ParticleEffectLibrary : public Singleton<ParticleEffectLibrary> {
public:
    // Fills an image entry from the image definition of a name; false when the
    // name is no image definition. Set by the owner of the definitions.
    using ImageResolver = std::function<bool(const WString& name, ParticleImage& out)>;

    ParticleEffectLibrary();
    ~ParticleEffectLibrary();

    // Reads the file anew and stores (or replaces) its template.
    bool Load(const WString& name);
    bool IsLoaded(const WString& name) const;
    // A running copy owned by the caller; null when no such template is stored.
    std::unique_ptr<ParticleEffect> CreateEffect(const WString& name) const;
    const ParticleEffect* FindTemplate(const WString& name) const;

    void SetImageResolver(ImageResolver resolver) { m_imageResolver = std::move(resolver); }
    bool ResolveImage(const WString& name, ParticleImage& out) const;

private:
    std::map<WString, std::unique_ptr<ParticleEffect>> m_templates;
    ImageResolver m_imageResolver;
};

} // namespace TolvEngine
