/*
 * Runs a findable thing from being wanted, through its found animation, to being out of play.
 * Clicks are tested against a pixel mask captured from the movie, and OnFound starts the swelling
 * state. Each state update then advances the pulse, and leaving the shrinking state asks the board
 * to check for a win. An item may have a twin zone on the board, which is told whenever the
 * findable flag changes, so the flag has to be set before the zone is told.
 */
#include "game/scenes/items/Item.h"

#include "engine/render/audio/Audio.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/Board.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/board/IBoardZone.h"
#include "game/shell/records/SceneInfo.h"

#include <algorithm>
#include <cmath>

using namespace TolvEngine;

namespace {

constexpr const char16_t* kBobolieScene = u"boboli_garden_crisis";

void PlaySound(const char16_t* name) {
    if (Audio* audio = Audio::GetInstance()) audio->PlaySound(name, false);
}

IBoardZone* TwinZoneOf(const Item& item) { return item.m_board ? item.m_board->FindTwinZone(item) : nullptr; }

} // namespace

Item::~Item() {
    // The movie is released only if this item is still its handler; another object may have taken
    // over since.
    if (auto* movie = m_movie.GetMovie<Instance_Movie>(); movie && movie->GetEventHandler() == this)
        movie->SetEventHandler(nullptr);
}

void Item::SetName(const WString& name) {
    m_name = name;
    // This flag goes by the name, while IsBluebird and IsCoupon look at the id.
    m_special = name.find(u"Bluebird") != WString::npos || name.find(u"_Coupon") != WString::npos;
}

void Item::BindMovie(const InstanceHandle& movie, bool capture) {
    m_movie = movie;
    // An item in a popup only keeps the handle: it takes no events from the movie and has no mask,
    // outline or depth built here.
    if (!m_inPopup) {
        if (auto* own = movie.GetMovie<Instance_Movie>()) {
            own->SetEventHandler(this);
            if (capture) m_mask.Capture(movie);
            m_depth = 0;
            // Depth is the movie's index in the board's draw list, so the third entry gets 2. It
            // stays 0 when the movie is not a direct child of the board.
            if (Instance_Movie* parent = own->GetParent(); parent && parent == m_board) {
                const auto& list = parent->DrawList();
                const auto at = std::find(list.begin(), list.end(), own);
                if (at != list.end()) m_depth = int32_t(at - list.begin());
            }
        }
        m_mask.BuildOutline(0, 0);
        m_outlinePoints = m_mask.GetOutline();
    }
    SetState(kItemUnfound);
}

void Item::Activate() {
    m_findable = true;
    TellTwinZone();
    // An animable twin zone is left in charge of the visuals, so the item's own movie is neither
    // shown here nor hidden in Deactivate.
    if (!HasAnimableTwinZone()) SetVisible(true);
    SetState(kItemUnfound);
}

void Item::Deactivate() {
    m_special = false;
    m_findable = false;
    TellTwinZone();
    if (!HasAnimableTwinZone()) SetVisible(false);
    SetState(kItemOutOfPlay);
}

void Item::HideShadows() {
    auto* movie = m_movie.GetMovie<Instance_Movie>();
    if (!movie) return;
    // Names are lowered first because IsShadowImageName compares with lower-case text.
    for (Instance_Base* child : movie->Children())
        if (child->GetType() == kInstanceImage && IsShadowImageName(ToLowerCopy(child->GetDefinitionName())))
            child->SetVisible(false);
}

bool Item::OnFound() {
    m_findable = false;
    TellTwinZone();
    // Shadows go before the swelling starts, so that they do not grow along with the picture.
    HideShadows();
    SetState(kItemSwelling);
    if (IBoardZone* zone = TwinZoneOf(*this)) zone->NotifyItemView();
    // Bluebirds are reported to the board and return here, without any of the click sounds below.
    if (IsBluebird()) {
        if (m_board) m_board->OnBluebirdFound(m_id);
        return true;
    }
    const bool bobolie = m_board && m_board->GetScene() && m_board->GetScene()->m_Name == kBobolieScene;
    if (bobolie) {
        if (auto* movie = m_movie.GetMovie<Instance_Base>()) movie->PlayNuggetSound(u"bird_on_click");
    } else if (m_id == u"Knock wood") {
        PlaySound(u"step_deck3");
    } else {
        PlaySound(u"ui_24_regular_SF_item_on_click_2");
    }
    return true;
}

void Item::MarkFindable() {
    m_findable = true;
    TellTwinZone();
}

void Item::TellTwinZone() {
    IBoardZone* zone = TwinZoneOf(*this);
    if (!zone) return;
    zone->SetZoneDisabled(!m_findable);
    // Frame 0 stands for wanted and frame 1 for no longer wanted. A zone with its own found
    // animation keeps its frame.
    if (!zone->IsFoundAnimable()) zone->GotoZoneFrame(m_findable ? 0 : 1);
}

bool Item::HasAnimableTwinZone() const {
    IBoardZone* zone = TwinZoneOf(*this);
    return zone && zone->IsFoundAnimable();
}

bool Item::ClickTwinZone() {
    IBoardZone* zone = TwinZoneOf(*this);
    // False tells the caller that there was no animable zone to pass the click to.
    if (!zone || !zone->IsFoundAnimable()) return false;
    zone->ClickZone();
    return true;
}

void Item::SetVisible(bool visible) {
    if (auto* movie = m_movie.GetMovie<Instance_Base>()) movie->SetVisible(visible);
}

bool Item::HitTest(float x, float y) {
    // This also covers an item whose mask was never captured, as its size is below the minimum. No
    // position is checked here, so the caller must already know the point is within the picture's
    // bounds.
    if (m_mask.GetWidth() < kMinMaskSize || m_mask.GetHeight() < kMinMaskSize) return true;
    auto* movie = m_movie.GetMovie<Instance_Base>();
    if (!movie) return false;
    Point2 local;
    if (!movie->GlobalToLocalPoint(Point2{x - float(m_mask.GetX()), y - float(m_mask.GetY())}, local)) return false;
    // Adding a half rounds to the nearest pixel, so 41.6 becomes 42. IsOpaqueNear then forgives a
    // near miss of a few pixels.
    return m_mask.IsOpaqueNear(int32_t(local.x + 0.5f), int32_t(local.y + 0.5f));
}

// Found animation ------------------------------------------------------------

void Item::OnEnterState(int32_t state) {
    if (state == kItemSwelling) SpawnFoundSparkles(m_mask, m_movie.GetMovie<Instance_Movie>());
}

void Item::OnExitState(int32_t state) {
    // Only the end of the shrinking matters: the win check waits until the animation has played
    // out.
    if (state != kItemShrinking) return;
    m_sparkles.clear();
    if (m_board) m_board->CheckWinCondition();
}

void Item::OnUpdateState(int32_t state) {
    if (state != kItemSwelling && state != kItemShrinking) return;
    auto* movie = m_movie.GetMovie<Instance_Base>();
    // With its movie gone the animation could not finish, so the item leaves play at once.
    if (!movie) {
        SetState(kItemOutOfPlay);
        return;
    }
    // One step per update; the flag selects growing or shrinking. Swelling leads to shrinking, and
    // shrinking to out of play.
    switch (StepPulse(*movie, state == kItemSwelling)) {
    case Step::kSwollen:
        SetState(kItemShrinking);
        break;
    case Step::kDone:
        SetState(kItemOutOfPlay);
        break;
    case Step::kGoing:
        break;
    }
}
