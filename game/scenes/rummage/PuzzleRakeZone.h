#pragma once
// The fountain's rings are zones of a scene popup of the puzzle: each becomes
// a rummage piece that the player drags like the coins.
#include "game/scenes/rummage/RakeBoard.h"

class PopupActiveZone;
class PopupFrame;

// A zone of a scene popup of the board's puzzle, looked up by its id on each
// use: the puzzle may rebuild its frames while the piece lives.
class PuzzleRakeZone : public IRakeZone {
public:
    PuzzleRakeZone(const Board& board, const TolvEngine::WString& popupName, const TolvEngine::WString& zoneId)
        : m_board(board), m_popupName(popupName), m_zoneId(zoneId) {}

    // A zone that has gone counts as disabled.
    bool IsDisabled() const override;
    // Zones of this game show no item views of their own.
    TolvEngine::InstanceHandle GetItemViewMovie() const override { return TolvEngine::InstanceHandle(); }

    const TolvEngine::WString& GetZoneId() const { return m_zoneId; }

private:
    PopupActiveZone* Zone() const;

    const Board& m_board;
    TolvEngine::WString m_popupName;
    TolvEngine::WString m_zoneId;
};

// The rummage board's zone collector: every active zone of the current frame
// of the puzzle's scene popup of that name (none without the popup).
void CollectPuzzleRakeZones(Board& board, const TolvEngine::WString& popupName, std::vector<RakeZoneEntry>& out);
