#include "engine/core/profiles/IProfileHost.h"

#include "engine/core/EngineManager.h"

namespace TolvEngine {

namespace {
class EngineProfileHost final : public IProfileHost {
public:
    bool IsFullScreen() const override {
        const EngineManager* engine = EngineManager::GetInstance();
        return engine && engine->IsFullScreen();
    }
    bool IsWidescreen() const override {
        const EngineManager* engine = EngineManager::GetInstance();
        return engine && engine->IsWidescreen();
    }
    void SetFullScreen(bool) override {}
    void SetClassVolume(const WString&, float) override {}
};
} // namespace

IProfileHost& GetEngineProfileHost() {
    static EngineProfileHost host;
    return host;
}

} // namespace TolvEngine
