#pragma once
// One loose thing of a rummage heap: a movie with an outline traced from its
// picture's alpha, kept inside the scene's area while the player drags it or
// drags other pieces into it.
#include "engine/scene/InstanceHandle.h"
#include "game/scenes/geometry/VertexList.h"

#include <memory>
#include <vector>

class Item;
class RakeBoard;

struct RakeMotion {
    double startX = 0, startY = 0, endX = 0, endY = 0;
    float angle = 0;
    RakeMotion Reverse() const { return {endX, endY, startX, startY, -angle}; }
};

// What a piece needs of a popup zone it moves (zones are the puzzle's).
class IRakeZone {
public:
    virtual ~IRakeZone() = default;
    virtual bool IsDisabled() const = 0;
    // The movie of the item view the zone shows (is_item with a view), else empty.
    virtual TolvEngine::InstanceHandle GetItemViewMovie() const = 0;
};

class RakePiece {
public:
    static constexpr int kMaxOutlinePoints = 12;
    // An alpha above this belongs to the outline.
    static constexpr uint32_t kOutlineAlpha = 10;
    // A piece that cannot find room after this many random spots stays where it landed.
    static constexpr int kMaxPlacementAttempts = 200;

    RakePiece(RakeBoard* board, const TolvEngine::InstanceHandle& movie, int index, const VertexList& area,
              int alphaThreshold);
    RakePiece(const RakePiece&) = delete;
    RakePiece& operator=(const RakePiece&) = delete;

    void BuildOutline();
    void MoveTo(const Point& p);
    // MoveTo from the origin (0, 0): moves by the vector.
    void MoveBy(double dx, double dy);
    void Rotate(float degrees);
    void ApplyToMovie();
    bool IsInsideArea() const;
    // False when no spot was found within the attempts (or the area is empty).
    bool PlaceRandomly(double xLow, double xHigh, double yLow, double yHigh);
    bool CanApplyMotion(const RakeMotion& motion);
    void SetPendingMotion(const RakeMotion& motion);
    void ApplyPendingMotion();
    void Push(int heldIndex, std::vector<std::unique_ptr<RakePiece>>& pieces, const RakeMotion& motion,
              std::vector<int>& visited, int depth, int maxDepth);

    const TolvEngine::InstanceHandle& GetMovie() const { return m_movie; }
    RakeBoard* GetBoard() const { return m_board; }
    int GetIndex() const { return m_index; }
    const VertexList& GetOutline() const { return m_outline; }
    float GetRotation() const { return m_rotation; }
    double GetX() const { return m_x; }
    double GetY() const { return m_y; }
    Point GetCentre() const { return {m_centreX, m_centreY}; }
    bool HasPendingMotion() const { return m_pending; }
    // Linked to an item or a zone: a press on it goes on to the board.
    bool IsLinked() const { return m_item || m_zone; }

    Item* m_item = nullptr;
    std::unique_ptr<IRakeZone> m_zone;
    bool m_moveSoundArmed = true;

private:
    // Move then turn; true when the piece ends inside.
    bool TryMotion(const RakeMotion& motion);
    void UndoMotion(const RakeMotion& motion);

    TolvEngine::InstanceHandle m_movie;
    RakeBoard* m_board = nullptr;
    int m_index = 0;
    VertexList m_outline;
    float m_rotation = 0;
    double m_x = 0, m_y = 0;
    double m_centreX = 0, m_centreY = 0;
    RakeMotion m_motion;
    bool m_pending = false;
    VertexList m_area;
};
