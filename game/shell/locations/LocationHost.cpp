#include "game/shell/locations/LocationHost.h"

#include "engine/render/audio/Audio.h"
#include "engine/render/audio/SoundFadeMgr.h"

using namespace TolvEngine;

namespace {
LocationHost s_defaultHost;
LocationHost* s_host = nullptr;

constexpr float kMusicFadeOutSeconds = 1.0f;
} // namespace

void LocationHost::PlaySound(const WString& name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

void LocationHost::FadeOutMusic(const WString& name) {
    if (SoundFadeMgr* fades = SoundFadeMgr::GetInstance())
        fades->FadeOut(name, kMusicFadeOutSeconds, SoundFadeMgr::kDefault, 0.0f, false, false);
}

LocationHost& GetLocationHost() { return s_host ? *s_host : s_defaultHost; }

void SetLocationHost(LocationHost* host) { s_host = host; }
