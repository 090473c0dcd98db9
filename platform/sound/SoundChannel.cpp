/*
 * Carries out operations on a channel handle by having the mixer look up the slot behind it and
 * running a small body on that slot. Arguments are checked before the lookup, so a bad value gives
 * InvalidParam even on a dead handle.
 */
#include "platform/sound/SoundChannel.h"

#include "platform/sound/SoundMixer.h"
#include "platform/sound/SoundSystem.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
constexpr uint32_t kAllModes = kChannelLoopOff | kChannelLoopNormal | kChannelSoftware;
}

// Ends the calling method: an empty handle returns at once, otherwise WithChannel's result is
// returned. A body may return its own error, or fall through to Ok. Commas in a body must stand
// inside parentheses, or the preprocessor splits the argument.
#define TOLV_WITH_SLOT(body)                                                            \
    if (!m_system) return SoundResult::InvalidHandle;                                   \
    return m_system->Mixer().WithChannel(*this, [&](ChannelSlot & slot) -> SoundResult { \
        (void)slot;                                                                     \
        body;                                                                           \
        return SoundResult::Ok;                                                         \
    })

SoundResult SoundChannel::SetUserData(void* data) { TOLV_WITH_SLOT(slot.userData = data); }
SoundResult SoundChannel::GetUserData(void*& data) const { TOLV_WITH_SLOT(data = slot.userData); }

SoundResult SoundChannel::SetLoopCount(int count) {
    if (count < -1) return SoundResult::InvalidParam;
    TOLV_WITH_SLOT(slot.loopCount = count);
}

// Positions are fixed point with the whole frame in the upper 32 bits. 500 ms at 44100 Hz is frame
// 22050, stored shifted left by 32. A target at or past the end is refused and the old position
// stays.
SoundResult SoundChannel::SetPosition(uint32_t milliseconds) {
    TOLV_WITH_SLOT({
        SoundMixer& mixer = m_system->Mixer();
        const uint64_t frame = uint64_t(milliseconds) * uint64_t(mixer.RateOf(*slot.sound)) / 1000;
        if (frame >= mixer.FramesOf(*slot.sound)) return SoundResult::InvalidParam;
        slot.position = frame << 32;
    });
}

// Drops the fraction and rounds down to whole milliseconds: frame 22050 at 44100 Hz reads as 500.
SoundResult SoundChannel::GetPosition(uint32_t& milliseconds) const {
    TOLV_WITH_SLOT(milliseconds = uint32_t((slot.position >> 32) * 1000 /
                                           uint64_t(m_system->Mixer().RateOf(*slot.sound))));
}

SoundResult SoundChannel::SetVolume(float volume) {
    // Clamping would let NaN through unchanged.
    if (std::isnan(volume)) return SoundResult::InvalidParam;
    TOLV_WITH_SLOT(slot.volume = std::clamp(volume, 0.0f, 1.0f));
}

SoundResult SoundChannel::GetVolume(float& volume) const { TOLV_WITH_SLOT(volume = slot.volume); }

SoundResult SoundChannel::SetPan(float pan) {
    if (std::isnan(pan)) return SoundResult::InvalidParam;
    TOLV_WITH_SLOT(slot.pan = std::clamp(pan, -1.0f, 1.0f));
}

SoundResult SoundChannel::SetChannelGroup(ChannelGroup* group) { TOLV_WITH_SLOT(slot.group = group); }

// Unknown bits and contradictory loop bits are refused. With neither loop bit the current looping
// stays as it was.
SoundResult SoundChannel::SetMode(uint32_t mode) {
    if ((mode & ~kAllModes) != 0 || ((mode & kChannelLoopOff) && (mode & kChannelLoopNormal)))
        return SoundResult::InvalidParam;
    TOLV_WITH_SLOT({
        if (mode & kChannelLoopOff) slot.loop = false;
        if (mode & kChannelLoopNormal) slot.loop = true;
    });
}

SoundResult SoundChannel::SetPriority(int priority) { TOLV_WITH_SLOT(slot.priority = priority); }
SoundResult SoundChannel::SetPaused(bool paused) { TOLV_WITH_SLOT(slot.paused = paused); }
SoundResult SoundChannel::SetMute(bool mute) { TOLV_WITH_SLOT(slot.muted = mute); }
// The preset false remains when the lookup fails, so callers get a valid answer along with the
// error code. Reaching the body is itself the proof of playing.
SoundResult SoundChannel::IsPlaying(bool& playing) const {
    playing = false;
    TOLV_WITH_SLOT(playing = true);
}
SoundResult SoundChannel::GetCurrentSound(Sound*& sound) const {
    sound = nullptr;
    TOLV_WITH_SLOT(sound = slot.sound);
}
SoundResult SoundChannel::Stop() { TOLV_WITH_SLOT(m_system->Mixer().StopSlot(slot)); }

#undef TOLV_WITH_SLOT

} // namespace platform
