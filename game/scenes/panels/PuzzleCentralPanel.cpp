/*
 * Keeps the picked-up puzzle items in a row of cells and shows their messages under the mouse.
 * Loading collects the cells into m_cells, which the other methods walk in order. Refresh closes
 * the cells past the scene's limit; adding an item looks for a cell by category and then for an
 * empty usable one, so Refresh has to run first for the limit to count. Using up an item takes it
 * out of its cell and sends it through the adding path again while uses remain.
 */
#include "game/scenes/panels/PuzzleCentralPanel.h"

#include "engine/core/script/LuaClass.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleItem.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/inventory/ItemCell.h"
#include "game/scenes/inventory/ItemView.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/shell/records/SceneInfo.h"

#include <string>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(PuzzleCentralPanel, "PuzzleCentralPanel", CentralPanel, &CreateNew<PuzzleCentralPanel>,
                          u"PuzzleCentralPanel")

const LuaClassSpec& PuzzleCentralPanel::GetLuaClassSpec() {
    static const LuaClassSpec desc{"PuzzleCentralPanel", {&CentralPanel::GetLuaClassName}, {},
                                   &LuaClass<PuzzleCentralPanel>::ConstructFromLua};
    return desc;
}

namespace {

// Items of this category do not share a cell; they are told apart by their id.
constexpr const char16_t* kNoCategory = u"none";

Puzzle* PuzzleOf(Board* board) { return board ? dynamic_cast<Puzzle*>(board->GetPuzzle()) : nullptr; }

// A combination shows its first message when complete, its second while parts are missing.
void ItemTexts(const PuzzleItem& item, WString& text1, WString& text2) {
    const auto* group = dynamic_cast<const ItemCombination*>(&item);
    // A plain item, or a combination without a definition, falls back to the item's own texts. A
    // definition implies a group, so the later branches can use group without a check.
    const ItemCombinationDefinition* definition = group ? group->GetDefinition() : nullptr;
    if (!definition) {
        text1 = item.GetText1();
        text2 = item.GetText2();
    } else if (group->IsComplete()) {
        text1 = definition->GetMessage1Text1();
        text2 = definition->GetMessage1Text2();
    } else {
        text1 = definition->GetMessage2Text1();
        text2 = definition->GetMessage2Text2();
    }
}

} // namespace

void PuzzleCentralPanel::OnPanelLoad() {
    // The cells are gathered afresh on each load, so pointers from an earlier load are dropped.
    // Without the list the panel has no cells and AddItem does nothing.
    m_cells.clear();
    auto* list = GetChildByName(u"list").GetMovie<Instance_Movie>();
    if (!list) return;
    for (int32_t n = 1; n <= kCellCount; ++n) {
        const WString name = u"cell_" + Utf8ToWide(std::to_string(n));
        // A missing cell is skipped and the next ones move up, so an index in m_cells matches the
        // number in the name only when no cell before it is missing.
        if (auto* cell = list->GetChildByName(name).GetMovie<ItemCell>()) {
            cell->SetOwner(this);
            m_cells.push_back(cell);
        }
    }
}

void PuzzleCentralPanel::Refresh() {
    Board* board = GetBoard();
    const SceneInfo* scene = board ? board->GetScene() : nullptr;
    if (!scene || !PuzzleOf(board)) return;
    // The limit is raised to 0 before the cast, since a negative value would become a huge size_t
    // and close nothing. With seven cells and a limit of 5, indices 5 and 6 are closed, which are
    // cell_6 and cell_7. Cells below the limit are left as they are; nothing is reopened here.
    for (size_t i = size_t(std::max(0, scene->m_MaxInventory)); i < m_cells.size(); ++i) {
        ItemCell* cell = m_cells[i];
        cell->SetState(kCellClosed);
        cell->SetInputEnabled(false);
        if (ItemView* view = cell->GetFirstView()) view->SetDragEnabled(false);
        cell->SetUsable(false);
    }
}

