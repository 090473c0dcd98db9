/*
 * Shows and hides a popup's panel and, when asked, blocks the board's list input while the panel
 * is up. A show that blocks the list needs a hide with changeListActive set as well, or the list
 * stays blocked.
 */
#include "game/puzzles/PopupPanel.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/puzzles/ActiveZoneAction.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PuzzleBoard.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(PopupPanel, "PopupPanel", Panel, &CreateNew<PopupPanel>, u"PopupPanel")

const LuaClassSpec& PopupPanel::GetLuaClassSpec() {
    static const LuaClassSpec desc{"PopupPanel", {&Panel::GetLuaClassName}, {},
                                   &LuaClass<PopupPanel>::ConstructFromLua};
    return desc;
}

PopupPanel::~PopupPanel() = default;

// The base panel has no use for the action, but it owns it by now and so must delete it.
void PopupPanel::OnCallEvent(ActiveZoneAction* action, Puzzle*) { delete action; }

void PopupPanel::HidePanel(bool changeListActive) {
    SetVisible(false);
    m_shown = 0;
    m_changeListActive = changeListActive;
    if (changeListActive && m_owner && m_owner->GetBoard()) m_owner->GetBoard()->SetListInputBlocked(false);
}

void PopupPanel::ShowPanel(bool changeListActive, bool toFront) {
    SetVisible(true);
    m_shown = 1;
    m_changeListActive = changeListActive;
    m_moveToFront = toFront;
    if (changeListActive && m_owner && m_owner->GetBoard()) m_owner->GetBoard()->SetListInputBlocked(true);
    if (toFront) MoveToFront();
}
