/*
 * Gives a loose piece its shape, its place and its response to a push. The outline is traced from
 * the image's pixels, and the outline, its centre and the movie's corner are then moved and turned
 * together, with ApplyToMovie copying the result to the screen. Motions are relative to the
 * outline's origin, which has to stand at the motion's start before TryMotion and at its end
 * before UndoMotion. Push spreads a motion over overlapping pieces as pending motions, and
 * ApplyPendingMotion later carries out as much of each as the area allows.
 */
#include "game/scenes/rummage/RakePiece.h"

#include "engine/core/random/Random.h"
#include "engine/scene/instances/Instance_Image.h"
#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/geometry/GeometryPredicates.h"
#include "game/scenes/geometry/PolyDefault.h"
#include "game/scenes/items/MatrixXY.h"
#include "game/shell/ambient/GameRandom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace TolvEngine;

namespace {

constexpr double kDegrees = std::numbers::pi / 180.0;

// Nested movies are covered too, so that a click on a transparent part of any image in the piece
// can reach what lies beneath.
void SetHitTestRecursive(Instance_Movie& movie, int threshold) {
    for (Instance_Base* child : movie.Children()) {
        if (Instance_Image* image = AsInstanceImage(child)) image->SetHitTest(kHitTestNonAlpha, threshold);
        if (child->GetType() == kInstanceMovie)
            if (auto* inner = dynamic_cast<Instance_Movie*>(child)) SetHitTestRecursive(*inner, threshold);
    }
}

std::unique_ptr<PolyDefault> ToPoly(const VertexList& outline) {
    auto poly = std::make_unique<PolyDefault>();
    poly->SetIsHole(false);
    std::vector<Point> points;
    outline.CopyPoints(points);
    for (const Point& p : points) poly->Add(p.x, p.y);
    return poly;
}

// Every point of every contour of the result.
void CollectPoints(Poly& poly, std::vector<Point>& out) {
    // An intersection may fall into several separate contours; a result without inner polygons
    // holds its points directly.
    const int inner = poly.GetNumInnerPoly();
    if (inner == 0) {
        for (int i = 0; i < poly.GetNumPoints(); ++i) out.push_back({poly.GetX(i), poly.GetY(i)});
        return;
    }
    for (int c = 0; c < inner; ++c)
        if (Poly* contour = poly.GetInnerPoly(c)) {
            if (contour == &poly) break;
            for (int i = 0; i < contour->GetNumPoints(); ++i) out.push_back({contour->GetX(i), contour->GetY(i)});
        }
}

} // namespace

// The area is copied, so later changes to the board's own list do not reach the piece. The zone or
// item is attached by the board after construction.
RakePiece::RakePiece(RakeBoard* board, const InstanceHandle& movie, int index, const VertexList& area,
                     int alphaThreshold)
    : m_movie(movie), m_board(board), m_index(index) {
    m_area.CopyFrom(area);
    BuildOutline();
    if (auto* m = m_movie.GetMovie<Instance_Movie>()) SetHitTestRecursive(*m, alphaThreshold);
    m_moveSoundArmed = true;
}

void RakePiece::BuildOutline() {
    m_outline.Clear();
    auto* movie = m_movie.GetMovie<Instance_Movie>();
    if (!movie) return;
    const double mx = movie->GetLocalX(), my = movie->GetLocalY();
    // Only the first child is traced, and it must be an image. Otherwise the outline is the
    // movie's position alone, a single point with no surface.
    Instance_Base* image = movie->Children().empty() ? nullptr : movie->Children().front();
    uint32_t w = 0, h = 0;
    std::vector<uint32_t> pixels;
    if (!image || image->GetType() != kInstanceImage || !ReadImagePixels(*image, w, h, pixels)) {
        m_outline.AddPoint({mx, my});
    } else {
        const double halfW = w / 2.0, halfH = h / 2.0;
        const int radius = int(std::sqrt(halfW * halfW + halfH * halfH));
        // Rays leave the image's centre 30 degrees apart, and each is walked from the outside in,
        // so the first pixel that is opaque enough lies on the outer edge. For a 100 by 80 image
        // the radius is int(64.03) = 64; on ray 0 the steps down to r = 50 fall outside the image,
        // and r = 49 tests pixel (99, 40). A ray that meets no such pixel adds no point.
        for (int ray = 0; ray < kMaxOutlinePoints; ++ray) {
            const double a = (360 - 30 * ray) * kDegrees;
            for (int r = radius; r >= 1; --r) {
                const int px = int(std::trunc(r * std::cos(a) + halfW));
                const int py = int(std::trunc(r * std::sin(a) + halfH));
                if (px < 0 || py < 0 || px >= int(w) || py >= int(h)) continue;
                // The top byte of a pixel is its alpha.
                if ((pixels[size_t(py) * w + size_t(px)] >> 24) > kOutlineAlpha) {
                    // Adding the movie's position puts the point in the same coordinates as the
                    // area.
                    m_outline.AddPoint({px + mx, py + my});
                    break;
                }
            }
        }
    }
    // The last point added is the head; its next is the first ray's.
    if (m_outline.m_head) m_outline.m_head = m_outline.m_head->Next();
    const Point centre = OutlineCentre(m_outline);
    m_centreX = centre.x;
    m_centreY = centre.y;
    float left = 0, top = 0, right = 0, bottom = 0;
    movie->GetBounds(left, top, right, bottom, true);
    m_x = left;
    m_y = top;
}

