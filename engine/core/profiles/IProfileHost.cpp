/*
 * Passes the profile store's requests to the engine and sound singletons, looked up anew at each
 * call, so the host itself does not depend on when they are made.
 */
#include "engine/core/profiles/IProfileHost.h"

#include "engine/core/EngineManager.h"
#include "engine/render/audio/Audio.h"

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
    void SetFullScreen(bool fullScreen) override {
        EngineManager* engine = EngineManager::GetInstance();
        // Without a window there is nothing to switch, and the request is dropped.
        if (engine && engine->GetWindow()) engine->SetFullScreen(fullScreen);
    }
    void SetClassVolume(const WString& soundClass, float volume) override {
        if (Audio* audio = Audio::GetInstance()) audio->SetClassVolume(soundClass, volume);
    }
};
} // namespace

IProfileHost& GetEngineProfileHost() {
    // Made at the first call and shared by all callers, who may keep its address.
    static EngineProfileHost host;
    return host;
}

} // namespace TolvEngine
