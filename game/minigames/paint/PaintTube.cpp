/*
 * Moves a tube movie between its resting place and the mouse, and works out where its tip paints.
 * The tube does not act by itself: its movie's events go to the board, which calls PickUp,
 * FollowMouse and ReturnHome and asks GetPaintPoint where to drop the colour. If the movie is not
 * found, the handles stay empty and these methods leave the scene alone.
 */
#include "game/minigames/paint/PaintTube.h"

#include "engine/core/WString.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/minigames/paint/PaintBoard.h"

#include <algorithm>

using namespace TolvEngine;

namespace {

// The position in this list is the colour number, so pink is 2. The frame tables of the pieces
// follow the same order.
const char16_t* const kTubeNames[] = {u"paint_tube_white",  u"paint_tube_coral", u"paint_tube_pink",
                                      u"paint_tube_yellow", u"paint_tube_green", u"paint_tube_blue"};
// Where a carried tube's top-left may go.
constexpr float kMinX = 10, kMaxX = 874, kMinY = -30, kMaxY = 618;

} // namespace

int32_t PaintTube::ColourOf(const WString& name) {
    for (int32_t i = 0; i < int32_t(std::size(kTubeNames)); ++i)
        if (name == kTubeNames[i]) return i;
    return -1;
}

PaintTube::PaintTube(PaintBoard* board, const InstanceHandle& mainMovie, const WString& name)
    : m_board(board), m_name(name), m_colour(ColourOf(name)) {
    Instance_Movie* main = mainMovie.GetMovie<Instance_Movie>();
    Instance_Movie* tube = main ? main->GetChildByName(name).GetMovie<Instance_Movie>() : nullptr;
    if (!tube) return;
    m_movie = tube->GetHandle();
    tube->SetEventHandler(board);
    m_point = tube->GetChildByName(u"paint_tube_point");
    if (Instance_Base* point = m_point.GetMovie<Instance_Base>()) point->SetVisible(false);
    tube->SetFrame(0);
    // Home is wherever the movie stands at construction, so the tube must not have been moved
    // before.
    m_homeX = tube->GetLocalX(), m_homeY = tube->GetLocalY();
}

void PaintTube::FollowMouse(float x, float y) {
    Instance_Base* tube = m_movie.GetMovie<Instance_Base>();
    if (!tube) return;
    // The mouse marks the centre but the position is the top-left corner. A tube 200 wide with the
    // mouse at x 100 would start at 0 and is held at 10.
    const float left = std::clamp(x - tube->GetWidth(true) / 2, kMinX, kMaxX);
    const float top = std::clamp(y - tube->GetHeight(true) / 2, kMinY, kMaxY);
    tube->SetPosition(left, top);
}

void PaintTube::ReturnHome() {
    m_held = false;
    if (Instance_Movie* tube = m_movie.GetMovie<Instance_Movie>()) {
        tube->SetPosition(m_homeX, m_homeY);
        tube->SetFrame(0);
    }
    // PickUp brought this tube to the front, so the board restores the resting order.
    if (m_board) m_board->ArrangeTubes();
}

void PaintTube::PickUp() {
    m_held = true;
    if (Instance_Movie* tube = m_movie.GetMovie<Instance_Movie>()) {
        tube->MoveToFront();
        tube->SetFrame(1);
    }
}

// With the tube at (300, 200) and an 8 by 8 marker at (10, 20) inside it, the tip is (314, 224)
// before conversion to global units. Without a marker the tube's top-left corner is used.
Point2 PaintTube::GetPaintPoint() const {
    Instance_Base* tube = m_movie.GetMovie<Instance_Base>();
    Instance_Base* point = m_point.GetMovie<Instance_Base>();
    if (!tube) return {};
    Point2 local{tube->GetLocalX(), tube->GetLocalY()};
    if (point) {
        local.x += point->GetLocalX() + point->GetWidth(true) / 2;
        local.y += point->GetLocalY() + point->GetHeight(true) / 2;
    }
    Point2 global = local;
    if (Instance_Movie* main = tube->GetParent()) main->LocalToGlobalPoint(local, global);
    return global;
}

// The named child must lie under the point, and the pressed instance must be the tube itself or
// share its name with something hit inside it.
bool PaintTube::IsPressed(const WString& childName, const InstanceHandle& pressed, float x, float y) const {
    Instance_Movie* tube = m_movie.GetMovie<Instance_Movie>();
    if (!tube) return false;
    Instance_Base* child = tube->GetChildByName(childName).GetMovie<Instance_Base>();
    if (!child || !child->HitTestGlobal(x, y, false, nullptr).IsValid()) return false;
    const Instance_Base* pressedInstance = pressed.GetMovie<Instance_Base>();
    if (!pressedInstance) return false;
    if (pressedInstance == tube) return true;
    std::vector<InstanceHandle> hits;
    tube->HitTestGlobal(x, y, false, &hits);
    // Names are compared, not instances, so names used both inside and outside a tube would match
    // here.
    return std::any_of(hits.begin(), hits.end(), [pressedInstance](const InstanceHandle& hit) {
        const Instance_Base* instance = hit.GetMovie<Instance_Base>();
        return instance && instance->GetName() == pressedInstance->GetName();
    });
}
