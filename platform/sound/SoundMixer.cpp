/*
 * Mixes playing sounds into interleaved 16-bit stereo. Play binds a sound to a slot and returns a
 * handle of slot index and serial, which is good only while the slot still holds that serial. The
 * device's thread or, with no device, Update pulls samples through MixLocked, which sums the
 * active slots into a float buffer and then converts. For each slot MixChannel steps through
 * decoded frames with MixSpan and, for streams, has FillWindow decode further. Init must succeed
 * before sounds are created or played, and Close frees them.
 */
#include "platform/sound/SoundMixer.h"

#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/sound/SdlAudioDevice.h"
#include "platform/sound/SoundDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr size_t kMixChunkFrames = 1024;
constexpr float kMasterVolume = 1.0f;
constexpr uint64_t kOne = uint64_t(1) << 32; // 1.0 in 32.32 fixed point
constexpr float kFracScale = 1.0f / 4294967296.0f;
constexpr float kSampleScale = 1.0f / 32768.0f;

// Mixes frames of `span` (absolute frames [spanStart, spanEnd) of a sound of
// `total` frames) with linear interpolation until the output is full, the
// sound ends, or the next frame lies beyond the span. Returns frames made.
template <int Channels>
size_t MixSpan(const int16_t* span, uint64_t spanStart, uint64_t spanEnd, uint64_t total, uint64_t& position,
               uint64_t step, float left, float right, float* out, size_t frames) {
    size_t i = 0;
    for (; i < frames; ++i) {
        const uint64_t index = position >> 32;
        if (index >= total) break;
        const uint64_t next = index + 1 < total ? index + 1 : index; // the last frame holds
        // Interpolation needs both neighbours, so the loop stops before reading past a stream's
        // window; the caller refills it and comes back with the same position.
        if (next >= spanEnd) break;
        const float frac = float(position & 0xFFFFFFFFu) * kFracScale;
        const int16_t* a = span + (index - spanStart) * Channels;
        const int16_t* b = span + (next - spanStart) * Channels;
        if constexpr (Channels == 1) {
            const float s = float(a[0]) + float(b[0] - a[0]) * frac;
            out[2 * i] += s * left;
            out[2 * i + 1] += s * right;
        } else {
            out[2 * i] += (float(a[0]) + float(b[0] - a[0]) * frac) * left;
            out[2 * i + 1] += (float(a[1]) + float(b[1] - a[1]) * frac) * right;
        }
        position += step;
    }
    return i;
}

// Clamps after rounding, because full scale is lopsided: 1.0 becomes 32768 and is cut to 32767,
// while -1.0 fits as -32768.
int16_t ToSample(float v) {
    const long s = std::lrintf(v * 32768.0f);
    return int16_t(std::clamp(s, -32768L, 32767L));
}

} // namespace

SoundMixer::SoundMixer(SoundSystem& system) : m_system(system) {}

SoundMixer::~SoundMixer() { Close(); }

SoundResult SoundMixer::SetOutput(SoundOutput output) {
    if (m_initialised) return SoundResult::InvalidParam;
    m_output = output;
    return SoundResult::Ok;
}

SoundResult SoundMixer::Init(int maxChannels) {
    if (m_initialised) return SoundResult::InvalidParam;
    if (maxChannels < 1 || maxChannels > kMaxSoundChannels) return SoundResult::InvalidParam;
    {
        std::lock_guard lock(m_mutex);
        // m_nextSerial is not reset with the slots, so a handle kept from before a Close cannot
        // match a new play.
        m_slots.assign(size_t(maxChannels), ChannelSlot{});
        m_accum.assign(kMixChunkFrames * 2, 0.0f);
        m_rate = kSoundOutputRate;
        m_clockStart = Clock().Counter();
        m_framesMixed = 0;
        m_captured.clear();
    }
    if (m_output == SoundOutput::Auto && !IsHeadless()) {
        auto device = std::make_unique<SdlAudioDevice>();
        if (!device->Open(*this, m_rate)) {
            std::lock_guard lock(m_mutex);
            m_slots.clear();
            return SoundResult::OutputFailed;
        }
        m_device = std::move(device);
    }
    m_initialised = true;
    if (m_device) m_device->Start();
    return SoundResult::Ok;
}

void SoundMixer::Close() {
    if (m_device) {
        // The lock must not be held yet: the callback mixes under it, so waiting for that callback
        // while holding it would deadlock.
        m_device->Close(); // waits for a running callback
        m_device.reset();
    }
    std::lock_guard lock(m_mutex);
    m_slots.clear();
    m_sounds.clear();
    m_groups.clear();
    m_captured.clear();
    m_initialised = false;
}

