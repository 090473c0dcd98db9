/*
 * Runs the panel around a board: its button strips, central panel, clock, hint button and message
 * bar. OnLoad binds the child movies, swaps in the classes stored by SetSceneClasses and makes the
 * panel the listener of its buttons. After that the Update and Refresh methods copy state from the
 * level, profile and scene records into the widgets, while clicks and keys go out to the panel
 * host. Messages pass through a delay that ShowMessage starts, OnUpdate counts down and
 * ShowMessage checks again before DisplayMessage opens the bar.
 */
#include "game/scenes/panels/GamePanel.h"

#include "engine/core/Log.h"
#include "engine/render/text/Instance_Text.h"
#include "engine/scene/instances/InstanceRegistry.h"
#include "engine/ui/bitmapnumber/BitmapNumber.h"
#include "engine/ui/widgets/Button.h"
#include "game/scenes/panels/CentralPanel.h"
#include "game/scenes/panels/PanelHost.h"
#include "game/scenes/panels/PanelPieces.h"
#include "game/scenes/panels/PuzzleCentralPanel.h"
#include "game/shell/hud/WidgetLookups.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

#include <cmath>
#include <limits>

using namespace TolvEngine;
using namespace panelpieces;

namespace {
// Instance names of the slots in the panel's movie. A replacement is named after its slot and
// class, such as "central_panel_" followed by the class name.
constexpr const char16_t* kLowerSlot = u"buttons_down_panel";
constexpr const char16_t* kUpperSlot = u"buttons_upper_panel";
constexpr const char16_t* kCentralSlot = u"central_panel";
constexpr int32_t kBoardPlaying = 2;
constexpr int32_t kBoardPaused = 3;
// The bar's frame by the height of its text: one, two or three lines.
constexpr int32_t kOneLineHeight = 20;
constexpr int32_t kTwoLinesHeight = 40;
constexpr int32_t kBluebirdCounterFrames = 5;
// Frames before the balloon about hover messages opens.
constexpr int32_t kMessagesBalloonDelay = 40;

// Gives an empty handle when the movie is not a bitmap number, so that later lookups through
// Number find null and skip it.
InstanceHandle NumberHandle(const InstanceHandle& handle) {
    return AsBitmapNumber(handle.GetMovie<Instance_Movie>()) ? handle : InstanceHandle();
}
} // namespace

TOLV_IMPLEMENT_LUA_RCLASS(GamePanel, "GamePanel", Panel, &CreateNew<GamePanel>, u"GamePanel")

const LuaClassSpec& GamePanel::GetLuaClassSpec() {
    static const LuaClassSpec desc{"GamePanel", {&Panel::GetLuaClassName}, {}, &LuaClass<GamePanel>::ConstructFromLua};
    return desc;
}

void GamePanel::Init(const WString& name) {
    Panel::Init(name);
    // The panel handles its own events; OnLoad and OnMouseUp therefore check which instance an
    // event is about, as the mouse blocker reports here too.
    SetEventHandler(this);
}

BitmapNumber* GamePanel::Number(const InstanceHandle& handle) {
    return AsBitmapNumber(handle.GetMovie<Instance_Movie>());
}

// Null without a board or when the host knows no scene for it; callers have to check.
SceneInfo* GamePanel::Scene() const { return m_board ? GetPanelHost().GetScene(m_board) : nullptr; }

CentralPanel* GamePanel::GetCentralPanel() const { return m_centralPanel.GetMovie<CentralPanel>(); }

// Looked up on each call rather than stored, so it follows a replaced upper strip. Null when the
// strip has no such button.
Button* GamePanel::HintButton() const { return FindDescendant(m_upperStrip, u"hint_bttn").GetMovie<Button>(); }

Button* GamePanel::SkipButton() const { return FindDescendant(m_upperStrip, u"skip_bttn").GetMovie<Button>(); }

// A replaced central panel can still be loading after this panel is done, so both have to be
// ready. A panel without a central one answers for itself alone.
bool GamePanel::IsLoaded() const {
    const CentralPanel* central = GetCentralPanel();
    return m_loaded && (!central || central->IsLoaded());
}

// Only stores the names. OnLoad acts on them, so a call after loading changes nothing by itself.
void GamePanel::SetSceneClasses(const WString& central, const WString& upper, const WString& down) {
    m_requestedCentral = central;
    m_requestedUpper = upper;
    m_requestedLower = down;
}

// Load and layout.

