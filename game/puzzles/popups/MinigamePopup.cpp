/*
 * Readies a mini-game popup in two steps: OnLoad attaches its frame and closes it, then Activate
 * places it, shows it and turns on its panel and zones. Init clears m_loaded and m_activated,
 * which record the steps already done.
 */
#include "game/puzzles/popups/MinigamePopup.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/core/script/LuaClass.h"
#include "engine/ui/widgets/LogicalScreen.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PopupPanel.h"
#include "game/puzzles/PuzzleXml.h"

#include <cmath>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(MinigamePopup, "MinigamePopup", Popup, &CreateNew<MinigamePopup>, u"MinigamePopup")

const LuaClassSpec& MinigamePopup::GetLuaClassSpec() {
    static const LuaClassSpec desc{"MinigamePopup", {&Popup::GetLuaClassName}, {}, &LuaClass<MinigamePopup>::ConstructFromLua};
    return desc;
}

namespace {

// Mini-games are centred right of the scene's side panel.
constexpr float kAreaLeft = 200.0f, kAreaTop = 0.0f;
// The frame stands this far above the popup.
constexpr float kFrameRise = 15.0f;
constexpr const char16_t* kFrameName = u"minigame_popup_frame_1";

} // namespace

MinigamePopup::~MinigamePopup() = default;

void MinigamePopup::Init(const WString& name) {
    Popup::Init(name);
    m_activated = 0;
    m_loaded = 0;
}

void MinigamePopup::Activate() {
    m_activated = 1;
    GotoFrame(m_index);
    using PuzzleXml::kUnsetPlacement;
    // Both offsets must be set; with only one the popup is centred. On a 1024 wide screen a popup
    // 600 wide gets x = 200 + 824 / 2 - 300 = 312, floored to stay on whole pixels.
    if (m_dx != kUnsetPlacement && m_dy != kUnsetPlacement) {
        SetPosition(m_dx, m_dy);
    } else {
        SetPosition(std::floor(kAreaLeft + (LogicalScreenWidth() - kAreaLeft) / 2 - GetWidth(true) / 2),
                    std::floor(kAreaTop + (LogicalScreenHeight() - kAreaTop) / 2 - GetHeight(true) / 2));
    }
    SetVisible(true);
    SetInputEnabled(true);
    if (m_panel && !m_panel->IsHidden()) {
        m_panel->SetVisible(true);
        m_panel->SetInputEnabled(true);
    }
    if (m_current) m_current->ActivateZones();
    m_open = 1;
}

void MinigamePopup::OnLoad(InstanceHandle handle) {
    Panel::OnLoad(handle);
    // Loads of other instances end here, so the frame is set up for this popup's own load alone.
    if (!IsOwnLoad(handle)) return;
    m_frame = GetChildByName(kFrameName);
    // Makes the frame only when the movie brings none of that name.
    if (!m_frame.GetMovie()) m_frame = CreateInstance(kFrameName, kFrameName);
    if (Instance_Base* frame = m_frame.GetMovie()) frame->SetPosition(GetLocalX(), GetLocalY() - kFrameRise);
    Close();
    m_loaded = 1;
}
