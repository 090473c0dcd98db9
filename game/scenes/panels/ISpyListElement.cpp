/*
 * Runs one find-list row from the creation of its cell to its deletion. The constructors create
 * the cell and look up its named children, and Refresh then fits the entry's name into the text
 * field and sets picture and counter. ScrollBy and OnFound start timed states, which OnUpdateState
 * advances on later updates. The row also writes to its entry: the display name of a group and
 * whether the row is shown.
 */
#include "game/scenes/panels/ISpyListElement.h"

#include "engine/core/time/TimeManager.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/widgets/Component.h"
#include "game/scenes/panels/FindList.h"
#include "game/scenes/panels/PanelHost.h"
#include "game/scenes/panels/PanelPieces.h"
#include "game/shell/records/FindListEntry.h"

#include <algorithm>
#include <cmath>

using namespace TolvEngine;
using namespace panelpieces;

namespace {
// Rows that show the number of a group's items in their counter.
constexpr const char16_t* kCounterTemplate = u"FindListItemNoStripe_img_counter_text";
constexpr const char16_t* kCounterTemplate7 = u"FindListItemNoStripe_img_counter_text7";
// The longest frame step a countdown takes.
constexpr float kMaxFrameSeconds = 0.05f;

// A slow frame of 0.3 seconds counts as 0.05, so a one-second countdown takes about 20 updates or
// more and cannot vanish in a single stall. Without a time manager the step is 0 and countdowns
// stand still.
float FrameSeconds() {
    const TimeManager* time = TimeManager::GetInstance();
    return time ? std::min(time->GetStepSeconds(kSystemTime), kMaxFrameSeconds) : 0.0f;
}

bool IsDigits(const WString& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}
} // namespace

// Turns "H_2_lamp_07" into "lamp_": the tail "07" goes first, then the prefix "H_2_". The
// underscore before the number stays, so frame labels must carry it too.
WString PictureLabel(const WString& id) {
    WString label = id;
    // The longest tail that reads as a non-zero number, or as "0".
    for (size_t length = label.size(); length > 0; --length) {
        const WString tail = label.substr(label.size() - length);
        if (!IsDigits(tail)) continue;
        // A run of several zeros is passed over until only its last digit is left: "box00" loses
        // one zero and becomes "box0", while "box10" loses both digits.
        const bool nonZero = std::any_of(tail.begin(), tail.end(), [](char16_t c) { return c != u'0'; });
        if (nonZero || tail == u"0") {
            label.erase(label.size() - length);
            break;
        }
    }
    // At most one prefix is removed, and "H_5_" or higher stays in the label.
    for (int d = 1; d <= 4; ++d) {
        const WString prefix = u"H_" + Decimal(d) + u"_";
        if (label.compare(0, prefix.size(), prefix) == 0) {
            label.erase(0, prefix.size());
            break;
        }
    }
    return label;
}

ISpyListElement::ISpyListElement(FindList* list, FindListEntry* entry, const WString& rowTemplate)
    : m_list(list), m_panel(list ? list->GetPanel() : nullptr), m_entry(entry), m_template(rowTemplate) {
    // The id stands in as the text until Refresh puts the shown name there.
    m_text = m_popupText = entry ? entry->m_ID : WString();
    // An entry that was found before this row existed starts out as handled.
    m_foundHandled = entry && entry->m_Found;
    CreateCell(m_text);
}

ISpyListElement::ISpyListElement(FindList* list, const WString& name, const WString& rowTemplate)
    : m_list(list), m_panel(list ? list->GetPanel() : nullptr), m_text(name), m_template(rowTemplate) {
    CreateCell(name);
    if (m_panel) {
        // The cell goes behind the mask, if the panel has one, so the mask covers the row.
        const InstanceHandle mask = m_panel->GetChildByName(u"mask_clear");
        Instance_Base* cell = m_cell.GetMovie<Instance_Base>();
        if (cell && mask.IsValid()) cell->MoveBehind(mask);
    }
}

ISpyListElement::~ISpyListElement() {
    if (Instance_Base* cell = m_cell.GetMovie<Instance_Base>()) cell->Delete(true);
}

void ISpyListElement::CreateCell(const WString& name) {
    if (m_panel) m_cell = m_panel->CreateInstance(m_template, u"elem_cell_" + name);
    m_textField = TextChild(m_cell, u"text");
    if (const auto* cell = m_cell.GetMovie<Instance_Movie>()) {
        m_popup = cell->GetChildByName(u"popup");
        m_picture = cell->GetChildByName(u"image");
    }
    m_counter = TextChild(m_cell, u"counter");
    // The popup's text is looked up inside the popup, so m_popup has to be set before this.
    m_popupTextField = TextChild(m_popup, u"text");
    Show(m_popup, false);
    SetState(kIdle);
}

void ISpyListElement::SetRowVisible(bool show) {
    m_visible = show;
    Show(m_cell, show);
    // Fillers have only a cell to show or hide; the text and the entry's flag belong to real rows.
    if (m_filler) return;
    Show(m_textField, show);
    if (m_entry) m_entry->m_IsInISpyList = show;
}

void ISpyListElement::SetPosition(float x, float y) {
    m_x = x;
    m_y = y;
    if (Instance_Base* cell = m_cell.GetMovie<Instance_Base>()) cell->SetPosition(x, y);
}

// Distances add up, and each call starts the delay again: 20 more units during a scroll with 30
// left make 50, which begin after another full kScrollDelay.
void ISpyListElement::ScrollBy(float distance) {
    if (distance == 0) return;
    m_pendingScroll += distance;
    m_scrollDelay = kScrollDelay;
    SetState(kWaitingToScroll);
}

