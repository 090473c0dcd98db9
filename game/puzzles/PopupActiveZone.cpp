/*
 * Turns an ACTIVE_ZONE element into a part of a popup's frame that answers clicks or held items,
 * and writes it back. ReadXML fills type, actions, flags and frames; BindMovie then ties the zone
 * to its movie and enters the current frame. For input, TakesPartInClick or IsItemOver first
 * decides whether the zone is hit, then HandleClick or HandleUse asks the inner zones before
 * running the zone's own actions. The conditions of the owning frame are evaluated after the
 * actions. The hit tests share the bounds in m_left to m_bottom, which RefreshBounds renews from
 * the movie.
 */
#include "game/puzzles/PopupActiveZone.h"

#include "engine/core/strings/StringTable.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/puzzles/ActiveZoneAction.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupCondition.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/PopupItemView.h"
#include "game/puzzles/Puzzle.h"
#include "game/puzzles/PuzzleBoard.h"
#include "game/puzzles/PuzzleItem.h"
#include "game/puzzles/PuzzleScreen.h"
#include "game/puzzles/PuzzleXml.h"
#include "game/shell/records/ProfileInfo.h"

using namespace TolvEngine;

namespace {

// WriteXML looks the word up by m_type, so each row has to stand at the index equal to its type's
// value.
constexpr struct {
    const char16_t* word;
    int32_t type;
} kZoneTypes[] = {{u"click", kZoneClick}, {u"use", kZoneUse}, {u"drag", kZoneDrag}, {u"static", kZoneStatic}};

// Only the exact word "false" clears the flag; a missing attribute or another word leaves it as it
// was.
void ClearFlag(uint8_t& flag, const XmlNode& node, const char16_t* name) {
    if (PuzzleXml::Get(node, name) == u"false") flag = 0;
}

} // namespace

PopupActiveZone::PopupActiveZone(PopupFrame* ownerFrame, bool fromFile)
    : m_ownerFrame(ownerFrame), m_fromFile(fromFile) {}

// The handler is cleared only while it is still this zone, so a movie bound to another zone since
// then keeps reporting to that one.
PopupActiveZone::~PopupActiveZone() {
    // The movie outlives the zone in the scene tree: it must not report to it.
    if (Instance_Movie* movie = GetMovie(); movie && movie->GetEventHandler() == this) movie->SetEventHandler(nullptr);
}

Popup* PopupActiveZone::GetOwnerPopup() { return m_ownerFrame ? m_ownerFrame->GetPopup() : nullptr; }

// Null when the handle is empty or holds something other than a movie, so each caller has to test
// it.
Instance_Movie* PopupActiveZone::GetMovie() const { return dynamic_cast<Instance_Movie*>(m_movie.GetMovie()); }

Instance_Movie* PopupActiveZone::GetFrameMovie() const { return GetMovie(); }

// Fails without an id, or when the named template is not among those of the owning frame. With a
// template, only the id and the parameters come from the zone's own element; type, flags, actions
// and frames come from the template.
bool PopupActiveZone::ReadXML(const XmlNode& node) {
    const WString* id = node.FindAttribute(u"id");
    if (!id) return false;
    m_id = *id;
    const WString templateName = PuzzleXml::Get(node, u"template");
    if (templateName.empty()) return ReadElement(node);
    if (!m_ownerFrame) return false;
    auto it = m_ownerFrame->GetTemplates().find(templateName);
    if (it == m_ownerFrame->GetTemplates().end()) return false;
    for (int i = 1; i <= PuzzleXml::kMaxZoneParams; ++i) {
        const WString name = Utf8ToWide("param_" + std::to_string(i));
        if (const WString* value = node.FindAttribute(name)) m_params[name] = *value;
    }
    // Templates are kept as text and parsed anew for each zone, so filling in one zone's
    // parameters does not change the template for the next.
    std::unique_ptr<XmlNode> stamped(PuzzleXml::ParseElement(it->second));
    PuzzleXml::SubstituteTree(*stamped, m_params);
    return ReadElement(*stamped);
}

