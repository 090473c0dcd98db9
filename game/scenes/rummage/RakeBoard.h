#pragma once
// A rummage scene: findable items heaped among loose pieces that the player
// drags about; a dragged piece pushes and turns what it overlaps, and every
// piece stays inside the scene's area.
#include "game/scenes/board/Board.h"
#include "game/scenes/rummage/RakePiece.h"

#include <functional>
#include <memory>
#include <vector>

// The fixed layout of one rummage scene.
struct RakeSceneSetup {
    std::vector<Point> area;
    double margin = 0;
    // Copies of source piece n (its number after "rake_piece").
    std::function<int(int number, bool seasoned)> copies;
    const char16_t* pickUpSound = nullptr;
    const char16_t* moveSound = nullptr;
    int alphaThreshold = 0;
};
// Any scene not of the rummage scenes: an empty area, no copies, no sounds.
RakeSceneSetup GetRakeSceneSetup(const TolvEngine::WString& sceneName);

// The zones of the fountain's ring popup, by their movies. The board's own
// collector takes them from the scene's puzzle; tests may set another (null:
// no zone pieces).
struct RakeZoneEntry {
    TolvEngine::InstanceHandle movie;
    std::unique_ptr<IRakeZone> zone;
};
using RakeZoneCollector = std::function<void(Board& board, const TolvEngine::WString& popupName,
                                             std::vector<RakeZoneEntry>& out)>;
void SetRakeZoneCollector(RakeZoneCollector collector);

class RakeBoard : public Board {
    TOLV_DECLARE_RCLASS(RakeBoard)
    TOLV_DECLARE_LUA_CLASS(RakeBoard)
public:
    static constexpr float kWaterRingStep = 7.0f;

    RakeBoard();
    ~RakeBoard() override;

    void OnStart() override;
    void OnMessage(const TolvEngine::WString& message, TolvEngine::Container* sender) override;
    void OnMissOverPopup() override { m_held = -1; }
    void OnItemClicked() override { m_held = -1; }
    // A ring of the fountain is itself a zone of the ring popup: its own zone
    // taking the press must not let go of it, or no ring could be dragged.
    void OnZoneClicked() override {
        if (m_held < 0 || size_t(m_held) >= m_pieces.size() || !m_pieces[size_t(m_held)]->m_zone) m_held = -1;
    }
    void OnLoad(TolvEngine::InstanceHandle handle) override;
    void OnMouseDown(TolvEngine::InstanceHandle instance, int32_t button) override;
    void OnMouseUp(TolvEngine::InstanceHandle instance, int32_t button) override;
    void OnUpdateState(int32_t state) override;

    const std::vector<std::unique_ptr<RakePiece>>& GetPieces() const { return m_pieces; }
    int GetHeldPiece() const { return m_held; }
    const VertexList& GetArea() const { return m_area; }
    int GetPushDepth() const { return m_pushDepth; }

private:
    RakePiece* AddPiece(const TolvEngine::InstanceHandle& movie);
    void Place(RakePiece& piece);
    TolvEngine::WString SceneName() const;
    bool IsFountain() const;

    std::vector<std::unique_ptr<RakePiece>> m_pieces;
    int m_held = -1;
    int m_lastMouseX = 0, m_lastMouseY = 0;
    VertexList m_area;
    int m_pushDepth = 1;
    double m_xLow = 0, m_xHigh = 0, m_yLow = 0, m_yHigh = 0;
    RakeSceneSetup m_setup;
};
