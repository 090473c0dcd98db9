/*
 * Stacks item views in an inventory slot and decides what a click on the slot does with the item
 * the board carries. Each stack entry pairs an item with the handle of its view; new entries go in
 * at the front, and the front view is the one that can be dragged. Placing and popping refresh the
 * counter after the stack has changed, because which views show depends on both. ItemView starts
 * and ends the carrying and reports back through the counter and the skip flag.
 */
#include "game/scenes/inventory/ItemCell.h"

#include "engine/render/audio/Audio.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/inventory/IInventoryItem.h"
#include "game/scenes/inventory/ItemView.h"
#include "game/scenes/panels/CentralPanel.h"
#include "game/shell/game/Game.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>
#include <cmath>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(ItemCell, "ItemCell", Panel, &CreateNew<ItemCell>, u"ItemCell")

const LuaClassSpec& ItemCell::GetLuaClassSpec() {
    static const LuaClassSpec desc{"ItemCell", {&Panel::GetLuaClassName}, {}, &LuaClass<ItemCell>::ConstructFromLua};
    return desc;
}

namespace {

void PlayEffect(const char16_t* name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

Board* CurrentBoard() {
    const Game* game = Game::GetInstance();
    return game ? game->GetCurrentBoard() : nullptr;
}

} // namespace

// For a package named "park_night" the view name "key" becomes "key_night". Without a board, a
// scene or an underscore the view name is returned unchanged.
WString ItemViewDefinition(const Board* board, const WString& viewName) {
    // The scene package's name after its last "_" picks the scene's variant.
    const SceneInfo* scene = board ? board->GetScene() : nullptr;
    const size_t cut = scene ? scene->m_Package.rfind(u'_') : WString::npos;
    return cut == WString::npos ? viewName : viewName + u"_" + scene->m_Package.substr(cut + 1);
}

Board* ItemCell::OwnerBoard() const {
    // The cell serves the board of its inventory panel; the game's current board otherwise.
    auto* central = dynamic_cast<CentralPanel*>(m_owner);
    Board* board = central ? central->GetBoard() : nullptr;
    return board ? board : CurrentBoard();
}

// Null both for an index past the stack and for a view that no longer exists, so callers test the
// result even when the stack has entries.
ItemView* ItemCell::ViewAt(size_t index) const {
    return index < m_items.size() ? m_items[index].second.GetMovie<ItemView>() : nullptr;
}

void ItemCell::Init(const WString& name) {
    Panel::Init(name);
    SetEventHandler(this);
    m_pressed = false;
    m_usable = true;
    m_skipNextClick = false;
}

void ItemCell::OnEnterState(int32_t state) { SetFrame(state); }

bool ItemCell::IsActive() const {
    const auto closed = [](int32_t s) { return s == kCellClosed || s == kCellClosedToo; };
    // The requested state counts too, so a cell already asked to close stops reacting before the
    // change takes effect.
    return !closed(GetState()) && !closed(GetRequestedState());
}

void ItemCell::OnLoad(InstanceHandle handle) {
    Panel::OnLoad(handle);
    // Load events for other handles must not look up the counter again or reset the cell's state.
    if (!IsOwnLoad(handle)) return;
    m_counter = GetChildByName(u"items_num");
    SetState(kCellNormal);
}

int32_t ItemCell::GetCounterValue() const {
    if (auto* counter = m_counter.GetMovie<Instance_Movie>()) return counter->GetCurrentFrame();
    // Without a counter movie the full stack size stands in, so the stack then looks as if nothing
    // is being carried.
    return int32_t(m_items.size());
}

void ItemCell::ShowCounter(int32_t value) {
    if (auto* counter = m_counter.GetMovie<Instance_Movie>()) {
        // The frame number is the count itself, so the movie is stopped to keep it there;
        // GetCounterValue reads the same frame back.
        counter->SetFrame(std::max(value, 0));
        counter->SetPlaying(false);
    }
    UpdateStackVisibility();
}

void ItemCell::UpdateCounter() { ShowCounter(int32_t(m_items.size())); }

void ItemCell::UpdateStackVisibility() {
    if (m_items.empty()) return;
    const int32_t shown = GetCounterValue();
    for (size_t i = 0; i < m_items.size(); ++i) {
        ItemView* view = ViewAt(i);
        if (!view) continue;
        // The second view shows only while the counter is one below the stack size, which is how a
        // pick-up is recognised. With 3 items and the counter at 2, the next item appears in the
        // cell under the carried one; at 3 it is hidden again.
        const bool visible = i == 0 || (i == 1 && int32_t(m_items.size()) - shown == 1);
        view->SetVisible(visible);
    }
}

// Builds the view, fits it into the cell and puts it on top of the stack. Each early return comes
// before the item is given its cell, so a failed call leaves both the item and the stack
// unchanged.
void ItemCell::PlaceItem(IInventoryItem* item) {
    Instance_Movie* list = m_owner ? m_owner->GetChildByName(u"list").GetMovie<Instance_Movie>() : nullptr;
    if (!item || !list) return;
    Board* board = OwnerBoard();
    const WString definition = ItemViewDefinition(board, item->GetViewName());
    ItemView* view = ::CreateInstanceOfClass(list, definition, item->GetViewName() + u"_" + item->GetItemId(), u"ItemView")
                         .GetMovie<ItemView>();
    if (!view) return;
    view->SetCentreOnCursor(true);
    view->SetEndOnButtonUp(false);
    view->SetCell(this);
    view->SetBoard(board);

    // The hit area, centred on the view; how far it reaches left and up.
    float left = 0, top = 0, right = 0, bottom = 0;
    InstanceHandle bounds = view->GetChildByName(u"bounds");
    if (!bounds.IsValid()) {
        // Centred on the picture as it is before the area joins it.
        view->GetBounds(left, top, right, bottom, true);
        bounds = view->CreateInstance(kHitAreaDefinition, u"bounds");
        if (auto* area = bounds.GetMovie<Instance_Base>()) {
            // Half the difference in size centres the area on the picture. A 60 wide picture with
            // a 100 wide area gives floor(30 - 50) = -20, and that overhang is kept as the offset;
            // an area smaller than the picture gives an offset of 0.
            const float x = std::floor((right - left) / 2 - area->GetWidth(true) / 2);
            const float y = std::floor((bottom - top) / 2 - area->GetHeight(true) / 2);
            area->SetPosition(x, y);
            view->SetOffsets(std::min(x, 0.0f), std::min(y, 0.0f));
        }
    }
    const float cellW = GetWidth(true), cellH = GetHeight(true);
    const float viewW = view->GetWidth(true), viewH = view->GetHeight(true);
    // The smaller ratio wins, so the view fits both ways with a small margin. A 100 by 80 cell and
    // a 192 by 39 view give min(96 / 192, 78 / 39) = 0.5. Views that already fit are not enlarged.
    const float s = viewW > 0 && viewH > 0 ? std::min((cellW - 4) / viewW, (cellH - 2) / viewH) : 1.0f;
    // A cell without a picture of its own has no size to fit the view into.
    if (s > 0 && s < 1) view->SetScaleXY(s, s);
    const float shownW = view->GetWidth(true), shownH = view->GetHeight(true);
    // This runs after scaling because it needs the shown size. It also goes through
    // ItemView::SetPosition, which records the spot as the view's rest position.
    view->SetPosition(std::floor(GetLocalX() + cellW * 0.5f - shownW * 0.5f - s * view->GetOffsetX()),
                      std::floor(GetLocalY() + cellH * 0.5f - shownH * 0.5f - s * view->GetOffsetY()));
    // Must run before the insert below, while GetFirstView still means the previous top of the
    // stack.
    if (ItemView* first = GetFirstView()) {
        first->SetDragEnabled(false);
        view->MoveInFrontOf(first->GetHandle());
    }
    view->Attach(view->GetHandle());
    view->SetDragEnabled(true);
    item->SetCell(this);
    m_items.insert(m_items.begin(), {item, view->GetHandle()});
    UpdateCounter();
    view->RebuildOutline();
}

// Removes the front item together with its view. The item itself is not deleted here, only told
// that it has no cell.
void ItemCell::PopItem() {
    if (m_items.empty()) return;
    IInventoryItem* item = m_items.front().first;
    // Fetched before the erase, after which the front entry would be the next item's.
    ItemView* view = GetFirstView();
    if (item) item->SetCell(nullptr);
    m_items.erase(m_items.begin());
    if (view) {
        // The board has to let go of the view before it is deleted, or it would keep a pointer to
        // it.
        if (Board* board = view->GetBoard(); board && board->GetCarriedItem() == view) board->SetCarriedItem(nullptr);
        view->SetCell(nullptr);
        view->SetBoard(nullptr);
        view->Delete(true);
    }
    // PlaceItem turned dragging off for this view when it was covered; now on top, it gets it
    // back.
    if (ItemView* first = GetFirstView()) {
        first->SetDragEnabled(true);
    } else {
        SetState(m_usable ? kCellNormal : kCellClosed);
        m_pressed = false;
    }
    UpdateCounter();
}

void ItemCell::OnMouseEnter(InstanceHandle) {
    if (!IsActive() || m_pressed) return;
    PlayEffect(u"ui_01_button_on_mouse_over");
    SetState(kCellHover);
}

void ItemCell::OnMouseLeave(InstanceHandle) {
    if (!IsActive() || m_pressed) return;
    SetState(kCellNormal);
}

void ItemCell::OnMouseDown(InstanceHandle, int32_t button) {
    Board* board = OwnerBoard();
    // Button 1 cancels the carrying even over a closed cell, since this comes before the IsActive
    // test.
    if (button == 1) {
        if (board && board->GetCarriedItem()) board->CancelDrag();
        return;
    }
    if (button != 0 || !IsActive()) return;
    // ItemView::OnDragStart sets this flag when it picks up the cell's item. Without the skip, the
    // press would find the first view being carried and send it straight back.
    if (m_skipNextClick) {
        m_skipNextClick = false;
        return;
    }
    m_pressed = true;
    SetState(kCellPressed);
    ItemView* first = GetFirstView();
    if (board && first && board->GetCarriedItem() == first) first->ReturnToCell();
}

void ItemCell::OnMouseUp(InstanceHandle, int32_t button) {
    if (button != 0 || !IsActive()) return;
    m_pressed = false;
    SetState(kCellNormal);
    Board* board = OwnerBoard();
    ItemView* held = board ? board->GetCarriedItem() : nullptr;
    if (!held) return;
    if (m_items.empty()) {
        held->ReturnToCell();
        PlayEffect(u"ui_60_wrong_action_puzzles");
    } else if (GetFirstView() == held) {
        // Releasing over the cell the item came from keeps it carried, so this leaves before the
        // carried item is cleared below. Putting it back takes a new press, handled in
        // OnMouseDown.
        return;
    } else if (GetFirstItem() && GetFirstItem()->TakeItem(held->GetItem())) {
        PlayEffect(u"ui_26_item_sets_on_place");
    } else {
        held->ReturnToCell();
        PlayEffect(u"ui_60_wrong_action_puzzles");
    }
    // ReturnToCell clears this itself when the view is the carried one; the call matters after
    // TakeItem has accepted the item.
    board->SetCarriedItem(nullptr);
}

void ItemCell::OnMouseUpOutside(InstanceHandle, int32_t button) {
    if (button != 0 || !IsActive()) return;
    // If this stayed set, OnMouseEnter and OnMouseLeave would go on ignoring the cursor.
    m_pressed = false;
    SetState(kCellNormal);
}
