#pragma once
// A sound file shared through the resource manager: decoded (or streamed)
// on first use and kept until the last reference goes; never purged.
#include "engine/core/WString.h"
#include "engine/core/files/Stream.h"
#include "engine/core/resources/ResourceBase.h"

#include <memory>

namespace platform {
class Sound;
class SoundSystem;
}

namespace TolvEngine {

class ResourceManager;

class ResourceSound : public ResourceBase {
public:
    // The system is watched, not owned: a sound does not outlive it.
    ResourceSound(WString fileName, bool streaming, std::weak_ptr<platform::SoundSystem> system);
    ~ResourceSound() override;

    uint64_t GetMemorySize() const override { return 0; }
    bool IsLoaded() const override;
    uint32_t GetKeepTime() const override { return kKeepForever; }
    bool CanReload() const override { return true; }
    // Frees the decoded sound; the next use loads it again.
    void Unload() override;
    bool Load() override;

    const WString& GetFileName() const { return m_fileName; }
    bool IsStreaming() const { return m_streaming; }
    // Null while not loaded.
    platform::Sound* GetSound() const;

private:
    WString m_fileName;
    bool m_streaming;
    std::weak_ptr<platform::SoundSystem> m_system;
    Stream m_stream;
    platform::Sound* m_sound = nullptr;
    bool m_failureLogged = false; // one line per file, however often it is played
};

// The shared sound of that file (key: file name + "_sound"); an existing one
// gains a reference and keeps its first streaming flag. 0 on failure.
uint32_t GetSound(ResourceManager& resources, const WString& fileName, bool streaming,
                  const std::shared_ptr<platform::SoundSystem>& system);

} // namespace TolvEngine
