/*
 * Runs one splash screen as a small state machine, moved on by the container's updates. Each
 * update makes one Step, which sets the overlay's opacity and passes from fading in through
 * showing to fading out. A single timer serves all states: it counts up during the fade-in and a
 * picture's wait, and down during the fade-out. OnEvent changes only state and timer, and the next
 * Step makes the result visible. The end is reported through the caller's flag, which must outlive
 * the updates.
 */
#include "engine/core/splash/SplashHandler.h"

#include "engine/core/splash/ImageVideoHooks.h"
#include "engine/core/time/TimeManager.h"
#include "engine/render/video/IImageSource.h"
#include "engine/scene/InstanceEvents.h"
#include "engine/scene/instances/Instance_Movie.h"

#include <algorithm>

namespace TolvEngine {

SplashHandler::SplashHandler(float fadeTime, float waitTime, bool isVideo, bool skippable, SoundHandle sound,
                             bool* done)
    : m_fadeTime(fadeTime), m_waitTime(waitTime), m_done(done), m_isVideo(isVideo), m_skippable(skippable),
      m_sound(std::move(sound)) {}

void SplashHandler::OnUpdate(InstanceHandle container) {
    const TimeManager* time = TimeManager::GetInstance();
    // Without a time manager the step is 0, and a fade-in of positive length stands still.
    Step(container, time ? time->GetStepSeconds(kSystemTime) : 0.0f);
}

void SplashHandler::Step(const InstanceHandle& container, float systemStep) {
    switch (m_state) {
    case kFadingIn:
        // Real time, so that the picture appears at the pace the player sees.
        m_timer += systemStep;
        // With a fade time of 0.5, a timer of 0.125 gives opacity 0.75. A fade time of 0 fails
        // this test at once, so nothing is divided by it.
        if (m_timer < m_fadeTime) {
            SetOverlayOpacity(container, 1.0f - m_timer / m_fadeTime);
        } else {
            m_timer = 0;
            m_state = kShowing;
            SetOverlayOpacity(container, 0.0f);
        }
        break;
    case kShowing:
        if (m_isVideo) {
            // The wait time plays no part for a video. A screen or source that is gone counts as
            // ended, so the routine cannot hang on it.
            if (VideoStillOpen(container)) break;
        } else {
            m_timer += kFixedStep;
            if (m_timer < m_waitTime) break;
        }
        m_state = kFadingOut;
        // The fade-out counts down from the full fade time, so the overlay starts clear.
        m_timer = m_fadeTime;
        break;
    case kFadingOut:
        m_timer -= kFixedStep;
        if (m_timer >= 0) {
            // A zero fade time never gets here: its timer is below 0 at once.
            SetOverlayOpacity(container, 1.0f - m_timer / m_fadeTime);
            // The volume mirrors the overlay: as the opacity rises from 0 to 1, the sound falls
            // from 1 to 0.
            if (m_sound.IsValid()) m_sound.SetVolume(std::clamp(m_timer / m_fadeTime, 0.0f, 1.0f));
        } else {
            if (m_done) *m_done = true;
            if (m_sound.IsValid()) m_sound.Stop();
        }
        break;
    default:
        break;
    }
}

void SplashHandler::OnEvent(Event_Base& event) {
    if (event.type != kEventMouseDown && event.type != kEventKeyDown && event.type != kEventKeyUp) return;
    if (!m_skippable) return;
    // A press 0.2 s into a 0.5 s fade-in finds the overlay at 0.6, and the fade-out closes it from
    // there in about 0.2 s. Input during a fade-out changes nothing.
    if (m_state == kFadingIn && m_timer > kSkipGrace) {
        // The timer stays: the fade turns back from where it is.
        m_state = kFadingOut;
    } else if (m_state == kShowing) {
        m_timer = m_fadeTime;
        m_state = kFadingOut;
    }
}

void SplashHandler::SetOverlayOpacity(const InstanceHandle& container, float opacity) {
    Instance_Movie* movie = container.GetMovie();
    const InstanceHandle overlay = movie ? movie->GetChildByName(kOverlay) : InstanceHandle();
    if (auto* instance = dynamic_cast<Instance_Base*>(overlay.GetTarget())) instance->SetOpacity(opacity);
}

bool SplashHandler::VideoStillOpen(const InstanceHandle& container) const {
    Instance_Movie* movie = container.GetMovie();
    const InstanceHandle screen = movie ? movie->GetChildByName(kScreen) : InstanceHandle();
    auto* image = dynamic_cast<Instance_Base*>(screen.GetTarget());
    if (!image) return false;
    const IImageSource* video = ImageVideoHooks::GetVideoSource(*image);
    return video && video->IsOpen();
}

} // namespace TolvEngine