SoundResult SoundMixer::CreateSound(const void* data, size_t size, uint32_t flags, Sound*& sound) {
    sound = nullptr;
    if (!m_initialised) return SoundResult::NotReady;
    if (!data || size == 0 || (flags & ~uint32_t(kSoundLoop | kSoundStream)) != 0) return SoundResult::InvalidParam;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Decoding runs before the lock is taken, so a long file does not hold up mixing. A failure
    // drops the half-made sound and leaves the caller's pointer null.
    std::unique_ptr<Sound> made(new Sound());
    made->m_system = &m_system;
    made->m_flags = flags;
    PcmFormat format;
    switch (DetectSoundFile(bytes, size)) {
    case SoundFileKind::Wav:
        // PCM is already in memory: a WAV stream plays from decoded frames too.
        if (!DecodeWav(bytes, size, format, made->m_pcm)) return SoundResult::BadData;
        break;
    case SoundFileKind::OggVorbis:
        if (flags & kSoundStream) {
            // The stream decodes while it plays, so it gets its own copy and the caller may free
            // the data after the call.
            made->m_stream = VorbisStream::Open(std::vector<uint8_t>(bytes, bytes + size));
            if (!made->m_stream) return SoundResult::BadData;
            format = made->m_stream->Format();
            // For a stream m_pcm is a sliding window, not the whole sound: 4096 frames, or 8192
            // samples in stereo.
            made->m_pcm.assign(kStreamWindowFrames * size_t(format.channels), 0);
        } else if (!DecodeVorbis(bytes, size, format, made->m_pcm)) {
            return SoundResult::BadData;
        }
        break;
    case SoundFileKind::Unknown:
        LogSoundError("sound data of %zu bytes is neither Ogg Vorbis nor RIFF WAVE", size);
        return SoundResult::BadData;
    }
    made->m_channels = format.channels;
    made->m_rate = format.rate;
    made->m_frames = format.frames;
    sound = made.get();
    std::lock_guard lock(m_mutex);
    m_sounds.push_back(std::move(made));
    return SoundResult::Ok;
}

SoundResult SoundMixer::CreateChannelGroup(const std::string& name, ChannelGroup*& group) {
    group = nullptr;
    if (!m_initialised) return SoundResult::NotReady;
    std::unique_ptr<ChannelGroup> made(new ChannelGroup());
    made->m_system = &m_system;
    made->m_name = name;
    group = made.get();
    std::lock_guard lock(m_mutex);
    m_groups.push_back(std::move(made));
    return SoundResult::Ok;
}

// Stops the plays first, under the same lock, so that mixing does not meet a slot whose sound is
// freed.
void SoundMixer::ReleaseSound(Sound* sound) {
    std::lock_guard lock(m_mutex);
    for (ChannelSlot& slot : m_slots)
        if (slot.serial != 0 && slot.sound == sound) StopSlot(slot);
    std::erase_if(m_sounds, [&](const std::unique_ptr<Sound>& s) { return s.get() == sound; });
}

void SoundMixer::ReleaseGroup(ChannelGroup* group) {
    std::lock_guard lock(m_mutex);
    for (ChannelSlot& slot : m_slots)
        if (slot.group == group) slot.group = nullptr;
    std::erase_if(m_groups, [&](const std::unique_ptr<ChannelGroup>& g) { return g.get() == group; });
}

// Needs the lock. Serial 0 is turned away first because it marks a free slot and would match one.
// Only the latest theft is remembered: if play 9 steals from 5 and 12 from 9, handle 9 reports
// ChannelStolen but handle 5 InvalidHandle.
SoundResult SoundMixer::Resolve(const SoundChannel& channel, ChannelSlot*& slot) {
    if (channel.m_serial == 0 || channel.m_index >= m_slots.size()) return SoundResult::InvalidHandle;
    ChannelSlot& s = m_slots[channel.m_index];
    if (s.serial == channel.m_serial) {
        slot = &s;
        return SoundResult::Ok;
    }
    return s.stolenSerial == channel.m_serial ? SoundResult::ChannelStolen : SoundResult::InvalidHandle;
}

void SoundMixer::StopSlot(ChannelSlot& slot) {
    if (slot.sound && slot.sound->m_streamSerial == slot.serial) slot.sound->m_streamSerial = 0;
    // Survives the reset, so a robbed handle still reports ChannelStolen after the play that took
    // its slot has ended.
    const uint64_t stolen = slot.stolenSerial;
    slot = ChannelSlot{};
    slot.stolenSerial = stolen;
}

