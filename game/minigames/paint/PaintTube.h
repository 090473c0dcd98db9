#pragma once
// A paint tube of a paint board: picked up, carried over a piece and its
// colour dropped at its paint point.
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/core/WString.h"
#include "engine/render/QuadBatcher.h"
#include "engine/scene/InstanceHandle.h"

#include <cstdint>

class PaintBoard;

class PaintTube : public TolvEngine::IInstanceEventHandler {
public:
    // The tube movie is the main movie's child of that name.
    PaintTube(PaintBoard* board, const TolvEngine::InstanceHandle& mainMovie, const TolvEngine::WString& name);

    // The colour number of a tube name; -1 for any other name.
    static int32_t ColourOf(const TolvEngine::WString& name);

    // Centres the tube on the point (main-movie units), clamped to the play field.
    void FollowMouse(float x, float y);
    // Back at its home position, frame 0.
    void ReturnHome();
    void PickUp();
    // The tip that paints, in global units.
    TolvEngine::Point2 GetPaintPoint() const;
    // Whether the tube's child of that name ("placed_tube", "taken_tube") and
    // an instance named like the pressed one are hit at the global point.
    bool IsPressed(const TolvEngine::WString& childName, const TolvEngine::InstanceHandle& pressed, float x, float y) const;

    const TolvEngine::WString& GetName() const { return m_name; }
    int32_t GetColour() const { return m_colour; }
    bool IsHeld() const { return m_held; }
    const TolvEngine::InstanceHandle& GetMovie() const { return m_movie; }
    float GetHomeX() const { return m_homeX; }
    float GetHomeY() const { return m_homeY; }

private:
    PaintBoard* m_board;
    TolvEngine::InstanceHandle m_movie, m_point;
    TolvEngine::WString m_name;
    int32_t m_colour;
    float m_homeX = 0, m_homeY = 0;
    bool m_held = false;
};
