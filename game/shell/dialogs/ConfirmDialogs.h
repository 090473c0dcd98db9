#pragma once
// The two questions of the player list: "start a new player?" (the game
// restarts from the intro) and "delete this player?" (the list hears
// "Delete Profile"). Any button closes them, accepted for "okButton".
#include "engine/ui/screens/Screen.h"

class ConfirmDialog : public TolvEngine::Screen {
public:
    void OnButtonClick(TolvEngine::Button* button) override;
};

class ConfirmAddDialog : public ConfirmDialog {
    TOLV_DECLARE_RCLASS(ConfirmAddDialog)
    TOLV_DECLARE_LUA_CLASS(ConfirmAddDialog)

public:
    void OnScreenLoad() override;
    void Close(bool ok) override;
};

class ConfirmDeleteDialog : public ConfirmDialog {
    TOLV_DECLARE_RCLASS(ConfirmDeleteDialog)
    TOLV_DECLARE_LUA_CLASS(ConfirmDeleteDialog)

public:
    void OnScreenLoad() override;
    void Close(bool ok) override;

    const TolvEngine::WString& GetProfileName() const { return m_profileName; }
    void SetProfileName(const TolvEngine::WString& name) { m_profileName = name; }

private:
    TolvEngine::WString m_profileName;
};
