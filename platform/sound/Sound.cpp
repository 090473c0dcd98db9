#include "platform/sound/Sound.h"

#include "platform/sound/SoundDecoder.h"
#include "platform/sound/SoundMixer.h"
#include "platform/sound/SoundSystem.h"

namespace platform {

// Sits here because the header only forward-declares VorbisStream, which unique_ptr needs complete
// to delete.
Sound::~Sound() = default;

void Sound::Release() { m_system->Mixer().ReleaseSound(this); }

} // namespace platform