void GamePanel::OnLoad(InstanceHandle handle) {
    const auto* loaded = handle.GetMovie<Instance_Base>();
    // Ignores instances whose name does not begin with the nine characters of "GamePanel".
    if (!loaded || loaded->GetName().compare(0, 9, u"GamePanel") != 0) return;
    if (IsOwnLoad(handle)) Panel::OnLoad(handle);
    // Start from the defaults built into the movie; the steps below overwrite a name when the
    // scene asks for another class.
    m_upperClass = kDefaultUpperClass;
    m_lowerClass = kDefaultDownClass;
    m_centralClass = kDefaultCentralClass;

    m_lowerStrip = GetChildByName(kLowerSlot);
    if (m_requestedLower != kDefaultDownClass) {
        m_lowerClass = m_requestedLower;
        m_lowerStrip = ReplaceSlot(m_lowerStrip, kLowerSlot, m_requestedLower);
    }
    m_upperStrip = GetChildByName(kUpperSlot);
    if (m_requestedUpper != kDefaultUpperClass) {
        m_upperClass = m_requestedUpper;
        m_upperStrip = ReplaceSlot(m_upperStrip, kUpperSlot, m_requestedUpper);
    }
    const InstanceHandle central = GetChildByName(kCentralSlot);
    // Keeps the slot only when it really holds a central panel; otherwise the handle stays empty
    // and the calls to the central panel do nothing.
    m_centralPanel = central.GetMovie<CentralPanel>() ? central : InstanceHandle();
    if (CentralPanel* panel = GetCentralPanel()) panel->SetGamePanel(this);
    // Runs after the built-in panel is bound, since the replacement takes its position from it and
    // falls back on it when the class is unsuitable.
    if (!m_requestedCentral.empty()) SetCentralPanelClass(m_requestedCentral);

    m_topStrip = GetChildByName(u"top_panel");
    // Needs m_topStrip, where it looks for the clock and the marks.
    SetupTimePanel();

    m_mouseBlocker = GetChildByName(u"for_mouse_eat").AsMovie();
    if (auto* blocker = m_mouseBlocker.GetMovie<Instance_Movie>()) {
        // The blocker swallows the mouse and reports to this panel, which is how OnMouseUp learns
        // of a button released over it.
        blocker->SetEatingMouse(true);
        blocker->SetEventHandler(this);
    }
    m_darkLayer = GetChildByName(u"black");
    if (auto* dark = m_darkLayer.GetMovie<Instance_Movie>()) dark->SetEatingMouse(true);
    // The dark layer eats the mouse as well, so it has to lie at the back until it is wanted, or
    // it would cover the buttons.
    SetDarkLayerOnTop(false);

    // Comes after the slots are replaced, so that the buttons of the new strips are reached in the
    // same pass.
    ListenToButtons(GetMovieHandle());
    if (auto* menu = FindDescendant(GetMovieHandle(), u"main_menu_bttn").GetMovie<Button>()) {
        menu->SetCancelButton(true);
        menu->AddBoundsAsGlobalHandler();
    }
    if (InstanceRegistry* registry = InstanceRegistry::GetInstance()) registry->AddGlobalHandler(GetMovieHandle());
    // Set last: until now ReplaceSlot has left the listening to the pass above, and IsLoaded has
    // answered false.
    m_loaded = true;
}

// Walks the whole tree below the movie, because buttons can sit inside nested movies.
void GamePanel::ListenToButtons(const InstanceHandle& movie) {
    const auto* parent = movie.GetMovie<Instance_Movie>();
    if (!parent) return;
    for (Instance_Base* child : parent->Children()) {
        if (!child || child->IsRemoved()) continue;
        if (auto* button = dynamic_cast<Button*>(child)) button->SetListener(this);
        // Buttons that join a strip later report here too.
        if (auto* container = dynamic_cast<Container*>(child)) container->SetButtonListener(this);
        if (auto* sub = dynamic_cast<Instance_Movie*>(child)) ListenToButtons(sub->GetMovieHandle());
    }
}

// Returns the new instance, or the old handle when the class cannot be created. The old strip is
// hidden and closed to input, not deleted, and its position passes to the new one.
InstanceHandle GamePanel::ReplaceSlot(InstanceHandle& old, const WString& slot, const WString& className) {
    const InstanceHandle created = CreateInstance(className, slot + u"_" + className);
    Instance_Base* replacement = created.GetMovie<Instance_Base>();
    if (!replacement) return old;
    if (Instance_Base* previous = old.GetMovie<Instance_Base>()) {
        replacement->SetPosition(previous->GetLocalX(), previous->GetLocalY());
        previous->SetVisible(false);
        previous->SetInputEnabled(false);
    }
    // During loading OnLoad does this once for all strips; a later replacement needs its own pass.
    if (m_loaded) ListenToButtons(GetMovieHandle());
    return created;
}