void PuzzleCentralPanel::UpdateHover(bool keep) {
    Instance_Movie* root = UiRoot();
    const Point2 mouse = root ? root->GetLocalMousePosition() : GetLocalMousePosition();
    for (ItemCell* cell : m_cells) {
        auto* item = dynamic_cast<PuzzleItem*>(cell->GetFirstItem());
        if (!item || !m_gamePanel) continue;
        float left = 0, top = 0, right = 0, bottom = 0;
        cell->GetBounds(left, top, right, bottom, true);
        // The edges count as inside. If ShowMessage declines, the search goes on, and the base
        // class gets the hover when no cell showed a message.
        if (mouse.x < left || mouse.x > right || mouse.y < top || mouse.y > bottom) continue;
        WString text1, text2;
        ItemTexts(*item, text1, text2);
        const float position[2] = {item->GetMessage().x, item->GetMessage().y};
        if (m_gamePanel->ShowMessage(text1, text2, cell->GetHandle(), position, true, false)) return;
    }
    CentralPanel::UpdateHover(keep);
}

ItemCell* PuzzleCentralPanel::CellFor(const PuzzleItem& item) const {
    // A cell that already holds the category wins over an empty one, even if the empty one comes
    // earlier.
    if (item.GetCategoryId() != kNoCategory)
        for (ItemCell* cell : m_cells) {
            const auto* first = dynamic_cast<const PuzzleItem*>(cell->GetFirstItem());
            if (first && first->GetCategoryId() == item.GetCategoryId()) return cell;
        }
    // A closed cell would hide the item from the player.
    for (ItemCell* cell : m_cells)
        if (cell->GetItemCount() == 0 && cell->IsUsable()) return cell;
    return nullptr;
}

ItemCell* PuzzleCentralPanel::CellHolding(const PuzzleItem& item) const {
    for (ItemCell* cell : m_cells) {
        const auto* first = dynamic_cast<const PuzzleItem*>(cell->GetFirstItem());
        if (!first) continue;
        // Only the cell's first item is compared. Its category decides when it has one; otherwise
        // the ids must match.
        if (first->GetCategoryId() != kNoCategory ? first->GetCategoryId() == item.GetCategoryId()
                                                  : first->GetId() == item.GetId())
            return cell;
    }
    return nullptr;
}

void PuzzleCentralPanel::AddItem(PuzzleItem* item) {
    ItemCell* cell = item ? CellFor(*item) : nullptr;
    if (!cell) return;
    // The item enters its cell before the count below, so that it is counted too. When no cell was
    // found, the item keeps its state and type.
    item->EnterCell(cell);
    item->SetState(kItemInInventory);
    if (!dynamic_cast<ItemCombination*>(item)) item->SetType(kItemUse);
    Board* board = GetBoard();
    const Puzzle* puzzle = PuzzleOf(board);
    // Counts cells whose first item belongs to a combination, not items: two items sharing one
    // cell count once.
    int32_t combinable = 0;
    for (ItemCell* c : m_cells) {
        const auto* first = dynamic_cast<const PuzzleItem*>(c->GetFirstItem());
        if (first && puzzle && puzzle->FindCombinationDefinition(first)) ++combinable;
    }
    if (board)
        board->ShowTutorialBalloon(combinable > 1 ? u"Game_CombinedItemsBalloon" : u"Game_FirstItemCollectedBalloon",
                                   -1, -1, kBalloonDelay, true);
}

void PuzzleCentralPanel::RemoveItem(PuzzleItem* item) {
    if (!item) return;
    // The count drops before the test below. An item with 2 uses left goes to 1 and is added
    // again, possibly to another cell and with another balloon request; one with 1 use goes to 0
    // and is marked used.
    item->SetUseLeft(item->GetUseLeft() - 1);
    if (ItemCell* cell = CellHolding(*item)) cell->PopItem();
    if (item->GetUseLeft() > 0)
        AddItem(item);
    else
        item->SetState(kItemInUsed);
}
