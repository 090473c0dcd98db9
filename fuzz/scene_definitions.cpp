// libFuzzer target: any bytes as a definition library file, loaded into a
// library and every movie it defines placed under a root movie and run for a
// few frames (movies that place one another included).
#include "engine/core/Log.h"
#include "engine/core/lua/LuaMgr2.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/definitions/DefinitionLibrary.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

using namespace TolvEngine;

namespace {
// Movies placed per input, so that a library of many definitions stays quick.
constexpr size_t kMaxPlaced = 64;
constexpr int kFrames = 4;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LuaMgr2* lua = [] {
        SetLogWriter([](uint32_t, const std::string&) {});
        auto* made = new LuaMgr2();
        made->Init();
        return made;
    }();
    (void)lua;
    const std::vector<uint8_t> content(data, data + size);
    XmlNode* file = XmlDocumentCache::ParseContent(u"fuzz_library.xml", content, true);
    if (!file) return 0;
    {
        InstanceRegistry registry;
        DefinitionLibrary library;
        registry.SetDefinitions(&library);
        registry.SetDefaultInstanceClass(RInstanceClass::Cast(Instance_Movie::GetStaticClass()));
        if (library.LoadLibraryFile(*file)) {
            library.CheckReferences();
            auto root = std::make_unique<Instance_Movie>();
            root->Init(u"root");
            registry.RegisterInstance(root.get());
            size_t placed = 0;
            for (const XmlNode* element : file->GetChildren()) {
                const WString* name = element->FindAttribute(u"name");
                if (!name || ++placed > kMaxPlaced) continue;
                root->CreateInstance(*name, u"i" + *name);
            }
            for (int frame = 0; frame < kFrames; ++frame) root->Update(1.0f / 30.0f);
            root.reset();
        }
        registry.SetDefinitions(nullptr);
    }
    file->SetCacheOwned(false);
    delete file;
    return 0;
}