void GamePanel::SetCentralPanelClass(const WString& className) {
    const InstanceHandle created = CreateInstance(className, WString(kCentralSlot) + u"_" + className);
    auto* panel = created.GetMovie<CentralPanel>();
    if (!panel) {
        // Keep the panel in place rather than show no list at all.
        Log(kLogUi, "GamePanel: the definition \"%s\" gives no central panel", WideToUtf8(className).c_str());
        // The instance was created but has the wrong type, so it is removed instead of being left
        // in the panel.
        if (Instance_Base* wrong = created.GetMovie<Instance_Base>()) wrong->Delete(true);
        return;
    }
    m_centralClass = className;
    if (Instance_Base* previous = m_centralPanel.GetMovie<Instance_Base>()) {
        panel->SetPosition(previous->GetLocalX(), previous->GetLocalY());
        previous->SetVisible(false);
        previous->SetInputEnabled(false);
    }
    // Stored before SetGamePanel, so that GetCentralPanel already gives the new panel while it is
    // being attached.
    m_centralPanel = created;
    panel->SetGamePanel(this);
}

// Works by drawing order, not visibility: at the front the layer covers the panel and takes its
// mouse input, at the back it does neither.
void GamePanel::SetDarkLayerOnTop(bool on) {
    Instance_Base* dark = m_darkLayer.GetMovie<Instance_Base>();
    if (!dark) return;
    if (on) dark->MoveToFront();
    else dark->MoveToBack();
}

void GamePanel::ApplyMessageBarVisibility() { Show(m_messageBar, m_messagesEnabled); }

// The central panel.

void GamePanel::SetCouponMarkVisible(bool shown) {
    if (auto* mark = m_couponMark.GetMovie<Instance_Base>()) mark->SetVisible(shown);
}

// Also reached from FindListEntry::CountFound, when a find should show at once.
void GamePanel::RefreshCentralPanel() {
    if (CentralPanel* panel = GetCentralPanel()) panel->Refresh();
}

void GamePanel::SendCentralPanelMessage(const WString& text) {
    if (CentralPanel* panel = GetCentralPanel()) panel->OnMessage(text, nullptr);
}

void GamePanel::RefreshAll() {
    RefreshCentralPanel();
    UpdateHintButton();
    UpdatePauseButton();
}

// The inventory panel of the puzzle scenes takes these.
void GamePanel::AddInventoryItem(PuzzleItem* item) {
    // Other kinds of central panel have no inventory, so the cast gives null and the item is
    // ignored.
    if (auto* inventory = dynamic_cast<PuzzleCentralPanel*>(GetCentralPanel())) inventory->AddItem(item);
}

void GamePanel::RemoveInventoryItem(PuzzleItem* item) {
    if (auto* inventory = dynamic_cast<PuzzleCentralPanel*>(GetCentralPanel())) inventory->RemoveItem(item);
}

void GamePanel::UpdateCentralPanel(bool keep) {
    if (CentralPanel* panel = GetCentralPanel()) panel->UpdateHover(keep);
}

// The clock and the buttons.

void GamePanel::SetupTimePanel() {
    const auto* top = m_topStrip.GetMovie<Instance_Movie>();
    m_couponMark = top ? top->GetChildByName(u"coupid") : InstanceHandle();
    m_timePanel = top ? top->GetChildByName(u"time_panel") : InstanceHandle();
    m_untimedMark = top ? top->GetChildByName(u"care_free") : InstanceHandle();
    const auto* time = m_timePanel.GetMovie<Instance_Movie>();
    // Gives an empty handle for every part when there is no time panel, so the lookups below need
    // no checks of their own.
    auto child = [time](const char16_t* name) { return time ? time->GetChildByName(name) : InstanceHandle(); };
    m_minutes = NumberHandle(child(u"minutes"));
    m_seconds = NumberHandle(child(u"seconds"));
    m_timeSeparator = child(u"t_p");
    m_blinkMinutes = NumberHandle(child(u"minutes_blink"));
    m_blinkSeconds = NumberHandle(child(u"seconds_blink"));
    m_blinkSeparator = child(u"t_p_blink");
    for (BitmapNumber* number : {Number(m_minutes), Number(m_seconds), Number(m_blinkMinutes), Number(m_blinkSeconds)})
        if (number) number->SetAlignment(BitmapNumber::kAlignRight);
    // Minutes stay without a leading zero: 65 seconds read as 1 and 05.
    for (BitmapNumber* number : {Number(m_seconds), Number(m_blinkSeconds)})
        if (number) number->SetLeadingZeros(true);
    UpdateBluebirdCounter();
    m_messageBar = GetChildByName(u"messages").AsMovie();
    m_bluebirdsFound = NumberHandle(top ? top->GetChildByName(u"bluebirds_found") : InstanceHandle());
    if (BitmapNumber* found = Number(m_bluebirdsFound)) {
        found->SetAlignment(BitmapNumber::kAlignCentre);
        const ProfileInfo* info = GetProfileInfo();
        found->SetValue(info ? info->m_BluebirdsFound : 0);
    }
}

