/*
 * Lays a clone of a zone's movie over the zone and runs its found animation as a small state
 * machine. BindMovie has to come first: it finds or creates the clone, places it and, on request,
 * captures its picture as the mask that HitTest checks. OnClicked then enters the swelling state,
 * and OnUpdateState steps the pulse through shrinking back to rest. Leaving the shrinking state is
 * what tells the popup. The clone is held by handle and looked up again at each use, so a movie
 * that has gone ends the work quietly.
 */
#include "game/puzzles/PopupItemView.h"

#include "engine/core/WString.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/puzzles/Popup.h"
#include "game/puzzles/PuzzleBoard.h"

using namespace TolvEngine;

namespace {

// The size test must come first: the subtraction is unsigned and would wrap for a text shorter
// than the ending, such as 5 characters against 6.
bool EndsWith(const WString& text, const WString& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Depth first through child movies: the first image that is not a hidden one.
Instance_Base* FindPicture(Instance_Movie& movie) {
    // A nested movie is searched to its end before the next sibling, so a picture deep in the
    // first child wins over a direct image after it.
    for (Instance_Base* child : movie.Children()) {
        if (auto* inner = dynamic_cast<Instance_Movie*>(child)) {
            if (Instance_Base* found = FindPicture(*inner)) return found;
        } else if (child->GetType() == kInstanceImage && !IsItemViewHiddenName(ToLowerCopy(child->GetName()))) {
            return child;
        }
    }
    return nullptr;
}

} // namespace

// The endings are lower case, so callers lower the name first. "key_s.png" is hidden, while
// "key_small.png" is not, since "_s" there is followed by neither ".png" nor "_".
bool IsItemViewHiddenName(const WString& lowerName) {
    return EndsWith(lowerName, u"_s.png") || lowerName.find(u"_s_") != WString::npos ||
           lowerName.rfind(u"pocket_", 0) == 0 || lowerName == u"blank.png";
}

PopupItemView::PopupItemView(Popup* owner) : m_owner(owner) {
    PuzzleBoard* board = owner ? owner->GetBoard() : nullptr;
    if (Instance_Movie* movie = board ? board->GetMovie() : nullptr) m_boardMovie = movie->GetHandle();
}

PopupItemView::~PopupItemView() {
    // The clone can outlive this view, and another view may have taken it over by name, so the
    // handler is cleared only while it still points here.
    if (auto* clone = m_clone.GetMovie<Instance_Movie>(); clone && clone->GetEventHandler() == this)
        clone->SetEventHandler(nullptr);
}

void PopupItemView::BindMovie(const InstanceHandle& zoneMovie, bool capture) {
    auto* zone = zoneMovie.GetMovie<Instance_Movie>();
    auto* board = m_boardMovie.GetMovie<Instance_Movie>();
    if (!zone || !board) return;
    // A movie's position is relative to its parent, and zone and clone may have different parents,
    // so the point goes through global space. With plain offsets, a zone at 10 in a parent at 100
    // is at 110, which is 80 in a clone parent at 30.
    Point2 at{zone->GetLocalX(), zone->GetLocalY()};
    if (Instance_Movie* parent = zone->GetParent()) parent->LocalToGlobalPoint(at, at);

    const WString cloneName = zone->GetName() + u"_clone";
    if (m_owner) m_clone = m_owner->GetChildByName(cloneName);
    if (!m_clone.IsValid()) m_clone = board->CreateInstance(zone->GetDefinitionName(), cloneName);
    auto* clone = m_clone.GetMovie<Instance_Movie>();
    if (!clone) return;
    // The clone lies over the zone, in whichever movie holds it (the board's
    // own clones, or the popup's).
    if (Instance_Movie* parent = clone->GetParent()) parent->GlobalToLocalPoint(at, at);
    clone->SetPosition(at.x, at.y);
    clone->SetEventHandler(this);
    clone->MoveToBack();

    // Cleared before the capture, so a rebind without one, or with an unreadable picture, does not
    // keep the former picture's mask and offset.
    m_pictureX = m_pictureY = 0;
    m_mask.SetPixels(0, 0, {});
    Instance_Base* picture = capture ? FindPicture(*clone) : nullptr;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (picture && ReadImagePixels(*picture, width, height, pixels)) {
        // The picture may sit several movies deep, so its origin is carried through global space
        // to get its offset inside the clone.
        Point2 origin{0, 0};
        picture->LocalToGlobalPoint(origin, origin);
        clone->GlobalToLocalPoint(origin, origin);
        m_pictureX = origin.x;
        m_pictureY = origin.y;
        m_mask.SetPixels(int32_t(width), int32_t(height), std::move(pixels));
    }
    m_mask.BuildOutline(0, 0);
    m_outlinePoints = m_mask.GetOutline();
    SetState(kItemViewAtRest);
}

void PopupItemView::HideClone() {
    if (auto* clone = m_clone.GetMovie<Instance_Base>()) {
        clone->SetVisible(false);
        clone->SetInputEnabled(false);
    }
    m_cloneShown = false;
}

void PopupItemView::Reset() {
    // A clone at rest keeps its visibility; only a running animation is cut short and hidden.
    if (GetState() != kItemViewAtRest)
        if (auto* clone = m_clone.GetMovie<Instance_Base>()) clone->SetVisible(false);
    SetState(kItemViewAtRest);
}

bool PopupItemView::OnClicked() {
    if (!m_cloneShown) {
        m_cloneShown = true;
        if (auto* clone = m_clone.GetMovie<Instance_Base>()) {
            clone->SetVisible(true);
            clone->SetInputEnabled(true);
        }
    }
    HideHiddenChildren();
    SetState(kItemViewSwelling);
    // Dropped although the clone is now visible, so that the next click shows it again after Reset
    // has hidden it.
    m_cloneShown = false;
    return true;
}

void PopupItemView::HideHiddenChildren() {
    auto* clone = m_clone.GetMovie<Instance_Movie>();
    if (!clone) return;
    for (Instance_Base* child : clone->Children())
        if (IsItemViewHiddenName(ToLowerCopy(child->GetName()))) child->SetVisible(false);
}

bool PopupItemView::HitTest(float x, float y) {
    auto* clone = m_clone.GetMovie<Instance_Base>();
    if (!clone) return false;
    Point2 local;
    if (!clone->GlobalToLocalPoint(Point2{x - m_pictureX, y - m_pictureY}, local)) return false;
    // Tested before the casts, which cut towards zero: -0.8 + 0.5 = -0.3 would become 0 and count
    // as the first column.
    if (local.x + 0.5f < 0 || local.y + 0.5f < 0) return false;
    return m_mask.IsOpaqueNear(int32_t(local.x + 0.5f), int32_t(local.y + 0.5f));
}

void PopupItemView::OnEnterState(int32_t state) {
    if (state == kItemViewSwelling) SpawnFoundSparkles(m_mask, m_clone.GetMovie<Instance_Movie>());
}

void PopupItemView::OnExitState(int32_t state) {
    // Going from swelling to shrinking is only half way, so the popup hears nothing then.
    if (state != kItemViewShrinking) return;
    m_sparkles.clear();
    if (m_owner) m_owner->NotifyClosed(true);
}

void PopupItemView::OnUpdateState(int32_t state) {
    if (state != kItemViewSwelling && state != kItemViewShrinking) return;
    auto* clone = m_clone.GetMovie<Instance_Base>();
    // With the clone gone there is nothing left to animate, and staying in this state would repeat
    // the failed look-up at each update.
    if (!clone) {
        SetState(kItemViewAtRest);
        return;
    }
    switch (StepPulse(*clone, state == kItemViewSwelling)) {
    case Step::kSwollen:
        SetState(kItemViewShrinking);
        break;
    case Step::kDone:
        SetState(kItemViewAtRest);
        break;
    case Step::kGoing:
        break;
    }
}
