#pragma once
// One jigsaw piece: its outline where it lies and where it belongs, its
// angle, and its group (a leader with members, moved, turned, placed and
// raised together). Every change is written to the piece's saved record.
#include "engine/scene/instances/Instance_Movie.h"
#include "game/minigames/jigsaw/JigsawDataStore.h"
#include "game/scenes/geometry/VertexList.h"

#include <map>
#include <vector>

class JigsawBoard;

// A corner shared by the pieces whose edges meet there.
struct JigsawPoint {
    int32_t x = 0, y = 0;
    // Piece number -> the point's 1-based index on that piece's outline.
    std::map<int32_t, int32_t> indexOf;
};

class JigsawPiece : public TolvEngine::Instance_Movie {
    TOLV_DECLARE_RCLASS(JigsawPiece)
    TOLV_DECLARE_LUA_CLASS(JigsawPiece)

public:
    // Set up once the board has found it: number (1-based), decoy flag and
    // the outline from the board's points.
    void Build(JigsawBoard* board, int32_t number, bool decoy, const std::vector<JigsawPoint*>& boardPoints);

    // Group operations: a member hands them to its leader, a leader acts on
    // itself and then on each member.
    void MoveBy(double dx, double dy);
    void Turn(int32_t degrees);
    void Place();
    void BringToFront();
    // Moves the group so that this piece's centre, or its position, lies at the point.
    void MoveCentreTo(double x, double y);
    void MovePositionTo(double x, double y);

    // One piece only.
    void PlaceOne();
    void MoveOneBy(double dx, double dy);
    void TurnOne(int32_t degrees);
    void Reposition();
    // The centre of the bounding box of the outlines of the piece's group.
    void RecomputeGroupCentre();

    // The group's leader: the leader of a member, else the piece itself.
    JigsawPiece* GroupLeader() { return m_isMember && m_leader ? m_leader : this; }
    bool IsFree() const { return !m_placed && !m_isMember && !m_isLeader; }
    JigsawDataStore::PieceData* Record() const;

    int32_t m_orientation = 0;
    std::vector<JigsawPiece*> m_members;
    JigsawPiece* m_leader = nullptr;
    bool m_isMember = false, m_placed = false, m_isLeader = false;
    int32_t m_number = 0;
    double m_posX = 0, m_posY = 0;
    double m_centreX = 0, m_centreY = 0;
    JigsawBoard* m_board = nullptr;
    VertexList m_current;
    VertexList m_target;
    std::vector<JigsawPoint*> m_points;
    bool m_isDecoy = false;

private:
    void ShiftOne(double dx, double dy);
    // The group moved so that (x, y), read now, lies at the point: first to
    // the origin, then on to the point.
    void MoveValueTo(double fromX, double fromY, double x, double y);
};
