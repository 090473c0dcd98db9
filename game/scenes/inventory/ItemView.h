#pragma once
// The picture of one puzzle item, in an inventory cell or (for a draggable
// scene item) in the scene itself. Picking it up makes the board carry it;
// it follows the cursor until the next click decides where it goes. Its
// outline lets zones test where it was dropped.
#include "engine/ui/widgets/Panel.h"
#include "game/scenes/inventory/DraggableMovie.h"

#include <vector>

class Board;
class IInventoryItem;
class ItemCell;

// The definition of an item's view in the board's scene: the view name and
// the last "_" part of the scene's package, or the view name alone.
TolvEngine::WString ItemViewDefinition(const Board* board, const TolvEngine::WString& viewName);

class ItemView : public TolvEngine::Panel, public DraggableMovie {
    TOLV_DECLARE_RCLASS(ItemView)
    TOLV_DECLARE_LUA_CLASS(ItemView)

public:
    struct Point {
        double x = 0, y = 0;
    };
    // An outline point is the first pixel inward along each ray above this alpha.
    static constexpr uint32_t kOutlineAlpha = 10;
    static constexpr int32_t kOutlineRays = 36;

    ItemView();

    // A click on a view also reaches what lies beneath, such as its cell.
    bool IsEatingMouse(TolvEngine::InstanceHandle) override { return false; }
    void OnDragStart() override;
    void OnDragEnd() override {}
    void ResetPosition() override {}
    void OnDragMove() override {}
    void SetPosition(float x, float y) override;

    // The board carries the view from a zone: it follows the cursor, centred on it.
    void StartCarry(float mouseX, float mouseY);
    // Puts the view back where it was picked up and the board carries nothing.
    void ReturnToCell();
    void RebuildOutline();
    void GetWorldOutline(std::vector<Point>& out);

    // The item the view shows: a scene view's own, else its cell's first.
    IInventoryItem* GetItem() const;
    ItemCell* GetCell() const;
    void SetCell(ItemCell* cell);
    Board* GetBoard() const { return m_board; }
    void SetBoard(Board* board) { m_board = board; }
    void SetSceneItem(IInventoryItem* item) { m_sceneItem = item; }
    const std::vector<Point>& GetOutline() const { return m_outline; }
    float GetOffsetX() const { return m_offsetX; }
    float GetOffsetY() const { return m_offsetY; }
    void SetOffsets(float x, float y) {
        m_offsetX = x;
        m_offsetY = y;
    }

private:
    // The cell by handle: cells and views leave the tree in either order.
    TolvEngine::InstanceHandle m_cell;
    Board* m_board = nullptr;
    IInventoryItem* m_sceneItem = nullptr;
    std::vector<Point> m_outline;
    float m_offsetX = 0, m_offsetY = 0;
};
