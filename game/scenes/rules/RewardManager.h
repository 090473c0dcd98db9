#pragma once
// Finds in quick succession: from the third find in a row the rewards movie
// shows the chain, and the third, fourth and fifth earn seconds through a
// flying effect. A wrong click or 3.5 s without a find ends the chain.
#include "engine/scene/InstanceHandle.h"
#include "engine/ui/StateMachine.h"

class Board;

class RewardManager : public TolvEngine::StateMachine {
public:
    enum : int32_t { kIdle = 0, kChain = 1 };
    static constexpr float kWindow = 3.5f;
    static constexpr float kDisplay = 2.0f;
    static constexpr float kCentreX = 622.0f, kCentreY = 200.0f;

    explicit RewardManager(Board* board);

    void OnItemFound();
    // Once per board update in the playing state.
    void Tick();

    int32_t GetCount() const { return m_count; }
    float GetWindow() const { return m_window; }
    const TolvEngine::InstanceHandle& GetMovie() const { return m_movie; }

    void OnEnterState(int32_t state) override;
    void OnExitState(int32_t) override {}
    void OnUpdateState(int32_t state) override;

private:
    void Centre();

    Board* m_board;
    float m_window = -1;
    float m_displayTime = -1;
    int32_t m_count = 0;
    TolvEngine::InstanceHandle m_movie;
};
