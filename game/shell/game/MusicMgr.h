#pragma once
// The game's receiver of channels that end by themselves. It keeps the
// record of the music that plays: when the music channel ends (and no track
// switch is under way) the record is cleared; when the second channel ends
// its playing flag goes down. The music itself runs by name through the
// sound fade manager.
#include "engine/core/Singleton.h"
#include "engine/core/WString.h"
#include "engine/render/audio/IAudioCallbackHandler.h"
#include "engine/render/audio/SoundHandle.h"

class MusicMgr : public TolvEngine::IAudioCallbackHandler, public TolvEngine::Singleton<MusicMgr> {
public:
    // The channels the music code keeps, shared by the whole program.
    struct Channels {
        TolvEngine::SoundHandle music;
        TolvEngine::WString currentMusic; // empty: no music recorded
        TolvEngine::SoundHandle second;
        bool secondPlaying = false;
    };

    explicit MusicMgr(float volume);
    // Stops receiving when it is still the installed handler.
    ~MusicMgr() override;
    MusicMgr(const MusicMgr&) = delete;
    MusicMgr& operator=(const MusicMgr&) = delete;

    // Becomes the sound service's callback handler.
    void Install();
    void OnSoundFinished(int32_t id, uint32_t index, TolvEngine::HandleTable* table) override;
    void OnSoundEnd(const TolvEngine::SoundHandle& ended);

    float GetVolume() const { return m_volume; }
    bool IsSwitching() const { return m_switching; }
    void SetSwitching(bool on) { m_switching = on; }

    static Channels& GetChannels();

private:
    float m_volume;
    bool m_switching = false;
};