void GamePanel::UpdatePauseButton() {
    const ProfileInfo* info = GetProfileInfo();
    // Without a profile the game counts as timed, so the clock and the pause button stay.
    const bool untimed = info && info->m_GameMode == kGameModeCarefree;
    const auto* top = m_topStrip.GetMovie<Instance_Movie>();
    Show(m_timePanel, !untimed);
    ShowWithInput(top ? top->GetChildByName(u"pause_bttn") : InstanceHandle(), !untimed);
    Show(m_untimedMark, untimed);
}

void GamePanel::UpdateTimeDisplay() {
    const LevelInfo* level = GetCurrentLevelInfo();
    // Never a negative clock.
    const int32_t s = level ? std::max(0, int32_t(std::trunc(level->m_TimeLeft))) : 0;
    // Both sets of digits get the value, so switching to blinking never shows an old time: 125.9
    // seconds left is cut to 125 and gives 2 and 05.
    for (BitmapNumber* number : {Number(m_minutes), Number(m_blinkMinutes)})
        if (number) number->SetValue(s / 60);
    for (BitmapNumber* number : {Number(m_seconds), Number(m_blinkSeconds)})
        if (number) number->SetValue(s % 60);
    // Exactly one set is visible, the plain or the blinking one.
    const bool blink = m_blinkMode == 1;
    Show(m_minutes, !blink);
    Show(m_seconds, !blink);
    Show(m_timeSeparator, !blink);
    Show(m_blinkMinutes, blink);
    Show(m_blinkSeconds, blink);
    Show(m_blinkSeparator, blink);
}

// Works out from scratch whether a hint can be used now. Each step can only turn the answer off,
// so one failed condition decides it.
void GamePanel::UpdateHintButton() {
    if (!HasHintButton()) return;
    const LevelInfo* level = GetCurrentLevelInfo();
    const int32_t hints = level ? level->m_Hints : 0;
    // Written before the conditions, so the number stays right on a disabled button.
    SetHintCount(hints);
    PanelHost& host = GetPanelHost();
    ProfileInfo* info = GetProfileInfo();
    const SceneInfo* scene = Scene();
    // The requested state is checked too, so a board about to leave play gives no more hints. This
    // line also guards the scene pointer for the steps below, which read it only while enabled is
    // still true.
    bool enabled = m_board && scene && host.GetState(m_board) == kBoardPlaying &&
                   host.GetRequestedState(m_board) == kBoardPlaying;
    enabled = enabled && !(info && info->GetTransmitedInfo(u"TI_IsSNFDisabled"));
    // A scene with this flag set still allows hints when it has a puzzle and the host has finding
    // enabled for the board.
    enabled = enabled && !(scene->m_IsSNFDisabled && (!scene->GetPuzzle() || !host.IsPuzzleFindingEnabled(m_board)));
    enabled = enabled && !(info && info->IsCASScene(scene));
    enabled = enabled && hints != 0 && scene->m_HintAllow && scene->GetPuzzle();
    // A hint needs something to point at: a target or a zone that can be hinted.
    enabled = enabled && (host.HasHintTarget(m_board) || host.HasHintableZones(m_board));
    SetHintEnabled(enabled);
}

void GamePanel::SetHintCount(int32_t count) {
    // The frame number is the number of hints, so the movie needs a frame for each count that can
    // occur.
    if (const Button* hint = HintButton()) ShowFrame(hint->GetChildByName(u"count"), count);
}

void GamePanel::SetHintEnabled(bool on) {
    if (Button* hint = HintButton()) hint->SetEnabled(on);
}

