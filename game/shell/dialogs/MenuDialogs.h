#pragma once
// The smaller dialogs of the main menu and the book: the quit confirmation,
// the paged help, the scene's objective and the real-life caption.
#include "engine/ui/screens/Screen.h"

// "okButton" asks every open screen to quit the game; other buttons close it.
class ConfirmQuitDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(ConfirmQuitDialog)
    TOLV_DECLARE_LUA_CLASS(ConfirmQuitDialog)

public:
    void OnButtonClick(TolvEngine::Button* button) override;
};

// The pages are the frames of "helpFrames", turned by "prevButton" and "nextButton".
class HelpDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(HelpDialog)
    TOLV_DECLARE_LUA_CLASS(HelpDialog)

public:
    void OnScreenLoad() override;
    void OnButtonClick(TolvEngine::Button* button) override;

private:
    void UpdatePageButtons();
};

// Only "cancelButton" acts: it closes the dialog and the scene goes on.
class ObjectiveDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(ObjectiveDialog)
    TOLV_DECLARE_LUA_CLASS(ObjectiveDialog)

public:
    void OnButtonClick(TolvEngine::Button* button) override;
};

// Frames the caption text with its two ornaments, 8 units from the text.
class RealZPDialog : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(RealZPDialog)
    TOLV_DECLARE_LUA_CLASS(RealZPDialog)

public:
    static constexpr float kOrnamentGap = 8.0f;

    void OnLoad(TolvEngine::InstanceHandle handle) override;
};
