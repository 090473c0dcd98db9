#pragma once
// Volume ramps of named sounds, one step per frame update (60 a second):
// fade-ins and fade-outs, at most one of each per sound; a fade asked for
// against a running one of the other kind turns that one around. Volumes
// are relative to the sound's default volume; -1 stands for the default of
// any numeric argument.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/render/audio/SoundHandle.h"

#include <vector>

namespace TolvEngine {

class SoundFadeMgr : public Singleton<SoundFadeMgr> {
public:
    struct FadeRamp {
        SoundHandle handle;
        WString name;
        float step = 0.0f; // volume change per update
        float current = 0.0f;
        float start = 0.0f;
        float target = 0.0f;
        bool stopAtEnd = false; // a fade-out that ends stops the sound, else pauses it
        bool done = false;
    };

    static constexpr float kDefault = -1.0f;
    static constexpr float kDefaultFadeInSeconds = 1.5f;
    static constexpr float kDefaultFadeOutSeconds = 0.5f;
    static constexpr float kUpdatesPerSecond = 60.0f;

    SoundFadeMgr() = default;
    SoundFadeMgr(const SoundFadeMgr&) = delete;
    SoundFadeMgr& operator=(const SoundFadeMgr&) = delete;

    // Starts the sound (looping when asked) unless it plays already.
    void FadeIn(const WString& name, float seconds, float start, float target, bool restart, bool forceStart,
                bool loop);
    // Starts a silent sound only with startWhenSilent.
    void FadeOut(const WString& name, float seconds, float start, float target, bool stopAtEnd,
                 bool startWhenSilent);
    void Update();

    const std::vector<FadeRamp>& FadeIns() const { return m_fadeIns; }
    const std::vector<FadeRamp>& FadeOuts() const { return m_fadeOuts; }

private:
    std::vector<FadeRamp> m_fadeIns;
    std::vector<FadeRamp> m_fadeOuts;
};

} // namespace TolvEngine
