/*
 * Builds one frame of a popup or zone from XML and drives what happens when it is applied. A frame
 * owns its zones and a zone owns frames of its own, so the visitors walk a tree. Binding ties
 * zones that have been read or added to movies by name. The popup is looked up through the owner
 * when needed, not stored, and can be null.
 */
#include "game/puzzles/PopupFrame.h"

#include "game/puzzles/ActiveZoneAction.h"
#include "game/puzzles/Frameable.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupCondition.h"
#include "game/puzzles/PopupItemView.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/puzzles/PuzzleScreen.h"
#include "game/puzzles/PuzzleXml.h"
#include "engine/scene/instances/Instance_Movie.h"

using namespace TolvEngine;

PopupFrame::PopupFrame(Frameable* owner) : m_owner(owner) {}
PopupFrame::~PopupFrame() = default;

Popup* PopupFrame::GetPopup() const { return m_owner ? m_owner->GetOwnerPopup() : nullptr; }

// A non-zero number comes from the caller and replaces the one in the element, though the
// attribute must still be there. In that case the interval and the element text aren't kept
// either.
bool PopupFrame::ReadXML(const XmlNode& node, uint32_t number) {
    const WString* numberText = node.FindAttribute(u"number");
    if (!numberText) return false;
    Popup* popup = GetPopup();
    PuzzleBoard* board = popup ? popup->GetBoard() : nullptr;
    if (number != 0) {
        m_number = number;
    } else {
        int32_t k = 0;
        // A number counted from the end, such as last-2 with k = 2, can't be settled without a
        // movie, so the flag and offset are kept.
        if (PuzzleXml::ParseLastRelative(*numberText, k)) {
            m_numberIsLast = 1;
            m_numberK = k;
        } else {
            m_number = PuzzleXml::ParseUInt(*numberText);
        }
        const WString interval = PuzzleXml::Get(node, u"interval");
        if (PuzzleXml::ParseLastRelative(interval, k)) {
            m_intervalIsLast = 1;
            m_intervalK = k;
        }
        m_elementText = node.ToString();
    }
    m_sendChangeFrame = PuzzleXml::IsTrue(node, u"send_change_frame");
    std::vector<XmlNode*> list;
    node.FindChildren(u"ACTIVE_ZONE_TEMPLATE", list);
    // Templates are stored as text before the loop below reads the zones, wherever they stand in
    // the element. A repeated id keeps the last one.
    for (const XmlNode* element : list) {
        const WString* id = element->FindAttribute(u"id");
        if (!id) return false;
        m_templates[*id] = element->ToString();
    }
    PopupActiveZone* ownerZone = m_owner ? m_owner->AsZone() : nullptr;
    Puzzle* puzzle = m_owner ? m_owner->GetOwnerPuzzle() : nullptr;
    for (const XmlNode* child : node.GetChildren()) {
        const WString& tag = child->GetName();
        if (tag == u"ACTIVE_ZONE") {
            // The zone is given this frame's address, so the frame must stay where it is. It joins
            // the list after a good read; a failure keeps the earlier ones.
            auto zone = std::make_unique<PopupActiveZone>(this);
            if (!zone->ReadXML(*child)) return false;
            m_zones.push_back(std::move(zone));
        } else if (tag == u"CONDITION") {
            auto condition = std::make_unique<PopupCondition>(puzzle, this);
            if (!condition->ReadXML(*child)) return false;
            m_conditions.push_back(std::move(condition));
        } else if (tag == u"ACTION") {
            auto action = std::make_unique<ActiveZoneAction>(ownerZone, nullptr);
            if (!action->ReadXML(*child)) return false;
            m_actions.push_back(std::move(action));
        }
    }
    if (const XmlNode* message = node.FindChild(u"MESSAGE")) {
        m_message.Read(*message);
        if (board) board->SetMessagesEnabled(true);
    }
    return true;
}

void PopupFrame::WriteXML(XmlNode& parent, bool withInterval) const {
    XmlNode* node = XmlNode::CreateChild(u"FRAME", &parent);
    // Last-relative values not yet resolved against a movie stay relative.
    auto lastText = [](int32_t k) { return k ? u"last-" + Utf8ToWide(std::to_string(k)) : WString(u"last"); };
    if (m_numberIsLast && !m_numberResolved)
        node->SetAttribute(u"number", lastText(m_numberK));
    else
        PuzzleXml::SetInt(*node, u"number", static_cast<int32_t>(m_number));
    // A known end goes before the relative form; a negative m_intervalEnd means there is none.
    if (withInterval && m_intervalEnd >= 0)
        PuzzleXml::SetInt(*node, u"interval", m_intervalEnd);
    else if (withInterval && m_intervalIsLast)
        node->SetAttribute(u"interval", lastText(m_intervalK));
    if (m_sendChangeFrame) node->SetAttribute(u"send_change_frame", u"true");
    // Zones made in code would otherwise come back as file zones at the next read.
    for (const auto& zone : m_zones)
        if (zone->IsFromFile()) zone->WriteXML(*node);
    for (const auto& condition : m_conditions) condition->WriteXML(*node);
    for (const auto& action : m_actions) action->WriteXML(*node);
    if (m_message.HasText()) m_message.Write(*node);
}

void PopupFrame::Apply() {
    Popup* popup = GetPopup();
    PopupActiveZone* ownerZone = m_owner ? m_owner->AsZone() : nullptr;
    for (const auto& action : m_actions) action->Run(popup, ownerZone);
    for (const auto& zone : m_zones) zone->ApplyCurrentFrame();
    // Conditions come after the actions because their triggers may be among the ones just run.
    EvaluateConditions();
    // In a zone's frame the popup's current frame is another one, whose triggers may name actions
    // run here. It is asked for afresh since the actions may have changed it.
    if (popup && popup->CurrentFrame() && popup->CurrentFrame() != this)
        popup->CurrentFrame()->EvaluateConditions();
}

