/*
 * Forwards the public sound calls to one SoundMixer, which holds the state and does the work;
 * results and out-parameters come back unchanged. The mixer lives as long as the system, so Close
 * only empties it and Init can follow.
 */
#include "platform/sound/SoundSystem.h"

#include "platform/sound/SoundMixer.h"

namespace platform {

// The mixer is handed *this before construction has finished, so its constructor may only store
// the reference.
SoundSystem::SoundSystem() : m_mixer(std::make_unique<SoundMixer>(*this)) {}
// ~SoundMixer calls Close once more and finds nothing left to free.
SoundSystem::~SoundSystem() { m_mixer->Close(); }

SoundResult SoundSystem::SetOutput(SoundOutput output) { return m_mixer->SetOutput(output); }
SoundResult SoundSystem::Init(int maxChannels) { return m_mixer->Init(maxChannels); }
void SoundSystem::Close() { m_mixer->Close(); }
bool SoundSystem::IsInitialised() const { return m_mixer->IsInitialised(); }

SoundResult SoundSystem::CreateSound(const void* data, size_t size, uint32_t flags, Sound*& sound) {
    return m_mixer->CreateSound(data, size, flags, sound);
}

SoundResult SoundSystem::CreateChannelGroup(const std::string& name, ChannelGroup*& group) {
    return m_mixer->CreateChannelGroup(name, group);
}

SoundResult SoundSystem::PlaySound(Sound& sound, bool paused, SoundChannel& channel, int priority) {
    return m_mixer->Play(sound, paused, channel, priority);
}

SoundResult SoundSystem::Update() { return m_mixer->Update(); }
int SoundSystem::OutputRate() const { return m_mixer->OutputRate(); }
bool SoundSystem::IsNullOutput() const { return m_mixer->IsNullOutput(); }
void SoundSystem::SetCaptureOutput(bool capture) { m_mixer->SetCapture(capture); }
std::vector<int16_t> SoundSystem::TakeCapturedOutput() { return m_mixer->TakeCapture(); }

} // namespace platform
