/*
 * Loads effect files into templates and hands out running copies of them. Names are lower-cased
 * both on storing and on lookup, so their case does not matter. The image resolver has to be set
 * before Load, because reading a family looks up its image through the library instance.
 */
#include "engine/scene/particles/ParticleEffectLibrary.h"

#include "engine/core/Log.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/particles/ParticleEffect.h"

namespace TolvEngine {

ParticleEffectLibrary::ParticleEffectLibrary() = default;
ParticleEffectLibrary::~ParticleEffectLibrary() = default;

bool ParticleEffectLibrary::Load(const WString& name) {
    const WString path = u"effects\\" + name + u".xml";
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    if (!cache) return false;
    // Always from the file layer: an effect loaded again is read again.
    cache->Remove(path);
    const XmlNode* root = cache->Get(path);
    if (!root) return false; // the cache has said why
    const XmlNode* element = root->FindChild(u"ParticleEffect");
    if (!element) {
        Log(kLogXml, "Particles: \"%ls\" has no ParticleEffect element", path.c_str());
        return false;
    }
    auto effect = std::make_unique<ParticleEffect>();
    effect->ReadTemplates(*element);
    // Replacing deletes the old template and ends pointers from FindTemplate; running copies have
    // their own families and actions. A Load that fails earlier keeps the old template.
    m_templates[ToLowerCopy(name)] = std::move(effect);
    return true;
}

bool ParticleEffectLibrary::IsLoaded(const WString& name) const { return FindTemplate(name) != nullptr; }

const ParticleEffect* ParticleEffectLibrary::FindTemplate(const WString& name) const {
    auto it = m_templates.find(ToLowerCopy(name));
    return it == m_templates.end() ? nullptr : it->second.get();
}

std::unique_ptr<ParticleEffect> ParticleEffectLibrary::CreateEffect(const WString& name) const {
    const ParticleEffect* effect = FindTemplate(name);
    return effect ? effect->Clone() : nullptr;
}

bool ParticleEffectLibrary::ResolveImage(const WString& name, ParticleImage& out) const {
    if (!m_imageResolver || !m_imageResolver(name, out)) return false;
    // Set after the resolver has run, so the entry carries the name asked for.
    out.name = name;
    return true;
}

} // namespace TolvEngine
