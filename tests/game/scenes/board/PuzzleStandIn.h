/*
 * Lets a test run a board without a real puzzle: the test sets the answers beforehand, the board
 * makes its calls, and Take hands over the calls in the order they came. Most calls add a line to
 * one shared log, and the answers come from public fields that may be changed between steps.
 * Taking the log empties it, so a test usually takes it once before the action it wants to watch.
 */
#pragma once
// A scene puzzle that answers the board's questions as told and writes down
// what the board asks, for board and game tests.
#include "game/scenes/board/IBoardPuzzle.h"
#include "game/shell/records/ScenePuzzle.h"

#include <functional>
#include <string>
#include <vector>

namespace boardtest {

class PuzzleStandIn : public ScenePuzzle, public IBoardPuzzle {
public:
    static ScenePuzzle* Create() { return new PuzzleStandIn(); }

    // The comma notes the question first and then returns the field's value.
    bool AllPopupsFlagged() override { return Note("flagged?"), flagged; }
    void RaiseGamePanel() override { Note("raise panel"); }
    void LinkAfterLoad() override { Note("link"); }
    void ResumePopupAnimations() override { Note("resume popups"); }
    void RestoreInventoryItems() override { Note("restore inventory"); }
    // This call and the next three leave no line, so they do not appear in an expected log.
    void FireStoryEventConditions() override {}
    void TickGlowCountdown() override {}
    void ClearHover() override {}
    void UpdateCursorShape() override {}
    void CollectMouseEatingRects(std::vector<TolvEngine::InstanceHandle>& out) override {
        // Appends to the board's list and keeps what is already in it.
        out.insert(out.end(), popups.begin(), popups.end());
    }
    bool HandleMouseDown(const std::vector<TolvEngine::InstanceHandle>&) override {
        Note("press");
        // Runs before takesPress is read, so the callback can still decide the answer to this very
        // press.
        if (onPress) onPress();
        return takesPress;
    }
    bool HandleMouseUp(const std::vector<TolvEngine::InstanceHandle>&) override { return Note("release"), usesRelease; }
    void SetPaused(bool paused) override { Note(paused ? "paused" : "running"); }
    void StopLoopedSounds() override { Note("stop loops"); }
    void EvaluateProgressConditions() override { Note("conditions"); }
    void NotifyPopupPanels() override { Note("notify panels"); }
    void PlayFoundOnPopups() override { Note("found on popups"); }
    void ApplyPopupFrames() override { Note("apply frames"); }
    void CollectHintZones(int32_t, std::vector<IBoardZone*>&) override {}
    // No item has a zone here, so the board gets null and must cope with it.
    IBoardZone* FindZoneForItem(const TolvEngine::WString&) override { return nullptr; }
    IBoardZone* FindZoneOpeningPopupOf(IBoardZone*) override { return nullptr; }
    void MarkChanged() override { Note("changed"); }
    void AdvanceCompletePopup() override { Note("complete popup"); }
    TolvEngine::WString FindFirstEscItem() override { return escItem; }
    std::vector<TolvEngine::WString> GetType8Items() override { return type8; }

    // What was asked since the last call, one entry a line.
    std::string Take() {
        std::string all;
        // The swap hands the text over and leaves the log empty for the next stretch.
        all.swap(log);
        return all;
    }

    bool flagged = true, takesPress = false, usesRelease = false;
    std::vector<TolvEngine::InstanceHandle> popups;
    TolvEngine::WString escItem;
    std::vector<TolvEngine::WString> type8;
    // Runs inside a press the puzzle is given (a zone picking an item up).
    std::function<void()> onPress;

private:
    void Note(const char* what) { log += std::string(what) + "\n"; }
    std::string log;
};

} // namespace boardtest
