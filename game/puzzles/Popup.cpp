/*
 * Runs one popup from its XML element through opening, clicks and animation to closing. Reading
 * fills placement, frames, flags and the panel; SetupBorderFrame adds the border and leaves the
 * popup closed; Activate fits the frames to the movie, enters the current one and shows
 * everything. The current PopupFrame holds the zones that clicks and held items are offered to.
 * GotoFrame is the way from one frame to another, and it keeps the list, the picture, the zones
 * and the border together. The board has to be set before an element with a panel is read, because
 * the panel is looked up or created there.
 */
#include "game/puzzles/Popup.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/render/audio/Audio.h"
#include "engine/ui/widgets/Button.h"
#include "engine/ui/widgets/LogicalScreen.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PopupPanel.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/puzzles/PuzzleItem.h"
#include "game/puzzles/PuzzleXml.h"

#include <cmath>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(Popup, "Popup", Panel, &CreateNew<Popup>, u"Popup")

const LuaClassSpec& Popup::GetLuaClassSpec() {
    static const LuaClassSpec desc{"Popup", {&Panel::GetLuaClassName}, {}, &LuaClass<Popup>::ConstructFromLua};
    return desc;
}

namespace {

// Popups without a fixed place are centred right of the scene's side panel.
constexpr float kPopupAreaLeft = 222.0f;

void PlaySoundNamed(const WString& name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

// The first enabled static zone under the cursor, depth first through the
// zones' current frames; disabled zones and what lies in them are skipped.
PopupActiveZone* FindStaticZoneUnderCursor(const PopupFrame& frame) {
    for (const auto& zone : frame.GetZones()) {
        if (zone->IsDisabled()) continue;
        // The zone itself is tested before the zones inside it, so an outer static zone wins over
        // an inner one. Inner zones are searched even when the cursor is outside the outer zone.
        if (zone->GetType() == kZoneStatic && zone->IsUnderCursor()) return zone.get();
        if (PopupFrame* inner = zone->CurrentFrame())
            if (PopupActiveZone* found = FindStaticZoneUnderCursor(*inner)) return found;
    }
    return nullptr;
}

} // namespace

Popup::~Popup() = default;

void Popup::Init(const WString& name) {
    Panel::Init(name);
    m_activated = 0;
    m_mouseEating = 1;
    m_popupVisible = 1;
    m_showsPanel = 1;
    m_pausable = 1;
}

// The popup is its own movie. The cast is needed because the method is const while callers start,
// stop and move the movie through the result.
Instance_Movie* Popup::GetFrameMovie() const { return const_cast<Popup*>(this); }

bool Popup::ReadXML(const XmlNode& node) { return ReadPopupElement(node); }

// Fails only over the panel; placement, frames and flags are already taken over by then. The id
// and the external flag are not read here but come through their setters.
bool Popup::ReadPopupElement(const XmlNode& node) {
    using PuzzleXml::kUnsetPlacement;
    m_dx = PuzzleXml::FloatOr(node, u"dx", kUnsetPlacement);
    m_dy = PuzzleXml::FloatOr(node, u"dy", kUnsetPlacement);
    m_width = PuzzleXml::FloatOr(node, u"width", kUnsetPlacement);
    m_height = PuzzleXml::FloatOr(node, u"height", kUnsetPlacement);
    m_borderFrame = PuzzleXml::Get(node, u"border_frame");
    m_borderDx = PuzzleXml::FloatOr(node, u"border_frame_dx", -23.0f);
    m_borderDy = PuzzleXml::FloatOr(node, u"border_frame_dy", -31.0f);
    // A frame that fails ends the frames, not the popup.
    (void)ReadFrameable(node);
    m_disabled = PuzzleXml::IsTrue(node, u"is_disabled");
    // Mouse eating and visibility are on when the attribute is missing, while the other flags here
    // are off.
    m_mouseEating = PuzzleXml::FlagOr(node, u"is_mouse_eating", true);
    m_obstacle = PuzzleXml::IsTrue(node, u"is_obstacle");
    m_popupVisible = PuzzleXml::Get(node, u"is_visible") != u"false";
    m_actionsOnDisabled = PuzzleXml::IsTrue(node, u"is_actions_allow_on_disabled");

    std::vector<XmlNode*> panels;
    node.FindChildren(u"POPUP_PANEL", panels);
    // With no panel element, or more than one, the popup gets no panel from here and still counts
    // as read.
    if (panels.size() != 1) return true;
    const XmlNode& element = *panels.front();
    const WString* name = element.FindAttribute(u"name");
    if (!name) return false;
    Instance_Movie* board = m_board ? m_board->GetMovie() : nullptr;
    if (!board) return false;
    PopupPanel* panel = nullptr;
    // A panel already on the board under this name is taken over, so popups naming the same panel
    // share one instance. An instance of another class makes the cast null and the read fail.
    if (InstanceHandle existing = board->GetChildByName(*name); existing.GetMovie()) {
        panel = dynamic_cast<PopupPanel*>(existing.GetMovie());
    } else {
        panel = dynamic_cast<PopupPanel*>(board->CreateInstance(*name, *name).GetMovie());
    }
    if (!panel || !panel->ReadState(element)) return false;
    panel->SetPanelName(*name);
    panel->SetHidden(PuzzleXml::IsTrue(element, u"is_hidden"));
    panel->SetChangesListActive(PuzzleXml::IsTrue(element, u"change_ispy_panel_list_active"));
    panel->SetMovesToFront(PuzzleXml::IsTrue(element, u"move_to_front"));
    panel->SetOwnerPopup(this);
    SetPanel(panel, true);
    // The flags had to be set above, since they are passed on here as arguments.
    if (panel->IsHidden())
        panel->HidePanel(panel->ChangesListActive());
    else
        panel->ShowPanel(panel->ChangesListActive(), panel->MovesToFront());
    return true;
}

void Popup::WriteXML(XmlNode& parent) const { WriteElement(*XmlNode::CreateChild(GetElementName(), &parent)); }

void Popup::WriteElement(XmlNode& node) const {
    node.SetAttribute(u"id", m_popupName);
    PuzzleXml::SetBool(node, u"external", m_external);
    const struct {
        const char16_t* name;
        float value;
    } placement[] = {{u"dx", m_dx}, {u"dy", m_dy}, {u"width", m_width}, {u"height", m_height}};
    // An unset value is left out, so that a later read finds it unset again and PlaceOnScreen
    // makes the same choice.
    for (const auto& p : placement)
        if (p.value != PuzzleXml::kUnsetPlacement) PuzzleXml::SetFloat(node, p.name, p.value);
    if (!m_borderFrame.empty()) node.SetAttribute(u"border_frame", m_borderFrame);
    PuzzleXml::SetFloat(node, u"border_frame_dx", m_borderDx);
    PuzzleXml::SetFloat(node, u"border_frame_dy", m_borderDy);
    WriteFrameable(node);
    if (m_disabled) node.SetAttribute(u"is_disabled", u"true");
    PuzzleXml::SetBool(node, u"is_mouse_eating", m_mouseEating);
    PuzzleXml::SetBool(node, u"is_obstacle", m_obstacle);
    PuzzleXml::SetBool(node, u"is_visible", m_popupVisible);
    PuzzleXml::SetBool(node, u"is_actions_allow_on_disabled", m_actionsOnDisabled);
    // A panel set with showsItself false is left out: this popup uses it but does not save it.
    if (m_panel && m_showsPanel) {
        XmlNode* panel = XmlNode::CreateChild(u"POPUP_PANEL", &node);
        panel->SetAttribute(u"name", m_panel->GetPanelName());
        if (m_panel->IsHidden()) panel->SetAttribute(u"is_hidden", u"true");
        if (m_panel->ChangesListActive()) panel->SetAttribute(u"change_ispy_panel_list_active", u"true");
        if (m_panel->MovesToFront()) panel->SetAttribute(u"move_to_front", u"true");
        m_panel->WriteState(*panel);
    }
}

void Popup::GotoFrame(int32_t index) {
    PopupFrame* target = GetFrame(index);
    // An index outside the list changes nothing. EnterGoto stands last, so that the depth is
    // counted only for a call that goes on to LeaveGoto.
    if (!target || !EnterGoto()) return;
    // Going to the frame already shown keeps its item views; they are reset only when the number
    // changes.
    if (m_current && m_current->GetNumber() != target->GetNumber()) m_current->ResetItemViews();
    SetCurrent(index);
    SetMovieFrame(this, index);
    m_current->BindZones();
    // Actions run only on the board being played. A disabled popup still changes its frame, but
    // its actions wait unless the element allows them.
    if (m_board && m_board->IsCurrentBoard() && (!m_disabled || m_actionsOnDisabled)) m_current->Apply();
    RaiseBorder();
    // Apply may itself have gone to another frame. If frame 2 sends the popup to frame 5, both
    // m_current and m_index are those of frame 5 here.
    if (m_current && m_current->SendsChangeFrame() && m_panel && m_showsPanel) m_panel->OnFrameChanged(m_index);
    LeaveGoto();
}

void Popup::RaiseBorder() {
    m_border = GetChildByName(u"frame");
    if (Instance_Base* border = m_border.GetMovie()) border->MoveToFront();
}

void Popup::RaiseScenePopupPanel() {
    if (!m_puzzle) return;
    for (Popup* popup : m_puzzle->GetPopups()) {
        PopupPanel* panel = popup->GetPanel();
        if (popup->GetPopupType() == kPopupScene && panel && panel->IsShown()) {
            panel->MoveToFront();
            return;
        }
    }
}

// Opens the popup. The frames are fitted to the movie before GotoFrame, so that the current index
// is looked up in the final list. GotoFrame also runs the frame's actions again on each opening.
void Popup::Activate() {
    m_activated = 1;
    ClearClickState();
    ExpandFramesToMovie(GetNumFrames());
    GotoFrame(m_index);
    SetPopupVisible(true);
    // Its border's buttons take the mouse while it is open.
    SetInputEnabled(true);
    // The order of the moves sets what lies on top: first the popup, then the game panel, then the
    // scene's panel and at last the popup's own panel.
    MoveToFront();
    if (m_board) m_board->MoveGamePanelToFront();
    RaiseScenePopupPanel();
    if (m_panel && m_showsPanel && !m_panel->IsHidden()) {
        m_panel->ShowPanel(m_panel->ChangesListActive(), m_panel->MovesToFront());
        m_panel->MoveToFront();
        m_panel->BroadcastMessage(u"OnPopupActivate");
    }
    // GotoFrame raises the border too, but returns before that when the list has no frame at the
    // index.
    RaiseBorder();
    // This is how a click on the cross reaches OnButtonClick.
    if (auto* border = dynamic_cast<Container*>(m_border.GetMovie())) border->SetButtonListener(this);
    if (m_current) m_current->ActivateZones();
    BroadcastMessage(u"OnActivate");
    // Set near the end, so that OnFrameChanged does not start following the movie while a closed
    // popup is still being opened.
    m_open = 1;
    PlaySoundNamed(u"Popup_open");
}

// Hides the popup without touching m_popupVisible, so a closed popup is still written with its
// earlier visibility. m_activated is set here as well and does not mean open; m_open does.
void Popup::Close() {
    m_activated = 1;
    SetVisible(false);
    // A hidden instance still takes the mouse: a closed popup must not eat the clicks on the scene below it.
    SetInputEnabled(false);
    if (m_panel && m_showsPanel) {
        m_panel->BroadcastMessage(u"OnPopupDeactivate");
        m_panel->HidePanel(m_panel->ChangesListActive());
    }
    // Another popup may be the active one by now, and closing this one must not clear it.
    if (m_puzzle && m_puzzle->GetActivePopup() == this) m_puzzle->SetActivePopup(nullptr);
    m_open = 0;
}

void Popup::SetPopupVisible(bool on) {
    m_popupVisible = on;
    SetVisible(on);
}

// The panel is told even when this popup does not show it itself. The win check is left to the
// caller's choice.
void Popup::NotifyClosed(bool checkWin) {
    if (m_panel) m_panel->OnPopupClosed();
    if (checkWin && m_board) m_board->CheckWinCondition();
}

void Popup::EvaluateProgressConditions() {
    if (m_current) m_current->EvaluateProgressConditions();
}

void Popup::FireStoryEventConditions() {
    if (m_current) m_current->FireStoryEventConditions();
}

// A child named "frame" that the movie already has is used as it is, with no offset applied.
// Otherwise the class named in border_frame is created, or popup_frame_1 if none is named. The
// popup ends up closed and waits for Activate.
void Popup::SetupBorderFrame() {
    m_border = GetChildByName(u"frame");
    if (!m_border.GetMovie()) {
        m_border = CreateInstanceOfClass(m_borderFrame.empty() ? WString(u"popup_frame_1") : m_borderFrame, u"frame",
                                         "Panel");
        if (Instance_Base* border = m_border.GetMovie()) border->SetPosition(m_borderDx, m_borderDy);
    }
    PlaceOnScreen();
    GotoFrame(m_index);
    MoveToFront();
    Close();
}

// A position counts only when both dx and dy are given, and a size only when both width and height
// are. With neither pair the movie's own size is used for centring.
void Popup::PlaceOnScreen() {
    using PuzzleXml::kUnsetPlacement;
    if (m_dx != kUnsetPlacement && m_dy != kUnsetPlacement) {
        SetPosition(std::floor(m_dx), std::floor(m_dy));
    } else if (m_width != kUnsetPlacement && m_height != kUnsetPlacement) {
        CenterOnScreenWithSize(m_width, m_height);
    } else {
        CenterOnScreen();
    }
}

void Popup::CenterOnScreenWithSize(float w, float h) {
    const float left = kPopupAreaLeft, top = 0.0f;
    // On a screen 1024 wide, a popup 400 wide gets x = 222 + 802 / 2 - 200 = 423. Rounding down
    // keeps the place on whole units.
    SetPosition(std::floor(left + (LogicalScreenWidth() - left) / 2 - w / 2),
                std::floor(top + (LogicalScreenHeight() - top) / 2 - h / 2));
}

void Popup::CenterOnScreen() { CenterOnScreenWithSize(GetWidth(true), GetHeight(true)); }

void Popup::GlowZones() {
    if (!m_current) return;
    m_current->VisitZones(
        [](PopupActiveZone& zone) {
            if (!zone.IsDisabled() && zone.IsGlowable()) zone.Glow();
            // False lets the visit go on to the next zone.
            return false;
        },
        false);
}

bool Popup::HasClickableZoneUnderCursor() const {
    if (!m_current) return false;
    return m_current->VisitZones([](PopupActiveZone& zone) { return !zone.IsDisabled() && zone.TakesPartInClick(); },
                                 false);
}

bool Popup::HandleClick() {
    // A closed (hidden) popup keeps its zones' places on screen; they must not answer clicks on what shows there.
    if (!IsVisible()) return false;
    // m_activated is set by both Activate and Close, so it only shuts out popups that have gone
    // through neither.
    if (!m_activated || !m_board || !m_board->IsInPlayState() || !m_board->IsInputReady() || !m_current) return false;
    // The first zone in list order that takes the click ends the search; a zone offers it to its
    // inner zones before itself.
    for (const auto& zone : m_current->GetZones())
        if (zone->TakesPartInClick() && zone->HandleClick()) return true;
    // PopupActiveZone::HandleClick turns static zones down, so they are looked for apart, and only
    // once no other zone wanted the click.
    if (PopupActiveZone* zone = FindStaticZoneUnderCursor(*m_current)) {
        zone->RunClickActions();
        return true;
    }
    return false;
}

bool Popup::TryUseHeldItem() {
    if (!IsVisible()) return false;
    if (!m_activated || !m_board || !m_board->IsInPlayState() || !m_current) return false;
    PuzzleItem* item = m_board->GetHeldItem();
    if (!item || !item->IsUsable()) return false;
    for (const auto& zone : m_current->GetZones()) {
        // A zone that does not fit the item answers false, and the next one is asked.
        if (!zone->IsItemOver() || !zone->HandleUse(item)) continue;
        m_board->ReleaseCarriedItem();
        return true;
    }
    return false;
}

void Popup::SetPaused(bool paused) { SetPausedRecursive(paused); }

void Popup::OnFrameChanged(InstanceHandle handle) {
    Panel::OnFrameChanged(handle);
    // Only the animation of an open popup is followed, so moving the movie of a still popup does
    // not send the list through its frames.
    if (m_open && m_animating && IsPlaying()) FollowMovieFrame(Instance_Movie::GetCurrentFrame());
}

void Popup::OnTimelineStop(InstanceHandle handle) {
    Panel::OnTimelineStop(handle);
    // Jumps straight to the frame the movie stopped on, without the frames between. If it is
    // current already, it is entered again and its actions run again.
    GotoFrame(Instance_Movie::GetCurrentFrame());
}

void Popup::OnUpdate(InstanceHandle handle) {
    Panel::OnUpdate(handle);
    // Hover messages come from the central panel's hover update; here the found animations run.
    if (IsOwnLoad(handle) && m_current && m_board && m_board->IsInPlayState()) m_current->UpdateItemViews();
}

void Popup::OnLoad(InstanceHandle handle) {
    Panel::OnLoad(handle);
    if (!IsOwnLoad(handle)) return;
    PlaceOnScreen();
    Close();
    // Init makes each popup pausable and these two are excepted by name, so the name has to be set
    // before the load.
    if (m_popupName == u"perfectmatch_popup" || m_popupName == u"twentyone_popup") m_pausable = 0;
    m_loaded = 1;
}

void Popup::OnButtonClick(Button* button) {
    // Other buttons of the border are ignored.
    if (!button || button->GetName() != u"cross") return;
    // Asked before Close, which clears m_open; a popup that is not open closes without a sound.
    if (m_open) PlaySoundNamed(u"Popup_close");
    Close();
    RaiseScenePopupPanel();
    if (m_board) m_board->UpdateHintButton();
}
