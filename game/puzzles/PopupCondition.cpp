/*
 * Decides whether a popup condition holds and, if so, runs its actions. The id picks the test:
 * built-in ids look at story or item state, other ids ask whether the listed triggers are
 * complete. Reading leaves each trigger as an owned placeholder that carries just an id, and
 * linking swaps it for the real action, so linking has to follow the reading of the actions. Three
 * entry points share one test and differ in the id groups they let through.
 */
#include "game/puzzles/PopupCondition.h"

#include "engine/core/random/Random.h"
#include "game/puzzles/ActiveZoneAction.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/puzzles/PuzzleItem.h"
#include "game/puzzles/PuzzleXml.h"
#include "game/shell/records/FindListEntry.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>
#include <functional>

using namespace TolvEngine;

namespace {

// AreTriggersMet compares against these words again. An id tested there but missing from the lists
// would count as plain, and Evaluate would start firing it.
const char16_t* const kStoryProgress[] = {u"check_win_snf",
                                          u"check_escape",
                                          u"check_honeymoon",
                                          u"check_planners_desk_1_phone",
                                          u"check_villa_entry_1",
                                          u"check_close_desk",
                                          u"check_arbor_2_win",
                                          u"check_arbor_2_barrel_ready"};
const char16_t* const kStoryEvent[] = {u"check_phone_call",
                                       u"check_immediate_phone_call",
                                       u"check_immediate_cas",
                                       u"check_hrs_cas",
                                       u"check_cas",
                                       u"check_lobby_cas",
                                       u"check_your_room_1_phone",
                                       u"check_fake_progress_popup_for_complete"};
const char16_t* const kSceneOrder[] = {u"phone_remind", u"check_is_last_scene", u"check_is_prelast_scene",
                                       u"check_is_not_last_scene"};
// Chance per evaluation that a scene past 80% of its items calls early.
constexpr float kEarlyCallChance = 0.001f;

template <size_t N>
bool IsOneOf(const WString& id, const char16_t* const (&list)[N]) {
    for (const char16_t* word : list)
        if (id == word) return true;
    return false;
}

// Every zone of the popup's current frame passes the test; no popup or
// frame: false.
bool AllCurrentZones(Puzzle* puzzle, const char16_t* popupName, const std::function<bool(PopupActiveZone&)>& test) {
    Popup* popup = puzzle ? puzzle->FindPopup(popupName) : nullptr;
    PopupFrame* frame = popup ? popup->CurrentFrame() : nullptr;
    if (!frame) return false;
    for (const auto& zone : frame->GetZones())
        if (!test(*zone)) return false;
    return true;
}

} // namespace

PopupCondition::PopupCondition(Puzzle* puzzle, PopupFrame* ownerFrame) : m_ownerFrame(ownerFrame), m_puzzle(puzzle) {}
PopupCondition::~PopupCondition() = default;

ConditionGroup PopupCondition::GroupOf(const WString& id) {
    if (IsOneOf(id, kStoryProgress)) return kConditionStoryProgress;
    // TI_ is matched as a prefix, so an id may go on freely after it; the other words must match
    // whole.
    if (IsOneOf(id, kStoryEvent) || id.compare(0, 3, u"TI_") == 0) return kConditionStoryEvent;
    if (IsOneOf(id, kSceneOrder)) return kConditionSceneOrder;
    if (id == u"check_combination") return kConditionCombination;
    return kConditionPlain;
}

// False for a missing id, a TRIGGER without one or an ACTION that fails to read. Children read
// before the failure stay in the lists.
bool PopupCondition::ReadXML(const XmlNode& node) {
    const WString* id = node.FindAttribute(u"id");
    if (!id) return false;
    m_id = *id;
    PopupActiveZone* ownerZone = m_ownerFrame && m_ownerFrame->GetOwner() ? m_ownerFrame->GetOwner()->AsZone() : nullptr;
    for (const XmlNode* child : node.GetChildren()) {
        if (child->GetName() == u"TRIGGER") {
            const WString* triggerId = child->FindAttribute(u"id");
            if (!triggerId) return false;
            auto placeholder = std::make_unique<ActiveZoneAction>(nullptr, this);
            placeholder->SetId(*triggerId);
            // The raw pointer is taken before the move; the object keeps its address once
            // m_placeholders owns it.
            m_triggers.push_back(placeholder.get());
            m_placeholders.push_back(std::move(placeholder));
        } else if (child->GetName() == u"ACTION") {
            auto action = std::make_unique<ActiveZoneAction>(ownerZone, this);
            if (!action->ReadXML(*child)) return false;
            m_actions.push_back(std::move(action));
        }
    }
    m_disabled = PuzzleXml::IsTrue(node, u"is_disabled");
    return true;
}

