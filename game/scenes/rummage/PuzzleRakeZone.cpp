/*
 * Turns the zones of a puzzle popup into draggable rummage pieces. The collector walks the popup's
 * current frame and hands out one adapter per zone with a valid movie; the adapter keeps names
 * instead of pointers and repeats the search whenever its state is asked for.
 */
#include "game/scenes/rummage/PuzzleRakeZone.h"

#include "game/puzzles/Popup.h"
#include "game/puzzles/PopupActiveZone.h"
#include "game/puzzles/PopupFrame.h"
#include "game/puzzles/Puzzle.h"

using namespace TolvEngine;

namespace {
// The current frame of the board's scene popup of that name, or null.
const PopupFrame* PopupFrameOf(const Board& board, const WString& popupName) {
    // The cast gives null for a missing puzzle or one of another type, and both end as a null
    // frame.
    const Puzzle* puzzle = dynamic_cast<Puzzle*>(board.GetPuzzle());
    const Popup* popup = puzzle ? puzzle->FindScenePopup(popupName) : nullptr;
    return popup ? popup->CurrentFrame() : nullptr;
}
} // namespace

// The zone belongs to the frame, so the pointer is for immediate use.
PopupActiveZone* PuzzleRakeZone::Zone() const {
    if (const PopupFrame* frame = PopupFrameOf(m_board, m_popupName))
        for (const auto& zone : frame->GetZones())
            if (zone->GetId() == m_zoneId) return zone.get();
    return nullptr;
}

bool PuzzleRakeZone::IsDisabled() const {
    const PopupActiveZone* zone = Zone();
    return !zone || zone->IsDisabled();
}

void CollectPuzzleRakeZones(Board& board, const WString& popupName, std::vector<RakeZoneEntry>& out) {
    const PopupFrame* frame = PopupFrameOf(board, popupName);
    if (!frame) return;
    for (const auto& zone : frame->GetZones())
        if (zone->GetMovieHandle().IsValid())
            out.push_back({zone->GetMovieHandle(), std::make_unique<PuzzleRakeZone>(board, popupName, zone->GetId())});
}
