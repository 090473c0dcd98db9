#pragma once
// The mixer behind SoundSystem: channel slots, sounds, groups and the
// outputs. Every entry point takes the lock, since the audio device's thread
// mixes from the same state.
#include "platform/sound/ChannelGroup.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundChannel.h"
#include "platform/sound/SoundTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class SdlAudioDevice;
class SoundSystem;

// Null sink: the most mixed in one update (a long stall skips the rest), and
// the most kept while capturing.
constexpr uint64_t kMaxCatchUpFrames = kSoundOutputRate;
constexpr size_t kMaxCaptureFrames = size_t(kSoundOutputRate) * 120;
// Frames a stream decodes ahead.
constexpr size_t kStreamWindowFrames = 4096;

struct ChannelSlot {
    uint64_t serial = 0;       // the play that owns the slot; 0 when free
    uint64_t stolenSerial = 0; // the play last stolen from this slot
    Sound* sound = nullptr;
    ChannelGroup* group = nullptr; // null: master only
    void* userData = nullptr;
    bool loop = false;
    int loopCount = -1;
    uint64_t position = 0; // source frames, 32.32 fixed point
    float volume = 1.0f;
    float pan = 0.0f;
    int priority = kDefaultSoundPriority;
    bool paused = false;
    bool muted = false;
};

class SoundMixer {
public:
    explicit SoundMixer(SoundSystem& system);
    ~SoundMixer();

    SoundResult SetOutput(SoundOutput output);
    SoundResult Init(int maxChannels);
    void Close();
    bool IsInitialised() const { return m_initialised; }
    SoundResult CreateSound(const void* data, size_t size, uint32_t flags, Sound*& sound);
    SoundResult CreateChannelGroup(const std::string& name, ChannelGroup*& group);
    void ReleaseSound(Sound* sound);
    void ReleaseGroup(ChannelGroup* group);
    SoundResult Play(Sound& sound, bool paused, SoundChannel& channel, int priority);
    SoundResult Update();
    int OutputRate() const { return m_rate; }
    bool IsNullOutput() const { return m_initialised && !m_device; }
    void SetCapture(bool capture);
    std::vector<int16_t> TakeCapture();

    // Runs f(slot) under the lock when the handle names a live play.
    template <class F>
    SoundResult WithChannel(const SoundChannel& channel, F&& f) {
        if (channel.m_system != &m_system) return SoundResult::InvalidHandle;
        std::lock_guard lock(m_mutex);
        ChannelSlot* slot = nullptr;
        const SoundResult r = Resolve(channel, slot);
        return r == SoundResult::Ok ? f(*slot) : r;
    }
    template <class F>
    SoundResult Locked(F&& f) {
        std::lock_guard lock(m_mutex);
        return f();
    }

    // Needs the lock.
    void StopSlot(ChannelSlot& slot);
    uint64_t FramesOf(const Sound& sound) const { return sound.m_frames; }
    int RateOf(const Sound& sound) const { return sound.m_rate; }
    // The device thread's entry: fills interleaved stereo frames.
    void MixLocked(int16_t* out, size_t frames);
    std::mutex& Mutex() { return m_mutex; }

private:
    SoundResult Resolve(const SoundChannel& channel, ChannelSlot*& slot);
    void MixChannel(ChannelSlot& slot, float* out, size_t frames);
    bool FillWindow(Sound& sound, uint64_t index, uint64_t next);

    SoundSystem& m_system;
    std::mutex m_mutex;
    SoundOutput m_output = SoundOutput::Auto;
    bool m_initialised = false;
    int m_rate = kSoundOutputRate;
    std::vector<ChannelSlot> m_slots;
    uint64_t m_nextSerial = 1;
    std::vector<std::unique_ptr<Sound>> m_sounds;
    std::vector<std::unique_ptr<ChannelGroup>> m_groups;
    std::vector<float> m_accum;
    std::unique_ptr<SdlAudioDevice> m_device;
    // Null sink timing.
    int64_t m_clockStart = 0;
    uint64_t m_framesMixed = 0;
    bool m_capture = false;
    std::vector<int16_t> m_captured;
};

} // namespace platform