bool PopupActiveZone::ReadElement(const XmlNode& node) {
    const WString* type = node.FindAttribute(u"type");
    if (!type) return false;
    bool known = false;
    for (const auto& row : kZoneTypes)
        if (*type == row.word) m_type = row.type, known = true;
    if (!known) return false;
    // A use zone needs the key of the item it waits for; HandleUse compares it with the held
    // item's key.
    if (m_type == kZoneUse) {
        const WString* item = node.FindAttribute(u"item_id");
        if (!item) return false;
        m_itemId = *item;
    }
    m_disabled = PuzzleXml::IsTrue(node, u"is_disabled");
    m_hintsWhenDisabled = PuzzleXml::IsTrue(node, u"is_hints_enabled_for_disabled_zone");
    std::vector<XmlNode*> actions;
    node.FindChildren(u"ACTION", actions);
    for (const XmlNode* element : actions) {
        auto action = std::make_unique<ActiveZoneAction>(this, nullptr);
        // One action that cannot be read fails the whole zone, unlike a frame that cannot be read.
        if (!action->ReadXML(*element)) return false;
        m_actions.push_back(std::move(action));
    }
    Popup* popup = GetOwnerPopup();
    if (const XmlNode* message = node.FindChild(u"MESSAGE")) {
        m_message.Read(*message);
        // One zone with a message is enough to turn messages on for the board, provided that the
        // popup has its board by the time of reading.
        if (popup && popup->GetBoard()) popup->GetBoard()->SetMessagesEnabled(true);
    }
    m_isItem = PuzzleXml::IsTrue(node, u"is_item");
    m_listable = PuzzleXml::IsTrue(node, u"is_listable");
    m_snfListable = PuzzleXml::IsTrue(node, u"is_snf_listable");
    m_snfAnimable = PuzzleXml::IsTrue(node, u"is_snf_animable");
    m_groupId = PuzzleXml::Get(node, u"group_id");
    // Resolved while reading, so WriteXML writes the resolved text and not the reference.
    m_viewName = ResolveTextReference(PuzzleXml::Get(node, u"view_name"));
    m_viewNamePlural = ResolveTextReference(PuzzleXml::Get(node, u"view_name_plural"));
    m_checkItemAlpha = PuzzleXml::FlagOr(node, u"check_item_alpha", true);
    m_checkAlpha = PuzzleXml::IsTrue(node, u"check_alpha");
    m_hintable = PuzzleXml::IsTrue(node, u"is_hintable");
    m_glowable = PuzzleXml::IsTrue(node, u"is_glowable");
    m_overGlowable = PuzzleXml::IsTrue(node, u"is_over_glowable");
    m_itemEatable = 1;
    ClearFlag(m_itemEatable, node, u"is_item_eatable");
    // The frames do not decide whether the zone reads.
    (void)ReadFrameable(node);
    return true;
}

// Writes the zone in full and without a template name, so that a zone made from a template reads
// back without it.
void PopupActiveZone::WriteXML(XmlNode& parent) const {
    XmlNode* node = XmlNode::CreateChild(u"ACTIVE_ZONE", &parent);
    node->SetAttribute(u"id", m_id);
    node->SetAttribute(u"type", kZoneTypes[m_type].word);
    if (m_type == kZoneUse) node->SetAttribute(u"item_id", m_itemId);
    const struct {
        const char16_t* name;
        uint8_t on;
    } flags[] = {{u"is_disabled", m_disabled},       {u"is_hints_enabled_for_disabled_zone", m_hintsWhenDisabled},
                 {u"is_item", m_isItem},             {u"is_listable", m_listable},
                 {u"is_snf_listable", m_snfListable}, {u"is_snf_animable", m_snfAnimable},
                 {u"check_alpha", m_checkAlpha},     {u"is_hintable", m_hintable},
                 {u"is_glowable", m_glowable},       {u"is_over_glowable", m_overGlowable}};
    // These flags count as off when missing, so only those that are on need writing.
    for (const auto& flag : flags)
        if (flag.on) node->SetAttribute(flag.name, u"true");
    // This flag and the next count as on when missing, so they are written only when off.
    if (!m_checkItemAlpha) node->SetAttribute(u"check_item_alpha", u"false");
    if (!m_itemEatable) node->SetAttribute(u"is_item_eatable", u"false");
    if (!m_groupId.empty()) node->SetAttribute(u"group_id", m_groupId);
    if (!m_viewName.empty()) node->SetAttribute(u"view_name", m_viewName);
    if (!m_viewNamePlural.empty()) node->SetAttribute(u"view_name_plural", m_viewNamePlural);
    if (m_message.HasText()) m_message.Write(*node);
    for (const auto& action : m_actions) action->WriteXML(*node);
    WriteFrameable(*node);
}

// Ties the zone to its movie and makes it the handler of the movie's events. A null movie counts
// as 0 frames: the zone still gets its frame list, but later hit tests fail.
void PopupActiveZone::BindMovie(const InstanceHandle& movie) {
    m_movie = movie;
    Instance_Movie* m = GetMovie();
    if (m) m->SetEventHandler(this);
    const int32_t count = m ? m->GetNumFrames() : 0;
    if (m_frames.empty()) {
        // A zone without frames has frame 1 standing for every frame of its movie.
        auto frame = std::make_unique<PopupFrame>(this);
        // The element is built by hand so that the frame goes through the usual reading. In a
        // movie of 5 frames, ExpandFramesToMovie then adds copies for 2 to 5.
        XmlNode element(u"FRAME");
        element.SetAttribute(u"number", u"1");
        element.SetAttribute(u"interval", u"last");
        frame->ReadXML(element);
        AddFrame(frame.release());
    }
    // Comes before GotoFrame, because m_index may point at a frame that exists only once the
    // copies are made.
    ExpandFramesToMovie(count);
    GotoFrame(m_index);
}

