#include "platform/sound/ChannelGroup.h"

#include "platform/sound/SoundMixer.h"
#include "platform/sound/SoundSystem.h"

namespace platform {

// Keeps a group's volume under the mixer's lock, so reads and writes cannot overlap mixing. NaN is
// refused up front because it would slip through both range comparisons; 1.5 is stored as 1.
SoundResult ChannelGroup::SetVolume(float volume) {
    if (volume != volume) return SoundResult::InvalidParam; // NaN
    return m_system->Mixer().Locked([&] {
        m_volume = volume < 0.0f ? 0.0f : volume > 1.0f ? 1.0f : volume;
        return SoundResult::Ok;
    });
}

SoundResult ChannelGroup::GetVolume(float& volume) const {
    return m_system->Mixer().Locked([&] {
        volume = m_volume;
        return SoundResult::Ok;
    });
}

void ChannelGroup::Release() { m_system->Mixer().ReleaseGroup(this); }

} // namespace platform
