/*
 * Copies settings from the profile and engine into widgets, previews the volumes, and writes the
 * choices back on OK. Init must run first to record the volumes, then OnScreenLoad finds the
 * widgets and fills them, and only then may Update read the sliders. Volumes take effect while the
 * dialog is open, so Cancel has to undo them; the other choices are read from the boxes only in
 * ApplyChoices, so Cancel can simply drop them. Any widget may be absent from the layout, in which
 * case its setting is kept or falls back to a known value.
 */
#include "game/shell/dialogs/OptionsDialog.h"

#include "engine/core/EngineManager.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/render/RenderManager.h"
#include "engine/render/audio/Audio.h"
#include "engine/ui/widgets/CheckBox.h"
#include "engine/ui/widgets/ISlider.h"
#include "game/shell/dialogs/DialogClass.h"
#include "game/shell/dialogs/DialogSupport.h"
#include "game/shell/dialogs/DialogsHost.h"
#include "game/shell/game/Game.h"
#include "game/shell/game/GameCursor.h"
#include "game/shell/records/ProfileInfo.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_DIALOG_CLASS(OptionsDialog)

namespace {

IProfile* CurrentProfile() {
    const IProfileMgr* store = IProfileMgr::GetInstance();
    return store ? store->GetCurrentProfile() : nullptr;
}

void SetChecked(CheckBox* box, bool checked) {
    if (box) box->SetChecked(checked);
}

// The box's state when it exists; a missing box leaves value alone.
void ReadChecked(const CheckBox* box, bool& value) {
    if (box) value = box->IsChecked();
}

void SetClassVolume(const char16_t* name, double volume) {
    if (Audio* audio = Audio::GetInstance()) audio->SetClassVolume(name, float(volume));
}

// The slider's value as a volume; a missing slider keeps the fallback.
double SliderVolume(const ISlider* slider, double fallback) {
    // Sliders run in percent and volumes in fractions, so a slider at 35 gives 0.35; OnScreenLoad
    // multiplies by 100 for the way back.
    return slider ? double(slider->GetValue()) / 100.0 : fallback;
}

} // namespace

void OptionsDialog::Init(const WString& name) {
    Screen::Init(name);
    const IProfile* profile = CurrentProfile();
    // The saved values stay fixed for Cancel, while the live ones follow the sliders. Both start
    // equal, at 0 when there is no profile.
    m_savedMusicVolume = m_liveMusicVolume = profile ? profile->m_MusicVolume : 0.0;
    m_savedEffectsVolume = m_liveEffectsVolume = profile ? profile->m_EffectsVolume : 0.0;
    // Keeps Update away from the sliders until OnScreenLoad has given them their values.
    m_closing = true;
}

void OptionsDialog::OnScreenLoad() {
    m_fullScreen = dynamic_cast<CheckBox*>(GetComponent(u"_UI_FullScreen"));
    m_relaxed = dynamic_cast<CheckBox*>(GetComponent(u"_UI_Relaxed"));
    m_tutorialBalloons = dynamic_cast<CheckBox*>(GetComponent(u"_UI_TutorialBalloons"));
    m_messageBar = dynamic_cast<CheckBox*>(GetComponent(u"_UI_MessageBar"));
    m_customCursor = dynamic_cast<CheckBox*>(GetComponent(u"_UI_CustomCursor"));
    m_widescreen = dynamic_cast<CheckBox*>(GetComponent(u"_UI_Widescreen"));
    m_musicSlider = dynamic_cast<ISlider*>(GetComponent(u"musicSlider"));
    m_effectsSlider = dynamic_cast<ISlider*>(GetComponent(u"effectsSlider"));

    const EngineManager* engine = EngineManager::GetInstance();
    SetChecked(m_fullScreen, engine && engine->IsFullScreen());
    const IProfile* profile = CurrentProfile();
    if (const ProfileInfo* info = GetProfileInfo()) {
        // In this mode the three boxes are locked, and ApplyChoices writes fixed values for the
        // message bar and balloons instead of reading them.
        if (info->m_GameMode == kGameModeSeasonedTraveler) {
            for (CheckBox* box : {m_relaxed, m_tutorialBalloons, m_messageBar})
                if (box) box->SetEnabled(false);
        } else {
            SetChecked(m_relaxed, info->m_GameMode == kGameModeCarefree);
            SetChecked(m_tutorialBalloons, info->m_TutorialBalloonsEnable);
            // The box means that messages are shown, while the profile stores that they are
            // locked, so the value is inverted here and again when it is stored.
            SetChecked(m_messageBar, !info->m_LockMessages);
        }
        SetChecked(m_customCursor, info->m_CustomCursor);
    }
    if (profile) SetChecked(m_widescreen, profile->m_Widescreen);
    if (m_musicSlider) m_musicSlider->SetValue(float(m_savedMusicVolume * 100));
    if (m_effectsSlider) m_effectsSlider->SetValue(float(m_savedEffectsVolume * 100));
    // Cleared last: if Update ran before the sliders were set, it would take their initial
    // positions for a change and write those into the profile.
    m_closing = false;
}

