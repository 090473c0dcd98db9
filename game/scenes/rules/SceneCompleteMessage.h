#pragma once
// The screen that celebrates a won scene: sparkles, the background and the
// ornament rows come alive, a label with the scene's text swells, and after
// a short hold (or a click once it has been up for 2.2 s) the board closes
// back to the book.
#include "engine/ui/screens/Screen.h"

#include <vector>

class Board;

class SceneCompleteMessage : public TolvEngine::Screen {
    TOLV_DECLARE_RCLASS(SceneCompleteMessage)
    TOLV_DECLARE_LUA_CLASS(SceneCompleteMessage)

public:
    static constexpr int32_t kOrnamentRows = 6;
    static constexpr float kClickableAfter = 2.2f;
    static constexpr float kHoldSeconds = 3.0f;
    static constexpr float kMaxGrow = 0.2f;
    // The label keeps the first frame whose text is narrower than this.
    static constexpr float kLabelWidth = 696.0f;

    SceneCompleteMessage() = default;

    virtual void SetBoard(Board* board);
    void Fill(Board* board);
    // One step of the celebration by the elapsed seconds.
    void Advance(float seconds);
    float GetClock() const { return m_clock; }
    float GetGrow() const { return m_grow; }
    Board* GetBoard() const { return m_board; }
    const TolvEngine::InstanceHandle& GetLabel() const { return m_label; }

    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnUpdate(TolvEngine::InstanceHandle handle) override;
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;

private:
    void CloseBoard();

    std::vector<TolvEngine::InstanceHandle> m_ornamentRows;
    TolvEngine::InstanceHandle m_background;
    TolvEngine::InstanceHandle m_label;
    Board* m_board = nullptr;
    float m_clock = 0;
    float m_hold = 0;
    float m_grow = 0;
};
