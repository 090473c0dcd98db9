#pragma once
// Shared by the particle tests: effect documents from text, constant curves,
// and a stand-in for the image definitions.
#include "engine/core/StringUtil.h"
#include "engine/core/WString.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/particles/ParticleEffect.h"
#include "engine/scene/particles/ParticleEffectLibrary.h"
#include "engine/scene/particles/ParticleFamily.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace particletest {

inline std::unique_ptr<TolvEngine::XmlNode> ParseXml(const std::string& text) {
    auto node = std::make_unique<TolvEngine::XmlNode>();
    std::string error;
    EXPECT_TRUE(node->Parse(text.c_str(), false, &error)) << error;
    return node;
}

// A one-point curve text for the value v, in the middle of a narrow output
// range so that normalising loses nothing.
inline std::string Const(float v) {
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, "1;linear;0;1;0,1;%.9g,%.9g;0,%.9g,0", double(v) - 1.0, double(v) + 1.0,
                  double(v));
    return buffer;
}

// A template effect from the content of a "ParticleEffect" element.
inline std::unique_ptr<TolvEngine::ParticleEffect> ReadEffect(const std::string& templates) {
    auto root = ParseXml("<Effect><ParticleEffect>" + templates + "</ParticleEffect></Effect>");
    auto effect = std::make_unique<TolvEngine::ParticleEffect>();
    if (const TolvEngine::XmlNode* element = root->FindChild(u"ParticleEffect")) effect->ReadTemplates(*element);
    return effect;
}

// One behaviour item holding one action element.
inline std::string Item(const std::string& event, int layer, const std::string& action,
                        const std::string& extra = "") {
    return "<BehaviorItem event=\"" + event + "\" layer=\"" + std::to_string(layer) + "\" " + extra + "><Action>" +
           action + "</Action></BehaviorItem>";
}

// Image definitions for the tests: every name starting "particle_" is one.
class FakeImages {
public:
    FakeImages() {
        m_library.SetImageResolver([](const TolvEngine::WString& name, TolvEngine::ParticleImage& out) {
            if (!TolvEngine::StartsWith(name, u"particle_")) return false;
            out.left = 0.25f;
            return true;
        });
    }
    TolvEngine::ParticleEffectLibrary& Library() { return m_library; }

private:
    TolvEngine::ParticleEffectLibrary m_library;
};

} // namespace particletest