SoundResult SoundMixer::Play(Sound& sound, bool paused, SoundChannel& channel, int priority) {
    channel = SoundChannel();
    if (!m_initialised) return SoundResult::NotReady;
    if (sound.m_system != &m_system) return SoundResult::InvalidParam;
    std::lock_guard lock(m_mutex);
    // A stream has one decoder and one window, so its earlier play ends here. That also frees a
    // slot for the search below, and the old handle reports InvalidHandle, not ChannelStolen.
    if (sound.IsStream() && sound.m_streamSerial != 0) {
        ChannelSlot& old = m_slots[sound.m_streamSlot];
        if (old.serial == sound.m_streamSerial) StopSlot(old);
    }
    ChannelSlot* slot = nullptr;
    for (ChannelSlot& s : m_slots)
        if (s.serial == 0) {
            slot = &s;
            break;
        }
    if (!slot) {
        // The least important play (highest value), the oldest of equals.
        ChannelSlot* victim = &m_slots[0];
        for (ChannelSlot& s : m_slots)
            if (s.priority > victim->priority || (s.priority == victim->priority && s.serial < victim->serial))
                victim = &s;
        // A higher number matters less: against a victim at 128, a play at 129 is refused and one
        // at 128 takes the slot.
        if (victim->priority < priority) return SoundResult::NoFreeChannel;
        const uint64_t stolen = victim->serial;
        StopSlot(*victim);
        victim->stolenSerial = stolen;
        slot = victim;
    }
    const uint64_t stolen = slot->stolenSerial;
    *slot = ChannelSlot{};
    slot->stolenSerial = stolen;
    slot->serial = m_nextSerial++;
    slot->sound = &sound;
    slot->loop = (sound.m_flags & kSoundLoop) != 0;
    slot->priority = priority;
    slot->paused = paused;
    const auto index = uint32_t(slot - m_slots.data());
    if (sound.IsStream()) {
        sound.m_streamSlot = index;
        sound.m_streamSerial = slot->serial;
    }
    channel = SoundChannel(&m_system, index, slot->serial);
    return SoundResult::Ok;
}

// Brings frames index and next into the window. False means m_frames was cut to what could be
// decoded, so the caller must check the position again.
bool SoundMixer::FillWindow(Sound& sound, uint64_t index, uint64_t next) {
    const auto ch = size_t(sound.m_channels);
    if (index < sound.m_windowStart || index >= sound.m_windowStart + sound.m_windowFrames) {
        if (!sound.m_stream->Seek(index)) {
            LogSoundError("a stream could not seek to frame %llu; it ends there", (unsigned long long)index);
            sound.m_frames = index;
            return false;
        }
        sound.m_windowStart = index;
        sound.m_windowFrames = 0;
        sound.m_decodePos = index;
    }
    if (next < sound.m_windowStart + sound.m_windowFrames) return true;
    // Keep the frames from `index` on, decode after them.
    const uint64_t shift = index - sound.m_windowStart;
    // With a window of 4096 frames from 1000, index 5095 and next 5096 give a shift of 4095: one
    // frame is kept and up to 4095 are read after it.
    const uint64_t kept = sound.m_windowFrames - shift;
    std::memmove(sound.m_pcm.data(), sound.m_pcm.data() + shift * ch, size_t(kept) * ch * sizeof(int16_t));
    sound.m_windowStart = index;
    const size_t got = sound.m_stream->Read(sound.m_pcm.data() + kept * ch, kStreamWindowFrames - size_t(kept));
    sound.m_windowFrames = kept + got;
    sound.m_decodePos += got;
    // A short read is no failure while next is covered. If nothing follows frame 5095, m_frames
    // becomes 5096 and the retry holds that last frame.
    if (next >= sound.m_windowStart + sound.m_windowFrames) {
        sound.m_frames = sound.m_windowStart + sound.m_windowFrames; // the data ended early
        return false;
    }
    return true;
}

