/*
 * Turns the audio callback's raw parts back into a handle and compares it with the shared channels
 * to update their record.
 */
#include "game/shell/game/MusicMgr.h"

#include "engine/render/audio/Audio.h"

using namespace TolvEngine;

MusicMgr::MusicMgr(float volume) : m_volume(volume) {}

MusicMgr::~MusicMgr() {
    Audio* audio = Audio::GetInstance();
    if (audio && audio->GetCallbackHandler() == this) audio->SetCallbackHandler(nullptr);
}

void MusicMgr::Install() {
    if (Audio* audio = Audio::GetInstance()) audio->SetCallbackHandler(this);
}

void MusicMgr::OnSoundFinished(int32_t id, uint32_t index, HandleTable* table) {
    OnSoundEnd(SoundHandle(id, index, table));
}

void MusicMgr::OnSoundEnd(const SoundHandle& ended) {
    Channels& channels = GetChannels();
    // While a switch is under way, the end of the music channel leaves the recorded name alone.
    if (ended == channels.music && !m_switching) {
        channels.currentMusic.clear();
    } else if (ended == channels.second && channels.secondPlaying) {
        channels.secondPlaying = false;
    }
}

MusicMgr::Channels& MusicMgr::GetChannels() {
    // Made on the first call and shared from then on, so the record outlasts a MusicMgr.
    static Channels channels;
    return channels;
}
