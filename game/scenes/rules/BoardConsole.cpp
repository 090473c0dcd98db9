// The board's developer commands and the add-items and remove-items helpers
// they share with the phone buttons.
#include "engine/core/StringUtil.h"
#include "engine/core/console/Console.h"
#include "engine/core/random/Random.h"
#include "engine/ui/input/UserInterface.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/IBoardPuzzle.h"
#include "game/scenes/board/IGamePanel.h"
#include "game/scenes/items/Item.h"
#include "game/scenes/rules/BoardRulesAccess.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/LevelInfo.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

#include <cwchar>

using namespace TolvEngine;

namespace {

// A console set through SetBoardConsole takes precedence; null falls back to the one of the user
// interface.
Console* g_console = nullptr;
// The board whose commands are registered: a deleted board must not stay the handler.
const Board* g_commandsOwner = nullptr;

constexpr float kDefaultAddedSeconds = 60.0f;
constexpr int32_t kConsoleHints = 3;

struct Command {
    const char16_t* name;
    int parameters;
};
constexpr Command kCommands[] = {
    {u"board.winscene", 0}, {u"board.playhint", 0}, {u"board.addtime", 1},
    {u"board.addItems", 1}, {u"board.removeItems", 1},
};

std::wstring Wide(const WString& text) { return std::wstring(text.begin(), text.end()); }

// The count must not be zero, since it is the divisor. Callers keep to this by limiting their
// number of draws to the size of the pool.
size_t RandomIndex(size_t count) { return Random::Next(Random::GetThreadGenerator()) % count; }

bool IsBonus(const Item& item) { return item.IsBluebird() || item.IsCoupon(); }

} // namespace

// May return null when no console was set and there is no user interface yet, so callers have to
// test the result.
Console* BoardConsole() {
    if (g_console) return g_console;
    UserInterface* ui = UserInterface::GetInstance();
    return ui ? ui->GetConsole() : nullptr;
}

void SetBoardConsole(Console* console) { g_console = console; }

// Ownership is updated before the console is looked up, so it stays right even when there is no
// console to register with.
void Board::SetConsoleCommandsEnabled(bool enabled) {
    if (enabled)
        g_commandsOwner = this;
    else if (g_commandsOwner == this)
        g_commandsOwner = nullptr;
    Console* console = BoardConsole();
    if (!console) return;
    for (const Command& command : kCommands) {
        if (enabled)
            console->RegisterFunction(command.name, command.parameters, this);
        else
            console->UnregisterFunction(command.name);
    }
}

// Flying effects hold this board as their death handler, so they are detached here before it goes
// away.
void Board::ReleaseRules() {
    DetachTimeRewards();
    // Commands are unregistered by name alone. Without the owner test, an old board being released
    // would remove the commands a newer board has registered.
    if (g_commandsOwner == this) SetConsoleCommandsEnabled(false);
}

void Board::OnConsoleCommand(const std::vector<WString>& tokens, const InstanceHandle&) {
    if (tokens.empty() || !m_scene) return;
    const WString& command = tokens[0];
    const bool hasArgument = tokens.size() > 1;
    LevelInfo* level = GetCurrentLevelInfo();
    if (command == u"board.winscene") {
        if (ProfileInfo* info = GetProfileInfo()) {
            if (m_scene->m_Name == u"hotel_lobby_scene_2") {
                info->SetTransmitedInfo(u"TI_IsKeyForBridesRoomTaken", true);
                info->SetTransmitedInfo(u"TI_IsWasInstructionToVisitBridesRoom", true);
            } else if (m_scene->m_Name == u"brides_room_scene_2") {
                info->SetTransmitedInfo(u"TI_IsNumberOfBridesRoomShown", true);
            }
        }
        CompleteScene();
    } else if (command == u"board.playhint") {
        // Set before the call because UseHint refuses to run without hints, and again after it
        // because a successful hint spends one.
        if (level) level->m_Hints = kConsoleHints;
        UseHint();
        if (level) level->m_Hints = kConsoleHints;
    } else if (command == u"board.addtime") {
        // Text that is not a number parses as 0 and adds nothing; a negative number takes time
        // away. Without an argument 60 seconds are added.
        const float seconds = hasArgument ? float(std::wcstod(Wide(tokens[1]).c_str(), nullptr)) : kDefaultAddedSeconds;
        if (level) level->m_TimeLeft += seconds;
    } else if (command == u"board.addItems" && hasArgument) {
        // Base 0 accepts prefixes: "0x10" gives 16 and "010" gives 8.
        AddItems(int32_t(std::wcstol(Wide(tokens[1]).c_str(), nullptr, 0)));
    } else if (command == u"board.removeItems" && hasArgument) {
        RemoveItems(int32_t(std::wcstol(Wide(tokens[1]).c_str(), nullptr, 0)));
    }
}

