/*
 * Sets up the engine services a mini-game board leans on, creates instances by definition name and
 * takes it all down again. The constructor connects the registry to the fixture's definitions, so
 * children made in the tree come from FactoryDefinitions, where AddImage registers its sized image
 * before asking for one.
 */
#include "tests/game/minigames/MinigameTestSupport.h"

namespace mgtest {

// A factory registered under the definition's name wins over the class passed in; without either,
// a plain movie is made. An object that is not an instance is deleted and null returned.
Instance_Base* FactoryDefinitions::CreateInstance(const WString& definition, const WString& name,
                                                  RInstanceClass* c) {
    Instance_Base* instance = nullptr;
    auto it = factories.find(definition);
    if (it != factories.end()) {
        instance = it->second();
    } else {
        RInstanceClass* record = c ? c : RInstanceClass::Cast(Instance_Movie::GetStaticClass());
        RObject* object = record->CreateObject();
        instance = dynamic_cast<Instance_Base*>(object);
        if (!instance) {
            RObject::Delete(object);
            return nullptr;
        }
    }
    instance->Init(name);
    instance->SetDefinitionName(definition);
    return instance;
}

MinigameTest::MinigameTest() {
    platform::SetClock(&clock);
    lua = std::make_unique<LuaMgr2>();
    EXPECT_TRUE(lua->Init());
    time = std::make_unique<TimeManager>();
    registry = std::make_unique<InstanceRegistry>();
    registry->SetDefinitions(&definitions);
    SetMovieTimelineSource(&frameCounts);
    root = std::make_unique<Instance_Movie>();
    root->Init(u"root");
    registry->RegisterInstance(root.get());
    Seed(1);
}

// The tree goes first, while the registry and the script manager still exist. The timeline source
// and the clock are reset because they point at members of this fixture.
MinigameTest::~MinigameTest() {
    root.reset();
    SetMovieTimelineSource(nullptr);
    registry.reset();
    time.reset();
    lua.reset();
    platform::SetClock(nullptr);
}

SizedImage* MinigameTest::AddImage(Instance_Movie& parent, const WString& name, float x, float y, float w,
                                   float h) {
    definitions.factories[u"sized_image"] = [] { return new SizedImage(); };
    Instance_Base* child = nullptr;
    parent.CreateChildInstance(u"sized_image", name, true, nullptr, &child);
    auto* image = dynamic_cast<SizedImage*>(child);
    if (!image) return nullptr;
    image->width = w;
    image->height = h;
    image->SetPosition(x, y);
    Instance_Base::InvalidateTransform(image, false);
    return image;
}

Instance_Movie* MinigameTest::AddMovie(Instance_Movie& parent, const WString& name) {
    return parent.CreateEmptyInstance(name).GetMovie<Instance_Movie>();
}

std::unique_ptr<SceneInfo> MinigameTest::SaveAndRestore(const SceneInfo& source) {
    XmlNode element;
    source.SaveXML(&element);
    auto restored = std::make_unique<SceneInfo>();
    restored->LoadXML(&element);
    return restored;
}

} // namespace mgtest
