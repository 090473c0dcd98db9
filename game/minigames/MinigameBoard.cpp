#include "game/minigames/MinigameBoard.h"

#include "engine/core/time/TimeManager.h"
#include "engine/render/audio/Audio.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

void MinigameBoard::Init(const WString& name) {
    Panel::Init(name);
    SetEventHandler(this);
    SetState(kMinigameStateStart);
}

void MinigameBoard::Setup(SceneInfo* scene, int32_t mode) {
    m_scene = scene;
    m_mode = mode;
}

void MinigameBoard::Update() { StateMachine::Update(); }

void MinigameBoard::CompleteScene() {
    if (!m_scene || m_scene->m_Status == kSceneCompleted) return;
    m_scene->m_Status = kSceneCompleted;
    SetState(kMinigameStateCompleted);
}

void MinigameBoard::CompleteAndGoTo(const WString& sceneName) {
    m_nextSceneName = sceneName;
    if (m_scene) m_scene->m_Status = kSceneCompleted;
    SetState(kMinigameStateFadeIn);
}

void MinigameBoard::OnWrongClick(const WString& sound, float, float) {
    if (!sound.empty()) PlaySound(sound);
}

bool MinigameBoard::AdvanceScenePopup(const WString&) { return false; }

void MinigameBoard::PlaySound(const WString& name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

bool MinigameBoard::IsSoundPlaying(const WString& name) {
    Audio* audio = Audio::GetInstance();
    return audio && audio->IsSoundPlaying(name);
}

void MinigameBoard::StopSound(const WString& name) {
    Audio* audio = Audio::GetInstance();
    if (!audio) return;
    SoundHandle playing = audio->FindPlayingSound(name);
    if (playing.IsPlaying()) playing.Stop();
}

InstanceHandle MinigameBoard::CreateEffect(const WString& effect, float x, float y) {
    return CreateParticleEffect(effect, WString(), x, y);
}

float MinigameBoard::GetFrameTime() const {
    const TimeManager* time = TimeManager::GetInstance();
    return time ? time->GetStepSeconds(kSystemTime) : 0.0f;
}

int32_t MinigameBoard::GetGameMode() const {
    const ProfileInfo* info = GetProfileInfo();
    return info ? int32_t(info->m_GameMode) : 0;
}

WString MinigameBoard::GetSceneName() const { return m_scene ? m_scene->m_Name : WString(); }
