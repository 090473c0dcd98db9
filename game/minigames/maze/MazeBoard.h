#pragma once
// The maze mini-game: a token moved through the maze picture by dragging it
// with the mouse or by the arrow keys until it reaches the exit at the top.
// The walls are the opaque pixels of the maze's "mask" child; the token's
// position lives in the scene's MazeDataStore.
#include "game/minigames/MinigameBoard.h"

#include <cstdint>

class MazeDataStore;

class MazeBoard : public MinigameBoard {
    TOLV_DECLARE_RCLASS(MazeBoard)
    TOLV_DECLARE_LUA_CLASS(MazeBoard)

public:
    enum Mode { kModeLoading = 0, kModePlaying = 1, kModeFinished = 2 };
    enum KeyBit : uint16_t { kKeyLeft = 1, kKeyUp = 2, kKeyRight = 4, kKeyDown = 8 };
    static constexpr float kTokenRadius = 7;
    static constexpr float kKeyStep = 4;
    static constexpr float kStepsTail = 0.3f;
    static constexpr int32_t kExitLeft = 550, kExitRight = 650, kExitTop = 0, kExitBottom = 60;

    ~MazeBoard() override;

    void Update() override;
    void Skip() override;
    bool IsMinigame() override { return true; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseUp(TolvEngine::InstanceHandle, int32_t) override {}
    void OnKeyDown(TolvEngine::InstanceHandle handle, uint32_t key) override;
    void OnKeyUp(TolvEngine::InstanceHandle handle, uint32_t key) override;

    // Whether the token's circle at (x, y) touches a wall or leaves the board.
    bool IsBlocked(float x, float y);

    int32_t GetMode() const { return m_mode; }
    bool IsHeld() const { return m_held; }
    uint16_t GetKeyBits() const { return m_keys; }
    uint16_t GetQueuedBits() const { return m_queued; }
    MazeDataStore* GetDataStore() const { return m_store; }
    const TolvEngine::InstanceHandle& GetToken() const { return m_token; }

private:
    void PickUp(const TolvEngine::Point2& mouse);
    void Drop();
    void MoveToken(float x, float y);
    void MoveWithMouse(bool moveX, bool moveY);
    bool KeyStep(bool moveX, bool moveY);
    void UpdateStepsSound(float moved);
    void TestExit();
    TolvEngine::Point2 TokenPosition() const;

    MazeDataStore* m_store = nullptr;
    float m_anchorX = 0, m_anchorY = 0, m_targetX = 0, m_targetY = 0, m_grabX = 0, m_grabY = 0;
    TolvEngine::InstanceHandle m_token, m_mask;
    int32_t m_mode = kModeLoading;
    bool m_held = false;
    uint16_t m_keys = 0, m_queued = 0;
    bool m_moving = false;
    float m_stepsTail = 0;
    bool m_measured = false;
    float m_width = 0, m_height = 0;
    bool m_registered = false;
};
