/*
 * Reads, writes and runs one scripted step. ReadXML picks the kind from the attributes, filling in
 * the owner zone's parameters as it goes, and WriteXML puts the stored values back into an ACTION
 * element. Run carries out the three plain kinds itself and passes events to Execute, which looks
 * the verb up in a table. Afterwards it tells the popup's panel and marks the step complete.
 */
#include "game/puzzles/ActiveZoneAction.h"

#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PopupPanel.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/puzzles/PuzzleItem.h"
#include "game/puzzles/PuzzleXml.h"
#include "engine/core/StringUtil.h"
#include "engine/scene/instances/Instance_Movie.h"

using namespace TolvEngine;

ActiveZoneAction::ActiveZoneAction(PopupActiveZone* ownerZone, PopupCondition* ownerCondition)
    : m_ownerZone(ownerZone), m_ownerCondition(ownerCondition) {}

bool ActiveZoneAction::ReadXML(const XmlNode& node) {
    // Lets the reference below bind to an empty map when the action has no owner zone.
    static const std::map<WString, WString> kNoParams;
    const std::map<WString, WString>& params = m_ownerZone ? m_ownerZone->GetParams() : kNoParams;
    // The found flag tells a missing attribute from an empty one: an empty "goto_frame" still
    // decides the kind.
    auto get = [&](const char16_t* name, bool* found = nullptr) {
        const WString* value = node.FindAttribute(name);
        if (found) *found = value != nullptr;
        return value ? PuzzleXml::Substitute(*value, params) : WString();
    };
    m_complete = get(u"complete") == u"true";
    m_disabled = get(u"is_disabled") == u"true";
    bool found = false;
    // The first attribute present wins, in the order goto_frame, event, take, drag; an element
    // with none of them is rejected.
    WString value = get(u"goto_frame", &found);
    if (found) {
        m_kind = kActionGotoFrame;
        m_gotoFrame = PuzzleXml::ParseUInt(value);
    } else if (value = get(u"event", &found); found) {
        m_kind = kActionEvent;
        m_verb = value;
    } else if (value = get(u"take", &found); found) {
        m_kind = kActionTake;
        m_itemId = value;
    } else if (value = get(u"drag", &found); found) {
        m_kind = kActionDrag;
        m_itemId = value;
    } else {
        return false;
    }
    if (m_kind == kActionEvent) {
        m_target.clear();
        m_frameNumber = 0;
        m_frameText.clear();
        for (WString& param : m_params) param.clear();
        m_speed = -999.999f;
        m_target = get(u"target");
        const WString frame = get(u"frame");
        // Frames can count back from the end: "last-2" is stored as text "last" and number 2, and
        // "last" alone keeps number 0. A plain "12" leaves the text empty, which is how the two
        // forms are told apart later.
        if (frame.compare(0, 4, u"last") == 0) {
            const size_t minus = frame.find(u'-');
            if (minus != WString::npos) {
                m_frameText = Trim(frame.substr(0, minus));
                m_frameNumber = PuzzleXml::ParseInt(Trim(frame.substr(minus + 1)));
            } else {
                m_frameText = frame;
            }
        } else if (!frame.empty()) {
            m_frameNumber = static_cast<int32_t>(PuzzleXml::ParseUInt(frame));
        }
        if (bool has = false; value = get(u"speed", &has), has) m_speed = PuzzleXml::ParseFloat(value);
        const char16_t* names[4] = {u"action_param_1", u"action_param_2", u"action_param_3", u"action_param_4"};
        for (int i = 0; i < 4; ++i) m_params[i] = get(names[i]);
    }
    m_id = get(u"id");
    return true;
}

void ActiveZoneAction::WriteXML(XmlNode& parent) const {
    XmlNode* node = XmlNode::CreateChild(u"ACTION", &parent);
    switch (m_kind) {
    case kActionDrag: node->SetAttribute(u"drag", m_itemId); break;
    case kActionTake: node->SetAttribute(u"take", m_itemId); break;
    case kActionEvent: {
        node->SetAttribute(u"event", m_verb);
        node->SetAttribute(u"target", m_target);
        // "last" with number 0 is written as "last-0", which reads back as the same values.
        if (!m_frameText.empty())
            node->SetAttribute(u"frame", m_frameText + u"-" + Utf8ToWide(std::to_string(m_frameNumber)));
        else
            PuzzleXml::SetInt(*node, u"frame", m_frameNumber);
        PuzzleXml::SetFloat(*node, u"speed", m_speed);
        const char16_t* names[4] = {u"action_param_1", u"action_param_2", u"action_param_3", u"action_param_4"};
        for (int i = 0; i < 4; ++i) node->SetAttribute(names[i], m_params[i]);
        break;
    }
    default: PuzzleXml::SetInt(*node, u"goto_frame", static_cast<int32_t>(m_gotoFrame)); break;
    }
    node->SetAttribute(u"id", m_id);
    if (m_complete) node->SetAttribute(u"complete", u"true");
    if (m_disabled) node->SetAttribute(u"is_disabled", u"true");
}

void ActiveZoneAction::Run(Popup* popup, PopupActiveZone* zone) {
    // A disabled action does not reach its panel and is not marked complete.
    if (m_disabled) return;
    Puzzle* puzzle = popup ? popup->GetPuzzle() : nullptr;
    PuzzleBoard* board = puzzle ? puzzle->GetBoard() : nullptr;
    switch (m_kind) {
    case kActionGotoFrame:
        // Script frames count from 1 and popup frames from 0, so frame 1 becomes index 0.
        if (popup) popup->GotoFrame(static_cast<int32_t>(m_gotoFrame) - 1);
        break;
    case kActionEvent: Execute(popup, zone); break;
    case kActionTake:
        // An item is taken once: a completed take does nothing until its flag is cleared. The
        // other kinds do not check the flag and can run again.
        if (!m_complete && puzzle && board)
            if (PuzzleItem* item = puzzle->FindItem(m_itemId)) board->AddInventoryItem(item);
        break;
    case kActionDrag:
        if (puzzle && board)
            if (PuzzleItem* item = puzzle->FindItem(m_itemId)) board->StartCarryItem(item, zone);
        break;
    default: break;
    }
    // The panel is told before the flag is set, so it can still see whether this is the action's
    // first run.
    if (popup && popup->GetPanel()) popup->GetPanel()->OnActionRun(this);
    m_complete = 1;
}
