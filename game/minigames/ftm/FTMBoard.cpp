/*
 * Deals a grid of cells, tracks up to two selected ones and empties them when their kinds match.
 * OnLoad picks the settings by scene name, takes the layout from the saved store or deals a new
 * one, and fills m_cells. From then on the cells report their toggles to OnCellClicked, which
 * leads to OnPairFound and, after the last pair, to the scene's end. Kinds live both in the cells
 * and in the store, and the two are written together so that a reload finds the current grid.
 */
#include "game/minigames/ftm/FTMBoard.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/Log.h"
#include "engine/core/random/Random.h"
#include "game/minigames/ftm/FTMDataStore.h"
#include "game/minigames/ftm/FTMItem.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(FTMBoard, "FTMBoard", MinigameBoard, &CreateNew<FTMBoard>, u"FTMBoard")

const LuaClassSpec& FTMBoard::GetLuaClassSpec() {
    static const LuaClassSpec desc{"FTMBoard", {&Board::GetLuaClassName}, {}, &LuaClass<FTMBoard>::ConstructFromLua};
    return desc;
}

namespace {

// The single field is a zero-based kind dealt to one cell, or -1 for none. Cells hold kinds one
// higher, as 0 means empty: single 17 shows up as kind 18.
struct FTMSettings {
    const char16_t* scene;
    int32_t frame, cells, kinds, pairs, single, columns, rows;
};

// The rings fill the grid exactly, 1 + 2 * 12 = 25. The buttons' six pairs take 12 cells, and the
// other 13 each get a kind of their own, using 19 of the 27.
constexpr FTMSettings kRingsSettings{u"ftm_rings_scene", 0, 25, 18, 12, 17, 5, 5};
constexpr FTMSettings kButtonsSettings{u"ftm_buttons_scene", 1, 25, 27, 6, -1, 5, 5};
const WString kButtonsNextScene = u"dressing_room_scene_2";
// Where the rings' end effect shows when no ring is left to show it on.
constexpr float kRingsEffectX = 612, kRingsEffectY = 384;

} // namespace

int PickRandomFreeIndex(const std::vector<int32_t>& list) {
    // Without a 0 the loop below would not end, and an empty list would divide by zero.
    if (std::find(list.begin(), list.end(), 0) == list.end()) return -1;
    Random::Twister& generator = Random::GetThreadGenerator();
    for (;;) {
        const size_t index = Random::Next(generator) % list.size();
        if (list[index] == 0) return int(index);
    }
}

FTMBoard::Variant FTMBoard::GetVariant() const {
    const WString name = GetSceneName();
    if (name == kRingsSettings.scene) return kRings;
    if (name == kButtonsSettings.scene) return kButtons;
    return kOther;
}

WString FTMBoard::SceneSound(const char16_t* rings, const char16_t* buttons) const {
    switch (GetVariant()) {
    case kRings: return rings;
    case kButtons: return buttons;
    default: return WString();
    }
}

WString FTMBoard::GetHoverSound() const {
    switch (GetVariant()) {
    case kRings: return u"mg_ftm_ring_on_mouse_over";
    case kButtons: return u"mg_ftm_buttons_on_over";
    default: return u"mg_ftd_ring_on_mouse_over";
    }
}

void FTMBoard::Skip() {
    switch (GetVariant()) {
    case kRings: CompleteScene(); break;
    case kButtons:
        if (m_scene) m_scene->m_Status = kSceneCompleted;
        GoToScene(kButtonsNextScene);
        break;
    default: break;
    }
}

void FTMBoard::OnLoad(InstanceHandle handle) {
    if (handle != GetMovieHandle() || !m_scene || !m_cells.empty()) return;
    const Variant variant = GetVariant();
    if (variant == kOther) return;
    const FTMSettings& settings = variant == kRings ? kRingsSettings : kButtonsSettings;
    m_cellCount = settings.cells, m_kinds = settings.kinds, m_pairs = settings.pairs;
    m_single = settings.single, m_columns = settings.columns, m_rows = settings.rows;
    SetFrame(settings.frame);

    const bool restore = m_scene->m_HasDataStore && dynamic_cast<FTMDataStore*>(m_scene->GetDataStore());
    if (restore) {
        m_store = static_cast<FTMDataStore*>(m_scene->GetDataStore());
        if (m_store->m_ItemsNumbers.size() != size_t(m_cellCount)) {
            Log(kLogXml, "find-the-match store of \"%ls\" holds %u cells instead of %d; missing cells are empty",
                GetSceneName().c_str(), unsigned(m_store->m_ItemsNumbers.size()), m_cellCount);
            // Resizing cuts a long list and pads a short one with 0, the kind of an emptied cell.
            m_store->m_ItemsNumbers.resize(size_t(m_cellCount), 0);
        }
    } else {
        m_store = new FTMDataStore();
        m_store->m_ItemsNumbers.assign(size_t(m_cellCount), 0);
        m_store->m_PairsFound = 0;
        m_scene->SetDataStore(m_store);
    }
    for (int32_t i = 0; i < m_cellCount; ++i) {
        Instance_Base* child = GetChildByName(FormatW(u"item_%d", i)).GetMovie<Instance_Base>();
        FTMItem* cell = child && child->IsKindOf(FTMItem::GetStaticClass()) ? static_cast<FTMItem*>(child) : nullptr;
        if (!cell) {
            Log(kLogInstances, "find-the-match board \"%ls\": no cell \"item_%d\"", GetName().c_str(), i);
            continue;
        }
        cell->SetBoard(this);
        cell->SetIndex(i);
        if (restore) cell->SetKind(m_store->m_ItemsNumbers[size_t(i)]);
        m_cells.push_back(cell);
    }
    // A restored grid is kept as it lies; dealing again would bring back the pairs already found.
    if (restore) return;
    for (m_deals = 1;; ++m_deals) {
        DealCells();
        // The last allowed deal stays even if equal kinds touch, which bounds the loop.
        if (m_deals == kMaxDeals || HasNoEqualNeighbours()) break;
    }
}