// Unlike the popup's version, this does not apply the frame, so its actions do not run here;
// ApplyCurrentFrame does that.
void PopupActiveZone::GotoFrame(int32_t index) {
    PopupFrame* target = GetFrame(index);
    if (!target) return;
    if (m_current && m_current->GetNumber() != target->GetNumber()) m_current->ResetItemViews();
    SetCurrent(index);
    SetMovieFrame(GetMovie(), index);
    m_current->BindZones();
    Instance_Movie* movie = GetMovie();
    // Made once, on the first frame that the movie really has, and kept for later frames.
    if (m_isItem && !m_itemView && movie && index < movie->GetNumFrames()) {
        m_itemView = std::make_unique<PopupItemView>(GetOwnerPopup());
        m_itemView->BindMovie(m_movie, true);
        m_itemView->HideClone();
    }
    // Taken after the movie has changed its frame, so that the mask matches the picture now shown.
    if (m_checkAlpha) m_maskCaptured = m_mask.Capture(m_movie);
}

// The bounds are in global coordinates, which CreateEffectOnBoard relies on when it converts them.
// On false they keep their old values and must not be used.
bool PopupActiveZone::RefreshBounds() {
    Instance_Movie* movie = GetMovie();
    if (!movie) return false;
    movie->GetBounds(m_left, m_top, m_right, m_bottom, true);
    return true;
}

bool PopupActiveZone::IsUnderCursor() {
    if (!RefreshBounds()) return false;
    const Point2 mouse = PuzzleScreen::Mouse(GetMovie());
    // The edges count as inside.
    return mouse.x >= m_left && mouse.x <= m_right && mouse.y >= m_top && mouse.y <= m_bottom;
}

bool PopupActiveZone::HitTest(float x, float y) {
    if (!RefreshBounds()) return false;
    // A zone whose picture could not be copied is hit on its bounds.
    if (!m_maskCaptured) return x >= m_left && x <= m_right && y >= m_top && y <= m_bottom;
    // The mask is addressed from the zone's top left corner. Adding 0.5 rounds to the nearest
    // pixel: x 110.6 with left at 100 gives 11.1 and so column 11.
    return m_mask.IsOpaqueNear(static_cast<int32_t>(x - m_left + 0.5f), static_cast<int32_t>(y - m_top + 0.5f));
}

// Goes from the cheap test to the finer ones: the bounds, then the zone's own mask, then the
// item's picture. Each is asked only if the one before it passed and its flag is on.
bool PopupActiveZone::TakesPartInClick() {
    if (!IsUnderCursor()) return false;
    if (m_checkAlpha) {
        const Point2 mouse = PuzzleScreen::Mouse(GetMovie());
        if (!HitTest(mouse.x, mouse.y)) return false;
    }
    if (m_isItem && m_checkItemAlpha) {
        // An item zone gets its view in GotoFrame, so before that it takes no clicks.
        if (!m_itemView) return false;
        const Point2 mouse = PuzzleScreen::Mouse(GetMovie());
        return m_itemView->HitTest(mouse.x, mouse.y);
    }
    return true;
}

// A held item counts as over the zone when the cursor is inside the bounds or when one of the
// item's outline points is.
bool PopupActiveZone::IsItemOver() {
    if (IsUnderCursor()) return true;
    Popup* popup = GetOwnerPopup();
    PuzzleBoard* board = popup ? popup->GetBoard() : nullptr;
    if (!board || !RefreshBounds()) return false;
    std::vector<TolvEngine::Point2> outline;
    board->GetHeldItemOutline(outline);
    for (const TolvEngine::Point2& p : outline)
        if (p.x >= m_left && p.x <= m_right && p.y >= m_top && p.y <= m_bottom) return true;
    return false;
}

// The owning frame may belong to an outer zone, or the actions may have moved the popup on. In
// both cases the popup's current frame is another one and is evaluated as well, but a frame is not
// evaluated twice.
void PopupActiveZone::EvaluateOwnerConditions() {
    if (!m_ownerFrame) return;
    m_ownerFrame->EvaluateConditions();
    Popup* popup = GetOwnerPopup();
    if (popup && popup->CurrentFrame() && popup->CurrentFrame() != m_ownerFrame)
        popup->CurrentFrame()->EvaluateConditions();
}

