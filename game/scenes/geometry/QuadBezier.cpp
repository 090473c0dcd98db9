#include "game/scenes/geometry/QuadBezier.h"

bool QuadBezier::Evaluate(float at, Vec& point) const
{
    // A mover without a duration (or a broken time) sits on its end point.
    float u = 1.0f;
    if (duration > 0.0f) {
        u = at / duration;
        if (!(u > 0.0f))
            u = 0.0f;
        else if (u > 1.0f)
            u = 1.0f;
    }
    const float a = (1.0f - u) * (1.0f - u);
    const float b = 2.0f * u * (1.0f - u);
    const float c = u * u;
    point.x = a * start.x + b * control.x + c * end.x;
    point.y = a * start.y + b * control.y + c * end.y;
    return at < duration;
}

bool QuadBezier::Advance(Vec& point)
{
    elapsed += timeStep;
    return Evaluate(elapsed, point);
}
