#pragma once
// The pause-and-settings menu of the book and of the scenes: it opens the
// player list (only from the book), the options, help, credits, high scores
// and more games, and quits through a confirmation (or through the board's
// own dialog in the scenes that have one). "Quit Game" ends the program.
#include "engine/ui/screens/Screen.h"

class MainMenuDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(MainMenuDialog)
    TOLV_DECLARE_LUA_CLASS(MainMenuDialog)

public:
    // The left edge of the area dialogs opened in a scene are centred in.
    static constexpr float kScenePanelRight = 200.0f;

    MainMenuDialog() = default;

    void OnScreenLoad() override;
    void OnButtonClick(TolvEngine::Button* button) override;
    void OnScreenMessage(const TolvEngine::WString& message, const TolvEngine::WString& argument) override;

    bool IsFromScene() const { return m_fromScene; }
    void SetFromScene(bool fromScene) { m_fromScene = fromScene; }

private:
    bool m_fromScene = false;
};

// In a scene, a screen is centred right of the scene's left panel; in the
// book it stays where it opened.
void CenterBesideScenePanel(const TolvEngine::InstanceHandle& screen);
