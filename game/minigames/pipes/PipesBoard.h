#pragma once
// The pipes mini-game: 6 by 6 pieces turned by clicks until every piece
// shows its solution frame; then the tap runs and the game moves on to the
// fountain scene. Progress lives in the scene's PipeDataStore.
#include "game/minigames/MinigameBoard.h"

#include <array>
#include <vector>

class Pipe;
class PipeDataStore;

class PipesBoard : public MinigameBoard {
    TOLV_DECLARE_RCLASS(PipesBoard)
    TOLV_DECLARE_LUA_CLASS(PipesBoard)

public:
    static constexpr int kSize = 6;
    static constexpr int kPieceCount = kSize * kSize;
    static constexpr float kFinishDelay = 2.5f;
    static constexpr float kFinished = -10000.0f;
    enum PlayState : int32_t { kNotBuilt = 0, kPlaying = 1, kSolved = 2 };
    // Row-major frames of the solved board.
    static const std::array<uint32_t, kPieceCount> kSolution;

    void Init(const TolvEngine::WString& name) override;
    void Update() override;
    void Skip() override;
    bool IsMinigame() override { return true; }
    bool IsEatingMouse(TolvEngine::InstanceHandle) override { return true; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;

    // True once every piece shows its solution frame; starts the tap.
    bool CheckSolved();
    // A piece turned to frame: the store keeps it and the click sounds.
    void OnPieceTurned(const Pipe& piece, uint32_t frame);

    // "pipe_<row>_<column>".
    static TolvEngine::WString PieceName(int index);

    int32_t GetPlayState() const { return m_playState; }
    float GetFinishDelay() const { return m_finishDelay; }
    const std::vector<Pipe*>& GetPieces() const { return m_pieces; }
    PipeDataStore* GetDataStore() const { return m_store; }

private:
    std::vector<Pipe*> m_pieces;
    int32_t m_playState = kNotBuilt;
    PipeDataStore* m_store = nullptr;
    float m_finishDelay = 0.0f;
};
