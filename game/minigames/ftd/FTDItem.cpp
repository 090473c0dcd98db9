/*
 * Ties one candidate difference on screen to its board: Bind looks up the marks and click areas by
 * name and makes this object the areas' event handler, and a left press is passed on to the board.
 * The other methods work through the handles Bind stored, so Bind comes first. Hiding or marking
 * the difference also ends its clicks, and showing it again does not bring them back.
 */
#include "game/minigames/ftd/FTDItem.h"

#include "engine/core/WString.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/minigames/ftd/FTDBoard.h"

using namespace TolvEngine;

namespace {

bool StartsWith(const WString& text, const char16_t* prefix) { return text.rfind(prefix, 0) == 0; }

void SetShown(const InstanceHandle& handle, bool on) {
    if (Instance_Base* instance = handle.GetMovie<Instance_Base>()) instance->SetVisible(on);
}

bool IsShown(const InstanceHandle& handle) {
    const Instance_Base* instance = handle.GetMovie<Instance_Base>();
    return instance && instance->IsVisible();
}

} // namespace

// The click areas were given a pointer to this object, so it must be taken back before the object
// goes.
FTDItem::~FTDItem() { DisableClicks(); }

void FTDItem::Bind(const InstanceHandle& movie) {
    m_movie = movie;
    Instance_Movie* difference = movie.GetMovie<Instance_Movie>();
    if (!difference) return;
    // A parent of another type leaves m_board null, and OnMouseDown then ignores the press.
    m_board = dynamic_cast<FTDBoard*>(difference->GetParent());
    std::vector<InstanceHandle> children;
    difference->GetChildren(children, true);
    for (const InstanceHandle& child : children) {
        const Instance_Base* instance = child.GetMovie<Instance_Base>();
        if (!instance) continue;
        const WString& name = instance->GetName();
        if (StartsWith(name, u"item_check")) m_itemMark = child;
        if (StartsWith(name, u"empty_check")) m_emptyMark = child;
        if (name == u"item_clicklistener") m_itemListener = child;
        if (name == u"empty_clicklistener") m_emptyListener = child;
    }
    for (const InstanceHandle* listener : {&m_itemListener, &m_emptyListener}) {
        Instance_Movie* area = listener->GetMovie<Instance_Movie>();
        if (!area) continue;
        area->SetEatingMouse(true);
        area->SetEventHandler(this);
    }
    m_bound = true;
}

void FTDItem::SetActive(bool on) {
    SetShown(m_movie, on);
    if (!on) DisableClicks();
}

void FTDItem::SetMarked(bool on) {
    SetShown(m_itemMark, on);
    SetShown(m_emptyMark, on);
    if (on) DisableClicks();
}

bool FTDItem::IsMarked() const { return IsShown(m_itemMark) && IsShown(m_emptyMark); }

void FTDItem::DisableClicks() {
    if (Instance_Movie* difference = m_movie.GetMovie<Instance_Movie>()) difference->SetEatingMouse(false);
    for (const InstanceHandle* listener : {&m_itemListener, &m_emptyListener}) {
        Instance_Movie* area = listener->GetMovie<Instance_Movie>();
        // Another handler set on the area in the meantime is left in place.
        if (area && area->GetEventHandler() == this) area->SetEventHandler(nullptr);
    }
}

WString FTDItem::GetName() const {
    const Instance_Base* difference = m_movie.GetMovie<Instance_Base>();
    return difference ? difference->GetName() : WString();
}

// A mark named "item_check" on the difference "d1" gives "item_check_d1"; without a mark the id is
// "_d1".
WString FTDItem::GetZoneName() const {
    const Instance_Base* mark = m_itemMark.GetMovie<Instance_Base>();
    return (mark ? mark->GetName() : WString()) + u"_" + GetName();
}

void FTDItem::OnMouseDown(InstanceHandle, int32_t button) {
    if (button == 0 && m_board) m_board->OnDifferenceFound(this);
}
