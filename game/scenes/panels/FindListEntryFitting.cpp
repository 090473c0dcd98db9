// The find-list entry's operations that work on the board's rows: counting a
// find, renaming a group and fitting a name to its row.
#include "engine/core/strings/StringTable.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/panels/CentralPanel.h"
#include "game/scenes/panels/FindList.h"
#include "game/scenes/panels/GamePanel.h"
#include "game/scenes/panels/PanelHost.h"
#include "game/scenes/panels/PanelPieces.h"
#include "game/shell/records/FindListEntry.h"

#include <algorithm>
#include <string>

using namespace TolvEngine;
using namespace panelpieces;

namespace {

GamePanel* PanelOf(Board* board) { return board ? GetPanelHost().GetGamePanel(board) : nullptr; }

// The plural may be a string-table reference: resolved here, since the count
// in front of it keeps the row's text from being resolved as a whole.
WString Counted(uint32_t n, const WString& name) { return Decimal(n) + u" " + ResolveText(name); }

} // namespace

void FindListEntry::CountFound(Board* board, bool refresh) {
    if (m_Count <= 1) {
        m_Count = 0;
        m_Found = true;
    } else {
        --m_Count;
    }
    if (!board) return;
    UpdateGroupName(board);
    if (GamePanel* panel = refresh ? PanelOf(board) : nullptr) panel->RefreshCentralPanel();
}

void FindListEntry::UpdateGroupName(Board* board) {
    if (!m_IsGroup) return;
    const uint32_t n = m_Count != 0 ? m_Count : m_MaxCount;
    GamePanel* panel = PanelOf(board);
    const int32_t width = panel ? panel->GetListTextWidth() : 0;
    if (n < 2) {
        m_DisplayName = m_ViewName;
        FitText(board, width, m_ViewName);
        return;
    }
    // The fitted name may still carry the count before this find.
    const WString previous = Decimal(int64_t(n) + 1) + u" ";
    if (m_FittedName.compare(0, previous.size(), previous) == 0) m_FittedName.erase(0, previous.size());
    if (m_Count != 0 || n != m_MaxCount) {
        m_DisplayName = Counted(n, m_ViewPlural);
        m_ShortName = Counted(n, m_FittedName);
    } else {
        FitText(board, width, Counted(n, m_ViewPlural));
        m_DisplayName = Counted(n, m_ViewPlural);
    }
}

int32_t FindListEntry::FitText(Board* board, int32_t maxWidth, const WString& text) {
    GamePanel* gamePanel = PanelOf(board);
    CentralPanel* central = gamePanel ? gamePanel->GetCentralPanel() : nullptr;
    if (!central) return 0;
    const InstanceHandle row = central->GetChildByName(FindList::kMeasuringRow);
    const InstanceHandle measure = TextChild(row, u"text");
    if (!measure.IsValid()) return 0;

    const WString t = text.empty() ? GetShownName() : text;
    if (RenderedWidth(measure, t) <= maxWidth) {
        m_ShortName = m_FittedName = t;
        return 0;
    }
    const int32_t maxReduce = GetMaxFontReduce();
    for (int32_t k = 1; k <= maxReduce; ++k) {
        const InstanceHandle reduced = TextChild(row, u"text" + Decimal(k));
        if (reduced.IsValid() && RenderedWidth(reduced, t) <= maxWidth) return k;
    }
    size_t cut = t.size();
    for (size_t length = 1; length <= t.size(); ++length) {
        if (RenderedWidth(measure, t.substr(0, length)) > maxWidth) {
            cut = length;
            break;
        }
    }
    if (cut <= 3) return 0;
    m_ShortName = m_FittedName = t.substr(0, cut - 3) + u"...";
    // Above every reduced font, so that the row always shows the cut name.
    return std::max(kCutName, maxReduce + 1);
}
