/*
 * Loads, opens and places a popup that forms part of the scene. Activate marks it open, shows its
 * current frame, places it, brings up its attached panel and then switches on the zones of the
 * current frame. The mouse flag read from XML is what IsEatingMouse answers, and a frame change is
 * passed on to the board so that its hint button follows.
 */
#include "game/scenes/popups/ScenePopup.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/script/LuaClass.h"
#include "engine/core/xml/XmlNode.h"
#include "engine/scene/instances/Instance_Image.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PopupPanel.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/puzzles/PuzzleXml.h"

#include <cmath>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(ScenePopup, "ScenePopup", Popup, &CreateNew<ScenePopup>, u"ScenePopup")

const LuaClassSpec& ScenePopup::GetLuaClassSpec() {
    static const LuaClassSpec desc{"ScenePopup", {&Popup::GetLuaClassName}, {},
                                   &LuaClass<ScenePopup>::ConstructFromLua};
    return desc;
}

void ScenePopup::Init(const WString& name) {
    Popup::Init(name);
    m_mouseEating = 0;
}

bool ScenePopup::ReadXML(const XmlNode& node) {
    const bool ok = Popup::ReadXML(node);
    // Just the exact text "true" sets the flag; a missing attribute or "1" leaves the mouse
    // passing through.
    m_mouseEating = PuzzleXml::Get(node, u"is_mouse_eating") == u"true";
    return ok;
}

// The element name comes from GetElementName.
void ScenePopup::WriteXML(XmlNode& parent) const { Popup::WriteXML(parent); }

void ScenePopup::Activate() {
    // Opened like any popup (its zones take clicks), without the popup's sound, raise and border.
    m_activated = 1;
    m_open = 1;
    ExpandFramesToMovie(GetNumFrames());
    GotoFrame(m_index);
    PlaceOnScreen();
    SetVisible(m_popupVisible != 0);
    SetInputEnabled(true);
    if (m_panel && !m_panel->IsHidden() && m_showsPanel) {
        m_panel->SetVisible(true);
        m_panel->SetInputEnabled(true);
        if (m_board) m_board->MoveGamePanelToFront();
        // Raised after the game panel, so that this panel ends up in front of it.
        m_panel->MoveToFront();
        m_panel->BroadcastMessage(u"OnScenePopupActivate");
    }
    // IsDisabled is also true for an invisible popup, so a hidden one opens without active zones.
    if (!IsDisabled() && m_current) m_current->ActivateZones();
}

void ScenePopup::PlaceOnScreen() {
    using PuzzleXml::kUnsetPlacement;
    // Both coordinates must be set, otherwise the position stays as it is. Rounding goes down to
    // whole units: 10.7 becomes 10 and -0.5 becomes -1.
    if (m_dx != kUnsetPlacement && m_dy != kUnsetPlacement) SetPosition(std::floor(m_dx), std::floor(m_dy));
}

void ScenePopup::SetFrameIndex(int32_t index) {
    Frameable::SetFrameIndex(index);
    GotoFrame(index);
    if (m_board) m_board->UpdateHintButton();
}

void ScenePopup::OnLoad(InstanceHandle handle) {
    Panel::OnLoad(handle);
    if (IsOwnLoad(handle)) m_loaded = 1;
}

// Walks the movie tree recursively, changing the hit mode of images and keeping their own
// thresholds.
void ScenePopup::SetPixelHitTest(Instance_Movie& movie) {
    for (Instance_Base* child : movie.Children()) {
        if (Instance_Image* image = AsInstanceImage(child)) image->SetHitTest(kHitTestNonAlpha, image->GetHitTestThreshold());
        if (auto* inner = dynamic_cast<Instance_Movie*>(child)) SetPixelHitTest(*inner);
    }
}