void PopupActiveZone::RunClickActions() {
    Popup* popup = GetOwnerPopup();
    for (const auto& action : m_actions) action->Run(popup, this);
    // Comes after the last action, so that the conditions see the result of all of them together.
    EvaluateOwnerConditions();
}

bool PopupActiveZone::HandleClick() {
    // A disabled zone also shuts out the zones inside it.
    if (m_disabled) return false;
    Popup* popup = GetOwnerPopup();
    PuzzleBoard* board = popup ? popup->GetBoard() : nullptr;
    // In a scene that the profile counts as CAS, no zone takes a click through this method.
    if (board && board->GetProfile() && board->GetProfile()->IsCASScene(board->GetScene())) return false;
    if (m_current) {
        for (const auto& zone : m_current->GetZones())
            if (zone->TakesPartInClick() && zone->HandleClick()) return true;
    }
    // Static zones end here with false; Popup::HandleClick finds them in a search of its own.
    if (m_type != kZoneClick) return false;
    if (m_snfListable) {
        // An item that the board does not want now leaves the click free for other zones.
        if (!board || !board->WantsSceneItem(m_id)) return false;
        if (Instance_Movie* movie = board->GetMovie()) {
            // The effect is created in the board's movie, so the place has to be in that movie's
            // own coordinates.
            const Point2 mouse = movie->GetLocalMousePosition();
            movie->CreateParticleEffect(u"zpk6_find_item", WString(), mouse.x, mouse.y);
        }
    }
    if (m_isItem) NotifyItemView();
    RunClickActions();
    return true;
}

void PopupActiveZone::NotifyItemView() {
    if (m_itemView) m_itemView->OnClicked();
}

// Inner zones are asked first, each only if the item is over it. False leaves the item as it was,
// so that the popup can try its next zone.
bool PopupActiveZone::HandleUse(PuzzleItem* item) {
    if (m_disabled || !item) return false;
    if (m_current) {
        for (const auto& zone : m_current->GetZones())
            if (zone->IsItemOver() && zone->HandleUse(item)) return true;
    }
    if (m_type != kZoneUse) return false;
    if (item->GetUseKey() != m_itemId) return false;
    Popup* popup = GetOwnerPopup();
    if (PuzzleBoard* board = popup ? popup->GetBoard() : nullptr) {
        // An eatable item is taken out of the inventory; otherwise only the drag ends. The item is
        // not used after this point.
        if (m_itemEatable)
            board->RemoveInventoryItem(item);
        else
            board->CancelDrag();
    }
    RunClickActions();
    return true;
}

void PopupActiveZone::CreateEffectOnBoard(const char16_t* effect) {
    Popup* popup = GetOwnerPopup();
    PuzzleBoard* board = popup ? popup->GetBoard() : nullptr;
    Instance_Movie* boardMovie = board ? board->GetMovie() : nullptr;
    if (!boardMovie || !RefreshBounds()) return;
    // The middle of the bounds: left 100, right 140, top 50 and bottom 90 give 120, 70. That point
    // is global and is converted before use.
    Point2 centre{(m_left + m_right) * 0.5f, (m_top + m_bottom) * 0.5f}, local;
    boardMovie->GlobalToLocalPoint(centre, local);
    boardMovie->CreateParticleEffect(effect, WString(), local.x, local.y);
}

void PopupActiveZone::Glow() {
    CreateEffectOnBoard(u"zpk6_attention_2");
    CreateEffectOnBoard(u"zpk6_glance_zone");
}

bool PopupActiveZone::HoverGlow() {
    Popup* popup = GetOwnerPopup();
    Puzzle* puzzle = popup ? popup->GetPuzzle() : nullptr;
    PuzzleBoard* board = popup ? popup->GetBoard() : nullptr;
    if (!puzzle || !board) return false;
    // The effect plays only when the cursor comes to this zone from elsewhere, while the message
    // below is asked for on each call.
    if (puzzle->GetHoverZone() != this) {
        CreateEffectOnBoard(u"zpk5_bistro");
        puzzle->SetHoverZone(this);
    }
    Instance_Movie* movie = GetMovie();
    return board->ShowMessage(m_message.text1, m_message.text2, movie ? movie->GetHandle() : InstanceHandle(),
                              m_message.x, m_message.y);
}

void PopupActiveZone::OnFrameChanged(InstanceHandle) {
    Instance_Movie* movie = GetMovie();
    // Only an animation begun with StartAnimation, or read as running, is followed. Without this
    // test, setting the movie's frame on a still zone would send the list after it.
    if (!movie || !m_animating) return;
    FollowMovieFrame(movie->GetCurrentFrame());
}
