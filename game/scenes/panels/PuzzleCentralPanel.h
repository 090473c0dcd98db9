#pragma once
// The inventory of a puzzle scene: seven cells below the child "list" that
// hold the puzzle items the player picked up. Items of one category share a
// cell; cells past the scene's inventory size are closed.
#include "game/scenes/panels/CentralPanel.h"

#include <vector>

class ItemCell;
class PuzzleItem;

class PuzzleCentralPanel : public CentralPanel {
    TOLV_DECLARE_RCLASS(PuzzleCentralPanel)
    TOLV_DECLARE_LUA_CLASS(PuzzleCentralPanel)

public:
    static constexpr int32_t kCellCount = 7;
    // The balloon's delay when an item joins the inventory.
    static constexpr int32_t kBalloonDelay = 40;

    void Refresh() override;
    void UpdateHover(bool keep) override;
    // Puts the item into its category's cell or the first empty one.
    virtual void AddItem(PuzzleItem* item);
    // One use of the item: it leaves its cell, and comes back while uses are left.
    virtual void RemoveItem(PuzzleItem* item);

    const std::vector<ItemCell*>& GetCells() const { return m_cells; }

protected:
    void OnPanelLoad() override;

private:
    ItemCell* CellFor(const PuzzleItem& item) const;
    ItemCell* CellHolding(const PuzzleItem& item) const;

    std::vector<ItemCell*> m_cells;
};
