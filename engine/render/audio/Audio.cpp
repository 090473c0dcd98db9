/*
 * Plays sounds by name and tracks every channel it starts until that channel ends. Init creates
 * the system and the default class, LoadConfig fills the class and sound maps, and PlaySound turns
 * a map entry into a channel and registers it in the handle table, through which callers refer to
 * it later. Update has to run regularly: it removes ended channels, tells the callback handler and
 * then advances the fades. Shutdown takes all this down again, and SetEnabled goes through
 * Shutdown, Init and LoadConfig in turn.
 */
#include "engine/render/audio/Audio.h"

#include "engine/core/Log.h"
#include "engine/core/StringUtil.h"
#include "engine/core/resources/ResourceManager.h"
#include "engine/core/xml/XmlDocumentCache.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/render/audio/IAudioCallbackHandler.h"
#include "engine/render/audio/ResourceSound.h"
#include "engine/render/audio/SoundFadeMgr.h"
#include "engine/scene/HandleTable.h"
#include "engine/scene/InstanceHandle.h"
#include "platform/sound/ChannelGroup.h"
#include "platform/sound/SoundChannel.h"
#include "platform/sound/SoundSystem.h"

namespace TolvEngine {

namespace {

const WString kConfigFile = u"Audio\\Audio.xml";
const WString kDefaultClass = u"default";

// A failed query counts as ended, and so does a channel that reports playing but has no sound.
bool IsChannelAlive(const platform::SoundChannel& channel) {
    bool playing = false;
    if (channel.IsPlaying(playing) != platform::SoundResult::Ok || !playing) return false;
    platform::Sound* sound = nullptr;
    return channel.GetCurrentSound(sound) == platform::SoundResult::Ok && sound;
}

} // namespace

// No system exists yet: until Init succeeds m_system is null and play calls return an empty
// handle.
Audio::Audio(ResourceManager* resources)
    : m_resources(resources), m_handles(std::make_unique<HandleTable>()), m_fades(std::make_unique<SoundFadeMgr>()) {}

Audio::~Audio() {
    // The order matters. Fade ramps hold sound handles, which carry the table's pointer, so they
    // go first; Shutdown still looks up and removes channels in the table, so the table goes last.
    m_fades.reset();
    Shutdown();
    m_handles.reset();
}

void Audio::SetEnabled(bool enabled) {
    if (enabled == m_enabled) return;
    m_enabled = enabled;
    // Without a running system the flag alone is enough, since Init reads it.
    if (!m_system) return;
    Shutdown();
    // The restart drops the sound list; names the game plays keep working
    // only when it is read again.
    if (Init(m_channelCount) && m_configLoaded) LoadConfig();
}

bool Audio::Init(int channelCount) {
    // A second Init starts from nothing: the old channels, classes and sounds are dropped, and
    // LoadConfig has to run again.
    if (m_system) Shutdown();
    m_system = std::make_shared<platform::SoundSystem>();
    // Disabled sound still runs a whole system, only with a silent output, so plays, handles and
    // callbacks go on working.
    if (!m_enabled) m_system->SetOutput(platform::SoundOutput::NoSound);
    m_channelCount = channelCount;
    if (m_system->Init(channelCount) != platform::SoundResult::Ok) {
        m_system->SetOutput(platform::SoundOutput::NoSound);
        if (m_system->Init(channelCount) != platform::SoundResult::Ok) {
            Log(kLogAudio, "sound could not be started with %d channels", channelCount);
            m_system.reset();
            return false;
        }
        Log(kLogAudio, "no sound device: sounds run silently");
    }
    if (m_system->CreateChannelGroup(WideToUtf8(kDefaultClass), m_defaultGroup) != platform::SoundResult::Ok ||
        !m_defaultGroup) {
        // Cleared first, so that Shutdown does not call Release on the result of a failed call.
        m_defaultGroup = nullptr;
        Shutdown();
        return false;
    }
    // Listed like any other class, so it can be found and its volume set by name. Shutdown passes
    // over it in the map and releases it separately, so that it is released once.
    m_classes[kDefaultClass] = m_defaultGroup;
    m_defaultGroup->SetVolume(1.0f);
    return true;
}

bool Audio::LoadConfig() {
    // Set even when the load fails: it records that the list was asked for, and SetEnabled goes by
    // it.
    m_configLoaded = true;
    XmlDocumentCache* cache = XmlDocumentCache::GetInstance();
    XmlNode* root = cache ? cache->Get(kConfigFile) : nullptr;
    if (!root) {
        Log(kLogAudio, "%ls: missing or unreadable; no sound this run", kConfigFile.c_str());
        // With the system closed, every PlaySound returns an empty handle until the next Init.
        Shutdown();
        return false;
    }
    if (!m_system || !m_resources) return false;
    // One pass in document order: the first bad element ends the load and
    // what came before it stays defined.
    for (const XmlNode* child : root->GetChildren()) {
        if (child->GetName() == u"ClassDef") {
            const WString* name = child->FindAttribute(u"name");
            if (!name || name->empty()) {
                Log(kLogAudio, "%ls: a ClassDef without a name ends the sound list", kConfigFile.c_str());
                return false;
            }
            platform::ChannelGroup* group = nullptr;
            if (m_system->CreateChannelGroup(WideToUtf8(*name), group) != platform::SoundResult::Ok || !group)
                return false;
            group->SetVolume(1.0f);
            m_classes[*name] = group;
        } else if (child->GetName() == u"Sound") {
            const WString* name = child->FindAttribute(u"name");
            const WString* source = child->FindAttribute(u"source");
            if (!name || name->empty() || !source || source->empty()) {
                Log(kLogAudio, "%ls: a Sound without a name or a source ends the sound list", kConfigFile.c_str());
                return false;
            }
            // Tested before GetSound takes a reference. Shutdown gives back one reference per map
            // entry, so a second one taken under the same name would have no entry to release it.
            if (m_sounds.count(*name)) {
                Log(kLogAudio, "%ls: sound \"%ls\" defined twice; the list ends there", kConfigFile.c_str(),
                    name->c_str());
                return false;
            }
            const bool streaming = ParseInt(child->GetAttributeOr(u"streaming", u"0")) > 0;
            const uint32_t resource = GetSound(*m_resources, *source, streaming, m_system);
            if (resource == 0) return false;
            SoundDef def;
            def.resource = resource;
            const WString volume = child->GetAttributeOr(u"defaultvolume", WString());
            def.defaultVolume = volume.empty() ? 1.0f : ParseFloat(volume);
            const WString className = child->GetAttributeOr(u"class", WString());
            // Looked up now and not at play time, so a ClassDef must stand above the sounds that
            // use it: a Sound placed before its ClassDef gets no group.
            def.group = FindClass(className.empty() ? kDefaultClass : className);
            const WString priority = child->GetAttributeOr(u"priority", WString());
            def.priority = priority.empty() ? 128 : ParseInt(priority);
            m_sounds[*name] = def;
        }
    }
    return true;
}

void Audio::Update() {
    if (!m_system) return;
    m_system->Update();
    // Runs before the fades, so these are advanced when ended channels have already left the list
    // and the handle table.
    SweepEndedChannels(m_playing.size());
    if (m_fades) m_fades->Update();
}

// Takes things down from the users to the system: channels, classes, sound resources, then the
// system itself, because a ResourceSound can release its sound only while the system exists. The
// handle table stays, so handles given out earlier still have a table to ask.
void Audio::Shutdown() {
    std::vector<std::unique_ptr<platform::SoundChannel>> channels;
    // Moved to a local list because StopAndForget calls the handler, which may come back into
    // Audio while the list is walked.
    channels.swap(m_playing);
    StopAndForget(channels);
    if (m_system) m_system->Update();
    for (auto& [name, group] : m_classes) {
        if (group != m_defaultGroup) group->Release();
    }
    if (m_defaultGroup) m_defaultGroup->Release();
    m_defaultGroup = nullptr;
    m_classes.clear();
    std::map<WString, SoundDef> sounds;
    sounds.swap(m_sounds);
    if (m_resources) {
        for (auto& [name, def] : sounds) m_resources->Release(def.resource);
    }
    if (m_system) {
        m_system->Update();
        m_system->Close();
        m_system.reset();
    }
}

// The channel is set up while paused and let go last, so nothing is heard at a wrong volume, class
// or mute setting. An unknown name, a missing system or a sound that is not loaded gives an empty
// handle.
SoundHandle Audio::PlaySound(const WString& name, bool loop) {
    auto it = m_sounds.find(name);
    if (it == m_sounds.end() || !m_system || !m_resources) return SoundHandle();
    const SoundDef def = it->second;
    auto* resource = dynamic_cast<ResourceSound*>(m_resources->GetResource(def.resource));
    platform::Sound* sound = resource ? resource->GetSound() : nullptr;
    if (!sound) return SoundHandle();
    auto channel = std::make_unique<platform::SoundChannel>();
    if (m_system->PlaySound(*sound, true, *channel, def.priority) != platform::SoundResult::Ok) return SoundHandle();
    platform::SoundChannel* c = channel.get();
    m_playing.push_back(std::move(channel));
    c->SetUserData(this);
    // Sounds are created with the loop flag, so the count decides: 0 plays once, -1 repeats until
    // stopped.
    c->SetLoopCount(loop ? -1 : 0);
    c->SetPosition(0);
    c->SetVolume(def.defaultVolume);
    c->SetChannelGroup(def.group);
    c->SetMode(platform::kChannelSoftware);
    c->SetPriority(def.priority);
    // SetMuted reaches only channels already in the list, so a new one has to take over the
    // current setting.
    c->SetMute(m_muted);
    c->SetPaused(false);
    // The table knows the channel by its address, which stays the same when m_playing grows or is
    // rebuilt, because the vector holds pointers.
    const InstanceHandle entry = m_handles->Add(c, kHandleKindSound);
    SoundHandle handle(entry.GetId(), entry.GetIndex(), entry.GetTable(), name);
    // The new channel is last, and size() - 1 leaves it out: with 4 entries the first 3 are
    // tested, so the sound just started is not taken for an ended one.
    SweepEndedChannels(m_playing.size() - 1);
    return handle;
}

// The file name doubles as the sound's name. The first call adds an entry with the default class,
// volume 1.0 and priority 128, and later calls reuse it. If the list already defines that name,
// its settings apply.
SoundHandle Audio::PlaySoundFile(const WString& fileName) {
    if (!m_sounds.count(fileName)) {
        SoundDef def;
        if (m_system && m_resources) def.resource = GetSound(*m_resources, fileName, false, m_system);
        def.group = m_defaultGroup;
        m_sounds[fileName] = def;
    }
    return PlaySound(fileName, false);
}

// Matches on the decoded sound, not on the name. Channels are kept in the order they were started,
// so when a sound plays several times the oldest one is returned.
SoundHandle Audio::FindPlayingSound(const WString& name) {
    auto it = m_sounds.find(name);
    if (it == m_sounds.end() || !m_resources) return SoundHandle();
    auto* resource = dynamic_cast<ResourceSound*>(m_resources->GetResource(it->second.resource));
    platform::Sound* sound = resource ? resource->GetSound() : nullptr;
    if (!sound) return SoundHandle();
    for (const auto& channel : m_playing) {
        platform::Sound* current = nullptr;
        if (channel->GetCurrentSound(current) == platform::SoundResult::Ok && current == sound) {
            const InstanceHandle entry = m_handles->FindByObject(channel.get());
            return SoundHandle(entry.GetId(), entry.GetIndex(), entry.GetTable());
        }
    }
    return SoundHandle();
}

bool Audio::IsSoundPlaying(const WString& name) { return FindPlayingSound(name).IsPlaying(); }

// This is the defined volume, not that of a playing channel; SoundFadeMgr scales its start and
// target by it.
float Audio::GetSoundVolume(const WString& name) const {
    auto it = m_sounds.find(name);
    return it == m_sounds.end() ? 0.0f : it->second.defaultVolume;
}

platform::ChannelGroup* Audio::FindClass(const WString& className) const {
    auto it = m_classes.find(className);
    return it == m_classes.end() ? nullptr : it->second;
}

void Audio::SetClassVolume(const WString& className, float volume) {
    if (platform::ChannelGroup* group = FindClass(className)) group->SetVolume(volume);
}

// A group whose volume cannot be read also gives -1.
float Audio::GetClassVolume(const WString& className) const {
    platform::ChannelGroup* group = FindClass(className);
    float volume = -1.0f;
    if (!group || group->GetVolume(volume) != platform::SoundResult::Ok) return -1.0f;
    return volume;
}

// Unlike mute, this is not remembered: a sound started after SetPaused(true) plays at once.
void Audio::SetPaused(bool paused) {
    for (const auto& channel : m_playing) channel->SetPaused(paused);
}

void Audio::SetMuted(bool muted) {
    if (muted == m_muted) return;
    m_muted = muted;
    for (const auto& channel : m_playing) channel->SetMute(muted);
}

// Only the first count channels are tested; any after them are kept as they are, and the order
// does not change.
void Audio::SweepEndedChannels(size_t count) {
    // The ended ones leave the list before anyone hears of them, so a
    // callback that plays a sound finds the list whole.
    std::vector<std::unique_ptr<platform::SoundChannel>> ended;
    std::vector<std::unique_ptr<platform::SoundChannel>> kept;
    kept.reserve(m_playing.size());
    for (size_t i = 0; i < m_playing.size(); ++i) {
        if (i < count && !IsChannelAlive(*m_playing[i]))
            ended.push_back(std::move(m_playing[i]));
        else
            kept.push_back(std::move(m_playing[i]));
    }
    m_playing.swap(kept);
    StopAndForget(ended);
}

// Each channel object must still exist when ForgetChannel runs, since its table entry is found by
// address; they are destroyed together at the end.
void Audio::StopAndForget(std::vector<std::unique_ptr<platform::SoundChannel>>& channels) {
    for (const auto& channel : channels) {
        channel->Stop();
        ForgetChannel(channel.get());
    }
    channels.clear();
}

// Shutdown comes here too, so the handler also hears of sounds that were cut off. It must
// therefore still exist, or have been cleared, when Audio is destroyed. A channel without a table
// entry is not reported.
void Audio::ForgetChannel(const platform::SoundChannel* channel) {
    const InstanceHandle entry = m_handles->FindByObject(channel);
    if (entry.IsEmpty()) return;
    if (m_callback) m_callback->OnSoundFinished(entry.GetId(), entry.GetIndex(), entry.GetTable());
    m_handles->Remove(entry);
}

// The counts leave out the command itself: 2 for audio.setclassvolume means three tokens in
// OnConsoleCommand.
const std::vector<Audio::ConsoleCommand>& Audio::ConsoleCommands() {
    static const std::vector<ConsoleCommand> commands = {
        {u"audio.setclassvolume", 2},
        {u"audio.getclassvolume", 1},
        {u"audio.playsound", 1},
        {u"audio.setenabled", 1},
    };
    return commands;
}

void Audio::RegisterConsoleCommands(const CommandRegistrar& registerFunction) {
    // Calling an empty std::function throws, hence the test here and in Print.
    if (!registerFunction) return;
    for (const ConsoleCommand& command : ConsoleCommands()) registerFunction(command.name, command.parameterCount);
}

// Names must match exactly. An unknown command or one with too few tokens does nothing and prints
// nothing.
void Audio::OnConsoleCommand(const std::vector<WString>& tokens) {
    if (tokens.size() < 2) return; // every command takes at least one argument
    const WString& command = tokens[0];
    const WString& argument = tokens[1];
    if (command == u"audio.setclassvolume") {
        if (tokens.size() < 3) return;
        if (!FindClass(argument)) {
            Print(u"Class name doesn't exist");
            return;
        }
        SetClassVolume(argument, ParseFloat(tokens[2]));
    } else if (command == u"audio.getclassvolume") {
        if (!FindClass(argument)) {
            Print(u"Class name doesn't exist");
            return;
        }
        Print(FormatW(u"Class %s at %f", argument.c_str(), double(GetClassVolume(argument))));
    } else if (command == u"audio.playsound") {
        // PlaySound would fail without a word, so the name is tested first. Names added by
        // PlaySoundFile count as well.
        if (!HasSound(argument)) {
            Print(u"Sound name doesn't exist");
            return;
        }
        PlaySound(argument, false);
    } else if (command == u"audio.setenabled") {
        // 0 turns sound off and any other number turns it on; a real change stops what is playing.
        SetEnabled(ParseInt(argument) != 0);
    }
}

void Audio::Print(const WString& line) const {
    if (m_output) m_output(line);
}

} // namespace TolvEngine