void PopupFrame::EvaluateConditions() {
    Popup* popup = GetPopup();
    for (const auto& condition : m_conditions) condition->Evaluate(popup);
}

void PopupFrame::EvaluateProgressConditions() {
    Popup* popup = GetPopup();
    for (const auto& condition : m_conditions) condition->EvaluateProgress(popup);
}

void PopupFrame::FireStoryEventConditions() {
    Popup* popup = GetPopup();
    for (const auto& condition : m_conditions) condition->EvaluateStoryEvent(popup);
}

void PopupFrame::BindZones() {
    Popup* popup = GetPopup();
    if (!popup) return;
    Instance_Movie* board = popup->GetBoard() ? popup->GetBoard()->GetMovie() : nullptr;
    for (const auto& zone : m_zones) {
        InstanceHandle movie = popup->GetChildByName(zone->GetId());
        if (!movie.GetMovie() && board) movie = board->GetChildByName(zone->GetId());
        // A zone made in code is named apart from its movie: it keeps the one it was given.
        if (!movie.GetMovie() && !zone->IsFromFile() && zone->GetMovieHandle().GetMovie()) movie = zone->GetMovieHandle();
        // Binds even when the lookups failed, so a file zone then gets a handle without a movie
        // instead of keeping an old one.
        zone->BindMovie(movie);
    }
}

// The frame takes ownership. The returned pointer stays valid as the list grows, since just the
// unique_ptrs move. No movie is bound here.
PopupActiveZone* PopupFrame::AddZone(std::unique_ptr<PopupActiveZone> zone) {
    if (!zone) return nullptr;
    m_zones.push_back(std::move(zone));
    return m_zones.back().get();
}

void PopupFrame::ActivateZones() {
    for (const auto& zone : m_zones) {
        if (PopupFrame* frame = zone->CurrentFrame()) frame->EvaluateConditions();
        if (zone->IsAnimating()) zone->StartAnimation(zone->IsBackwards(), zone->GetAnimationSpeed());
    }
}

bool PopupFrame::SetZoneMessage(const WString& text1, const WString& text2, const WString& zoneId) {
    // The search takes in zones in frames that aren't current. The first match ends it, and that
    // zone keeps its message position.
    return VisitZones(
        [&](PopupActiveZone& zone) {
            if (zone.GetId() != zoneId) return false;
            zone.SetMessage(text1, text2);
            return true;
        },
        true);
}

// Walks depth first, a zone before the zones in its frames, and stops at the first true. The
// visitor must not add zones to a frame being walked: growing the list breaks the loop.
bool PopupFrame::VisitZones(const std::function<bool(PopupActiveZone&)>& visit, bool all) const {
    for (const auto& zone : m_zones) {
        if (visit(*zone)) return true;
        if (all) {
            for (const auto& frame : zone->GetFrames())
                if (frame->VisitZones(visit, all)) return true;
        } else if (PopupFrame* frame = zone->CurrentFrame()) {
            if (frame->VisitZones(visit, all)) return true;
        }
    }
    return false;
}

// Actions owned by conditions are left out, so a TRIGGER can't be linked to one through its frame.
// All frames of a zone are entered, current or not.
bool PopupFrame::VisitActions(const std::function<bool(ActiveZoneAction&)>& visit) const {
    for (const auto& action : m_actions)
        if (visit(*action)) return true;
    for (const auto& zone : m_zones) {
        for (const auto& action : zone->GetActions())
            if (visit(*action)) return true;
        for (const auto& frame : zone->GetFrames())
            if (frame->VisitActions(visit)) return true;
    }
    return false;
}

bool PopupFrame::VisitConditions(const std::function<bool(PopupCondition&)>& visit) const {
    for (const auto& condition : m_conditions)
        if (visit(*condition)) return true;
    for (const auto& zone : m_zones)
        for (const auto& frame : zone->GetFrames())
            if (frame->VisitConditions(visit)) return true;
    return false;
}

void PopupFrame::ResetItemViews() {
    for (const auto& zone : m_zones)
        if (PopupItemView* view = zone->GetItemView()) view->Reset();
}

void PopupFrame::UpdateItemViews() {
    // A view can outlast SetIsItem(false); ResetItemViews still resets it, but it is no longer
    // updated.
    for (const auto& zone : m_zones)
        if (PopupItemView* view = zone->IsItem() ? zone->GetItemView() : nullptr) view->Update();
}

bool PopupFrame::UpdateOverGlow() {
    Popup* popup = GetPopup();
    PuzzleBoard* board = popup ? popup->GetBoard() : nullptr;
    if (!board) return false;
    PopupActiveZone* over = nullptr;
    // The first match in visiting order wins, so an outer zone goes before the zones in its own
    // frame.
    VisitZones([&](PopupActiveZone& zone) { return zone.IsOverGlowable() && zone.IsUnderCursor() && (over = &zone); },
               false);
    // Even when HoverGlow returns false, the frame's own message isn't tried.
    if (over) return over->HoverGlow();
    // The popup's edge belongs to its border: the message shows 15 inside it.
    constexpr float kMessageInset = 15.0f;
    if (!PuzzleScreen::IsMouseInside(*popup, kMessageInset)) return false;
    return board->ShowMessage(m_message.text1, m_message.text2, popup->GetHandle(), m_message.x, m_message.y);
}
