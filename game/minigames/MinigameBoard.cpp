/*
 * Carries out the mini-games' requests by passing each to the service that owns it: the scene
 * board, the game panel, the puzzle, the audio or the mouse registry. Panel, puzzle, audio and
 * registry are looked up at each call and not kept, and where one is absent the call does nothing
 * or returns a neutral value such as false or a default point.
 */
#include "game/minigames/MinigameBoard.h"

#include "engine/render/audio/Audio.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

void MinigameBoard::GoToScene(const WString& sceneName) { CompleteAndGoTo(sceneName); }

void MinigameBoard::ReportWrongClick(const WString& sound, float x, float y) { OnWrongClick(true, sound, x, y); }

void MinigameBoard::ReportPlayerAction() { OnPlayerAction(); }

void MinigameBoard::RefreshCentralPanel() {
    if (IGamePanel* panel = GetGamePanel()) panel->RefreshCentralPanel();
}

bool MinigameBoard::AdvanceScenePopup(const WString& name) {
    const ::Puzzle* puzzle = dynamic_cast<::Puzzle*>(GetPuzzle());
    Popup* popup = puzzle ? puzzle->FindScenePopup(name) : nullptr;
    if (!popup) return false;
    // A popup past frame 0 stays where it is and the result is still true: true means that the
    // popup exists, not that it moved.
    if (popup->GetFrameIndex() == 0) popup->GotoNextFrame();
    return true;
}

void MinigameBoard::PlaySound(const WString& name, bool looped) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, looped);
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

float MinigameBoard::GetFrameTime() const { return BoardFrameSeconds(); }

int32_t MinigameBoard::GetGameMode() const {
    const ProfileInfo* info = GetProfileInfo();
    return info ? int32_t(info->m_GameMode) : 0;
}

WString MinigameBoard::GetSceneName() const { return m_scene ? m_scene->m_Name : WString(); }

// Measured in the UI root movie's space when there is one; otherwise the registry's mouse position
// is used, and with neither the result is a default point.
Point2 MinigameBoard::GetScreenMouse() {
    if (Instance_Movie* root = UiRoot()) return root->GetLocalMousePosition();
    const InstanceRegistry* registry = InstanceRegistry::GetInstance();
    return registry ? Point2{float(registry->GetMouseX()), float(registry->GetMouseY())} : Point2{};
}
