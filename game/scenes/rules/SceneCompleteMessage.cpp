/*
 * Shows the closing message of a finished scene and then leaves the board.
 * Board::OpenCompleteMessage creates the screen and calls Fill, which picks a text and fits it to
 * the label; OnUpdate then feeds a clock whose marks start the effects, the label and the
 * ornaments. When the label has grown and been held, or on a late enough click, CloseBoard stops
 * the clock and asks the game panel to close the board.
 */
#include "game/scenes/rules/SceneCompleteMessage.h"

#include "engine/core/strings/StringTable.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/ui/screens/_ScreenMgr.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/rules/BoardRulesAccess.h"
#include "game/scenes/rules/IBoardRulesPanel.h"
#include "game/shell/game/Game.h"
#include "game/shell/records/SceneInfo.h"

#include <string>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(SceneCompleteMessage, "SceneCompleteMessage", Screen, &CreateNew<SceneCompleteMessage>,
                          u"SceneCompleteMessage")

const LuaClassSpec& SceneCompleteMessage::GetLuaClassSpec() {
    static const LuaClassSpec desc{"SceneCompleteMessage", {&Screen::GetLuaClassName}, {},
                                   &LuaClass<SceneCompleteMessage>::ConstructFromLua};
    return desc;
}

namespace {

constexpr const char16_t* kDefaultText = u"default_scene_wm";
constexpr float kLabelPlace = 590.0f, kLabelPlaceY = 400.0f;

void SetMovieSpeed(const InstanceHandle& handle, float speed) {
    if (auto* movie = handle.GetMovie<Instance_Movie>()) {
        movie->SetFrameMultiplier(speed);
        movie->SetPlaying(true);
    }
}

bool Crossed(float before, float after, float mark) { return before < mark && after >= mark; }

WString Digits(int value) { return Utf8ToWide(std::to_string(value)); }

} // namespace

void SceneCompleteMessage::SetBoard(Board* board) {
    m_board = board;
    if (board) SetButtonListener(board);
}

void SceneCompleteMessage::Fill(Board* board) {
    SetBoard(board);
    SetPosition(0, 0);
    const SceneInfo* scene = board ? board->GetScene() : nullptr;
    WString key = kDefaultText;
    if (scene) {
        const WString own = scene->m_Name + u"_wm";
        // A scene without a text of its own in the string table keeps the default key.
        if (StringTable::HasKey(own)) key = own;
    }
    // Filled as it opens, which can be before its load has kept the label.
    if (!m_label.IsValid()) m_label = GetChildByName(u"label");
    auto* label = m_label.GetMovie<Instance_Movie>();
    if (!label) return;
    const int32_t frames = label->GetNumFrames();
    // Each label frame has its own text child, t0 on frame 0, t1 on frame 1 and so on. The frame
    // is set before its child is looked up, and the first text narrower than kLabelWidth wins,
    // leaving the label on that frame.
    for (int32_t frame = 0; frame < frames; ++frame) {
        label->SetFrame(frame);
        WString name = u"t";
        name += Digits(frame);
        auto* text = label->GetChildByName(name).GetMovie<Instance_Text>();
        if (!text) continue;
        text->SetText(u"|T|" + key);
        if (text->GetWidth(false) < kLabelWidth) return;
    }
    // No frame could hold the text, so the default one goes on the first frame without being
    // measured.
    label->SetFrame(0);
    if (auto* text = label->GetChildByName(u"t0").GetMovie<Instance_Text>()) text->SetText(WString(u"|T|") + kDefaultText);
}

void SceneCompleteMessage::OnLoad(InstanceHandle handle) {
    Screen::OnLoad(handle);
    // The backdrop gets this object as its event handler below, so loads other than the screen's
    // own are ignored.
    if (handle != GetMovieHandle()) return;
    Game* game = Game::GetInstance();
    Board* current = game ? game->GetCurrentBoard() : nullptr;
    if (current) {
        m_background = GetChildByName(u"bg");
        m_ornamentRows.clear();
        for (int32_t row = 1; row <= kOrnamentRows; ++row)
            m_ornamentRows.push_back(GetChildByName(u"ornament_row_" + Digits(row)));
        m_label = GetChildByName(u"label");
        if (auto* label = m_label.GetMovie<Instance_Base>()) {
            // Pivot and position are the same point, so the label later grows around it and stays
            // in place.
            label->SetPivot(kLabelPlace, kLabelPlaceY);
            label->SetPosition(kLabelPlace, kLabelPlaceY);
            label->SetVisible(false);
        }
        // Keeps the game panel above the message that has just loaded.
        if (auto* panel = current->GetGamePanelHandle().GetMovie<Instance_Base>()) panel->MoveToFront();
    } else {
        Close(false);
    }
    if (auto* back = GetChildByName(u"__UIScreenBack").GetMovie<Instance_Movie>()) back->SetEventHandler(this);
}