void PopupCondition::WriteXML(XmlNode& parent) const {
    XmlNode* node = XmlNode::CreateChild(u"CONDITION", &parent);
    node->SetAttribute(u"id", m_id);
    // Linked and placeholder triggers write the same id, because linking matches on it, so saving
    // works before or after ResolveActionRefs.
    for (const ActiveZoneAction* trigger : m_triggers)
        XmlNode::CreateChild(u"TRIGGER", node)->SetAttribute(u"id", trigger->GetId());
    for (const auto& action : m_actions) action->WriteXML(*node);
    if (m_disabled) node->SetAttribute(u"is_disabled", u"true");
}

void PopupCondition::ResolveActionRefs() {
    // Here the trigger ids name puzzle items, which AreTriggersMet looks up itself, so the
    // placeholders stay.
    if (GetGroup() == kConditionCombination) return;
    for (ActiveZoneAction*& trigger : m_triggers) {
        // A trigger not found among the placeholders is already linked, so a second call passes
        // over it.
        auto owned = std::find_if(m_placeholders.begin(), m_placeholders.end(),
                                  [&](const auto& p) { return p.get() == trigger; });
        if (owned == m_placeholders.end()) continue;
        const WString id = trigger->GetId();
        ActiveZoneAction* found = nullptr;
        // Storing the address yields true and ends the visit at the first match. The owner frame
        // is searched before the puzzle, so with the same id in both, the frame's action wins.
        auto match = [&](ActiveZoneAction& action) { return action.GetId() == id && (found = &action); };
        if (m_ownerFrame) m_ownerFrame->VisitActions(match);
        if (Puzzle* puzzle = GetPuzzle(); !found && puzzle) found = puzzle->FindAction(id);
        if (!found) continue;
        // Redirect first: the erase destroys the placeholder this entry points to.
        trigger = found;
        m_placeholders.erase(owned);
    }
}

Puzzle* PopupCondition::GetPuzzle() const {
    // A frame without a popup gives null here; m_puzzle isn't used as a fallback.
    if (!m_ownerFrame) return m_puzzle;
    Popup* popup = m_ownerFrame->GetPopup();
    return popup ? popup->GetPuzzle() : nullptr;
}

// A latch for the story ids that ask for it: once the first action is complete they stop holding,
// however often they are evaluated. Without actions the result is false.
bool PopupCondition::FirstActionOpen() const { return !m_actions.empty() && !m_actions.front()->IsComplete(); }

