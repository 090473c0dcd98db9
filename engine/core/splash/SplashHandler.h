#pragma once
// One splash screen's timing: fades the overlay out, shows the picture for
// its wait (or the video to its end), fades the overlay back in and sets the
// routine's end flag. A press or key skips a skippable screen.
#include "engine/render/audio/SoundHandle.h"
#include "engine/scene/IEventListener.h"
#include "engine/scene/IInstanceEventHandler.h"

namespace TolvEngine {

class SplashHandler final : public IInstanceEventHandler, public IEventListener {
public:
    enum State : int32_t { kFadingIn = 0, kShowing = 1, kFadingOut = 2 };
    // The names of the screen's objects under the scene root.
    static constexpr const char16_t* kContainer = u"SplashScreenContainer";
    static constexpr const char16_t* kScreen = u"SplashScreen";
    static constexpr const char16_t* kOverlay = u"SplashScreenFading";
    // Fade-out and showing run a fixed sixtieth of a second per update.
    static constexpr float kFixedStep = 0.016666668f;
    // Input in the first tenth of a second of the fade-in is ignored.
    static constexpr float kSkipGrace = 0.1f;

    SplashHandler(float fadeTime, float waitTime, bool isVideo, bool skippable, SoundHandle sound, bool* done);
    ~SplashHandler() override = default;

    // The container's per-update event: one step with clock 0's step.
    void OnUpdate(InstanceHandle container) override;
    void OnEvent(Event_Base& event) override;

    // One update of the screen whose container is given, with clock 0 advanced by systemStep seconds.
    void Step(const InstanceHandle& container, float systemStep);

    int32_t GetState() const { return m_state; }
    float GetTimer() const { return m_timer; }

private:
    void SetOverlayOpacity(const InstanceHandle& container, float opacity);
    bool VideoStillOpen(const InstanceHandle& container) const;

    float m_fadeTime;
    float m_waitTime;
    float m_timer = 0;
    bool* m_done;
    bool m_isVideo;
    bool m_skippable;
    SoundHandle m_sound;
    int32_t m_state = kFadingIn;
};

} // namespace TolvEngine
