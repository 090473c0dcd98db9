/*
 * Shows the number of differences left, which the board pushes to it; on loading, the panel
 * registers with the current board and fetches the first count itself.
 */
#include "game/minigames/ftd/FTDCentralPanel.h"

#include "game/minigames/ftd/FTDBoard.h"
#include "game/scenes/panels/PanelPieces.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(FTDCentralPanel, "FTDCentralPanel", CentralPanel, &CreateNew<FTDCentralPanel>,
                          u"FTDCentralPanel")
const LuaClassSpec& FTDCentralPanel::GetLuaClassSpec() {
    static const LuaClassSpec desc{"FTDCentralPanel", {&CentralPanel::GetLuaClassName}, {},
                                   &LuaClass<FTDCentralPanel>::ConstructFromLua};
    return desc;
}

// The current board is compared with m_board before use, so a board already gone is not touched,
// and a newer panel's registration stays.
FTDCentralPanel::~FTDCentralPanel() {
    // The board may outlive a replaced panel.
    if (FTDBoard* board = FTDBoard::GetInstance(); board && board == m_board && board->GetCentralPanel() == this)
        board->SetCentralPanel(nullptr);
}

// The text is looked up first because the count is written into it at the end.
void FTDCentralPanel::OnPanelLoad() {
    m_leftText = panelpieces::TextChild(GetMovieHandle(), u"left_text");
    Refresh();
    m_board = FTDBoard::GetInstance();
    if (!m_board) return;
    m_board->SetCentralPanel(this);
    ShowDifferencesLeft(m_board->GetLeftCount());
}

void FTDCentralPanel::ShowDifferencesLeft(int32_t count) {
    panelpieces::SetText(m_leftText, panelpieces::Decimal(count));
}