void FTMBoard::DealCells() {
    const int32_t single = m_single >= 0 ? 1 : 0;
    // These checks keep the draws below from giving -1, which would then be used as an index:
    // enough kinds for one per pair and per leftover cell, enough kinds besides the single for the
    // pairs, and enough cells. For the rings: 18 + 12 >= 25, 17 >= 12 and 25 >= 25.
    if (m_kinds + m_pairs < m_cellCount || m_kinds - single < m_pairs || m_cellCount < single + 2 * m_pairs) return;
    std::vector<int32_t> cells(size_t(m_cellCount), 0), used(size_t(m_kinds), 0);
    if (m_single >= 0) {
        used[size_t(m_single)] = 1;
        cells[size_t(PickRandomFreeIndex(cells))] = m_single + 1;
    }
    for (int32_t pair = 0; pair < m_pairs; ++pair) {
        const int kind = PickRandomFreeIndex(used);
        used[size_t(kind)] = 1;
        for (int twice = 0; twice < 2; ++twice) cells[size_t(PickRandomFreeIndex(cells))] = kind + 1;
    }
    for (int32_t& cell : cells) {
        if (cell != 0) continue;
        const int kind = PickRandomFreeIndex(used);
        used[size_t(kind)] = 1;
        cell = kind + 1;
    }
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i < m_cells.size()) m_cells[i]->SetKind(cells[i]);
        m_store->m_ItemsNumbers[i] = cells[i];
    }
}

bool FTMBoard::HasNoEqualNeighbours() const {
    const auto kindAt = [this](int32_t i) { return size_t(i) < m_cells.size() ? m_cells[size_t(i)]->GetKind() : 0; };
    // Comparing right and down covers each touching pair once, and the last cell has neither
    // neighbour. With 5 columns, cell 4 ends its row, since (4 + 1) % 5 is 0, so it is compared
    // with cell 9 but not with cell 5.
    for (int32_t i = 0; i + 1 < m_cellCount; ++i) {
        const int32_t kind = kindAt(i);
        if (kind == 0) continue;
        if ((i + 1) % m_columns != 0 && kindAt(i + 1) == kind) return false;
        if (i < m_columns * (m_rows - 1) && kindAt(i + m_columns) == kind) return false;
    }
    return true;
}

// The cell has already flipped its own selection, so its state tells whether to fill or clear a
// slot. The count goes back to 0 after a second selection, matching or not, so a deselect meets at
// most one filled slot.
void FTMBoard::OnCellClicked(FTMItem* item) {
    if (item->IsSelected()) {
        (m_selectedCount != 0 ? m_second : m_first) = item;
        ++m_selectedCount;
    } else {
        (item == m_first ? m_first : m_second) = nullptr;
        --m_selectedCount;
    }
    WString sound;
    if (m_selectedCount == 2 && m_first && m_second && m_first->GetKind() == m_second->GetKind()) {
        PlaySound(SceneSound(u"mg_08_click_on_ring_good", u"mg_ftm_good_click"));
        OnPairFound();
        return;
    }
    if (m_selectedCount == 2) {
        m_selectedCount = 0;
        if (m_first) m_first->Deselect();
        if (m_second) m_second->Deselect();
        m_first = m_second = nullptr;
        sound = SceneSound(u"mg_10_click_on_ring_wrong", u"mg_ftm_wrong_click");
    } else {
        sound = SceneSound(u"mg_07_click_on_ring", u"mg_ftm_on_click");
    }
    if (!sound.empty()) PlaySound(sound);
}

void FTMBoard::OnPairFound() {
    if (!m_first || !m_second || !m_store) return;
    for (FTMItem* cell : {m_first, m_second}) {
        cell->SetKind(0);
        if (size_t(cell->GetIndex()) < m_store->m_ItemsNumbers.size()) m_store->m_ItemsNumbers[size_t(cell->GetIndex())] = 0;
    }
    // Raised before the panel refresh, so that GetCountLeft already gives the new number.
    ++m_store->m_PairsFound;
    RefreshCentralPanel();
    m_selectedCount = 0;
    m_first = m_second = nullptr;
    if (m_store->m_PairsFound < m_pairs) return;
    PlaySound(u"mg_09_click_on_ring_last");
    switch (GetVariant()) {
    case kRings: {
        float x = kRingsEffectX, y = kRingsEffectY;
        // The first cell not yet emptied is the leftover ring, and the effect is centred on its
        // bounds.
        for (FTMItem* cell : m_cells) {
            if (cell->IsRemovedCell() || !cell->GetHandle().IsValid()) continue;
            float left, top, right, bottom;
            cell->GetBounds(left, top, right, bottom, true);
            x = (left + right) / 2, y = (top + bottom) / 2;
            break;
        }
        CreateEffect(u"zpk6_ftm_rings_complete", x, y);
        CompleteScene();
        break;
    }
    case kButtons:
        if (m_scene) m_scene->m_Status = kSceneCompleted;
        GoToScene(kButtonsNextScene);
        break;
    default: break;
    }
}

// A saved count above the number of pairs gives 0 rather than a negative number.
int32_t FTMBoard::GetCountLeft() const { return m_store ? std::max(0, m_pairs - m_store->m_PairsFound) : 0; }