// Draws random unlisted items, activates them and adds them to the find list, then raises the
// totals by the number really added.
void Board::AddItems(int32_t count) {
    if (count <= 0 || !m_scene) return;
    SceneInfo& scene = *m_scene;
    const bool seasoned = IsSeasonedProfile();
    // Must come before the candidate loop, which tests item groups against m_Categories.
    if (seasoned) scene.m_Categories = scene.m_SeasonedCategories;
    const bool countersOnly = scene.m_CentralPanel == u"ISpyImgCounterTextCentralPanel" ||
                              scene.m_CentralPanel == u"ISpyImgCounterText7CentralPanel";
    std::vector<Item*> candidates;
    for (const auto& item : m_items) {
        if (IsBonus(*item) || item->m_difficulty < 1 || item->m_difficulty > 4) continue;
        if (scene.FindListEntryById(item->m_id) || scene.FindTokenEntryById(item->m_id)) continue;
        // A grouped item needs its group among the scene's categories; an ungrouped one is refused
        // when the central panel is one of the two counter panels.
        if (!item->m_group.empty() ? !scene.m_Categories.count(item->m_group) : countersOnly) continue;
        candidates.push_back(item.get());
    }
    // With 3 candidates and a request for 10, 3 items are added and the totals grow by 3.
    count = std::min(count, int32_t(candidates.size()));
    for (int32_t n = 0; n < count; ++n) {
        const size_t index = RandomIndex(candidates.size());
        Item* item = candidates[index];
        item->Activate();
        AddFindListToken(item);
        candidates.erase(candidates.begin() + std::ptrdiff_t(index));
    }
    const uint32_t added = uint32_t(count);
    if (seasoned) {
        scene.m_SeasonedItemsToWin += added;
        scene.m_SeasonedInitialItemsToWin += added;
    } else {
        scene.m_ItemsToWin += added;
        scene.m_InitialItemsToWin += added;
    }
    if (IGamePanel* panel = GetGamePanel()) panel->RefreshAll();
}

// Takes random open items off the find list as if they had been found. Candidates are gathered
// first, then drawn without repeats.
void Board::RemoveItems(int32_t count) {
    if (count <= 0 || !m_scene) return;
    IBoardPuzzle* puzzle = Puzzle();
    const WString esc = puzzle ? puzzle->FindFirstEscItem() : WString();
    std::vector<Item*> candidates;
    // Kept aside because the loop below probes the find list through CollectFromFindList, and
    // probing must not leave a changed flag behind.
    const bool outOfOrder = m_outOfOrder;
    for (const auto& item : m_items) {
        if (IsBonus(*item) || (!esc.empty() && item->m_id == esc)) continue;
        // A grouped item counts only while its own token is open.
        if (!item->m_group.empty()) {
            const FindListEntry* token = m_scene->FindTokenEntryById(item->m_id);
            if (!token || token->m_Found) continue;
        }
        // The first flag is false here to ask whether the item could be collected; the removal
        // loop passes true to do it.
        if (CollectFromFindList(item.get(), false, false)) candidates.push_back(item.get());
    }
    m_outOfOrder = outOfOrder;
    count = std::min(count, int32_t(candidates.size()));
    for (int32_t n = 0; n < count; ++n) {
        const size_t index = RandomIndex(candidates.size());
        Item* item = candidates[index];
        candidates.erase(candidates.begin() + std::ptrdiff_t(index));
        // When the twin zone takes the click, the direct steps below are skipped, so this loop
        // does not count the item a second time.
        if (item->m_inPopup && item->ClickTwinZone()) continue;
        item->OnFound();
        CollectFromFindList(item, true, false);
        m_scene->DecrementItemsToWin();
    }
}
