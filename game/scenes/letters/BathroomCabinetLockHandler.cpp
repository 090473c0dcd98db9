/*
 * Runs a code lock worked by buttons in a panel. OnButtonClick sorts clicks by button name: wheel
 * buttons go to TurnWheel, the handle to TryHandle. The numbers in m_wheels are what the code is
 * checked against, while the wheel movies only display them, so both have to advance together.
 * Outcomes go to the popups of the puzzle found above the panel and to the current board.
 */
#include "game/scenes/letters/BathroomCabinetLockHandler.h"

#include "engine/core/StringUtil.h"
#include "engine/core/classes/RInstanceClass.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "engine/ui/widgets/Button.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/Puzzle.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/letters/PuzzleAbove.h"
#include "game/scenes/rules/BoardRulesAccess.h"

#include <vector>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(BathroomCabinetLockHandler, "BathroomCabinetLockHandler", Panel,
                          &CreateNew<BathroomCabinetLockHandler>, u"BathroomCabinetLockHandler")

const LuaClassSpec& BathroomCabinetLockHandler::GetLuaClassSpec() {
    static const LuaClassSpec desc{"BathroomCabinetLockHandler", {&Panel::GetLuaClassName}, {},
                                   &LuaClass<BathroomCabinetLockHandler>::ConstructFromLua};
    return desc;
}

namespace {
constexpr std::u16string_view kWheelButtonPrefix = u"click_number_";
constexpr int kWheelButtonParts = 3;
constexpr const char16_t* kMessageZone = u"code_lock_handle_message_zone";

WString WheelName(int32_t wheel) { return FormatW(u"number_%d", wheel); }
} // namespace

// Looks the wheel up by name inside the "keyboard" child on each call; null when either is
// missing, which callers have to allow for.
Instance_Movie* BathroomCabinetLockHandler::WheelMovie(int32_t wheel) const {
    Instance_Movie* keyboard = GetChildByName(u"keyboard").GetMovie<Instance_Movie>();
    return keyboard ? keyboard->GetChildByName(WheelName(wheel)).GetMovie<Instance_Movie>() : nullptr;
}

void BathroomCabinetLockHandler::OnLoad(InstanceHandle handle) {
    Panel::OnLoad(handle);
    if (!IsOwnLoad(handle)) return;
    for (int32_t wheel = 1; wheel <= kWheels; ++wheel)
        if (Instance_Movie* movie = WheelMovie(wheel)) movie->SetEventHandler(this);
    // Each load of the panel itself starts the numbers again at 1.
    m_wheels.fill(kLowest);
}

void BathroomCabinetLockHandler::OnMouseDown(InstanceHandle, int32_t) {
    // Working the lock is never a wrong click of the scene.
    if (Board* board = CurrentBoard()) board->SetPurposefulExtra();
}

void BathroomCabinetLockHandler::OnButtonClick(Button* button) {
    if (!button) return;
    const WString& name = button->GetName();
    if (StartsWith(name, kWheelButtonPrefix)) {
        // A click on a wheel that is still turning ends here and does not count as a player
        // action.
        if (!TurnWheel(name)) return;
    } else if (name == u"handle") {
        TryHandle();
    }
    if (Board* board = CurrentBoard()) board->OnPlayerAction();
}

bool BathroomCabinetLockHandler::TurnWheel(const WString& buttonName) {
    PlayBoardSound(u"ap_08_lock_code");
    std::vector<WString> parts;
    // "click_number_2" splits into "click", "number" and "2", so the last part is the wheel. A
    // name of another shape, or a wheel outside 1 to 3, turns nothing but still counts as an
    // action.
    if (SplitString(buttonName, parts, u'_', false) != kWheelButtonParts) return true;
    const int32_t wheel = ParseInt(parts[2], 10);
    if (wheel < 1 || wheel > kWheels) return true;
    Instance_Movie* movie = WheelMovie(wheel);
    // Checked before the number changes, so a refused click leaves number and picture in step.
    if (movie && movie->IsPlaying()) return false;
    int32_t& value = m_wheels[size_t(wheel - 1)];
    // Wraps round: 8 goes to 9, and 9 goes back to 1.
    value = value == kHighest ? kLowest : value + 1;
    if (movie) {
        const int32_t frames = movie->GetNumFrames();
        // Steps on one frame, from the last back to 0; the test for frames also keeps the
        // remainder from dividing by zero.
        movie->SetFrame(frames > 0 ? (movie->GetCurrentFrame() + 1) % frames : 0);
        movie->SetFrameMultiplier(kTurnSpeed);
        movie->SetPlaying(true);
    }
    return true;
}

void BathroomCabinetLockHandler::TryHandle() {
    Puzzle* puzzle = PuzzleAbove(*this);
    // Gives null without a puzzle, so each popup below is moved only if it exists.
    auto popup = [puzzle](const char16_t* name) { return puzzle ? puzzle->FindScenePopup(name) : nullptr; };
    // All three wheels have to match, in order.
    if (m_wheels == kCombination) {
        if (Popup* cabinet = popup(u"Cabinet_spopup")) cabinet->GotoNextFrame();
        if (Popup* lock = popup(u"Code_lock_spopup")) lock->GotoFrame(1);
        if (Popup* inscriptions = popup(u"Inscriptions_spopup")) inscriptions->GotoNextFrame();
        PlayBoardSound(u"ap_09_open_lock");
        return;
    }
    if (Board* board = CurrentBoard()) board->OnWrongClick(false, WString(), 0, 0);
    if (puzzle) puzzle->SetZoneMessage(kWrongCodeMessage, WString(), kMessageZone);
}
