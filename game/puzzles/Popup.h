/*
 * Declares a popup that is at once a panel on screen and the owner of the frames laid over its own
 * movie. Panel brings the instance events and Frameable the frame list, and GotoFrame joins the
 * two. Name, puzzle and board come in through setters, the rest from the XML element. Loaded,
 * activated, open and visible are separate states, and code that asks for one must not take
 * another for it.
 */
#pragma once
// A panel of a puzzle scene (the scene picture, a close-up or an overlay)
// whose movie frames each bring their own zones, conditions and actions.
#include "engine/ui/widgets/Panel.h"
#include "game/puzzles/Frameable.h"

class PopupPanel;
class PuzzleBoard;

// Popup itself answers kPopupPlain. RaiseScenePopupPanel looks for kPopupScene to find the panel
// it raises.
enum PopupType : int32_t {
    kPopupPlain = 0,
    kPopupScene = 1,
    kPopupCAS = 2,
    kPopupLS = 3,
    kPopupMinigame = 4,
};

class Popup : public TolvEngine::Panel, public Frameable {
    TOLV_DECLARE_RCLASS(Popup)
    TOLV_DECLARE_LUA_CLASS(Popup)

public:
    Popup() = default;
    ~Popup() override;

    void Init(const TolvEngine::WString& name) override;
    virtual void CenterOnScreenWithSize(float w, float h);
    void CenterOnScreen() override;

    virtual bool ReadXML(const TolvEngine::XmlNode& node);
    virtual void WriteXML(TolvEngine::XmlNode& parent) const;
    virtual void Activate();
    virtual bool IsDisabled() const { return m_disabled != 0; }
    virtual void EvaluateProgressConditions();
    virtual void FireStoryEventConditions();
    // Close does not call this; it is a step of its own.
    virtual void NotifyClosed(bool checkWin);
    virtual void SetupBorderFrame();
    virtual void PlaceOnScreen();
    virtual void GlowZones();
    virtual int32_t GetPopupType() const { return kPopupPlain; }
    virtual bool TryUseHeldItem();
    virtual void ClearClickState() { m_clickState = 0; }
    // True means that a zone took the click.
    virtual bool HandleClick();
    virtual void Close();

    // Frameable.
    void GotoFrame(int32_t index) override;
    TolvEngine::Instance_Movie* GetFrameMovie() const override;
    // Ends the chain that leads from a zone through its frame to the popup.
    Popup* GetOwnerPopup() override { return this; }

    // IInstanceEventHandler.
    bool IsEatingMouse(TolvEngine::InstanceHandle) override { return m_mouseEating != 0; }
    void OnFrameChanged(TolvEngine::InstanceHandle handle) override;
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnUpdate(TolvEngine::InstanceHandle handle) override;
    void OnTimelineStop(TolvEngine::InstanceHandle handle) override;
    // ButtonListener.
    void OnButtonClick(TolvEngine::Button* button) override;

    // The frame has a zone under the cursor that would take a click.
    bool HasClickableZoneUnderCursor() const;
    void SetPaused(bool paused);

    const TolvEngine::WString& GetPopupName() const { return m_popupName; }
    void SetPopupName(const TolvEngine::WString& name) { m_popupName = name; }
    void SetDisabled(bool on) { m_disabled = on; }
    bool IsMouseEating() const { return m_mouseEating != 0; }
    void SetMouseEating(bool on) { m_mouseEating = on; }
    bool IsObstacle() const { return m_obstacle != 0; }
    // The stored setting, which Close leaves as it is; it does not tell whether the popup shows
    // right now.
    bool IsPopupVisible() const { return m_popupVisible != 0; }
    void SetPopupVisible(bool on);
    bool IsLoaded() const { return m_loaded != 0; }
    // True from the end of Activate until Close, whereas IsActivated stays true after closing.
    bool IsOpen() const { return m_open != 0; }
    bool IsActivated() const { return m_activated != 0; }
    bool IsExternal() const { return m_external != 0; }
    void SetExternal(bool on) { m_external = on; }
    bool IsPausable() const { return m_pausable != 0; }
    bool AllowsActionsWhenDisabled() const { return m_actionsOnDisabled != 0; }
    Puzzle* GetPuzzle() const { return m_puzzle; }
    void SetPuzzle(Puzzle* puzzle) { m_puzzle = puzzle; }
    PuzzleBoard* GetBoard() const { return m_board; }
    void SetBoard(PuzzleBoard* board) { m_board = board; }
    PopupPanel* GetPanel() const { return m_panel; }
    // Shown and written by this popup itself.
    bool ShowsPanel() const { return m_showsPanel != 0; }
    // With showsItself false the popup still tells the panel that it was closed, but does not
    // show, hide or write it. The panel is not owned either way.
    void SetPanel(PopupPanel* panel, bool showsItself) {
        m_panel = panel;
        m_showsPanel = showsItself;
    }

protected:
    // The element's common part: placement, frames, flags and the panel.
    bool ReadPopupElement(const TolvEngine::XmlNode& node);
    void WriteElement(TolvEngine::XmlNode& node) const;
    // WriteXML takes the tag from here, so a derived class can change it without writing its own
    // WriteXML.
    virtual const char16_t* GetElementName() const { return u"POPUP"; }
    // The component or movie named "frame", moved to the front.
    void RaiseBorder();
    // The first scene popup with a shown panel brings that panel to the front.
    void RaiseScenePopupPanel();

    TolvEngine::WString m_popupName;
    TolvEngine::WString m_borderFrame;
    // The flags that start at 1 are the ones Init sets to 1 again.
    uint8_t m_mouseEating = 1, m_obstacle = 0, m_popupVisible = 1, m_loaded = 0, m_disabled = 0, m_open = 0;
    uint8_t m_external = 0, m_activated = 0, m_showsPanel = 1, m_pausable = 1, m_clickState = 0;
    uint8_t m_actionsOnDisabled = 0;
    // None of these three is owned, and each may be null, so test them before use.
    Puzzle* m_puzzle = nullptr;
    PuzzleBoard* m_board = nullptr;
    PopupPanel* m_panel = nullptr;
    TolvEngine::InstanceHandle m_border;
    // PlaceOnScreen and WriteElement compare these with PuzzleXml::kUnsetPlacement, so the
    // defaults have to agree with it.
    float m_dx = -999.999f, m_dy = -999.999f, m_width = -999.999f, m_height = -999.999f;
    // ReadPopupElement uses the same two numbers when the attributes are missing; change them
    // together.
    float m_borderDx = -23.0f, m_borderDy = -31.0f;
};