bool GamePanel::HasHintButton() { return HintButton() != nullptr; }

bool GamePanel::IsHintEnabled() {
    const Button* hint = HintButton();
    return hint && hint->IsEnabled();
}

void GamePanel::SetSkipEnabled(bool on) {
    if (Button* skip = SkipButton()) skip->SetEnabled(on);
}

bool GamePanel::IsSkipEnabled() {
    const Button* skip = SkipButton();
    return skip && skip->IsEnabled();
}

void GamePanel::UpdateBluebirdCounter() {
    const auto* top = m_topStrip.GetMovie<Instance_Movie>();
    const ProfileInfo* info = GetProfileInfo();
    if (!top || !info) return;
    // Wraps around after five: 7 found birds show frame 2, and 10 show frame 0 again.
    ShowFrame(top->GetChildByName(u"bluebirdCounter"), info->m_BluebirdsFound % kBluebirdCounterFrames);
}

// Buttons, keys and the mouse.

void GamePanel::OnButtonClick(Button* button) {
    if (!button) return;
    PanelHost& host = GetPanelHost();
    // Buttons are told apart by instance name alone, so renaming one in the movie cuts it off from
    // its action here.
    const WString& name = button->GetName();
    if (name == u"map_bttn") {
        // Leaving these two kinds of mini-game goes through a dialog, while other boards close at
        // once.
        if (m_board && (host.IsPerfectMatchScene(m_board) || host.IsClearingScene(m_board)))
            host.OpenDialog(m_board, u"Game_LeaveMinigameDialog", 1);
        else
            host.CloseCurrentBoard();
    } else if (name == u"back_bttn") {
        if (m_board) host.CloseZoom(m_board);
    } else if (name == u"main_menu_bttn") {
        OpenMainMenu();
    } else if (name == u"pause_bttn") {
        host.PauseGame();
    } else if (name == u"hint_bttn") {
        if (m_board) host.UseHint(m_board);
    } else if (name == u"objective_bttn") {
        Board* current = host.GetCurrentBoard();
        // An objective opens only while the current board is in play.
        if (current && host.GetState(current) == kBoardPlaying) OpenObjective();
    } else if (name == u"skip_bttn") {
        if (m_board) host.AskPanic(m_board);
    }
}

void GamePanel::CloseBoard() { GetPanelHost().CloseCurrentBoard(); }

void GamePanel::OpenMainMenu() {
    // Set before the checks below, so even an attempt that opens nothing starts the wait. OnUpdate
    // counts it down by one per update.
    if (m_menuCooldown > 0) return;
    m_menuCooldown = kMenuCooldown;
    PanelHost& host = GetPanelHost();
    if (host.IsMainMenuOpen()) return;
    Board* current = host.GetCurrentBoard();
    // Only the panel of the current board answers. When both are null there is no board at all,
    // and the menu opens without further checks.
    if (current != m_board) return;
    if (!m_board) {
        host.OpenMainMenuDialog(true);
        return;
    }
    const bool blocked = host.GetState(m_board) == kBoardPaused || host.GetRequestedState(m_board) == kBoardPaused ||
                         host.IsGamePaused();
    // The same button opens the menu during play and resumes a paused game. A board that is not
    // ready while the game runs does neither.
    if (host.IsInputReady(m_board) && !blocked) host.OpenMainMenuDialog(true);
    else if (host.IsGamePaused()) host.ResumeGame();
}

void GamePanel::OpenObjective() {
    if (const SceneInfo* scene = Scene()) GetPanelHost().OpenObjectiveDialog(int32_t(scene->m_ObjectiveFrame));
}

void GamePanel::OnKeyDown(InstanceHandle, uint32_t key) {
    // The space key stands in for a click on the hint button. A key does not pass through the
    // button itself, so the conditions for a click are tested here.
    if (key != kSpaceKey) return;
    Button* hint = HintButton();
    if (!hint || !hint->IsEnabled() || !hint->IsVisible() || !hint->IsInputEnabled()) return;
    // Goes through the listener, so that the key takes the same path as a click.
    if (ButtonListener* listener = hint->GetListener()) listener->OnButtonClick(hint);
}

void GamePanel::OnMouseUp(InstanceHandle handle, int32_t) {
    // The validity test matters when there is no blocker: two empty handles could otherwise
    // compare equal.
    if (handle != m_mouseBlocker || !m_mouseBlocker.IsValid()) return;
    PanelHost& host = GetPanelHost();
    if (Board* current = host.GetCurrentBoard()) host.CancelDrag(current);
}

