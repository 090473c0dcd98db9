#pragma once
// The options: full screen, relaxed (Carefree) play, tutorial balloons, the
// message bar, the custom cursor, widescreen, and the music and effects
// volumes. The volumes follow the sliders while they move; Cancel puts back
// those of when the dialog opened, OK stores every choice in the profile.
#include "engine/ui/screens/Screen.h"

namespace TolvEngine {
class CheckBox;
class ISlider;
} // namespace TolvEngine

class OptionsDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(OptionsDialog)
    TOLV_DECLARE_LUA_CLASS(OptionsDialog)

public:
    OptionsDialog() = default;

    void Init(const TolvEngine::WString& name) override;
    void OnScreenLoad() override;
    void Update() override;
    void Close(bool ok) override;

    bool IsClosing() const { return m_closing; }
    double GetSavedMusicVolume() const { return m_savedMusicVolume; }
    double GetSavedEffectsVolume() const { return m_savedEffectsVolume; }

private:
    void ApplyChoices();
    void SetVolumes(double music, double effects);

    TolvEngine::CheckBox* m_fullScreen = nullptr;
    TolvEngine::CheckBox* m_relaxed = nullptr;
    TolvEngine::CheckBox* m_tutorialBalloons = nullptr;
    TolvEngine::CheckBox* m_messageBar = nullptr;
    TolvEngine::CheckBox* m_customCursor = nullptr;
    TolvEngine::CheckBox* m_widescreen = nullptr;
    TolvEngine::ISlider* m_musicSlider = nullptr;
    TolvEngine::ISlider* m_effectsSlider = nullptr;
    double m_savedMusicVolume = 0, m_savedEffectsVolume = 0;
    double m_liveMusicVolume = 0, m_liveEffectsVolume = 0;
    bool m_closing = true;
};
