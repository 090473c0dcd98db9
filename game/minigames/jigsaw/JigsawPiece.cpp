/*
 * Keeps a piece's outline, position, angle and saved record in step while its group is handled.
 * Build comes first and supplies the outlines; after that the group methods find the leader and
 * run a one-piece method on it, then on its members. The one-piece methods work on positions in
 * double precision, and Reposition turns the result into what is shown.
 */
#include "game/minigames/jigsaw/JigsawPiece.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/scene/instances/Instance_Image.h"
#include "game/minigames/jigsaw/JigsawBoard.h"

#include <cmath>
#include <numbers>

using namespace TolvEngine;

TOLV_IMPLEMENT_LUA_RCLASS(JigsawPiece, "JigsawPiece", Instance_Movie, &CreateNew<JigsawPiece>, u"JigsawPiece")

const LuaClassSpec& JigsawPiece::GetLuaClassSpec() {
    static const LuaClassSpec desc{"JigsawPiece", {&Instance_Movie::GetLuaClassName}, {},
                                   &LuaClass<JigsawPiece>::ConstructFromLua};
    return desc;
}

namespace {

// Decoys belong nowhere on the board.
constexpr double kDecoyTarget = -999.0;

void SetImageHitTests(Instance_Movie& movie) {
    for (Instance_Base* child : movie.Children()) {
        if (auto* image = dynamic_cast<Instance_Image*>(child)) image->SetHitTest(kHitTestNonAlpha, image->GetHitTestThreshold());
        if (auto* sub = dynamic_cast<Instance_Movie*>(child)) SetImageHitTests(*sub);
    }
}

// The list started at p1 rather than at the last point added.
void StartAtFirst(VertexList& list) {
    // The list is a ring whose head is the last point added, so one step on reaches the first.
    if (list.m_head) list.m_head = list.m_head->Next();
}

} // namespace

void JigsawPiece::Build(JigsawBoard* board, int32_t number, bool decoy, const std::vector<JigsawPoint*>& boardPoints) {
    m_board = board;
    m_number = number;
    m_isDecoy = decoy;
    float left, top, right, bottom;
    GetBounds(left, top, right, bottom, true);
    if (decoy) {
        m_target.AddPoint({kDecoyTarget, kDecoyTarget});
        for (const Point& corner : {Point{left, top}, Point{right, top}, Point{right, bottom}, Point{left, bottom}})
            m_current.AddPoint(corner);
    } else {
        // Corners are collected by index 1, 2, 3 and so on, and the first index not found ends the
        // outline. A gap in the numbering would therefore cut off the corners after it.
        for (int32_t index = 1;; ++index) {
            JigsawPoint* found = nullptr;
            for (JigsawPoint* point : boardPoints) {
                auto it = point->indexOf.find(number);
                if (it != point->indexOf.end() && it->second == index) {
                    found = point;
                    break;
                }
            }
            if (!found) break;
            const Point p{double(found->x), double(found->y)};
            // Both outlines start out equal, so a real piece begins in its solved place.
            m_current.AddPoint(p);
            m_target.AddPoint(p);
            m_points.push_back(found);
        }
    }
    StartAtFirst(m_current);
    StartAtFirst(m_target);
    RecomputeGroupCentre();
    m_posX = left;
    m_posY = top;
    SetImageHitTests(*this);
}

JigsawDataStore::PieceData* JigsawPiece::Record() const {
    JigsawDataStore* store = m_board ? m_board->GetDataStore() : nullptr;
    // For number 0 the subtraction wraps to a huge index, which the m_number test below keeps from
    // being used.
    const size_t index = size_t(m_number - 1);
    return store && m_number >= 1 && index < store->m_vData.size() ? &store->m_vData[index] : nullptr;
}

void JigsawPiece::RecomputeGroupCentre() {
    Point min, max;
    // The first call starts the box and the later ones widen it. A leader spanning x 100 to 200
    // with a member spanning 200 to 260 gets centre x 180.
    OutlineBounds(m_current, min, max, true);
    for (const JigsawPiece* member : m_members) OutlineBounds(member->m_current, min, max, false);
    m_centreX = (min.x + max.x) / 2;
    m_centreY = (min.y + max.y) / 2;
}

