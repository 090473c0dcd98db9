#pragma once
// A quadratic Bezier mover: a point travelling from start over control to end
// in a given time (the card game's flying cards).

struct QuadBezier {
    struct Vec {
        float x = 0.0f;
        float y = 0.0f;
    };

    // The point at the given time; true while that time is short of the duration.
    bool Evaluate(float at, Vec& point) const;
    // One time step further, then Evaluate.
    bool Advance(Vec& point);

    Vec start;
    Vec control;
    Vec end;
    float duration = 0.0f;
    float elapsed = 0.0f;
    float timeStep = 0.0f;
};
