/*
 * Moves the volume of playing sounds in small steps. FadeIn and FadeOut get a handle from Audio by
 * name, work out start, target and step, and add a ramp to one of two lists, which Update advances
 * and clears of finished ramps. A handle is in at most one list, since the opposite fade takes its
 * ramp out of the other, so two ramps never pull at one volume. Steps count updates, not elapsed
 * time: a fade lasts as long as asked only if Update runs kUpdatesPerSecond times a second.
 */
#include "engine/render/audio/SoundFadeMgr.h"

#include "engine/render/audio/Audio.h"
#include "platform/sound/SoundChannel.h"

#include <algorithm>
#include <cmath>

namespace TolvEngine {

namespace {

using Ramps = std::vector<SoundFadeMgr::FadeRamp>;

Ramps::iterator FindRamp(Ramps& ramps, const SoundHandle& handle) {
    return std::find_if(ramps.begin(), ramps.end(), [&](const SoundFadeMgr::FadeRamp& r) { return r.handle == handle; });
}

// A fade of no time would divide by zero: it takes one update instead.
float StepFor(float start, float target, float seconds) {
    // From 0 to 0.8 in 2 seconds at 60 updates a second gives 0.8 / 120, about 0.0067; in 0
    // seconds the divisor is 1 and the step is the whole 0.8.
    return (target - start) / std::max(seconds * SoundFadeMgr::kUpdatesPerSecond, 1.0f);
}

// Summed steps miss the target by rounding; a ramp this close to it has
// arrived, so a fade of d seconds ends after d x 60 updates, not one later.
constexpr float kStepSlack = 1.0f / 1024;

// The direction is passed in because it decides which side of the target counts as past it. An
// overshoot makes the distance negative, which also counts as arrived, and so does a step of 0 at
// the target.
bool Reached(const SoundFadeMgr::FadeRamp& ramp, bool rising) {
    const float left = rising ? ramp.target - ramp.current : ramp.current - ramp.target;
    return left <= std::fabs(ramp.step) * kStepSlack;
}

} // namespace

void SoundFadeMgr::FadeIn(const WString& name, float seconds, float start, float target, bool restart,
                          bool forceStart, bool loop) {
    Audio* audio = Audio::GetInstance();
    if (!audio) return;
    const bool alreadyPlaying = audio->IsSoundPlaying(name);
    SoundHandle handle = alreadyPlaying ? audio->FindPlayingSound(name) : audio->PlaySound(name, loop);
    // A sound already fading in keeps its first ramp; the new call changes nothing.
    if (!handle.IsValid() || FindRamp(m_fadeIns, handle) != m_fadeIns.end()) return;

    const float defaultVolume = audio->GetSoundVolume(name);
    const float current = handle.GetVolume();
    if (seconds == kDefault) seconds = kDefaultFadeInSeconds;
    // Start and target are fractions of the sound's default volume: with a default of 0.8, a start
    // of 0.5 means 0.4. A sound already playing begins from its present volume unless forceStart
    // is set.
    const float from = (start == kDefault || (alreadyPlaying && !forceStart)) ? current : start * defaultVolume;
    const float to = (target == kDefault ? 1.0f : target) * defaultVolume;

    auto out = FindRamp(m_fadeOuts, handle);
    if (out != m_fadeOuts.end()) {
        // Turned around from where it is, at the fade-out's speed.
        FadeRamp ramp = *out;
        m_fadeOuts.erase(out);
        ramp.target = to;
        // A fade-out from 0.8 to 0 in 2 seconds, caught at 0.4, climbs back to 0.8 in about 60
        // updates. If the volume is already at or above the target no ramp is added and it stays
        // there.
        if (ramp.current < to) {
            ramp.step = -ramp.step;
            ramp.done = false;
            m_fadeIns.push_back(ramp);
        }
        return;
    }

    if (alreadyPlaying) {
        if (current >= to && !forceStart) return;
        // Resume undoes the pause that a fade-out without stopAtEnd ends in.
        if (!restart) {
            handle.Resume();
        } else if (platform::SoundChannel* channel = handle.GetChannel()) {
            channel->SetPosition(0);
        }
        if (forceStart) handle.SetVolume(from);
    } else {
        handle.SetVolume(from);
    }

    // By now the sound is running with its volume set; these cases only leave it without a ramp.
    if (seconds < 0 || from < 0 || from > to) return;
    FadeRamp ramp;
    ramp.handle = handle;
    ramp.name = name;
    ramp.step = StepFor(from, to, seconds);
    ramp.current = from;
    ramp.start = from;
    ramp.target = to;
    m_fadeIns.push_back(ramp);
}

void SoundFadeMgr::FadeOut(const WString& name, float seconds, float start, float target, bool stopAtEnd,
                           bool startWhenSilent) {
    Audio* audio = Audio::GetInstance();
    if (!audio) return;
    SoundHandle handle;
    if (audio->IsSoundPlaying(name))
        handle = audio->FindPlayingSound(name);
    else if (startWhenSilent)
        handle = audio->PlaySound(name, false);
    else
        return;
    if (!handle.IsValid() || FindRamp(m_fadeOuts, handle) != m_fadeOuts.end()) return;

    const float defaultVolume = audio->GetSoundVolume(name);
    const float current = handle.GetVolume();
    if (seconds == kDefault) seconds = kDefaultFadeOutSeconds;
    const float from = start == kDefault ? current : start * defaultVolume;
    const float to = (target == kDefault ? 0.0f : target) * defaultVolume;

    auto in = FindRamp(m_fadeIns, handle);
    if (in != m_fadeIns.end()) {
        FadeRamp ramp = *in;
        m_fadeIns.erase(in);
        ramp.target = to;
        ramp.stopAtEnd = stopAtEnd;
        // The mirror of the turn in FadeIn: the step changes sign, and seconds and start are not
        // used.
        if (ramp.current > to) {
            ramp.step = -ramp.step;
            ramp.done = false;
            m_fadeOuts.push_back(ramp);
        }
        return;
    }

    // The channel keeps its volume until the first update.
    if (seconds < 0 || from < 0 || to < 0 || !(from > to)) return;
    FadeRamp ramp;
    ramp.handle = handle;
    ramp.name = name;
    ramp.step = StepFor(from, to, seconds);
    ramp.current = from;
    ramp.start = from;
    ramp.target = to;
    ramp.stopAtEnd = stopAtEnd;
    m_fadeOuts.push_back(ramp);
}

void SoundFadeMgr::Update() {
    for (FadeRamp& ramp : m_fadeIns) {
        if (!ramp.handle.IsValid() || !ramp.handle.IsPlaying()) {
            ramp.done = true;
            continue;
        }
        ramp.current += ramp.step;
        if (Reached(ramp, true)) {
            ramp.current = ramp.target;
            ramp.done = true;
        }
        ramp.handle.SetVolume(ramp.current);
    }
    // Finished ramps are only marked in the loop and erased after it, because erasing would
    // invalidate the loop's iterators.
    std::erase_if(m_fadeIns, [](const FadeRamp& r) { return r.done; });

    for (FadeRamp& ramp : m_fadeOuts) {
        if (!ramp.handle.IsValid() || !ramp.handle.IsPlaying()) {
            ramp.done = true;
            continue;
        }
        ramp.current += ramp.step;
        if (Reached(ramp, false)) {
            ramp.current = ramp.target;
            ramp.done = true;
            if (ramp.stopAtEnd)
                ramp.handle.Stop();
            else
                ramp.handle.Pause();
        }
        // On the last step this is the exact target, so a paused channel is left at that volume.
        ramp.handle.SetVolume(ramp.current);
    }
    std::erase_if(m_fadeOuts, [](const FadeRamp& r) { return r.done; });
}

} // namespace TolvEngine
