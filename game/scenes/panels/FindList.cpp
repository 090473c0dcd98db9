/*
 * Keeps a column of row widgets in step with a scene's find-list entries. BuildRows creates one
 * row per entry, found ones included, so that row i belongs to entry i; the dots row and the
 * fillers come after them. Update relies on that order to spot new finds and scroll what lies
 * below. Entries belong to the scene record and are fetched anew for each use.
 */
#include "game/scenes/panels/FindList.h"

#include "engine/ui/widgets/Component.h"
#include "game/scenes/panels/ISpyListElement.h"
#include "game/scenes/panels/PanelHost.h"
#include "game/scenes/panels/PanelPieces.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/SceneInfo.h"

using namespace TolvEngine;

FindList::FindList(Board* board, Component* panel) : m_board(board), m_panel(panel) {
    // FindListEntry::FitText measures names against this row, so it has to exist but not be seen.
    if (panel) panelpieces::Show(panel->GetChildByName(kMeasuringRow), false);
}

// Defined here because the header only forward-declares ISpyListElement, which the row pointers
// need complete to delete.
FindList::~FindList() = default;

std::vector<std::unique_ptr<FindListEntry>>* FindList::Entries() const {
    SceneInfo* scene = m_board ? GetPanelHost().GetScene(m_board) : nullptr;
    return scene ? &scene->m_FindList : nullptr;
}

// Appends to m_rows without clearing it, so call DeleteRows before building again.
void FindList::BuildRows() {
    auto* entries = Entries();
    if (!entries || entries->empty() || !m_panel) return;
    m_lastShown = 0;
    int32_t placed = 0, shown = 0;
    for (size_t i = 0; i < entries->size(); ++i) {
        FindListEntry* entry = (*entries)[i].get();
        auto row = std::make_unique<ISpyListElement>(this, entry, layout.rowTemplate);
        if (entry->m_Found) {
            row->SetRowVisible(false);
        } else {
            // Only unfound entries take a place: if entry 2 is found, entry 3 gets place 2, at 50
            // + 20 * 2 = 90 with the default layout.
            row->SetPosition(layout.x, layout.firstY + layout.rowStep * float(placed++));
            if (shown < layout.visibleRows) {
                row->SetRowVisible(true);
                entry->m_IsInISpyList = true;
                ++shown;
                m_lastShown = int32_t(i);
            } else {
                // Waits below the list until finds make room.
                row->SetRowVisible(false);
            }
        }
        m_rows.push_back(std::move(row));
    }
    if (layout.showMore) AddMoreRow();
    if (layout.useFillers && !layout.fillerTemplate.empty()) {
        // Fillers continue from the first free place. With 18 rows shown out of 20, the first two
        // fillers are visible and the rest wait hidden below.
        for (int32_t j = 0; j < layout.visibleRows; ++j, ++shown) {
            auto filler = std::make_unique<ISpyListElement>(this, u"plug_" + panelpieces::Decimal(j),
                                                            layout.fillerTemplate);
            filler->SetFiller(true);
            filler->SetPosition(layout.x, layout.firstY + layout.rowStep * float(shown));
            filler->SetRowVisible(shown < layout.visibleRows);
            m_rows.push_back(std::move(filler));
        }
    }
}

void FindList::AddMoreRow() {
    if (m_rows.empty()) return;
    auto more = std::make_unique<ISpyListElement>(this, u"...", kMoreTemplate);
    more->SetPosition(layout.x, layout.firstY + layout.rowStep * float(layout.visibleRows + 1));
    // The dots row is not in m_rows yet, so the size less one is the last entry's index: with 25
    // entries and index 19 shown last, 19 < 24 shows the dots.
    more->SetRowVisible(m_lastShown < int32_t(m_rows.size()) - 1);
    m_rows.push_back(std::move(more));
}

void FindList::DeleteRows() { m_rows.clear(); }

void FindList::Update() {
    if (m_rows.empty()) return;
    auto* entries = Entries();
    float scroll = 0;
    const size_t entryRows = entries ? std::min(entries->size(), m_rows.size()) : 0;
    for (size_t p = 0; p < entryRows; ++p) {
        const FindListEntry* entry = (*entries)[p].get();
        ISpyListElement& row = *m_rows[p];
        // Skips rows whose entry was replaced since building, and finds already dealt with, so
        // each find scrolls the list once.
        if (row.GetEntry() != entry || row.IsFoundHandled()) continue;
        if (entry->m_Found) {
            row.SetFoundHandled(true);
            row.OnFound();
            // Adds up down the list: a row below two new finds moves by two steps.
            scroll += layout.rowStep;
            AdvanceLastShown();
        } else {
            row.UpdateTextPopup();
            row.ScrollBy(scroll);
        }
    }
    for (auto& row : m_rows)
        if (row->IsFiller()) row->ScrollBy(scroll);
    for (auto& row : m_rows) row->Update();
    if (layout.showMore) {
        ISpyListElement& more = *m_rows.back();
        const bool waiting = m_lastShown < int32_t(m_rows.size()) - 2;
        if (waiting) more.ShowText(u"...");
        more.SetRowVisible(waiting);
    }
}

void FindList::AdvanceLastShown() {
    auto* entries = Entries();
    if (!entries || entries->empty()) return;
    const int32_t last = int32_t(entries->size()) - 1;
    // Passes over entries already found: from 19, with 20 found and 21 not, it stops at 21.
    while (m_lastShown < last) {
        ++m_lastShown;
        if (!(*entries)[size_t(m_lastShown)]->m_Found) break;
    }
}
