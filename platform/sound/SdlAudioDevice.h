#pragma once
// The audio device through SDL2: its callback mixes under the mixer's lock.
#include <cstdint>

namespace platform {

class SoundMixer;

class SdlAudioDevice {
public:
    SdlAudioDevice() = default;
    ~SdlAudioDevice();
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    // Opens the device paused; `rate` becomes the rate it runs at.
    bool Open(SoundMixer& mixer, int& rate);
    void Start();
    void Close();

private:
    static void Callback(void* self, uint8_t* stream, int length);

    SoundMixer* m_mixer = nullptr;
    uint32_t m_device = 0;
    bool m_subsystem = false;
};

} // namespace platform
