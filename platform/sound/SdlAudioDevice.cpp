/*
 * Feeds the mixer's output to SDL, which calls back from its own audio thread. Open prepares a
 * paused device, Start lets the callbacks run, and Close undoes whatever part of Open succeeded.
 * The mixer must stay alive until Close.
 */
#include "platform/sound/SdlAudioDevice.h"

#include "platform/sound/SoundDecoder.h"
#include "platform/sound/SoundMixer.h"

#include <SDL.h>

namespace platform {

namespace {
constexpr int kDeviceBufferFrames = 1024; // about 23 ms at 44.1 kHz
}

SdlAudioDevice::~SdlAudioDevice() { Close(); }

bool SdlAudioDevice::Open(SoundMixer& mixer, int& rate) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LogSoundError("no audio: %s", SDL_GetError());
        return false;
    }
    m_subsystem = true;
    m_mixer = &mixer;
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = kDeviceBufferFrames;
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // Only the rate may differ from the request. SDL converts sample format and channel count
    // itself, so Callback can rely on 16-bit stereo.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_device == 0) {
        LogSoundError("the audio device did not open: %s", SDL_GetError());
        Close();
        return false;
    }
    // The device opens paused, so the rate is in place before the first callback.
    {
        std::lock_guard lock(mixer.Mutex());
        rate = have.freq;
    }
    return true;
}

void SdlAudioDevice::Start() {
    if (m_device) SDL_PauseAudioDevice(m_device, 0);
}

// SDL waits for a running callback when it closes the device, so the caller must not hold the
// mixer's lock. Clearing the fields makes repeated calls harmless.
void SdlAudioDevice::Close() {
    if (m_device) {
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
}

void SdlAudioDevice::Callback(void* self, uint8_t* stream, int length) {
    auto* device = static_cast<SdlAudioDevice*>(self);
    std::lock_guard lock(device->m_mixer->Mutex());
    // A stereo frame takes 4 bytes, so a 4096-byte buffer asks for 1024 frames.
    device->m_mixer->MixLocked(reinterpret_cast<int16_t*>(stream), size_t(length) / (2 * sizeof(int16_t)));
}

} // namespace platform
