#pragma once
// The jigsaw mini-game: picture pieces (and, in some scenes, decoys) lie
// scattered and turned; the player drags them, turns them by clicking, joins
// fitting pieces into groups and drops them onto their places. When every
// real piece is placed the pieces fade into the coloured picture and the
// scene completes. Pieces' states live in the scene's JigsawDataStore.
#include "game/minigames/MinigameBoard.h"
#include "game/minigames/jigsaw/JigsawPiece.h"

#include <memory>
#include <vector>

class JigsawDataStore;

class JigsawBoard : public MinigameBoard {
    TOLV_DECLARE_RCLASS(JigsawBoard)
    TOLV_DECLARE_LUA_CLASS(JigsawBoard)

public:
    enum JigsawState : int32_t { kConstructed = 500, kPlaying = 501, kFinishing = 502, kDone = 503 };
    static constexpr float kFinishTime = 3.4f;
    // Drops and joins within this distance snap.
    static constexpr double kSnapDistance = 12.0;
    // The held group's centre stays within these bounds.
    static constexpr double kDragMinX = 250, kDragMaxX = 950, kDragMinY = 70, kDragMaxY = 700;

    JigsawBoard();

    void Init(const TolvEngine::WString& name) override;
    void Skip() override { CompleteScene(); }
    bool IsMinigame() override { return true; }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnMouseUp(TolvEngine::InstanceHandle handle, int32_t button) override;
    void OnUpdateState(int32_t state) override;

    void ScatterPieces();
    // Whether the held piece a fits piece b; offset receives the move that joins them.
    bool CanBind(JigsawPiece* a, JigsawPiece* b, double& offsetX, double& offsetY);
    void Bind(JigsawPiece* a, JigsawPiece* b);
    void CheckCompletion();

    JigsawDataStore* GetDataStore() const { return m_store; }
    const std::vector<JigsawPiece*>& GetPieces() const { return m_pieces; }
    int32_t GetJigsawState() const { return m_jigsawState; }
    int32_t GetVariant() const { return m_variant; }
    int32_t GetRotationStep() const { return m_rotationStep; }
    int32_t GetHeldPiece() const { return m_heldPiece; }
    float GetFinishTimer() const { return m_finishTimer; }

private:
    bool PointTest(JigsawPiece* p, JigsawPiece* q, double& offsetX, double& offsetY);
    void Absorb(JigsawPiece* leader, JigsawPiece* piece);
    void ReadPoints();
    void Restore();
    void ShuffleDrawingOrder();
    void RaiseGlow();
    void PutPlacedUnderFree();
    void Drag();
    void Finish();

    bool m_moved = false;
    int32_t m_heldPiece = -1;
    std::vector<JigsawPiece*> m_pieces;
    std::vector<std::unique_ptr<JigsawPoint>> m_points;
    float m_lastMouseX = 0, m_lastMouseY = 0;
    float m_mouseX = 0, m_mouseY = 0;
    float m_grabX = 0, m_grabY = 0;
    JigsawDataStore* m_store = nullptr;
    int32_t m_jigsawState = kConstructed;
    int32_t m_variant = -1;
    TolvEngine::InstanceHandle m_glow;
    float m_finishTimer = 0;
    int32_t m_rotationStep = 90;
};
