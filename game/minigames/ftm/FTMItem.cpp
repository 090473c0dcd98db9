/*
 * Turns mouse events on a cell into selection and light changes and reports each toggle to the
 * board. Init makes the cell its own event handler, OnLoad does the same for the light child, and
 * the board sets the kind, where 0 takes the cell out of play.
 */
#include "game/minigames/ftm/FTMItem.h"

#include "engine/core/classes/RInstanceClass.h"
#include "game/minigames/ftm/FTMBoard.h"

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(FTMItem, "FTMItem", Instance_Movie, &CreateNew<FTMItem>, u"FTMItem")

const LuaClassSpec& FTMItem::GetLuaClassSpec() {
    static const LuaClassSpec desc{"FTMItem", {&Instance_Movie::GetLuaClassName}, {},
                                   &LuaClass<FTMItem>::ConstructFromLua};
    return desc;
}

void FTMItem::Init(const WString& name) {
    Instance_Movie::Init(name);
    SetEventHandler(this);
}

void FTMItem::SetLightFrame(int32_t frame) {
    if (Instance_Movie* light = m_light.GetMovie<Instance_Movie>()) light->SetFrame(frame);
}

void FTMItem::SetKind(int32_t kind) {
    m_kind = kind;
    SetFrame(kind);
    // Nothing here resets m_removed, so a cell once emptied stays out of play.
    if (kind != 0) return;
    m_removed = true;
    m_selected = false;
    SetLightFrame(kLightNormal);
}

void FTMItem::Deselect() {
    m_selected = false;
    SetLightFrame(kLightNormal);
}

bool FTMItem::IsLightEvent(const InstanceHandle& handle) const {
    // With a light child, events for the cell itself are ignored; without one, the cell's own
    // events count.
    if (!m_light.IsValid()) return true;
    const Instance_Base* instance = handle.GetMovie<Instance_Base>();
    return instance && instance->GetName() == u"light";
}

void FTMItem::OnLoad(InstanceHandle handle) {
    if (handle != GetMovieHandle()) return;
    m_light = GetChildByName(u"light");
    if (Instance_Movie* light = m_light.GetMovie<Instance_Movie>()) light->SetEventHandler(this);
}

void FTMItem::OnMouseDown(InstanceHandle handle, int32_t button) {
    if (m_removed || button != 0 || !IsLightEvent(handle)) return;
    m_selected = !m_selected;
    // Set before the board is told, because OnCellClicked may deselect or empty this cell, and its
    // light must then stay normal.
    SetLightFrame(m_selected ? kLightSelected : kLightNormal);
    if (m_board) m_board->OnCellClicked(this);
}

void FTMItem::OnMouseEnter(InstanceHandle handle) {
    if (m_removed || !IsLightEvent(handle)) return;
    if (m_board) m_board->PlaySound(m_board->GetHoverSound());
    SetLightFrame(kLightHovered);
}

void FTMItem::OnMouseLeave(InstanceHandle handle) {
    if (m_removed || !IsLightEvent(handle)) return;
    SetLightFrame(m_selected ? kLightSelected : kLightNormal);
}
