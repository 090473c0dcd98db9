#pragma once
// A weak handle to one playing channel. Every play hands out a new handle;
// once that play ends, is stopped or loses its channel to another play, the
// handle answers InvalidHandle or ChannelStolen and never another sound's
// state. Handles must not outlive their SoundSystem.
#include "platform/sound/SoundTypes.h"

#include <cstdint>

namespace platform {

class ChannelGroup;
class Sound;
class SoundSystem;

class SoundChannel {
public:
    SoundChannel() = default;
    bool IsEmpty() const { return m_system == nullptr; }

    SoundResult SetUserData(void* data);
    SoundResult GetUserData(void*& data) const;
    // -1 loops forever, 0 plays once, n repeats n more times.
    SoundResult SetLoopCount(int count);
    SoundResult SetPosition(uint32_t milliseconds);
    SoundResult GetPosition(uint32_t& milliseconds) const;
    SoundResult SetVolume(float volume); // 0 to 1
    SoundResult GetVolume(float& volume) const;
    SoundResult SetPan(float pan);       // -1 left to 1 right
    // Null puts the channel straight under the master volume.
    SoundResult SetChannelGroup(ChannelGroup* group);
    SoundResult SetMode(uint32_t mode);  // SoundChannelMode bits
    SoundResult SetPriority(int priority); // lower values matter more
    SoundResult SetPaused(bool paused);
    SoundResult SetMute(bool mute);
    // A paused channel still plays.
    SoundResult IsPlaying(bool& playing) const;
    SoundResult GetCurrentSound(Sound*& sound) const;
    SoundResult Stop();

    friend bool operator==(const SoundChannel&, const SoundChannel&) = default;

private:
    friend class SoundMixer;
    SoundChannel(SoundSystem* system, uint32_t index, uint64_t serial)
        : m_system(system), m_index(index), m_serial(serial) {}

    SoundSystem* m_system = nullptr;
    uint32_t m_index = 0;
    uint64_t m_serial = 0; // unique per play over the system's life
};

} // namespace platform
