// libFuzzer target: any bytes as a particle effect file, its families read,
// a running copy made and stepped for a few seconds (families that emit
// themselves or one another included).
#include "engine/core/Log.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/particles/ParticleEffect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace TolvEngine;

namespace {
constexpr int kSteps = 20;
constexpr float kStep = 0.25f;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        SetLogWriter([](uint32_t, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::vector<uint8_t> content(data, data + size);
    XmlNode* file = XmlDocumentCache::ParseContent(u"fuzz_effect.xml", content, true);
    if (!file) return 0;
    if (const XmlNode* element = file->FindChild(u"ParticleEffect")) {
        ParticleEffect templates;
        templates.ReadTemplates(*element);
        std::unique_ptr<ParticleEffect> running = templates.Clone();
        for (int i = 0; i < kSteps && running && running->Update(kStep); ++i) {
            if (running->GetLiveCount() > ParticleEffect::kMaxLiveParticles) __builtin_trap();
        }
    }
    file->SetCacheOwned(false);
    delete file;
    return 0;
}
