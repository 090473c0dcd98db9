#pragma once
// Result codes, flags and limits of the sound system.
#include <cstdint>

namespace platform {

enum class SoundResult {
    Ok,
    InvalidHandle, // the channel ended, was stopped, or the handle is empty
    ChannelStolen, // a later play took the channel
    InvalidParam,
    BadData,       // not a sound we can decode
    NoFreeChannel, // every channel is busy with a more important sound
    OutputFailed,  // the audio device did not open
    NotReady,      // the system is not initialised
};

enum class SoundOutput {
    Auto,    // the audio device; the null sink in headless runs
    NoSound, // nothing is heard, but time and channels run as usual
};

// How a sound is created from memory.
enum SoundCreateFlags : uint32_t {
    kSoundDefault = 0,
    kSoundLoop = 0x1,   // channels of the sound loop (as the loop count says)
    kSoundStream = 0x2, // decoded while it plays; one channel at a time
};

// Channel modes; a mode word without a loop bit leaves looping as it is.
enum SoundChannelMode : uint32_t {
    kChannelLoopOff = 0x1,
    kChannelLoopNormal = 0x2,
    kChannelSoftware = 0x4, // the only mixing there is; accepted for callers that ask
};

constexpr int kDefaultSoundPriority = 128;
constexpr int kMaxSoundChannels = 1024;
constexpr int kSoundOutputRate = 44100;

} // namespace platform
