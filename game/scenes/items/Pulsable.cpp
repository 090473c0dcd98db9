/*
 * Plays the visible reaction to a found thing: a burst of sparkles, then a swell and a shrinking
 * fade-out. SpawnFoundSparkles has to run first, as it records the position and size that
 * KeepCentre works from. StepPulse is then called once per update; its caller holds the phase,
 * passing swelling until kSwollen comes back and shrinking until kDone.
 */
#include "game/scenes/items/Pulsable.h"

#include "engine/scene/instances/Instance_Movie.h"
#include "game/scenes/board/BoardHelpers.h"

#include <cmath>

using namespace TolvEngine;

namespace {

constexpr const char16_t* kSparkleEffect = u"found2";
// The swell grows this much per update at 60 updates a second.
constexpr float kPulseRate = 0.017000001f;
constexpr float kFadeStartScale = 1.2f;
// Every third outline point gets a sparkle.
constexpr size_t kSparkleSpacing = 3;

} // namespace

void Pulsable::SpawnFoundSparkles(const MatrixXY& mask, Instance_Movie* movie) {
    // Sparkles of an earlier find run out by themselves.
    m_sparkles.clear();
    if (!movie) return;
    if (Instance_Movie* parent = movie->GetParent()) {
        for (size_t i = 0; i < m_outlinePoints.size(); i += kSparkleSpacing) {
            const OutlinePoint& point = m_outlinePoints[i];
            Point2 global, inParent;
            movie->LocalToGlobalPoint(Point2{point.x + float(mask.GetX()), point.y + float(mask.GetY())}, global);
            if (!parent->GlobalToLocalPoint(global, inParent)) continue;
            const InstanceHandle sparkle = parent->CreateParticleEffect(kSparkleEffect, WString(), inParent.x, inParent.y);
            if (sparkle.IsValid()) m_sparkles.push_back(sparkle);
        }
    }
    movie->MoveToFront();
    const float rotation = movie->GetAngle();
    // Measured at angle zero, so that width and height lie along the movie's own axes; KeepCentre
    // turns the shift itself.
    movie->SetAngle(0);
    m_width = movie->GetWidth(false);
    m_height = movie->GetHeight(false);
    movie->SetAngle(rotation);
    m_posX = movie->GetLocalX();
    m_posY = movie->GetLocalY();
}

void Pulsable::KeepCentre(Instance_Base& movie, float sx, float sy) const {
    const float r = movie.GetAngle();
    // Half of the growth on each axis: a width of 100 at scale 1.2 gives 10, so an unturned movie
    // moves 10 to the left.
    const float a = (sx - 1.0f) * m_width * 0.5f, b = (sy - 1.0f) * m_height * 0.5f;
    movie.SetPosition(m_posX - (a * std::cos(r) - b * std::sin(r)), m_posY - (a * std::sin(r) + b * std::cos(r)));
}

Pulsable::Step Pulsable::StepPulse(Instance_Base& movie, bool swelling) {
    const float step = BoardFrameSeconds() * kPulseRate * 60.0f;
    if (swelling) {
        const float sx = movie.ScaleX() + step, sy = movie.ScaleY() + step;
        movie.SetScaleXY(sx, sy);
        KeepCentre(movie, sx, sy);
        return sx > kSwellScale ? Step::kSwollen : Step::kGoing;
    }
    const float sx = movie.ScaleX() - step, sy = movie.ScaleY() - step;
    movie.SetScaleXY(sx, sy);
    if (sx > 1.0f) KeepCentre(movie, sx, sy);
    // Opacity falls in step with the scale: 1.2 gives 1, 1.1 gives 0.5 and 1.0 gives 0.
    if (sx <= kFadeStartScale) movie.SetOpacity(1.0f - (kFadeStartScale - sx) / (kFadeStartScale - 1.0f));
    if (sx > 1.0f) return Step::kGoing;
    movie.SetVisible(false);
    return Step::kDone;
}
