#pragma once
// One piece of the pipes board: a click turns it to its next frame.
#include "engine/ui/widgets/Container.h"

class PipesBoard;

class Pipe : public TolvEngine::Container {
    TOLV_DECLARE_RCLASS(Pipe)
    TOLV_DECLARE_LUA_CLASS(Pipe)

public:
    // Frames turn in cycles 1-2, 3-6, 7-10 and 11-14; 0 and 15 stay; any
    // other frame becomes 0.
    static uint32_t NextRotationFrame(uint32_t frame);

    void SetBoard(PipesBoard* board) { m_board = board; }
    PipesBoard* GetBoard() const { return m_board; }

    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    // The piece's frames are its orientations, not hover or pressed looks.
    void SetVisualState(int32_t state) override { m_visualState = state; }

private:
    PipesBoard* m_board = nullptr;
};