bool PopupCondition::AreTriggersMet() {
    if (m_disabled) return false;
    Puzzle* const puzzle = GetPuzzle();
    PuzzleBoard* board = puzzle ? puzzle->GetBoard() : nullptr;
    SceneInfo* scene = board ? board->GetScene() : nullptr;
    ProfileInfo* profile = board ? board->GetProfile() : nullptr;
    // Without a scene both counts are 0, so tests for left == 0 pass while earlyCall fails on 0 <
    // 0.
    const uint32_t left = scene ? scene->GetItemsToWin() : 0;
    const uint32_t initial = scene ? scene->GetInitialItemsToWin() : 0;
    const bool open = FirstActionOpen();
    const bool noActive = !puzzle || !puzzle->GetActivePopup();
    // The limit is rounded down: of 12 items it is 9, so the draw starts at 8 left. Above that,
    // the && keeps the random number from being drawn.
    auto earlyCall = [&]() { return left < static_cast<uint32_t>(0.8 * initial) && RandomFloat(0.0f, 1.0f) < kEarlyCallChance; };
    auto casTest = [&]() { return puzzle && puzzle->IsCASAllowed(); };
    auto noOpenSubBoard = [&]() { return !board || !board->HasIncompleteSubBoard(u"desk_drawer_scene_1"); };
    const WString& id = m_id;

    if (id == u"check_win_snf") {
        const SceneInfo* linked = scene ? scene->GetEscapeInfo() : nullptr;
        return left == 0 && (!linked || linked->m_Status == kSceneCompleted) && (!board || board->AreSubBoardsCompleted()) &&
               open;
    }
    if (id == u"check_escape") {
        if (!open || !puzzle || !scene) return false;
        PuzzleItem* esc = puzzle->FirstEscItem();
        if (!esc) return false;
        FindListEntry* entry = scene->FindTokenEntryById(esc->GetId());
        if (!entry) entry = scene->FindListEntryById(esc->GetId());
        return entry && entry->m_Found;
    }
    if (id == u"check_honeymoon") return open;
    if (id == u"check_planners_desk_1_phone") return left == 0 && noOpenSubBoard() && open;
    if (id == u"check_villa_entry_1") return open && left == 0;
    if (id == u"check_close_desk") return open && noOpenSubBoard();
    if (id == u"check_arbor_2_barrel_ready")
        return open && AllCurrentZones(puzzle, u"grapes_items_popup", [&](PopupActiveZone& zone) {
                   // A zone without an entry passes, so with no scene every zone does.
                   FindListEntry* entry = scene ? scene->FindTokenEntryById(zone.GetId()) : nullptr;
                   return !entry || entry->m_Found;
               });
    if (id == u"check_arbor_2_win") return true;
    // With 20 items at first, 4 to 15 left needs the early draw, while 3 or fewer is enough by
    // itself; at 16 or more it can't hold.
    if (id == u"check_phone_call") return open && noActive && (left <= 3 || earlyCall());
    if (id == u"check_immediate_phone_call") return open && noActive;
    if (id == u"check_your_room_1_phone") {
        Popup* gift = puzzle ? puzzle->FindPopup(u"Gift_popup") : nullptr;
        Popup* tv = puzzle ? puzzle->FindPopup(u"TV_popup") : nullptr;
        return open && noActive && gift && tv && gift->IsDisabled() && tv->IsDisabled();
    }
    // None of the cas tests looks at the first action, so a completed one doesn't stop them;
    // IsCASAllowed has to.
    if (id == u"check_immediate_cas") return casTest();
    if (id == u"check_hrs_cas")
        return casTest() && AllCurrentZones(puzzle, u"zones_spopup",
                                            [](PopupActiveZone& zone) { return zone.GetFrameIndex() != 0; });
    if (id == u"check_cas" || id == u"check_lobby_cas") {
        // With 9 left check_lobby_cas passes on the count, while check_cas still needs the early
        // draw or the profile.
        const uint32_t few = id == u"check_cas" ? 7 : 10;
        return casTest() && (earlyCall() || left <= few || (profile && profile->IsCASScene(scene)));
    }
    if (id.compare(0, 3, u"TI_") == 0) return profile && profile->GetTransmitedInfo(id);
    if (id == u"check_fake_progress_popup_for_complete") {
        Popup* fake = puzzle ? puzzle->FindScenePopup(u"fake_progress_spopup") : nullptr;
        return fake && fake->GetFrameIndex() == 1;
    }
    if (id == u"phone_remind") return board && board->NextReminderCount() > 4;
    if (id == u"check_is_last_scene") return board && board->CountOtherIncompleteLevelScenes() == 0;
    if (id == u"check_is_prelast_scene") return board && board->CountOtherIncompleteLevelScenes() == 1;
    // With exactly one other incomplete scene this holds together with check_is_prelast_scene.
    if (id == u"check_is_not_last_scene") return board && board->CountOtherIncompleteLevelScenes() >= 1;
    if (id == u"check_combination") {
        for (const ActiveZoneAction* trigger : m_triggers) {
            PuzzleItem* item = puzzle ? puzzle->FindItem(trigger->GetId()) : nullptr;
            if (!item || item->GetState() != kItemInGroup) return false;
        }
        return true;
    }
    // Ids without a test of their own end here. An empty trigger list holds, so such a condition
    // fires at every evaluation while enabled.
    for (const ActiveZoneAction* trigger : m_triggers)
        if (!trigger->IsComplete()) return false;
    return true;
}

void PopupCondition::FireActions(Popup* popup) {
    for (const auto& action : m_actions) action->Run(popup, nullptr);
}

void PopupCondition::Evaluate(Popup* popup) {
    const ConditionGroup group = GetGroup();
    if (group == kConditionStoryProgress || group == kConditionStoryEvent) return;
    if (AreTriggersMet()) FireActions(popup);
}

void PopupCondition::EvaluateProgress(Popup* popup) {
    // Testing the group first spares other ids the trigger test, which for some of them draws a
    // random number.
    if (GetGroup() == kConditionStoryProgress && AreTriggersMet()) FireActions(popup);
}

void PopupCondition::EvaluateStoryEvent(Popup* popup) {
    if (GetGroup() == kConditionStoryEvent && AreTriggersMet()) FireActions(popup);
}
