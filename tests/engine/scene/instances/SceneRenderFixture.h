#pragma once
// A scene test with a render manager on the software device (fake adapters)
// and a manual clock, brought up before each test and released after it.
#include "tests/engine/render/RenderTestSupport.h"

#include <memory>

namespace scenetest {

template <class SceneBase>
class WithRenderer : public SceneBase {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        resources = std::make_unique<TolvEngine::ResourceManager>();
        manager = std::make_unique<TolvEngine::RenderManager>();
        manager->SetFactoryProvider(rendertest::MakeProvider(host));
        ASSERT_TRUE(manager->Init(0, false));
    }
    void TearDown() override {
        manager.reset();
        resources.reset();
        platform::SetClock(nullptr);
    }

    platform::ManualClock clock;
    std::shared_ptr<rendertest::FakeHost> host = std::make_shared<rendertest::FakeHost>();
    std::unique_ptr<TolvEngine::ResourceManager> resources;
    std::unique_ptr<TolvEngine::RenderManager> manager;
};

} // namespace scenetest
