/*
 * Fills the central panels of mini-games with numbers. The count and garden panels pull theirs
 * from the panel host when refreshed. The cleaning panel reads no board: its percentages are
 * pushed in through SetProgress and SetLeftText. Child movies are bound once in OnPanelLoad, which
 * has to run before a refresh can reach them.
 */
#include "game/scenes/panels/CounterCentralPanels.h"

#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/panels/PanelHost.h"
#include "game/scenes/panels/PanelPieces.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>

using namespace TolvEngine;
using namespace panelpieces;

// Registers a panel class under its own name. CentralPanel is named as the base even for variants
// of CountCentralPanel, which declares no runtime or Lua class itself.
#define TOLV_COUNTER_PANEL(Class)                                                                              \
    TOLV_IMPLEMENT_LUA_RCLASS(Class, #Class, CentralPanel, &CreateNew<Class>, u## #Class)                     \
    const LuaClassSpec& Class::GetLuaClassSpec() {                                                             \
        static const LuaClassSpec desc{#Class, {&CentralPanel::GetLuaClassName}, {},                          \
                                       &LuaClass<Class>::ConstructFromLua};                                   \
        return desc;                                                                                           \
    }

TOLV_COUNTER_PANEL(FTMCentralPanel)
TOLV_COUNTER_PANEL(UnravelCentralPanel)
TOLV_COUNTER_PANEL(CleaningCentralPanel)
TOLV_COUNTER_PANEL(BaboliGardenCentralPanel)

void CountCentralPanel::OnPanelLoad() {
    m_count = TextChild(GetMovieHandle(), u"count");
    m_icon = GetChildByName(u"icon");
}

// The count is written before the scene is looked up, so it appears even without a scene. A scene
// that matches neither name leaves the icon on its current frame.
void CountCentralPanel::Show(int32_t n, const char16_t* scene0, const char16_t* scene1) {
    SetText(m_count, Decimal(n));
    Board* board = GetBoard();
    const SceneInfo* scene = board ? GetPanelHost().GetScene(board) : nullptr;
    if (!scene) return;
    if (scene->m_Name == scene0) ShowFrame(m_icon, 0);
    else if (scene->m_Name == scene1) ShowFrame(m_icon, 1);
}

void FTMCentralPanel::Refresh() {
    Board* board = GetBoard();
    // Without a board the count is 0, and a negative number of pairs is shown as 0 too.
    Show(board ? std::max(0, GetPanelHost().GetPairsLeft(board)) : 0, u"ftm_rings_scene", u"ftm_buttons_scene");
}

void UnravelCentralPanel::Refresh() {
    Board* board = GetBoard();
    Show(board ? GetPanelHost().GetStrandsLeft(board) : 0, u"entry_door_unravel_scene", u"necklaces_unravel_scene");
}

void BaboliGardenCentralPanel::OnPanelLoad() {
    auto counter = [this](const char16_t* item) { return TextChild(GetChildByName(item), u"counter"); };
    m_candles = counter(u"item_candles");
    m_matches = counter(u"item_matches");
    m_petals = counter(u"item_petals");
}

void BaboliGardenCentralPanel::Refresh() {
    Board* board = GetBoard();
    // Without a board the three texts keep their last values.
    if (!board) return;
    PanelHost& host = GetPanelHost();
    int32_t candles = 0, matches = 0, petals = 0;
    // A jar at frame 0 still holds a candle and a match, at frame 1 a match.
    for (int32_t frame : host.GetZoneFrames(board, u"jars_spopup")) {
        // Jars at frames 0, 1 and 2 give one candle and two matches.
        if (frame == 0) ++candles;
        if (frame == 0 || frame == 1) ++matches;
    }
    for (int32_t frame : host.GetZoneFrames(board, u"petals_heart_spopup"))
        if (frame == 0) ++petals;
    SetText(m_candles, Decimal(candles));
    SetText(m_matches, Decimal(matches));
    // Two petals make one.
    SetText(m_petals, Decimal(petals / 2));
}

void CleaningCentralPanel::OnPanelLoad() {
    const InstanceHandle self = GetMovieHandle();
    m_icon = GetChildByName(u"icon");
    m_bar = GetChildByName(u"progressBar");
    // The three pieces are children of the bar, not of the panel, so they stay unbound when the
    // bar is missing.
    if (const auto* bar = m_bar.GetMovie<Instance_Movie>()) {
        m_left = bar->GetChildByName(u"left");
        m_right = bar->GetChildByName(u"right");
        m_center = bar->GetChildByName(u"center");
    }
    m_progressText = TextChild(self, u"progress_text");
    m_leftText = TextChild(self, u"left_text");
    // Has to follow the lookups above, since it hides the pieces through those handles.
    SetProgress(0);
    SetLeftText(100);
}

void CleaningCentralPanel::SetProgress(int32_t percent) {
    if (percent > 100) return;
    if (percent == 0) {
        panelpieces::Show(m_left, false);
        panelpieces::Show(m_right, false);
        panelpieces::Show(m_center, false);
    } else {
        panelpieces::Show(m_left, true);
        panelpieces::Show(m_center, true);
        // The factor turns a percentage into units of the bar's width: 50 gives 66 of 132 units,
        // so scale 0.5, and 100 gives scale 1.
        if (Instance_Base* center = m_center.GetMovie<Instance_Base>())
            center->SetLocalScaleX(float(percent) * 1.32f / kBarWidth);
        // The right end piece belongs to a full bar, so it appears at 100 and not before.
        if (percent == 100) panelpieces::Show(m_right, true);
    }
    SetText(m_progressText, Decimal(percent) + u"%");
}

void CleaningCentralPanel::SetLeftText(int32_t percent) {
    if (percent > 100) return;
    SetText(m_leftText, Decimal(percent) + u"%");
}
