#pragma once
// A sound made by SoundSystem::CreateSound: decoded samples in memory, or a
// stream decoded while it plays. Owned by its system; Release frees it early.
#include "platform/sound/SoundTypes.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class SoundSystem;
class VorbisStream;

class Sound {
public:
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void SetUserData(void* data) { m_userData = data; }
    void* GetUserData() const { return m_userData; }
    bool IsStream() const { return (m_flags & kSoundStream) != 0; }
    // Stops every channel that plays it, then frees it.
    void Release();

private:
    friend class SoundMixer;
    Sound() = default;

    SoundSystem* m_system = nullptr;
    uint32_t m_flags = 0;
    void* m_userData = nullptr;
    int m_channels = 0; // 1 or 2
    int m_rate = 0;
    uint64_t m_frames = 0;
    std::vector<int16_t> m_pcm; // interleaved frames (decoded samples, or the stream's window)
    // Streams: the decoder, the first frame of the window and its length.
    std::unique_ptr<VorbisStream> m_stream;
    uint64_t m_windowStart = 0;
    uint64_t m_windowFrames = 0;
    uint64_t m_decodePos = 0;
    uint32_t m_streamSlot = 0; // the channel that plays the stream
    uint64_t m_streamSerial = 0;
};

} // namespace platform