// Shifts everything by the distance from the outline's origin to p, not to p itself: with the
// origin at (100, 100) and p at (110, 95) the piece moves by (10, -5).
void RakePiece::MoveTo(const Point& p) {
    const double dx = p.x - m_outline.m_originX, dy = p.y - m_outline.m_originY;
    m_outline.MoveTo(p);
    m_x += dx;
    m_y += dy;
    m_centreX += dx;
    m_centreY += dy;
    ApplyToMovie();
}

void RakePiece::MoveBy(double dx, double dy) {
    // With the origin at zero, the target passed to MoveTo is the shift itself. Any origin set
    // earlier for a motion is lost.
    m_outline.m_originX = m_outline.m_originY = 0;
    MoveTo({dx, dy});
}

// Turns the piece about its centre. The angle is wrapped only once, so degrees must lie between
// -360 and 360 for m_rotation to stay within a full turn.
void RakePiece::Rotate(float degrees) {
    m_rotation += degrees;
    if (m_rotation >= 360.0f)
        m_rotation -= 360.0f;
    else if (m_rotation < 0.0f)
        m_rotation += 360.0f;
    const double a = degrees * kDegrees, c = std::cos(a), s = std::sin(a);
    auto turn = [&](double& x, double& y) {
        const double rx = x - m_centreX, ry = y - m_centreY;
        x = c * rx - s * ry + m_centreX;
        y = s * rx + c * ry + m_centreY;
    };
    if (Vertex* v = m_outline.m_head)
        do {
            turn(v->x, v->y);
            v = v->Next();
        } while (v != m_outline.m_head);
    // The movie is placed by this corner, so the corner has to travel round the centre as well.
    // With the centre at (10, 10), a turn of 90 degrees takes the corner from (0, 0) to (20, 0).
    turn(m_x, m_y);
    ApplyToMovie();
}

void RakePiece::ApplyToMovie() {
    const float radians = float(m_rotation * kDegrees);
    auto place = [&](Instance_Base* movie) {
        if (!movie) return;
        movie->SetPosition(float(m_x), float(m_y));
        movie->SetAngle(radians);
    };
    place(m_movie.GetMovie<Instance_Base>());
    if (m_zone) place(m_zone->GetItemViewMovie().GetMovie<Instance_Base>());
}

bool RakePiece::IsInsideArea() const {
    // An empty area holds nothing.
    if (!m_area.m_head) return false;
    // Only the outline's points are tested, and a single one outside is enough to fail. An outline
    // without points passes.
    std::vector<Point> points;
    m_outline.CopyPoints(points);
    return std::all_of(points.begin(), points.end(), [&](const Point& p) { return PointInPolygon(p, m_area); });
}

// Tries random places until the whole outline lies in the area, and returns false when the
// attempts run out, leaving the piece at the last one. The nudges grow by a third with each
// attempt.
bool RakePiece::PlaceRandomly(double xLow, double xHigh, double yLow, double yHigh) {
    if (!m_area.m_head) return false;
    double g = 1.0;
    for (int attempt = 0; attempt < kMaxPlacementAttempts; ++attempt, g *= 1.33) {
        const double x = std::floor(RandomRange(float(xLow), float(xHigh)));
        const double y = std::floor(RandomRange(float(yLow), float(yHigh)));
        double movieX = 0, movieY = 0;
        if (auto* movie = m_movie.GetMovie<Instance_Base>()) {
            movieX = movie->GetLocalX();
            movieY = movie->GetLocalY();
        }
        // Going back to zero first makes the next shift an absolute position for the movie.
        MoveBy(-movieX, -movieY);
        MoveBy(x, y);
        // Nudges towards the area, each by r sixths of the outline's size.
        double s = 0, t = 0;
        // The first round moves by nothing and only picks the directions; the later ones move by 1
        // to 5 steps. For an outline 60 wide the step is 10 in the first attempt, so the shifts
        // are 10, 20, 30, 40 and 50. A direction is kept after the boxes no longer stick out on
        // that axis, as the area may be narrower than its box.
        for (int r = 0; r < 6 && !IsInsideArea(); ++r) {
            Point min, max, areaMin, areaMax;
            OutlineBounds(m_outline, min, max);
            OutlineBounds(m_area, areaMin, areaMax);
            const double stepX = g * (max.x - min.x) / 6.0, stepY = g * (max.y - min.y) / 6.0;
            if (max.x > areaMax.x)
                s = -stepX;
            else if (min.x < areaMin.x)
                s = stepX;
            if (max.y > areaMax.y)
                t = -stepY;
            else if (min.y < areaMin.y)
                t = stepY;
            MoveBy(r * s, r * t);
        }
        // A whole angle from 0 to 360. The turn is taken back if it leads out of the area, so the
        // upright place can still succeed.
        const float turn = float(Random::Next(Random::GetThreadGenerator()) % 361u);
        Rotate(turn);
        if (!IsInsideArea()) Rotate(-turn);
        if (IsInsideArea()) return true;
    }
    return false;
}

