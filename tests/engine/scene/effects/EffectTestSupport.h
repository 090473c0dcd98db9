#pragma once
// Effect instances over effect files held in memory ("effects\\" + name +
// ".xml"), created in the test scene's root.
#include "tests/engine/scene/instances/InstanceTestSupport.h"

#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/scene/effects/Instance_Effect.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "engine/scene/particles/ParticleFamily.h"

#include <map>
#include <string>
#include <vector>

namespace efftest {

using namespace TolvEngine;

class EffectSceneTest : public scenetest::SceneTest {
protected:
    EffectSceneTest()
        : cache([this](const WString& name, std::vector<uint8_t>& content) {
              auto it = files.find(name);
              if (it == files.end()) return false;
              content.assign(it->second.begin(), it->second.end());
              return true;
          }) {}

    // The effect file of the name, from the content of its "ParticleEffect" element.
    void Add(const WString& name, const std::string& templates) {
        files[u"effects\\" + name + u".xml"] = "<E><ParticleEffect>" + templates + "</ParticleEffect></E>";
    }
    Instance_Effect* Create(const WString& effect, const WString& name = u"e", float x = 0, float y = 0) {
        return root->CreateParticleEffect(effect, name, x, y).GetMovie<Instance_Effect>();
    }
    // The root particle of the effect's family.
    static Particle& Root(const Instance_Effect& e, const char16_t* family = u"F") {
        return *e.GetRuntime()->FindFamily(family)->GetRootParticle().particle;
    }

    std::map<WString, std::string> files;
    XmlDocumentCache cache;
    ParticleEffectLibrary library;
};

} // namespace efftest
