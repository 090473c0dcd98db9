#pragma once
// The sound system: a software mixer of sounds decoded from memory (Ogg
// Vorbis, RIFF WAV PCM) into 16-bit stereo.
//
// The audio device mixes in its own thread, the mixer's state behind a lock,
// so a slow frame does not starve it. The null sink (headless runs) and the
// no-sound output mix in Update by the time platform::Clock() has moved,
// so a headless run hears the same samples every time.
#include "platform/sound/ChannelGroup.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundChannel.h"
#include "platform/sound/SoundTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SoundMixer;

class SoundSystem {
public:
    SoundSystem();
    ~SoundSystem();
    SoundSystem(const SoundSystem&) = delete;
    SoundSystem& operator=(const SoundSystem&) = delete;

    // Before Init only.
    SoundResult SetOutput(SoundOutput output);
    SoundResult Init(int maxChannels);
    // Stops everything and frees every sound and group; Init may follow.
    void Close();
    bool IsInitialised() const;

    // The bytes are copied where a stream needs them later.
    SoundResult CreateSound(const void* data, size_t size, uint32_t flags, Sound*& sound);
    SoundResult CreateChannelGroup(const std::string& name, ChannelGroup*& group);
    // On a free channel, or on the one of the least important sound when that
    // matters no more than this one; otherwise NoFreeChannel and an empty handle.
    SoundResult PlaySound(Sound& sound, bool paused, SoundChannel& channel,
                          int priority = kDefaultSoundPriority);
    // Once per frame.
    SoundResult Update();

    int OutputRate() const;
    // The null sink keeps what it mixes while capturing, interleaved left/right.
    bool IsNullOutput() const;
    void SetCaptureOutput(bool capture);
    std::vector<int16_t> TakeCapturedOutput();

private:
    friend class ChannelGroup;
    friend class Sound;
    friend class SoundChannel;
    SoundMixer& Mixer() { return *m_mixer; }

    std::unique_ptr<SoundMixer> m_mixer;
};

} // namespace platform