// Only starts the found display; the row is hidden later, when the kShowingFound countdown runs
// out.
void ISpyListElement::OnFound() {
    if (m_filler) return;
    ShowFrame(m_cell, 1);
    m_foundTime = kFoundTime;
    SetState(kShowingFound);
}

void ISpyListElement::OnUpdateState(int32_t state) {
    switch (state) {
    case kWaitingToScroll:
        m_scrollDelay -= FrameSeconds();
        if (m_scrollDelay <= 0) SetState(kScrolling);
        break;
    case kScrolling: {
        Instance_Base* cell = m_cell.GetMovie<Instance_Base>();
        // With the cell gone there is nothing to move, so the remaining distance is dropped and
        // the row returns to idle.
        if (!cell) {
            m_pendingScroll = 0;
            SetState(kIdle);
            break;
        }
        // m_list needs no null check here: a cell is created only when the constructor got a list
        // that has a panel.
        const FindList::Layout& layout = m_list->layout;
        // A row coming up from below is switched on at one row step past the visible area. With
        // firstY 50, rowStep 20 and 20 visible rows that is y 450.
        if (cell->GetLocalY() <= layout.firstY + layout.rowStep * float(layout.visibleRows)) SetRowVisible(true);
        // The row moves one unit per update, whatever the frame time, so a distance of 64 takes 64
        // updates.
        SetPosition(cell->GetLocalX(), cell->GetLocalY() - 1);
        m_pendingScroll -= 1;
        if (m_pendingScroll <= 0) {
            m_pendingScroll = 0;
            SetState(kIdle);
        }
        break;
    }
    case kShowingFound:
        m_foundTime -= FrameSeconds();
        if (m_foundTime <= 0) {
            SetRowVisible(false);
            SetState(kIdle);
        }
        break;
    default:
        break;
    }
}

void ISpyListElement::UpdateTextPopup() {
    if (!m_visible || !m_truncated || m_filler) return;
    Instance_Base* cell = m_cell.GetMovie<Instance_Base>();
    Instance_Base* field = m_textField.GetMovie<Instance_Base>();
    if (!cell || !field) return;
    // The mouse is read in the cell's own coordinates because the field's position is relative to
    // the cell.
    const Point2 mouse = cell->GetLocalMousePosition();
    const float x = field->GetLocalX(), y = field->GetLocalY();
    const bool over = mouse.x >= x && mouse.x <= x + field->GetWidth(false) && mouse.y >= y &&
                      mouse.y <= y + field->GetHeight(false);
    Show(m_popup, over);
    SetText(m_popupTextField, m_popupText);
}

void ISpyListElement::ShowText(const WString& text) {
    m_text = text;
    SetText(m_textField, text);
}

void ISpyListElement::Refresh() {
    float width = kDefaultTextWidth;
    if (Instance_Base* field = m_textField.GetMovie<Instance_Base>()) {
        float left, top, right, bottom;
        field->GetBounds(left, top, right, bottom, true);
        // The usable width is 2 units less than the bounds: a field from 10 to 172 leaves 160.
        width = right - left - 2;
    }
    if (!m_entry) return;
    if (m_entry->m_IsGroup && (m_template == kCounterTemplate || m_template == kCounterTemplate7)) {
        // When m_Count is 0, the maximum decides between singular and plural: a count of 0 with a
        // maximum of 3 gives the plural name.
        const uint32_t n = m_entry->m_Count != 0 ? m_entry->m_Count : m_entry->m_MaxCount;
        m_entry->m_DisplayName = n > 1 ? m_entry->m_ViewPlural : m_entry->m_ViewName;
    }
    Board* board = m_list ? m_list->GetBoard() : nullptr;
    // A result of 0 keeps the current field. With a limit of 3, a result of 2 switches to the
    // child "text2", while 4 exceeds the limit and makes the row use its short name.
    const int32_t k = m_entry->FitText(board, int32_t(std::trunc(width)), WString());
    if (k != 0) {
        if (k > GetMaxFontReduce()) {
            m_truncated = true;
        } else {
            // The old field is emptied before the switch; it stays in the cell and would otherwise
            // show its text along with the new one.
            SetText(m_textField, WString());
            m_textField = TextChild(m_cell, u"text" + Decimal(k));
        }
    }
    // A shortened row keeps the full name for the popup, and UpdateTextPopup shows that popup only
    // for such rows.
    if (m_truncated) {
        m_text = m_entry->m_ShortName;
        m_popupText = m_entry->GetShownName();
        SetText(m_textField, m_text);
        SetText(m_popupTextField, m_popupText);
    } else {
        m_text = m_entry->GetShownName();
        m_popupText.clear();
        SetText(m_textField, m_text);
        SetText(m_popupTextField, m_popupText);
    }
    ShowPicture();
    SetText(m_counter, Decimal(m_entry->m_Count));
}

// Tries the group of the matching puzzle zone as the frame label first and falls back to the label
// cut from the id. An item inside a popup is looked up by its item name, other items by the entry
// id. Refresh calls this after its own check that m_entry is set.
void ISpyListElement::ShowPicture() {
    auto* picture = m_picture.GetMovie<Instance_Movie>();
    if (!picture) return;
    Board* board = m_list ? m_list->GetBoard() : nullptr;
    PanelHost& host = GetPanelHost();
    bool inPopup = false;
    WString itemName, group;
    if (board && host.FindItem(board, m_entry->m_ID, inPopup, itemName) &&
        host.FindZoneGroup(board, inPopup ? itemName : m_entry->m_ID, group) && picture->SetFrameFromLabel(group))
        return;
    picture->SetFrameFromLabel(PictureLabel(m_entry->m_ID));
}
