#pragma once
// The find-the-match pairs mini-game: a grid of cells of dealt kinds; two
// selected cells of one kind empty as a found pair, two of different kinds
// are both deselected. The rings scene ends when only its single ring is
// left, the buttons scene after its six hidden pairs. Kinds and pairs live
// in the scene's FTMDataStore.
#include "game/minigames/MinigameBoard.h"
#include "game/scenes/panels/CounterCentralPanels.h"

#include <vector>

class FTMDataStore;
class FTMItem;

class FTMBoard : public MinigameBoard, public CountingBoard {
    TOLV_DECLARE_RCLASS(FTMBoard)
    TOLV_DECLARE_LUA_CLASS(FTMBoard)

public:
    static constexpr int kMaxDeals = 101;

    void Skip() override;
    bool IsMinigame() override { return true; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    // The board itself takes no clicks: there are no wrong clicks here.
    void OnMouseDown(TolvEngine::InstanceHandle, int32_t) override {}
    void OnMouseUp(TolvEngine::InstanceHandle, int32_t) override {}

    void DealCells();
    bool HasNoEqualNeighbours() const;
    // A cell toggled its selection.
    void OnCellClicked(FTMItem* item);
    void OnPairFound();
    // The hover sound of the scene's cells.
    TolvEngine::WString GetHoverSound() const;

    int32_t GetSelectedCount() const { return m_selectedCount; }
    const std::vector<FTMItem*>& GetCells() const { return m_cells; }
    FTMDataStore* GetDataStore() const { return m_store; }
    int32_t GetPairCount() const { return m_pairs; }
    int32_t GetDealCount() const { return m_deals; }
    // The pairs still to find.
    int32_t GetCountLeft() const override;

private:
    enum Variant { kOther, kRings, kButtons };
    Variant GetVariant() const;
    // The scene's sound of that event, empty in other scenes.
    TolvEngine::WString SceneSound(const char16_t* rings, const char16_t* buttons) const;

    int32_t m_selectedCount = 0;
    FTMDataStore* m_store = nullptr;
    FTMItem* m_first = nullptr;
    FTMItem* m_second = nullptr;
    std::vector<FTMItem*> m_cells;
    int32_t m_cellCount = 0, m_kinds = 0, m_pairs = 0, m_single = -1, m_columns = 0, m_rows = 0;
    int32_t m_deals = 0;
};

// The index of a random 0 in the list (draws from the thread's twister until
// one lands on a 0); -1 when the list holds none.
int PickRandomFreeIndex(const std::vector<int32_t>& list);
