/*
 * Declares the panel a popup can own by name, with hooks for saving, frame changes and actions
 * that do nothing unless a subclass overrides them. ShowPanel and HidePanel keep the shown flag
 * and overwrite the stored list choice, so a value set through the setters lasts until the next
 * such call.
 */
#pragma once
// A plain panel that a popup shows and hides with itself; some keep saved
// values of their own in the popup's element.
#include "engine/core/xml/XmlNode.h"
#include "engine/ui/widgets/Panel.h"

class ActiveZoneAction;
class Popup;
class Puzzle;

class PopupPanel : public TolvEngine::Panel {
    TOLV_DECLARE_RCLASS(PopupPanel)
    TOLV_DECLARE_LUA_CLASS(PopupPanel)

public:
    PopupPanel() = default;
    ~PopupPanel() override;

    virtual bool ReadState(const TolvEngine::XmlNode&) { return true; }
    virtual void WriteState(TolvEngine::XmlNode&) const {}
    virtual void OnPopupClosed() {}
    virtual void OnFrameChanged(int32_t /*index*/) {}
    virtual void OnActionRun(ActiveZoneAction*) {}
    // Takes ownership of the action.
    virtual void OnCallEvent(ActiveZoneAction* action, Puzzle* puzzle);
    virtual void HidePanel(bool changeListActive);
    virtual void ShowPanel(bool changeListActive, bool toFront);

    const TolvEngine::WString& GetPanelName() const { return m_panelName; }
    void SetPanelName(const TolvEngine::WString& name) { m_panelName = name; }
    Popup* GetOwnerPopup() const { return m_owner; }
    void SetOwnerPopup(Popup* owner) { m_owner = owner; }
    // Separate from IsShown: ShowPanel and HidePanel leave this flag alone, and
    // Puzzle::RaiseGamePanel goes by it.
    bool IsHidden() const { return m_hidden != 0; }
    void SetHidden(bool on) { m_hidden = on; }
    bool ChangesListActive() const { return m_changeListActive != 0; }
    void SetChangesListActive(bool on) { m_changeListActive = on; }
    bool MovesToFront() const { return m_moveToFront != 0; }
    void SetMovesToFront(bool on) { m_moveToFront = on; }
    bool IsShown() const { return m_shown != 0; }

private:
    TolvEngine::WString m_panelName;
    // Not owned, and null until SetOwnerPopup is called, so showing and hiding test it before
    // reaching for the board.
    Popup* m_owner = nullptr;
    uint8_t m_hidden = 0, m_changeListActive = 0, m_moveToFront = 0, m_shown = 0;
};
