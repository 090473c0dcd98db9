#pragma once
// One inventory cell: a stack of items of which the first is shown and
// draggable, a counter "items_num" for how many it holds, and the cell's
// hover and press looks as states.
#include "engine/ui/StateMachine.h"
#include "engine/ui/widgets/Panel.h"

#include <utility>
#include <vector>

class Board;
class IInventoryItem;
class ItemView;

enum ItemCellState : int32_t {
    kCellNormal = 0,
    kCellHover = 1,
    kCellPressed = 2,
    kCellClosed = 4,
    kCellClosedToo = 5,
};

class ItemCell : public TolvEngine::Panel, public TolvEngine::StateMachine {
    TOLV_DECLARE_RCLASS(ItemCell)
    TOLV_DECLARE_LUA_CLASS(ItemCell)

public:
    static constexpr const char16_t* kHitAreaDefinition = u"inventory_slot_increase";

    ItemCell() = default;

    void Init(const TolvEngine::WString& name) override;
    void OnEnterState(int32_t state) override;
    void OnExitState(int32_t) override {}
    void OnUpdateState(int32_t) override {}

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseEnter(TolvEngine::InstanceHandle handle) override;
    void OnMouseLeave(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseUpOutside(TolvEngine::InstanceHandle handle, int32_t button) override;

    void PlaceItem(IInventoryItem* item);
    void PopItem();
    IInventoryItem* GetFirstItem() const { return m_items.empty() ? nullptr : m_items.front().first; }
    ItemView* GetFirstView() const { return m_items.empty() ? nullptr : ViewAt(0); }
    size_t GetItemCount() const { return m_items.size(); }
    void UpdateCounter();
    void UpdateStackVisibility();
    // The counter's frame: the number of items shown (one less while the first is carried).
    int32_t GetCounterValue() const;
    void ShowCounter(int32_t value);
    bool IsActive() const;

    void SetOwner(TolvEngine::Instance_Movie* owner) { m_owner = owner; }
    void SetUsable(bool on) { m_usable = on; }
    bool IsUsable() const { return m_usable; }
    void SetSkipNextClick(bool on) { m_skipNextClick = on; }
    bool IsSkippingNextClick() const { return m_skipNextClick; }
    bool IsPressed() const { return m_pressed; }

    // The board the cell's inventory serves.
    Board* OwnerBoard() const;

private:
    ItemView* ViewAt(size_t index) const;

    bool m_pressed = false;
    bool m_usable = true;
    bool m_skipNextClick = false;
    TolvEngine::Instance_Movie* m_owner = nullptr;
    // The stack, first shown; views by handle, since the owner's list may go first.
    std::vector<std::pair<IInventoryItem*, TolvEngine::InstanceHandle>> m_items;
    TolvEngine::InstanceHandle m_counter;
};