void SoundMixer::MixChannel(ChannelSlot& slot, float* out, size_t frames) {
    Sound& sound = *slot.sound;
    // Source frames per output frame: 22050 Hz into 44100 gives 2^31, which is 0.5 in fixed point.
    const uint64_t step = (uint64_t(sound.m_rate) << 32) / uint64_t(m_rate);
    // A muted channel is still mixed, at gain 0, so its position moves on; a paused one is skipped
    // in MixLocked and stays put.
    float gain = slot.muted ? 0.0f : slot.volume * (slot.group ? slot.group->m_volume : 1.0f) * kMasterVolume;
    gain *= kSampleScale;
    // Panning only lowers the far side: 0.5 scales left by 0.5 and keeps right at 1, and 0 leaves
    // both whole.
    const float left = gain * std::min(1.0f, 1.0f - slot.pan);
    const float right = gain * std::min(1.0f, 1.0f + slot.pan);
    size_t done = 0;
    while (done < frames) {
        uint64_t index = slot.position >> 32;
        if (index >= sound.m_frames) {
            // A count of 2 gives three passes in all, and a negative count does not run out. An
            // empty sound must stop here, since subtracting a length of 0 would loop for ever.
            if (!slot.loop || slot.loopCount == 0 || sound.m_frames == 0) {
                StopSlot(slot); // ended
                return;
            }
            if (slot.loopCount > 0) --slot.loopCount;
            // Subtracting keeps the overshoot: 1000.5 in a sound of 1000 frames goes on at 0.5, so
            // the loop's timing does not drift.
            slot.position -= sound.m_frames << 32;
            continue;
        }
        const int16_t* span = sound.m_pcm.data();
        uint64_t spanStart = 0;
        uint64_t spanEnd = sound.m_frames;
        if (sound.m_stream) {
            const uint64_t next = index + 1 < sound.m_frames ? index + 1 : index;
            if (!FillWindow(sound, index, next)) continue; // the length shrank: end or loop above
            spanStart = sound.m_windowStart;
            spanEnd = sound.m_windowStart + sound.m_windowFrames;
        }
        float* dst = out + done * 2;
        const size_t n = sound.m_channels == 1
            ? MixSpan<1>(span, spanStart, spanEnd, sound.m_frames, slot.position, step, left, right, dst, frames - done)
            : MixSpan<2>(span, spanStart, spanEnd, sound.m_frames, slot.position, step, left, right, dst, frames - done);
        done += n;
        if (n == 0 && !sound.m_stream) break; // cannot happen for held samples; never spin
    }
}

void SoundMixer::MixLocked(int16_t* out, size_t frames) {
    while (frames > 0) {
        const size_t n = std::min(frames, kMixChunkFrames);
        std::fill(m_accum.begin(), m_accum.begin() + ptrdiff_t(n * 2), 0.0f);
        for (ChannelSlot& slot : m_slots)
            if (slot.serial != 0 && !slot.paused) MixChannel(slot, m_accum.data(), n);
        // Clipping waits for the full sum: 0.9 and -0.9 cancel out, while 0.75 twice is cut to
        // 32767.
        for (size_t i = 0; i < n * 2; ++i) out[i] = ToSample(m_accum[i]);
        out += n * 2;
        frames -= n;
    }
}

SoundResult SoundMixer::Update() {
    if (!m_initialised) return SoundResult::NotReady;
    if (m_device) return SoundResult::Ok; // the device's thread mixes
    IClock& clock = Clock();
    const int64_t now = clock.Counter();
    const int64_t frequency = clock.Frequency();
    std::lock_guard lock(m_mutex);
    int64_t elapsed = now - m_clockStart;
    if (elapsed < 0) { // another clock was put in: time starts again
        m_clockStart = now;
        m_framesMixed = 0;
        elapsed = 0;
    }
    // The target is counted from m_clockStart, so rounding does not build up over updates.
    // Splitting off whole seconds keeps the product small: 2500000 ticks at 1000000 a second give
    // 88200 + 22050 = 110250 frames.
    const auto rate = uint64_t(m_rate);
    const uint64_t target =
        uint64_t(elapsed / frequency) * rate + uint64_t(elapsed % frequency) * rate / uint64_t(frequency);
    if (target <= m_framesMixed) return SoundResult::Ok;
    uint64_t frames = target - m_framesMixed;
    if (frames > kMaxCatchUpFrames) frames = kMaxCatchUpFrames;
    // Set to the target even when capped: after a 3 second stall one second is mixed and the other
    // two are dropped, not owed to the next update.
    m_framesMixed = target;
    int16_t block[kMixChunkFrames * 2];
    while (frames > 0) {
        const size_t n = size_t(std::min<uint64_t>(frames, kMixChunkFrames));
        MixLocked(block, n);
        if (m_capture && m_captured.size() + n * 2 <= kMaxCaptureFrames * 2)
            m_captured.insert(m_captured.end(), block, block + n * 2);
        frames -= n;
    }
    return SoundResult::Ok;
}

void SoundMixer::SetCapture(bool capture) {
    std::lock_guard lock(m_mutex);
    m_capture = capture;
    if (!capture) m_captured.clear();
}

std::vector<int16_t> SoundMixer::TakeCapture() {
    std::lock_guard lock(m_mutex);
    // Leaves the capture setting alone and the buffer empty, so successive calls return successive
    // stretches.
    return std::exchange(m_captured, {});
}

} // namespace platform