void SceneCompleteMessage::OnUpdate(InstanceHandle handle) {
    // The backdrop reports to this handler too (for its clicks); the clock
    // runs once an update, on the screen's own movie.
    if (handle == GetMovieHandle()) Advance(BoardFrameSeconds());
}

void SceneCompleteMessage::Advance(float seconds) {
    // CloseBoard sets -1 to stop the show; without this test the clock would start counting again
    // from there.
    if (m_clock == -1.0f) return;
    const float before = m_clock;
    m_clock += seconds;
    if (Crossed(before, m_clock, 1.0f)) {
        CreateParticleEffect(u"zpk6_win_screen_long", WString(), 0, 0);
        CreateParticleEffect(u"zpk6_bb_win_screen", WString(), 0, 0);
    }
    if (Crossed(before, m_clock, 5.0f)) {
        SetMovieSpeed(m_background, 1.5f);
        if (auto* label = m_label.GetMovie<Instance_Base>()) label->SetVisible(true);
    }
    if (Crossed(before, m_clock, 7.0f))
        for (const InstanceHandle& row : m_ornamentRows) {
            SetMovieSpeed(row, 2.2f);
            if (auto* movie = row.GetMovie<Instance_Base>()) movie->SetOpacity(0.7f);
        }
    // Each mark is tested on its own, so this one may stand after the 7 s mark and still fire
    // earlier. One long update can fire several.
    if (Crossed(before, m_clock, 6.5f)) SetMovieSpeed(m_label, 1.5f);
    if (m_clock <= 5.0f) return;
    if (m_grow < kMaxGrow) {
        // A fixed step for each update, whatever its length; the hold time starts counting after
        // the growth is done.
        m_grow += 0.001f;
        if (auto* label = m_label.GetMovie<Instance_Base>()) label->SetScaleXY(1 + m_grow, 1 + m_grow);
        return;
    }
    m_hold += seconds;
    const auto* label = m_label.GetMovie<Instance_Movie>();
    // A missing label counts as finished, so the message cannot wait for it forever.
    const bool lastFrame = !label || label->GetCurrentFrame() >= label->GetNumFrames() - 1;
    if (m_hold >= kHoldSeconds && lastFrame) CloseBoard();
}

void SceneCompleteMessage::OnMouseUp(InstanceHandle, int32_t) {
    if (m_clock > kClickableAfter) CloseBoard();
}

void SceneCompleteMessage::CloseBoard() {
    // Stopped before the panel is asked, so later updates do not ask again.
    m_clock = -1;
    if (IBoardRulesPanel* panel = m_board ? RulesPanel(*m_board) : nullptr) panel->CloseBoard();
}

// The board's side ------------------------------------------------------------------

void Board::OpenCompleteMessage() {
    // The flag is set further down, once the message exists, so an attempt that fails here can be
    // repeated, while a shown message is not opened twice.
    if (!m_scene || m_scene->m_CompleteMessageType != 1 || m_completeMessageShown) return;
    _ScreenMgr* screens = _ScreenMgr::GetInstance();
    if (!screens) return;
    const InstanceHandle handle = screens->GetOrCreateScreenOfClass(u"scene_complete_message", "SceneCompleteMessage",
                                                                    u"scene_complete_message", true, true);
    auto* message = handle.GetMovie<SceneCompleteMessage>();
    if (!message) return;
    m_completeMessage = handle;
    message->SetBackdropOpacity(1.0f);
    message->Fill(this);
    m_completeMessageShown = true;
    if (auto* panel = m_gamePanel.GetMovie<Instance_Base>()) panel->MoveToFront();
}

void Board::CloseCompleteMessage() {
    // A message already on its way out is not closed again, but the handle is dropped in every
    // case.
    if (auto* message = m_completeMessage.GetMovie<SceneCompleteMessage>())
        if (message->GetScreenState() != kScreenClosing && message->GetScreenState() != kScreenClosed)
            message->Close(false);
    m_completeMessage = InstanceHandle();
}