void JigsawPiece::Reposition() {
    SetAngle(float(m_orientation * std::numbers::pi / 180.0));
    // Only the shown position is rounded, 10.5 becoming 11; m_posX and m_posY keep their
    // fractions, so rounding does not add up over many small moves.
    SetPosition(float(std::floor(m_posX + 0.5)), float(std::floor(m_posY + 0.5)));
}

void JigsawPiece::ShiftOne(double dx, double dy) {
    Vertex* v = m_current.m_head;
    // The ring has no end marker, so the count stops the walk.
    for (int i = 0; i < m_current.m_count; ++i, v = v->Next()) {
        v->x += dx;
        v->y += dy;
    }
    m_posX += dx;
    m_posY += dy;
    m_centreX += dx;
    m_centreY += dy;
    if (JigsawDataStore::PieceData* record = Record()) {
        record->rotationPtX = m_centreX;
        record->rotationPtY = m_centreY;
    }
    Reposition();
}

void JigsawPiece::MoveOneBy(double dx, double dy) { ShiftOne(dx, dy); }

void JigsawPiece::MoveBy(double dx, double dy) {
    JigsawPiece* leader = GroupLeader();
    leader->MoveOneBy(dx, dy);
    for (JigsawPiece* member : leader->m_members) member->MoveOneBy(dx, dy);
}

void JigsawPiece::MoveValueTo(double fromX, double fromY, double x, double y) {
    // The start values are copies, so the first move cannot alter them. Going through the origin
    // makes the value exactly 0 and then exactly the target, with no rounding left from a
    // difference: 300 goes to 0, then to 500.
    MoveBy(-fromX, -fromY);
    MoveBy(x, y);
}

void JigsawPiece::MoveCentreTo(double x, double y) { MoveValueTo(m_centreX, m_centreY, x, y); }

void JigsawPiece::MovePositionTo(double x, double y) { MoveValueTo(m_posX, m_posY, x, y); }

void JigsawPiece::TurnOne(int32_t degrees) {
    m_orientation += degrees;
    // With steps of 90, a piece at 270 reaches 360 and is back at 0.
    if (m_orientation >= 360) m_orientation = 0;
    // A member turns about its leader's centre. Turning leaves that centre unchanged, so the whole
    // group shares one pivot although the leader turns first.
    const JigsawPiece* pivot = m_isMember && m_leader ? m_leader : this;
    const double cx = pivot->m_centreX, cy = pivot->m_centreY;
    const double a = degrees * std::numbers::pi / 180.0, c = std::cos(a), s = std::sin(a);
    const auto turn = [&](double& x, double& y) {
        // Both results are computed before either is stored, since each needs the old x and y.
        // With centre (100, 100) and 90 degrees, (120, 100) goes to (100, 120).
        const double nx = c * (x - cx) - s * (y - cy) + cx;
        const double ny = s * (x - cx) + c * (y - cy) + cy;
        x = nx, y = ny;
    };
    Vertex* v = m_current.m_head;
    for (int i = 0; i < m_current.m_count; ++i, v = v->Next()) turn(v->x, v->y);
    turn(m_posX, m_posY);
    Reposition();
    if (JigsawDataStore::PieceData* record = Record()) record->orientation = m_orientation;
}

void JigsawPiece::Turn(int32_t degrees) {
    JigsawPiece* leader = GroupLeader();
    leader->TurnOne(degrees);
    for (JigsawPiece* member : leader->m_members) member->TurnOne(degrees);
}

void JigsawPiece::PlaceOne() {
    m_placed = true;
    // This corner must be read before the copy overwrites it. The position then moves by the same
    // shift: from (210, 305) to (200, 300) is -10 and -5. The angle is left alone, so it has to be
    // right already.
    const Point before = m_current.PointAt(0);
    m_current.CopyFrom(m_target);
    const Point after = m_current.PointAt(0);
    m_posX += after.x - before.x;
    m_posY += after.y - before.y;
    Reposition();
    if (JigsawDataStore::PieceData* record = Record()) record->uiState = JigsawDataStore::kPlaced;
    SetFrame(0);
}

void JigsawPiece::Place() {
    JigsawPiece* leader = GroupLeader();
    leader->PlaceOne();
    for (JigsawPiece* member : leader->m_members) member->PlaceOne();
}

void JigsawPiece::BringToFront() {
    JigsawPiece* leader = GroupLeader();
    // Raising the leader first puts its members in front of it.
    leader->MoveToFront();
    for (JigsawPiece* member : leader->m_members) member->MoveToFront();
}