void GamePanel::OnUpdate(InstanceHandle handle) {
    // Updates of other instances, such as the mouse blocker, must not count the delays down a
    // second time.
    if (!IsOwnLoad(handle)) return;
    if (m_menuCooldown > 0) --m_menuCooldown;
    // Keeps counting below 0, but never past the bottom of its range.
    if (m_messageDelay > std::numeric_limits<int32_t>::min()) --m_messageDelay;
}

// The message bar.

bool GamePanel::ShowMessage(const WString& text1, const WString& text2, const InstanceHandle& anchor,
                            const float* position, bool centre, bool hideWhenEmpty) {
    auto* bar = m_messageBar.GetMovie<Instance_Movie>();
    // With no bar there is nothing to wait for, so the answer is true whatever the texts.
    if (!bar) return true;
    if (const ProfileInfo* info = GetProfileInfo(); info && info->m_LockMessages) {
        bar->SetFrame(0);
        return true;
    }
    // The same texts again leave the running delay alone, so a caller may repeat its message every
    // frame without putting it off.
    if ((text1 != m_text1 || text2 != m_text2) && !m_messageLock) {
        if (!text1.empty() || !text2.empty()) {
            m_messageAnchor = anchor;
            m_messageCentre = centre;
            // Reads two floats, x then y, in global coordinates. Without them the bar is placed by
            // the anchor.
            m_messageX = position ? position[0] : kNoPosition;
            m_messageY = position ? position[1] : kNoPosition;
            m_text1 = text1;
            m_text2 = text2;
            m_messageLock = hideWhenEmpty;
            m_messageDelay = kMessageDelay;
        } else if (hideWhenEmpty) {
            // Played backwards, the bar's opening becomes its closing.
            bar->SetReverse(true);
            bar->SetPlaying(true);
            m_messageLock = false;
            m_text1.clear();
            m_text2.clear();
            // Below 0, so the test for 0 further down cannot open the bar again.
            m_messageDelay = -1;
        }
    }
    // The delay passes 0 once and then keeps falling, so a message opens once. ShowMessage has to
    // be called during that frame, which is why callers repeat it.
    if (m_messageDelay == 0 && (!m_text1.empty() || !m_text2.empty())) DisplayMessage();
    return !text1.empty() || !text2.empty();
}

// Does not check the bar; ShowMessage has done so before calling.
void GamePanel::DisplayMessage() {
    auto* bar = m_messageBar.GetMovie<Instance_Movie>();
    const InstanceHandle text = TextChild(bar->GetChildByName(u"textInst"), u"text1");
    if (auto* shown = text.GetMovie<Instance_Text>()) {
        shown->SetText(m_text1);
        const int32_t height = shown->GetRenderSize().height;
        // A text 20 high gets frame 0, one of 21 to 40 frame 1, and a higher one frame 2.
        bar->SetFrame(height <= kOneLineHeight ? 0 : height <= kTwoLinesHeight ? 1 : 2);
    }
    bar->SetReverse(false);
    bar->SetPlaying(true);
    bar->MoveToFront();
    if (m_messageX != kNoPosition || m_messageY != kNoPosition) {
        // Starts with the global values, which stay in use when the bar has no parent to convert
        // them.
        Point2 local{m_messageX, m_messageY};
        if (Instance_Movie* parent = bar->GetParent()) parent->GlobalToLocalPoint({m_messageX, m_messageY}, local);
        bar->SetPosition(local.x, local.y);
    } else if (Instance_Base* anchor = m_messageAnchor.GetMovie<Instance_Base>()) {
        float left, top, right, bottom;
        anchor->GetBounds(left, top, right, bottom, true);
        const float width = bar->GetWidth(true), height = bar->GetHeight(true);
        // Stands to the right of the anchor, or to its left when it would run past the screen's
        // right edge.
        const float x = right + width > kScreenRight ? left - width : right;
        float y = top - height;
        // With the anchor from 100 to 200 and a bar 40 high this gives 110, which puts the bar's
        // lower edge at the anchor's middle, 150.
        if (m_messageCentre) y = ((top - height) + bottom - height) * 0.5f;
        else if (y < 0) y = bottom;
        bar->SetPosition(x, y);
    }
    if (m_board)
        GetPanelHost().ShowTutorialBalloon(m_board, u"Game_AboutHintMessagesBalloon", -1, -1, kMessagesBalloonDelay,
                                           true);
}
