#pragma once
// The engine's sound service: the game's sounds by name from
// "Audio\Audio.xml", sound classes with one volume each (plus "default"),
// play by name returning a weak SoundHandle, pause and mute of everything
// playing, one callback handler for channels that end by themselves, and
// the "audio." console commands. Owns the fade manager.
#include "engine/core/Singleton.h"
#include "engine/core/console/IConsoleHandler.h"
#include "engine/core/WString.h"
#include "engine/render/audio/SoundHandle.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {
class ChannelGroup;
class SoundChannel;
class SoundSystem;
}

namespace TolvEngine {

class HandleTable;
class IAudioCallbackHandler;
class ResourceManager;
class SoundFadeMgr;

class Audio : public Singleton<Audio>, public IConsoleHandler {
public:
    struct SoundDef {
        uint32_t resource = 0;                  // the ResourceSound id
        float defaultVolume = 1.0f;
        platform::ChannelGroup* group = nullptr; // none when the class is unknown
        int32_t priority = 128;
    };
    struct ConsoleCommand {
        const char16_t* name;
        int parameterCount;
    };
    // Registers one command with the console (name, parameter count).
    using CommandRegistrar = std::function<void(const WString& name, int parameterCount)>;
    // Receives the commands' messages (the console's output).
    using LineSink = std::function<void(const WString& line)>;

    static constexpr int kDefaultChannelCount = 16;

    // Not polymorphic: see Logger (the console's handler interface comes with the console).
    explicit Audio(ResourceManager* resources);
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    // A change restarts a running system: every sound stops and only
    // "default" and what PlaySoundFile adds afterwards remain.
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // False only when no output works, not even the silent one.
    bool Init(int channelCount);
    // Reads "Audio\Audio.xml"; without it sound stays off for the run.
    bool LoadConfig();
    void Update();
    void Shutdown();

    SoundHandle PlaySound(const WString& name, bool loop);
    // A file that "Audio\Audio.xml" need not define.
    SoundHandle PlaySoundFile(const WString& fileName);
    bool IsSoundPlaying(const WString& name);
    SoundHandle FindPlayingSound(const WString& name);
    // The default volume; 0 for an unknown name.
    float GetSoundVolume(const WString& name) const;
    bool HasSound(const WString& name) const { return m_sounds.count(name) != 0; }

    void SetClassVolume(const WString& className, float volume);
    // Negative when the class is unknown.
    float GetClassVolume(const WString& className) const;
    void SetPaused(bool paused);
    void SetMuted(bool muted);
    bool IsMuted() const { return m_muted; }

    // Not owned; null for none.
    void SetCallbackHandler(IAudioCallbackHandler* handler) { m_callback = handler; }
    IAudioCallbackHandler* GetCallbackHandler() const { return m_callback; }
    SoundFadeMgr* GetFadeMgr() const { return m_fades.get(); }
    platform::SoundSystem* GetSystem() const { return m_system.get(); }
    HandleTable* GetHandleTable() const { return m_handles.get(); }
    size_t GetPlayingChannelCount() const { return m_playing.size(); }
    int GetChannelCount() const { return m_channelCount; }

    static const std::vector<ConsoleCommand>& ConsoleCommands();
    void RegisterConsoleCommands(const CommandRegistrar& registerFunction);
    // tokens[0] is the command, then its arguments.
    void OnConsoleCommand(const std::vector<WString>& tokens);
    void OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle&) override { OnConsoleCommand(tokens); }
    void SetConsoleOutput(LineSink sink) { m_output = std::move(sink); }

private:
    platform::ChannelGroup* FindClass(const WString& className) const;
    void SweepEndedChannels(size_t count);
    void StopAndForget(std::vector<std::unique_ptr<platform::SoundChannel>>& channels);
    void ForgetChannel(const platform::SoundChannel* channel);
    void Print(const WString& line) const;

    bool m_enabled = true;
    ResourceManager* m_resources;
    int m_channelCount = kDefaultChannelCount;
    // Each play gets its own object: the handle table names it by address.
    std::vector<std::unique_ptr<platform::SoundChannel>> m_playing;
    // Shared so that sound resources can tell when it is gone.
    std::shared_ptr<platform::SoundSystem> m_system;
    std::map<WString, SoundDef> m_sounds;
    std::map<WString, platform::ChannelGroup*> m_classes;
    platform::ChannelGroup* m_defaultGroup = nullptr;
    std::unique_ptr<HandleTable> m_handles;
    IAudioCallbackHandler* m_callback = nullptr;
    bool m_muted = false;
    // Audio.xml was asked for: a restart reads it again.
    bool m_configLoaded = false;
    std::unique_ptr<SoundFadeMgr> m_fades;
    LineSink m_output;
};

} // namespace TolvEngine