// Leaves the piece at the motion's end even when the answer is false; the caller has to undo it.
bool RakePiece::TryMotion(const RakeMotion& motion) {
    MoveTo({motion.endX, motion.endY});
    Rotate(motion.angle);
    return IsInsideArea();
}

void RakePiece::UndoMotion(const RakeMotion& motion) {
    MoveTo({motion.startX, motion.startY});
    Rotate(-motion.angle);
}

// Really moves the piece, and its movie, there and back to get the answer. Afterwards the origin
// is at the motion's start again.
bool RakePiece::CanApplyMotion(const RakeMotion& motion) {
    m_outline.m_originX = motion.startX;
    m_outline.m_originY = motion.startY;
    const bool inside = TryMotion(motion);
    UndoMotion(motion);
    return inside;
}

void RakePiece::SetPendingMotion(const RakeMotion& motion) {
    // The first motion given in a step wins; later ones are ignored until it has been applied.
    if (m_pending) return;
    m_motion = motion;
    m_outline.m_originX = motion.startX;
    m_outline.m_originY = motion.startY;
    m_pending = true;
}

void RakePiece::ApplyPendingMotion() {
    if (!m_pending) return;
    const RakeMotion& m = m_motion;
    m_outline.m_originX = m.startX;
    m_outline.m_originY = m.startY;
    // Falls back in stages: the whole motion, then the turn alone, then the shift alone, then
    // nothing. A piece against the edge can thus still turn or slide.
    if (!TryMotion(m)) {
        UndoMotion(m);
        Rotate(m.angle);
        if (!IsInsideArea()) {
            Rotate(-m.angle);
            MoveTo({m.endX, m.endY});
            if (!IsInsideArea()) MoveTo({m.startX, m.startY});
        }
    }
    m_pending = false;
}

void RakePiece::Push(int heldIndex, std::vector<std::unique_ptr<RakePiece>>& pieces, const RakeMotion& motion,
                     std::vector<int>& visited, int depth, int maxDepth) {
    // Comes before the depth check, so a piece at the last level still moves but pushes nothing
    // further.
    SetPendingMotion(motion);
    if (depth >= maxDepth) return;
    struct Overlap {
        RakePiece* piece;
        std::vector<Point> points;
        double area, pieceArea;
    };
    std::vector<Overlap> overlaps;
    const std::unique_ptr<PolyDefault> mine = ToPoly(m_outline);
    for (auto& other : pieces) {
        if (!other || other->m_index == m_index ||
            std::find(visited.begin(), visited.end(), other->m_index) != visited.end())
            continue;
        const std::unique_ptr<PolyDefault> theirs = ToPoly(other->m_outline);
        const std::unique_ptr<Poly> common = mine->Intersection(*theirs);
        if (!common) continue;
        Overlap overlap{other.get(), {}, std::fabs(common->GetArea()), std::fabs(theirs->GetArea())};
        CollectPoints(*common, overlap.points);
        if (overlap.points.empty()) continue;
        // All overlapping pieces are marked before any of them is pushed, so a deeper call cannot
        // claim a direct neighbour of this piece.
        visited.push_back(other->m_index);
        overlaps.push_back(std::move(overlap));
    }
    const double dx = motion.endX - motion.startX, dy = motion.endY - motion.startY;
    for (Overlap& overlap : overlaps) {
        RakePiece& q = *overlap.piece;
        if (q.m_pending) continue;
        RakeMotion handed = motion;
        if (q.m_index != heldIndex) {
            // Half the covered share of the pushed piece, so a light touch moves it little. If 100
            // of its 400 units are covered, k is 0.125 and a motion of 16 pixels hands on 2. A
            // piece without surface gets 0.
            const double k = overlap.pieceArea > 0 ? 0.5 * overlap.area / overlap.pieceArea : 0.0;
            double minX = overlap.points[0].x, maxX = minX, minY = overlap.points[0].y, maxY = minY;
            for (const Point& p : overlap.points) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
            // The middle of the box around the shared points serves as the point of contact.
            const double ox = (minX + maxX) / 2, oy = (minY + maxY) / 2;
            handed.endX = motion.startX + k * dx;
            handed.endY = motion.startY + k * dy;
            // Works like a lever: a push in line with the centre gives no turn, one beside it
            // turns the piece the way it is dragged. With the contact 20 above the centre, dx =
            // 16, dy = 0 and k = 0.125, the angle is 20 * 16 * 0.125 * 0.01 = 0.4 degrees.
            handed.angle = float(((q.m_centreY - oy) * dx - (q.m_centreX - ox) * dy) * k * 0.01);
        }
        // A neighbour that would leave the area gets no motion at all, and the push does not
        // travel on through it.
        if (q.CanApplyMotion(handed)) q.Push(heldIndex, pieces, handed, visited, depth + 1, maxDepth);
    }
}
