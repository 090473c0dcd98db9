/*
 * Joins the movie instance and its own event handler in one object, so Start can register it for
 * its own mouse events. The owner calls Start once the path is built and then Fly for each step.
 */
#pragma once
// A butterfly flying a closed loop over the conservatory, facing its way
// of flight ("leftmove" or "rightmove") and swallowing the clicks on it.
#include "engine/scene/IInstanceEventHandler.h"
#include "engine/scene/instances/Instance_Movie.h"

class ButterflyPath;

class Butterfly : public TolvEngine::Instance_Movie, public TolvEngine::IInstanceEventHandler {
    TOLV_DECLARE_RCLASS(Butterfly)
    TOLV_DECLARE_LUA_CLASS(Butterfly)

public:
    // Zero is the initial direction, so a first call with left or right is not skipped as
    // unchanged.
    static constexpr int32_t kNoDirection = 0, kLeft = 1, kRight = 2;

    void Start(const ButterflyPath* path, int32_t direction);
    void Fly();
    void SetDirection(int32_t direction);
    void UpdateStep();

    bool IsEatingMouse(TolvEngine::InstanceHandle) override { return true; }

    // Fly reads neither this flag nor the moving flag; holding the butterfly still is up to the
    // caller.
    bool IsWaiting() const { return m_waiting; }
    void SetWaiting(bool waiting) { m_waiting = waiting; }
    bool IsMoving() const { return m_moving; }
    int32_t GetSegment() const { return m_segment; }
    int32_t GetDirection() const { return m_direction; }
    float GetT() const { return m_t; }
    float GetStep() const { return m_step; }

private:
    // Not owned: the path must outlive the flight.
    const ButterflyPath* m_path = nullptr;
    bool m_waiting = true;
    bool m_moving = false;
    int32_t m_segment = 0;
    int32_t m_segmentCount = 0;
    TolvEngine::InstanceHandle m_left, m_right;
    int32_t m_direction = kNoDirection;
    // Position within the current segment, from 0 up to but not including 1 between calls.
    float m_t = 0;
    float m_step = 0;
};