void OptionsDialog::Update() {
    if (!m_closing) {
        IProfile* profile = CurrentProfile();
        // A missing slider returns the live volume itself, so the comparison below finds no
        // change. Profile and audio are written only when a value differs from the last one seen.
        const double music = SliderVolume(m_musicSlider, m_liveMusicVolume);
        if (music != m_liveMusicVolume) {
            m_liveMusicVolume = music;
            if (profile) profile->m_MusicVolume = music;
            SetClassVolume(u"Music", music);
        }
        const double effects = SliderVolume(m_effectsSlider, m_liveEffectsVolume);
        if (effects != m_liveEffectsVolume) {
            m_liveEffectsVolume = effects;
            if (profile) profile->m_EffectsVolume = effects;
            SetClassVolume(u"Effects", effects);
        }
    }
    Screen::Update();
}

void OptionsDialog::SetVolumes(double music, double effects) {
    if (IProfile* profile = CurrentProfile()) {
        profile->m_MusicVolume = music;
        profile->m_EffectsVolume = effects;
    }
    SetClassVolume(u"Music", music);
    SetClassVolume(u"Effects", effects);
}

void OptionsDialog::Close(bool ok) {
    // Set before anything is restored or applied, so that a later Update cannot write the slider
    // positions over the result.
    m_closing = true;
    if (ok) ApplyChoices();
    else SetVolumes(m_savedMusicVolume, m_savedEffectsVolume);
    Screen::Close(ok);
}

void OptionsDialog::ApplyChoices() {
    EngineManager* engine = EngineManager::GetInstance();
    // The display mode is switched only when the box disagrees with the engine, which spares a
    // needless change on each OK.
    if (m_fullScreen && engine && m_fullScreen->IsChecked() != engine->IsFullScreen())
        engine->SetFullScreen(m_fullScreen->IsChecked());

    IProfile* profile = CurrentProfile();
    ProfileInfo* info = GetProfileInfo();
    // Taken before the mode is changed below, because the later branches need to know the mode the
    // dialog was showing.
    const bool seasoned = info && info->m_GameMode == kGameModeSeasonedTraveler;
    // Ticking the box sets both modes to Carefree, and clearing it resets only the current one. A
    // game that was relaxed once therefore stays Carefree for the high scores, even if the box is
    // cleared later.
    if (info && !seasoned && m_relaxed) {
        // The high scores keep the mode the game was started in unless play becomes relaxed.
        if (m_relaxed->IsChecked()) info->m_GameMode = info->m_GameModeForHighScores = kGameModeCarefree;
        else info->m_GameMode = kGameModeFirstTimeVisitor;
        // The pause button and the book's clock are refreshed after the new mode is stored, since
        // they present the state of the game mode.
        if (Board* board = CurrentBoard()) GetDialogsHost().UpdatePauseButton(board);
        if (MapScreen* book = CurrentBook()) GetDialogsHost().UpdateHudClock(book);
    }
    if (profile) ReadChecked(m_fullScreen, profile->m_PrefersFullscreen);
    if (info) {
        if (seasoned) {
            // The values are forced, so whatever the disabled boxes display has no influence.
            info->m_LockMessages = true;
            info->m_TutorialBalloonsEnable = false;
        } else {
            if (m_messageBar) info->m_LockMessages = !m_messageBar->IsChecked();
            ReadChecked(m_tutorialBalloons, info->m_TutorialBalloonsEnable);
        }
        if (m_customCursor) {
            info->m_CustomCursor = m_customCursor->IsChecked();
            const Game* game = Game::GetInstance();
            if (GameCursor* cursor = game ? game->GetCursor() : nullptr) {
                // The cursor gets its new state before the refresh, so the change shows at once
                // and not only after a restart.
                cursor->SetEnabled(info->m_CustomCursor);
                cursor->Refresh();
            }
        }
    }
    if (profile && m_widescreen) {
        profile->m_Widescreen = m_widescreen->IsChecked();
        RenderManager* render = RenderManager::GetInstance();
        // The device is reset only if the renderer's setting really differs; the profile is
        // updated either way.
        if (render && render->GetWidescreen() != profile->m_Widescreen) {
            render->SetWidescreen(profile->m_Widescreen);
            render->ResetDevice();
        }
    }
    if (engine) engine->UpdateWidescreenBars();
    // Stores the final slider positions, including a move made since the last Update.
    SetVolumes(SliderVolume(m_musicSlider, m_liveMusicVolume), SliderVolume(m_effectsSlider, m_liveEffectsVolume));
}
