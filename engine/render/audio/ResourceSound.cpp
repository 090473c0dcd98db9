/*
 * Turns a sound file into a platform sound that is valid only as long as the system that made it.
 * Load opens the file, hands its bytes to the system and keeps the result, which the GetSound
 * method gives out while that system lives. The free GetSound function is the way in: it asks the
 * resource manager for the shared object and returns the id that Audio stores.
 */
#include "engine/render/audio/ResourceSound.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/resources/ResourceManager.h"
#include "platform/sound/Sound.h"
#include "platform/sound/SoundSystem.h"

#include <cstring>

namespace TolvEngine {

ResourceSound::ResourceSound(WString fileName, bool streaming, std::weak_ptr<platform::SoundSystem> system)
    : m_fileName(std::move(fileName)), m_streaming(streaming), m_system(std::move(system)) {}

ResourceSound::~ResourceSound() { Unload(); }

bool ResourceSound::IsLoaded() const { return GetSound() != nullptr; }

platform::Sound* ResourceSound::GetSound() const {
    // A sound of a system that was since released is gone with it.
    return m_sound && !m_system.expired() ? m_sound : nullptr;
}

void ResourceSound::Unload() {
    // Release is called only while the system lives, and before the stream that supplied the data
    // is closed.
    if (GetSound()) m_sound->Release();
    m_sound = nullptr;
    m_stream.Close();
}

bool ResourceSound::Load() {
    Unload();
    // The lock keeps the system alive until the load is over.
    const std::shared_ptr<platform::SoundSystem> system = m_system.lock();
    if (!system) return false;
    if (!m_stream.Open(m_fileName)) {
        if (!m_failureLogged) Log(kLogAudio, "%ls: sound file not found", m_fileName.c_str());
        m_failureLogged = true;
        return false;
    }
    const uint32_t size = m_stream.GetRemaining();
    std::vector<uint8_t> copy;
    const uint8_t* data = m_stream.GetDataAtReadPosition();
    if (!data) {
        copy = m_stream.CopyRemaining();
        data = copy.data();
    }
    // The decoder tells Ogg Vorbis from WAV by their headers; no type hint is needed.
    uint32_t flags = platform::kSoundLoop;
    if (m_streaming) flags |= platform::kSoundStream;
    platform::Sound* sound = nullptr;
    if (system->CreateSound(data, size, flags, sound) != platform::SoundResult::Ok || !sound) {
        if (!m_failureLogged) Log(kLogAudio, "%ls: not a sound that can be decoded", m_fileName.c_str());
        m_failureLogged = true;
        m_stream.Close();
        return false;
    }
    sound->SetUserData(this);
    m_sound = sound;
    return true;
}

uint32_t GetSound(ResourceManager& resources, const WString& fileName, bool streaming,
                  const std::shared_ptr<platform::SoundSystem>& system) {
    const WString key = fileName + u"_sound";
    char16_t* buffer = ReserveScratchKey(key.size());
    // Acquire is not passed the key, so the key must be in the scratch buffer before that call.
    // The + 1 copies the terminator: "a.ogg_sound" has 11 characters, so 12 are copied, 24 bytes.
    std::memcpy(buffer, key.c_str(), (key.size() + 1) * sizeof(char16_t));
    return resources.Acquire([&] { return std::make_unique<ResourceSound>(fileName, streaming, system); });
}

} // namespace TolvEngine
