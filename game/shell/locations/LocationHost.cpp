/*
 * Supplies the host that Location talks to: the one installed with SetLocationHost, or a static
 * default whose answers stop a sign click at its first check. The two sound calls have bodies in
 * the base class, so a host that does not override them shares these, and they do nothing while
 * Audio or SoundFadeMgr has no instance.
 */
#include "game/shell/locations/LocationHost.h"

#include "engine/render/audio/Audio.h"
#include "engine/render/audio/SoundFadeMgr.h"

using namespace TolvEngine;

namespace {

// Without a game: the loading animation counts as shown, there is no book
// and no board, so nothing on the road into a scene happens.
class NoGameHost final : public LocationHost {
public:
    bool IsLoadingShown() const override { return true; }
    void SetLoading(bool, bool) override {}
    void SetGameState(int) override {}
    void SetCursorKind(int) override {}
    int GetNewGameMode() const override { return 0; }
    void SetNewGameMode(int) override {}
    void LoadResourceGroupOnce(const WString&) override {}
    void SetCurrentBoard(Board*) override {}
    // Differs from kBookStateIdle, so Location::OnSignClicked returns false before any other host
    // call.
    int GetBookState(const MapScreen*) const override { return -1; }
    void SetBookState(MapScreen*, int) override {}
    void HideBook(MapScreen*) override {}
    void OpenLetter(MapScreen*, const WString&) override {}
    bool GetSignBounds(const InstanceHandle&, SignBounds&) const override { return false; }
    void StartOldPhotoSign(const InstanceHandle&, float) override {}
    void CreateEnteringEffect(MapScreen*, const WString&, float, float, Location*) override {}
    // Null sends Location::StartScene to AbandonSceneStart, which is empty here.
    Board* CreateBoard(const SceneInfo&) override { return nullptr; }
    void SetupBoard(Board*, MapScreen*, SceneInfo*, int) override {}
    void AbandonSceneStart(MapScreen*) override {}
    void RestartCurrentLevel(MapScreen*) override {}
};

NoGameHost s_defaultHost;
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

// The installed host is kept as a bare pointer, so it must be replaced or reset with null before
// it is destroyed.
LocationHost& GetLocationHost() { return s_host ? *s_host : s_defaultHost; }

void SetLocationHost(LocationHost* host) { s_host = host; }
