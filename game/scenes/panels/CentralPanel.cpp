/*
 * Keeps a panel's list of things to find in step with its entries, and clears the hover message
 * when nothing claims it. The board is reached through the game panel, so without one there is no
 * board and UpdateHover does nothing. Refresh decides whether the rows can stay or have to be
 * rebuilt, then refreshes each row.
 */
#include "game/scenes/panels/CentralPanel.h"

#include "game/scenes/panels/FindList.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/scenes/panels/ISpyListElement.h"
#include "game/scenes/panels/PanelHost.h"
#include "game/shell/records/FindListEntry.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(CentralPanel, "CentralPanel", Panel, &CreateNew<CentralPanel>, u"CentralPanel")

const LuaClassSpec& CentralPanel::GetLuaClassSpec() {
    static const LuaClassSpec desc{"CentralPanel", {&Panel::GetLuaClassName}, {},
                                   &LuaClass<CentralPanel>::ConstructFromLua};
    return desc;
}

TOLV_IMPLEMENT_LUA_RCLASS(EmptyCentralPanel, "EmptyCentralPanel", CentralPanel, &CreateNew<EmptyCentralPanel>,
                          u"EmptyCentralPanel")

const LuaClassSpec& EmptyCentralPanel::GetLuaClassSpec() {
    static const LuaClassSpec desc{"EmptyCentralPanel", {&CentralPanel::GetLuaClassName}, {},
                                   &LuaClass<EmptyCentralPanel>::ConstructFromLua};
    return desc;
}

CentralPanel::CentralPanel() = default;

CentralPanel::~CentralPanel() = default;

Board* CentralPanel::GetBoard() const { return m_gamePanel ? m_gamePanel->GetBoard() : nullptr; }

// A list that is already set gets the new panel's board, or null when the panel is null.
void CentralPanel::SetGamePanel(GamePanel* panel) {
    m_gamePanel = panel;
    if (m_findList) m_findList->SetBoard(GetBoard());
}

// Takes ownership of the list; the one held before is destroyed.
void CentralPanel::SetFindList(FindList* list) { m_findList.reset(list); }

void CentralPanel::OnLoad(InstanceHandle handle) {
    if (!IsOwnLoad(handle)) return;
    Panel::OnLoad(handle);
    OnPanelLoad();
    m_loaded = true;
    // Runs after OnPanelLoad, so whatever that sets up is in place before rows are built.
    if (m_refreshOnLoad) Refresh();
}

void CentralPanel::OnUpdate(InstanceHandle handle) {
    if (!IsOwnLoad(handle)) return;
    if (m_findList) m_findList->Update();
}

void CentralPanel::Refresh() {
    FindList* list = GetFindList();
    if (!list) return;
    const auto* entries = list->Entries();
    const int32_t entryCount = entries ? int32_t(entries->size()) : 0;
    const auto& rows = list->GetRows();
    // Rows that stand for entries, without the extra ones: 12 rows with a "more" row and 3 fillers
    // leave 8, which should equal the entry count.
    const int32_t base = int32_t(rows.size()) - (list->layout.showMore ? 1 : 0) -
                         (list->layout.useFillers ? list->layout.visibleRows : 0);
    bool rebuild = base != entryCount;
    // For these kinds the count alone is not enough: with 5 entries still unfound but only 4
    // visible entry rows, the rows are rebuilt.
    if (GetListKind() == 1 || GetListKind() == 2) {
        int32_t shown = 0, open = 0;
        for (const auto& row : rows)
            if (row->GetEntry() && row->IsRowVisible()) ++shown;
        if (entries)
            for (const auto& entry : *entries)
                if (!entry->m_Found) ++open;
        rebuild = rebuild || open > shown;
    }
    if (rows.empty()) {
        list->BuildRows();
    } else if (rebuild) {
        list->DeleteRows();
        list->BuildRows();
    }
    // Asks for the rows again, as they may have just been rebuilt.
    for (const auto& row : list->GetRows()) row->Refresh();
}

void CentralPanel::UpdateHover(bool keep) {
    Board* board = GetBoard();
    if (!m_gamePanel || !board) return;
    // A hover shown by the puzzle is left alone. Otherwise keep leaves the present message
    // standing, and without it the empty message below replaces it.
    switch (GetPanelHost().OfferPuzzleHover(board, keep)) {
    case PanelHost::Hover::kShown:
        return;
    case PanelHost::Hover::kNotShown:
        if (keep) return;
        break;
    case PanelHost::Hover::kNoPuzzle:
        if (keep) return;
        break;
    }
    const float nowhere[2] = {GamePanel::kNoPosition, GamePanel::kNoPosition};
    m_gamePanel->ShowMessage(WString(), WString(), InstanceHandle(), nowhere, false, true);
}
