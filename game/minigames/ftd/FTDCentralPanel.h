#pragma once
// The find-the-difference scenes' central panel: how many differences are left.
#include "game/scenes/panels/CentralPanel.h"

class FTDBoard;

class FTDCentralPanel : public CentralPanel {
    TOLV_DECLARE_RCLASS(FTDCentralPanel)
    TOLV_DECLARE_LUA_CLASS(FTDCentralPanel)

public:
    ~FTDCentralPanel() override;

    // The board pushes its count; nothing to pull.
    void Refresh() override {}
    void ShowDifferencesLeft(int32_t count);
    FTDBoard* GetFTDBoard() const { return m_board; }

protected:
    void OnPanelLoad() override;

private:
    TolvEngine::InstanceHandle m_leftText;
    FTDBoard* m_board = nullptr;
};
