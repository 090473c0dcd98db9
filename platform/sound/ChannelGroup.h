#pragma once
// A named group of channels with one volume, made by
// SoundSystem::CreateChannelGroup. Released groups hand their channels to
// the master volume.
#include "platform/sound/SoundTypes.h"

#include <string>

namespace platform {

class SoundSystem;

class ChannelGroup {
public:
    ChannelGroup(const ChannelGroup&) = delete;
    ChannelGroup& operator=(const ChannelGroup&) = delete;

    const std::string& Name() const { return m_name; }
    SoundResult SetVolume(float volume); // 0 to 1
    SoundResult GetVolume(float& volume) const;
    void Release();

private:
    friend class SoundMixer;
    ChannelGroup() = default;

    SoundSystem* m_system = nullptr;
    std::string m_name;
    float m_volume = 1.0f;
};

} // namespace platform
