#pragma once
// One row of the find list: a movie made from a row template with a text, an
// optional picture, counter and hover popup for a shortened name, and the
// small state machine of the found animation and of scrolling up.
#include "engine/core/WString.h"
#include "engine/scene/InstanceHandle.h"
#include "engine/ui/StateMachine.h"

namespace TolvEngine {
class Component;
}
class FindList;
class FindListEntry;

class ISpyListElement : public TolvEngine::StateMachine {
public:
    enum RowState : int32_t { kIdle = 0, kWaitingToScroll = 1, kScrolling = 2, kShowingFound = 3 };
    // Seconds before a scroll starts and while the found frame shows.
    static constexpr float kScrollDelay = 1.0f;
    static constexpr float kFoundTime = 1.0f;
    // The text width assumed without a text field.
    static constexpr float kDefaultTextWidth = 160.0f;

    // A row for an entry.
    ISpyListElement(FindList* list, FindListEntry* entry, const TolvEngine::WString& rowTemplate);
    // The "..." row or a filler row.
    ISpyListElement(FindList* list, const TolvEngine::WString& name, const TolvEngine::WString& rowTemplate);
    // Deletes the cell.
    ~ISpyListElement() override;
    ISpyListElement(const ISpyListElement&) = delete;
    ISpyListElement& operator=(const ISpyListElement&) = delete;

    void Refresh();
    void SetRowVisible(bool show);
    void SetPosition(float x, float y);
    void ScrollBy(float distance);
    void OnFound();
    void UpdateTextPopup();

    void OnEnterState(int32_t) override {}
    void OnExitState(int32_t) override {}
    void OnUpdateState(int32_t state) override;

    FindListEntry* GetEntry() const { return m_entry; }
    const TolvEngine::WString& GetText() const { return m_text; }
    const TolvEngine::WString& GetPopupText() const { return m_popupText; }
    bool IsTruncated() const { return m_truncated; }
    bool IsFoundHandled() const { return m_foundHandled; }
    void SetFoundHandled(bool on) { m_foundHandled = on; }
    bool IsRowVisible() const { return m_visible; }
    bool IsFiller() const { return m_filler; }
    void SetFiller(bool on) { m_filler = on; }
    const TolvEngine::InstanceHandle& GetCell() const { return m_cell; }
    const TolvEngine::InstanceHandle& GetTextField() const { return m_textField; }
    const TolvEngine::InstanceHandle& GetPopup() const { return m_popup; }
    float GetPendingScroll() const { return m_pendingScroll; }
    // The row's text again (the "..." row after it was hidden).
    void ShowText(const TolvEngine::WString& text);

private:
    void CreateCell(const TolvEngine::WString& name);
    void ShowPicture();

    FindList* m_list;
    TolvEngine::Component* m_panel;
    FindListEntry* m_entry = nullptr;
    TolvEngine::WString m_text;
    TolvEngine::WString m_popupText;
    bool m_truncated = false;
    bool m_foundHandled = false;
    bool m_visible = false;
    float m_x = 0, m_y = 0;
    TolvEngine::InstanceHandle m_cell;
    TolvEngine::InstanceHandle m_textField;
    TolvEngine::InstanceHandle m_popup;
    TolvEngine::InstanceHandle m_picture;
    TolvEngine::InstanceHandle m_popupTextField;
    TolvEngine::InstanceHandle m_counter;
    TolvEngine::WString m_template;
    float m_pendingScroll = 0;
    bool m_filler = false;
    float m_scrollDelay = 0;
    float m_foundTime = 0;
};

// The picture label of an entry id: without its trailing number and
// without a leading "H_<1..4>_".
TolvEngine::WString PictureLabel(const TolvEngine::WString& id);
